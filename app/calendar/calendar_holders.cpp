#include "calendar/calendar_holders.h"

namespace kesto {

const BackgroundHolder calendarSessionRefreshProvider{"calendarSessionRefreshProvider",
                                                      [](Ref&) { return std::monostate{}; }};

}  // namespace kesto
