/*
 * Derives the home page's numbers from the agenda and the shared range events, without a request
 * of its own. The providers watch their inputs, so a new event list or a toggled calendar
 * recomputes them. The hidden calendars are filtered out here, because the range events still
 * contain them.
 */
#include "calendar/calendar_counts.h"

#include "calendar/kst_time.h"
#include "calendar/today_agenda.h"
#include "core/clock.h"
#include "core/main_window.h"

namespace kesto {

namespace {
std::vector<CalendarEvent> visibleOnly(const std::vector<CalendarEvent>& events, const HiddenCalendars& hidden) {
    std::vector<CalendarEvent> out;
    for (const CalendarEvent& e : events)
        if (!hidden.count(calendarSourceKey(e))) out.push_back(e);
    return out;
}
}  // namespace

const Provider<AsyncValue<std::int64_t>> todayRemainingCountProvider{"todayRemainingCountProvider", [](Ref& ref) {
    const TodayAgenda& agenda = ref.watch(todayAgendaProvider);
    // Each AsyncValue instantiation has its own Kind, so the state crosses over as an int; the
    // error goes along unchanged.
    AsyncValue<std::int64_t> out{AsyncValue<std::int64_t>::Kind(int(agenda.events.kind)), std::nullopt, agenda.events.error};
    if (agenda.events.value) out.value = std::int64_t(agenda.events.value->size());
    return out;
}};

const Provider<AsyncValue<PastAndTotal>> todayProgressProvider{"todayProgressProvider", [](Ref& ref) {
    ref.watch(mainWindowFocusedProvider);
    const TodayAgenda agenda = ref.watch(todayAgendaProvider);
    const AsyncValue<std::vector<CalendarEvent>>& day = ref.watch(calendarRangeEventsProvider(agenda.range));
    const HiddenCalendars& hidden = ref.watch(hiddenCalendarsProvider);
    // The error is tested first: a failed agenda without a value would otherwise count as loading.
    if (agenda.events.hasError()) return AsyncValue<PastAndTotal>::failure(agenda.events.error);
    if (!agenda.events.hasValue() || !day.value) return AsyncValue<PastAndTotal>::loading();
    const auto total = std::int64_t(visibleOnly(eventsOnDay(*day.value, agenda.today), hidden).size());
    const auto remaining = std::int64_t(agenda.events.value->size());
    // With 5 visible events today and 2 in the agenda this gives {3, 5}.
    return AsyncValue<PastAndTotal>::data({total - remaining, total});
}};

const Provider<AsyncValue<std::vector<double>>> weekAheadCountsProvider{"weekAheadCountsProvider", [](Ref& ref) {
    ref.watch(mainWindowFocusedProvider);
    const QDateTime today = kstDateOnly(kstWallClock(ref.watch(clockProvider)->now()));
    const HiddenCalendars& hidden = ref.watch(hiddenCalendarsProvider);
    // The end day is exclusive: today plus 7 covers today and six more days, the same 7 that
    // eventsOnDays splits below.
    const AsyncValue<std::vector<CalendarEvent>>& week =
        ref.watch(calendarRangeEventsProvider(calendarRangeOfDays(today, kstAddDays(today, 7))));
    return convertLoadState<std::vector<double>>(week, [&](const std::vector<CalendarEvent>& events) {
        std::vector<double> counts;
        for (const std::vector<CalendarEvent>& day : eventsOnDays(visibleOnly(events, hidden), today, 7))
            counts.push_back(double(day.size()));
        return counts;
    });
}};

const std::vector<const HolderBase*>& homeCalendarProviders() {
    static const std::vector<const HolderBase*> holders{&todayAgendaProvider, &todayRemainingCountProvider,
                                                        &todayProgressProvider, &weekAheadCountsProvider};
    return holders;
}

void refreshCalendarEventsAction(Container& container) {
    // The range comes from the agenda itself, so the member invalidated is the one the agenda
    // cards show.
    const CalendarRange range = container.read(todayAgendaProvider).range;
    refreshCalendarEvents(container, range);
}

}  // namespace kesto
