#include "calendar/calendar_routes.h"

#include "frame/feature_pages.h"

namespace kesto {

void addCalendarRoutes(RouteRegistry& routes, Container&) {
    routes.setBranchPage(ShellSection::calendar, [](const RouteState&) { return makeCalendarScreen(); });
}

}  // namespace kesto
