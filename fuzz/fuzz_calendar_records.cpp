// The calendar records read from server bodies: the events, busy times, departments and
// subscriptions replies. Only the readers' own errors may come out, and a reply is read whole or
// not at all; an event that reads is placed on its days without fault, each day in its order.

#include <exception>

#include "calendar/calendar_records.h"
#include "calendar/kst_time.h"
#include "core/errors.h"
#include "fuzz_support.h"
#include "ui/palette.h"

using namespace kesto;
using fuzz::attempt;

// The kind styles take their colours from the palette, which needs the widget theme; the
// readers never ask for a style, so a plain palette stands in for it here.
const AppPalette& AppPalette::light() {
    static const AppPalette palette{};
    return palette;
}

namespace {

void checkEvents(const std::vector<CalendarEvent>& events) {
    for (const CalendarEvent& e : events) {
        fuzz::require(e.startDay() <= e.endDay(), "an event ends on or after its start day");
        fuzz::require(!calendarSourceKey(e).isEmpty(), "every event names its calendar");
    }
    if (events.empty()) return;
    const QDateTime first = events.front().startDay();
    if (!first.isValid() || first.date().year() < 1 || first.date().year() > 9000) return;
    const std::vector<CalendarEvent> day = eventsOnDay(events, first);
    for (std::size_t i = 1; i < day.size(); ++i)
        fuzz::require(!(day[i - 1].allDay == false && day[i].allDay), "all-day events come first");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        Json value;
        try {
            value = json::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        } catch (const FormatError&) {
            return 0;
        }
        attempt([&] { checkEvents(readCalendarEventsReply(value)); });
        attempt([&] { CalendarEvent::fromJson(value); });
        attempt([&] { readBusyReply(value); });
        attempt([&] { readDepartmentsReply(value); });
        attempt([&] { readSubscriptionsReply(value); });
    } catch (const std::exception& e) {
        fuzz::unexpected(e.what());
    }
    return 0;
}
