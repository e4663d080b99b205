#pragma once

// Counts of the visible calendars' events that the home page shows: today's remaining events,
// how many of today's have passed, and the next seven days. Each takes now from the clock when
// it is computed and again on each change of the main window's focus.

#include <cstdint>
#include <utility>
#include <vector>

#include "calendar/calendar_records.h"
#include "core/async_value.h"
#include "core/state_container.h"

namespace kesto {

// The number of today's remaining visible events.
extern const Provider<AsyncValue<std::int64_t>> todayRemainingCountProvider;
// (passed, total) of today's visible events; loading while the day's events have none.
using PastAndTotal = std::pair<std::int64_t, std::int64_t>;
extern const Provider<AsyncValue<PastAndTotal>> todayProgressProvider;
// Seven counts of visible events: today and each of the six days after it.
extern const Provider<AsyncValue<std::vector<double>>> weekAheadCountsProvider;

// The home values in this order: the agenda, the remaining count, the progress, the seven counts.
const std::vector<const HolderBase*>& homeCalendarProviders();

// The agenda cards' retry: loads today's events again.
void refreshCalendarEventsAction(Container& container);

}  // namespace kesto
