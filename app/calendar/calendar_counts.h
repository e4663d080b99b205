#pragma once

// Counts of the visible calendars' events that the home page shows: today's remaining events,
// the next seven days, and how many of today's have passed.

#include <QDateTime>
#include <cstdint>
#include <utility>
#include <vector>

#include "calendar/calendar_records.h"
#include "core/async_value.h"
#include "core/state_container.h"

namespace kesto {

// The visible calendars' events from today to six days on (Korea Standard Time). The calendar
// screens give it their events; until then it holds none.
struct WeekEvents {
    AsyncValue<std::vector<CalendarEvent>> events;
    QDateTime firstDay;  // today, a wall-clock date
    bool operator==(const WeekEvents&) const = default;
};
extern const Provider<WeekEvents> weekEventsProvider;

// The number of today's remaining events; none while they load or after a failure.
extern const Provider<AsyncValue<std::int64_t>> todayEventCountProvider;
// Seven counts: today and each of the six days after it.
extern const Provider<AsyncValue<std::vector<double>>> weekEventCountsProvider;
// (past, total) of today's events: total the events of today, past = total minus the remaining.
using PastAndTotal = std::pair<std::int64_t, std::int64_t>;
extern const Provider<AsyncValue<PastAndTotal>> todayPastAndTotalProvider;

// The agenda cards' retry: loads the events of today's agenda range again.
void refreshCalendarEventsAction(Container& container);

}  // namespace kesto
