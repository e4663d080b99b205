// The page's periods as one table: shown range, heading, a step and the selection after it, and
// the agenda's range; then the holidays, the visible events and the assistive label.

#include <gtest/gtest.h>

#include "calendar/calendar_page_state.h"
#include "calendar/kst_time.h"
#include "support/qt_printers.h"

using namespace kesto;

namespace {

// A wall-clock midnight. The UTC tag is only a carrier for Korean calendar fields, and UTC has no
// daylight saving that could shift them.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC); }

// In a state the flag picks the period: false for the month around the day, true for its week. The
// range is in days with the end excluded, and today matters to the selection alone.
struct PeriodCase {
    const char* name;
    CalendarPageState state;
    QDateTime rangeStart, rangeEnd;
    const char* title;
    int step;
    CalendarPageState stepped;
    QDateTime today;
    QDateTime selected;  // after the step
};

// A month step keeps the day number where it can and otherwise takes the new month's last day. The
// selection is then today if the new period contains it, else the period's first day: from August
// to September with today on 1 August it is 1 September, not the Sunday in August that opens the
// grid.
TEST(CalendarPageStateTest, PeriodsHeadingsStepsAndSelections) {
    // Month ranges are full weeks from Sunday. 1 February 2026 is a Sunday and the month has 28
    // days, so nothing pads it; 1 August 2026 is a Saturday, so that range needs 42 days.
    const PeriodCase cases[] = {
        {"February 2026 fills four weeks", {day(2026, 2, 10), false}, day(2026, 2, 1), day(2026, 3, 1), "2026년 2월", 1,
         {day(2026, 3, 10), false}, day(2026, 3, 4), day(2026, 3, 4)},
        {"August 2026 touches six weeks", {day(2026, 8, 31), false}, day(2026, 7, 26), day(2026, 9, 6), "2026년 8월", 1,
         {day(2026, 9, 30), false}, day(2026, 8, 1), day(2026, 9, 1)},
        {"31 January steps to the 28th", {day(2026, 1, 31), false}, day(2025, 12, 28), day(2026, 2, 1), "2026년 1월", 1,
         {day(2026, 2, 28), false}, day(2026, 2, 14), day(2026, 2, 14)},
        {"a leap February keeps the 29th", {day(2028, 1, 31), false}, day(2027, 12, 26), day(2028, 2, 6), "2028년 1월", 1,
         {day(2028, 2, 29), false}, day(2027, 5, 5), day(2028, 2, 1)},
        {"back over the year", {day(2026, 1, 15), false}, day(2025, 12, 28), day(2026, 2, 1), "2026년 1월", -1,
         {day(2025, 12, 15), false}, day(2026, 1, 15), day(2025, 12, 1)},
        {"a week over the new year", {day(2025, 12, 31), true}, day(2025, 12, 28), day(2026, 1, 4),
         "2025년 12월 28일 ~ 2026년 1월 3일", 1, {day(2026, 1, 7), true}, day(2026, 1, 6), day(2026, 1, 6)},
        {"a week of one month", {day(2026, 1, 7), true}, day(2026, 1, 4), day(2026, 1, 11), "2026년 1월 4일 ~ 10일", -1,
         {day(2025, 12, 31), true}, day(2026, 3, 1), day(2025, 12, 28)},
        {"a week over two months", {day(2026, 3, 31), true}, day(2026, 3, 29), day(2026, 4, 5), "2026년 3월 29일 ~ 4월 4일", 1,
         {day(2026, 4, 7), true}, day(2026, 1, 1), day(2026, 4, 5)},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [start, end] = calendarVisibleRange(c.state);
        EXPECT_EQ(start, c.rangeStart);
        EXPECT_EQ(end, c.rangeEnd);
        // Ties two functions together: the instants must be those of the very days just checked.
        EXPECT_EQ(calendarVisibleInstants(c.state), calendarRangeOfDays(start, end));
        EXPECT_EQ(calendarPeriodTitle(c.state), QString::fromUtf8(c.title));
        const CalendarPageState next = steppedPageState(c.state, c.step);
        EXPECT_EQ(next, c.stepped);
        EXPECT_EQ(selectionAfterStep(next, c.today), c.selected);
    }
    // Stepping back from 28 February gives 28 January, not the 31st.
    EXPECT_EQ(steppedPageState({day(2026, 2, 28), false}, -1), (CalendarPageState{day(2026, 1, 28), false}));
}

// 21 October 2026 is a Wednesday, so its week runs from the 18th up to, not including, the 25th.
// The 24th gives that week; the 25th and the 17th lie one day outside it and give only themselves.
TEST(CalendarPageStateTest, TheAgendaSharesTheShownRangeOrTakesItsDayAlone) {
    const CalendarPageState week{day(2026, 10, 21), true};
    EXPECT_EQ(agendaRange(week, day(2026, 10, 24)), calendarRangeOfDays(day(2026, 10, 18), day(2026, 10, 25)));
    EXPECT_EQ(agendaRange(week, day(2026, 10, 25)), calendarRangeOfDays(day(2026, 10, 25), day(2026, 10, 26)));
    EXPECT_EQ(agendaRange(week, day(2026, 10, 17)), calendarRangeOfDays(day(2026, 10, 17), day(2026, 10, 18)));
    const CalendarPageState month{day(2026, 2, 1), false};
    EXPECT_EQ(agendaRange(month, day(2026, 2, 28)), calendarRangeOfDays(day(2026, 2, 1), day(2026, 3, 1)));
}

// Takes wall-clock times and stores instants. The occurrence equals the event's own start and end,
// as for one that does not repeat.
CalendarEvent event(const QString& id, CalendarEventKind kind, QDateTime start, QDateTime end, bool holiday = false) {
    CalendarEvent e;
    e.id = id;
    e.title = id;
    e.kind = kind;
    e.startsAt = e.occurrenceStart = kstWallClockToInstant(start);
    e.endsAt = e.occurrenceEnd = kstWallClockToInstant(end);
    e.holiday = holiday;
    return e;
}

TEST(CalendarPageStateTest, HolidaysVisibleEventsAndLabels) {
    const auto company = CalendarEventKind::company;
    // A holiday needs both the company kind and the flag: "party" lacks the flag and "mine" the
    // kind. "two" ends at 23:59:59 on the 21st, so it covers both days.
    std::vector<CalendarEvent> events{
        event("one", company, day(2026, 10, 9), day(2026, 10, 10), true),          // to 00:00: one day
        event("point", company, day(2026, 10, 14), day(2026, 10, 14), true),      // end equals start
        event("two", company, day(2026, 10, 20), day(2026, 10, 21).addSecs(86399), true),
        event("party", company, day(2026, 10, 26), day(2026, 10, 27)),           // not a holiday
        event("mine", CalendarEventKind::personal, day(2026, 10, 1), day(2026, 10, 2), true),
    };
    CalendarEvent other = event("srv", CalendarEventKind::department, day(2026, 10, 3), day(2026, 10, 4));
    other.departmentId = QStringLiteral("d-srv");
    other.readOnly = true;
    // The vector holds a copy, so clearing readOnly on the local event further down leaves this
    // one read-only.
    events.push_back(other);
    EXPECT_EQ(companyHolidayDays(events),
              (std::set<QDateTime>{day(2026, 10, 9), day(2026, 10, 14), day(2026, 10, 20), day(2026, 10, 21)}));

    // Keys name sources, not events; another team's calendar is "sub-" plus its department id.
    const HiddenCalendars hidden{QStringLiteral("company"), QStringLiteral("sub-d-srv")};
    const std::vector<CalendarEvent> visible = visibleCalendarEvents(&events, hidden);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].id, QStringLiteral("mine"));
    EXPECT_TRUE(visibleCalendarEvents(nullptr, {}).empty());

    CalendarSources sources;
    sources.departmentName = QStringLiteral("앱개발팀");
    // No subscription names d-srv yet, so the label falls back to a general team name.
    EXPECT_EQ(eventSemanticLabel(sources, other), QStringLiteral("다른 팀 공용 · srv"));
    sources.subscriptions = {{QStringLiteral("d-srv"), QStringLiteral("서버개발팀")}};
    EXPECT_EQ(eventSemanticLabel(sources, other), QStringLiteral("서버개발팀 공용 · srv"));
    // With the flag cleared the user's own department name is used although departmentId is still
    // d-srv: readOnly decides, not the id.
    other.readOnly = false;
    EXPECT_EQ(eventSemanticLabel(sources, other), QStringLiteral("앱개발팀 공용 · srv"));
    sources.departmentName = QStringLiteral("");
    EXPECT_EQ(sources.labelFor(other), QStringLiteral("부서 일정"));
    EXPECT_EQ(sources.labelFor(events[0]), QStringLiteral("회사 일정"));
    EXPECT_EQ(sources.labelFor(events[4]), QStringLiteral("내 일정"));
}

}  // namespace
