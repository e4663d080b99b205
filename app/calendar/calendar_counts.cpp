#include "calendar/calendar_counts.h"

#include "calendar/kst_time.h"
#include "calendar/today_agenda.h"
#include "core/clock.h"
#include "core/main_window.h"

namespace kesto {

const Provider<WeekEvents> weekEventsProvider{"weekEventsProvider", [](Ref& ref) {
    ref.watch(mainWindowFocusedProvider);
    const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
    WeekEvents week;
    week.firstDay = kstDateOnly(kstWallClock(clock->now()));
    week.events = AsyncValue<std::vector<CalendarEvent>>::data({});
    return week;
}};

const Provider<AsyncValue<std::int64_t>> todayEventCountProvider{"todayEventCountProvider", [](Ref& ref) {
    const TodayAgenda& agenda = ref.watch(todayAgendaProvider);
    if (!agenda.events.hasValue()) return AsyncValue<std::int64_t>::loading();
    return AsyncValue<std::int64_t>::data(std::int64_t(agenda.events.valueOrNull()->size()));
}};

const Provider<AsyncValue<std::vector<double>>> weekEventCountsProvider{"weekEventCountsProvider", [](Ref& ref) {
    const WeekEvents& week = ref.watch(weekEventsProvider);
    if (!week.events.hasValue()) return AsyncValue<std::vector<double>>::loading();
    std::vector<double> counts;
    for (const std::vector<CalendarEvent>& day : eventsOnDays(*week.events.valueOrNull(), week.firstDay, 7))
        counts.push_back(double(day.size()));
    return AsyncValue<std::vector<double>>::data(std::move(counts));
}};

const Provider<AsyncValue<PastAndTotal>> todayPastAndTotalProvider{"todayPastAndTotalProvider", [](Ref& ref) {
    const TodayAgenda& agenda = ref.watch(todayAgendaProvider);
    const WeekEvents& week = ref.watch(weekEventsProvider);
    if (!agenda.events.hasValue() || !week.events.hasValue()) return AsyncValue<PastAndTotal>::loading();
    const auto total = std::int64_t(eventsOnDay(*week.events.valueOrNull(), week.firstDay).size());
    const auto remaining = std::int64_t(agenda.events.valueOrNull()->size());
    return AsyncValue<PastAndTotal>::data({std::max<std::int64_t>(0, total - remaining), std::max(total, remaining)});
}};

void refreshCalendarEventsAction(Container& container) {
    const TodayAgenda& agenda = container.read(todayAgendaProvider);
    refreshCalendarEvents(container, agenda.rangeStart, agenda.rangeEnd);
}

}  // namespace kesto
