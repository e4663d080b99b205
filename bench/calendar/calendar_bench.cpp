// Placing 2,000 events of a six-week month on its 42 days, as the month grid does; and the
// desktop month grid with those events offscreen (QT_QPA_PLATFORM=offscreen): its first paint,
// and "다음" to a month whose events are loaded (the new month's data, laid out and painted).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRandomGenerator>

#include "calendar/calendar_page_state.h"
#include "calendar/calendar_records.h"
#include "calendar/calendar_views.h"
#include "calendar/kst_time.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

std::vector<CalendarEvent> monthOfEvents(int count) {
    QRandomGenerator rng(20261018);
    const QDateTime first = kstWallClockToInstant(QDateTime(QDate(2026, 9, 27), QTime(0, 0), Qt::UTC));
    std::vector<CalendarEvent> events;
    events.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        CalendarEvent e;
        e.id = QStringLiteral("e%1").arg(i);
        e.kind = CalendarEventKind(i % 3);
        e.title = QStringLiteral("일정 %1").arg(i);
        e.allDay = i % 7 == 0;
        // Starts anywhere in the 42 days on a quarter hour; lasts up to three days, most under two hours.
        e.occurrenceStart = first.addSecs(qint64(rng.bounded(42 * 96)) * 900);
        const qint64 length = i % 10 == 0 ? qint64(rng.bounded(1, 4)) * 86400 : qint64(rng.bounded(1, 9)) * 900;
        e.occurrenceEnd = e.occurrenceStart.addSecs(length);
        e.startsAt = e.occurrenceStart;
        e.endsAt = e.occurrenceEnd;
        events.push_back(std::move(e));
    }
    return events;
}

void BM_PlaceMonthOnDays(benchmark::State& state) {
    const auto events = monthOfEvents(int(state.range(0)));
    const QDateTime firstDay = QDateTime(QDate(2026, 9, 27), QTime(0, 0), Qt::UTC);
    size_t placed = 0;
    for (auto _ : state) {
        placed = 0;
        for (const auto& day : eventsOnDays(events, firstDay, 42)) placed += day.size();
        benchmark::DoNotOptimize(placed);
    }
    state.counters["placements"] = double(placed);
}
BENCHMARK(BM_PlaceMonthOnDays)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same placement asked day by day, as a grid cell would ask alone.
void BM_PlaceDayByDay(benchmark::State& state) {
    const auto events = monthOfEvents(int(state.range(0)));
    const QDateTime firstDay = QDateTime(QDate(2026, 9, 27), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        size_t placed = 0;
        for (int d = 0; d < 42; ++d) placed += eventsOnDay(events, kstAddDays(firstDay, d)).size();
        benchmark::DoNotOptimize(placed);
    }
}
BENCHMARK(BM_PlaceDayByDay)->Arg(2000)->Unit(benchmark::kMillisecond);

CalendarViewData monthData(const QDateTime& anchor, const std::vector<CalendarEvent>& events) {
    CalendarViewData d;
    d.state = {anchor, false};
    d.today = d.selected = anchor;
    d.events = events;
    d.holidays = companyHolidayDays(events);
    return d;
}

// The desktop page's body at 1280 by 720: about 1,100 by 600 for the grid.
void BM_MonthGridFirstPaint(benchmark::State& state) {
    const auto events = monthOfEvents(int(state.range(0)));
    const QDateTime october(QDate(2026, 10, 1), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        auto* grid = new MonthGrid(false, {});
        grid->resize(1100, 600);
        grid->setData(monthData(october, events));
        benchmark::DoNotOptimize(grid->grab());
        state.PauseTiming();
        delete grid;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MonthGridFirstPaint)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_MonthGridNextLoadedMonth(benchmark::State& state) {
    const auto events = monthOfEvents(int(state.range(0)));
    const QDateTime october(QDate(2026, 10, 1), QTime(0, 0), Qt::UTC);
    // The next month's events are already loaded: the same 2,000 moved on by five weeks.
    std::vector<CalendarEvent> next = events;
    for (CalendarEvent& e : next) {
        e.occurrenceStart = e.occurrenceStart.addDays(35);
        e.occurrenceEnd = e.occurrenceEnd.addDays(35);
    }
    MonthGrid grid(false, {});
    grid.resize(1100, 600);
    grid.setData(monthData(october, events));
    grid.grab();
    bool forward = true;
    for (auto _ : state) {
        const CalendarPageState stepped = steppedPageState({forward ? october : october.addMonths(1), false}, forward ? 1 : -1);
        grid.setData(monthData(stepped.anchorDay, forward ? next : events));
        benchmark::DoNotOptimize(grid.grab());
        forward = !forward;
    }
}
BENCHMARK(BM_MonthGridNextLoadedMonth)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installUiKit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
