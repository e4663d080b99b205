// The texts and choices of the month grid, week view and agenda as tables.

#include <gtest/gtest.h>

#include "calendar/calendar_view_rules.h"
#include "calendar/kst_time.h"
#include "core/api_error.h"
#include "support/qt_printers.h"

using namespace kesto;

namespace {

// The Qt::UTC label only keeps the wall-clock reading free of the test machine's time zone.
// event() turns such readings into instants, while the functions under test take the day as it is,
// at 00:00 when h and mi are left out.
QDateTime day(int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi), Qt::UTC); }

CalendarEvent event(const QString& id, QDateTime start, QDateTime end, bool allDay = false,
                    CalendarEventKind kind = CalendarEventKind::personal) {
    CalendarEvent e;
    e.id = id;
    e.title = id;
    e.kind = kind;
    e.allDay = allDay;
    // Start and occurrence start are the same instant, as are the two ends, so each event is its
    // own single occurrence. The conversion is needed because the tables state Korean wall-clock
    // time: 22:00 goes in here and "22:00 ~" is expected back.
    e.startsAt = e.occurrenceStart = kstWallClockToInstant(start);
    e.endsAt = e.occurrenceEnd = kstWallClockToInstant(end);
    return e;
}

TEST(CalendarViewRulesTest, TimeTextsOfEachDay) {
    // Monday 22:00 to Wednesday 02:00, an hour on one day, one ending at midnight, a whole day.
    const CalendarEvent night = event("n", day(2026, 10, 19, 22), day(2026, 10, 21, 2));
    const CalendarEvent hour = event("h", day(2026, 10, 19, 9), day(2026, 10, 19, 10));
    // The end is exclusive: 00:00 on the 20th still belongs to the 19th, and the week text prints
    // it as 00:00 instead of treating the event as running on.
    const CalendarEvent toMidnight = event("m", day(2026, 10, 19, 21), day(2026, 10, 20));
    // The allDay flag decides the text, so neither 00:00 nor 23:59 appears in it.
    const CalendarEvent whole = event("w", day(2026, 10, 19), day(2026, 10, 19, 23, 59), true);
    // The two views differ on purpose. The week view prints both times for a one-day event and the
    // end time on the last day of a long one; the agenda prints a start time or says that the
    // event continues.
    const struct {
        const CalendarEvent* e;
        QDateTime day;
        const char* week;
        const char* agenda;
    } cases[] = {
        {&night, day(2026, 10, 19), "22:00 ~", "22:00"},
        {&night, day(2026, 10, 20), "계속", "계속"},
        {&night, day(2026, 10, 21), "~ 02:00", "계속"},
        {&hour, day(2026, 10, 19), "09:00 ~ 10:00", "09:00"},
        {&toMidnight, day(2026, 10, 19), "21:00 ~ 00:00", "21:00"},
        {&whole, day(2026, 10, 19), "하루 종일", "종일"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.e->id.toStdString() + " " + c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(weekEventTimeText(*c.e, c.day), QString::fromUtf8(c.week));
        EXPECT_EQ(agendaTimeText(*c.e, c.day), QString::fromUtf8(c.agenda));
    }
    EXPECT_EQ(toMidnight.endDay(), day(2026, 10, 19));  // not on the next day at all
    EXPECT_EQ(dayAgendaTitle(day(2026, 3, 5)), QStringLiteral("3월 5일 (목)"));
}

TEST(CalendarViewRulesTest, AMonthCellFitsWhatItsHeightHolds) {
    // A cell that can show every event at 20 each does so before any room is set aside: 5 in 100
    // gives 5, where (100 - 24) / 20 would give only 3. With 3 in 30, 60 is too much, and (30 -
    // 24) / 20 leaves no whole row, so all three are counted as hidden.
    const struct {
        int n, avail;
        MonthCellFit fit;
    } cases[] = {
        {5, 80, {2, 3, false}},    // floor((80 - 24) / 20) = 2 and "+3개 더"
        {5, 100, {5, 0, false}},   // 5 x 20 = 100: all fit exactly
        {5, 23, {0, 5, true}},     // below 24: "+5" in the header row
        {0, 10, {0, 0, false}},    // nothing below the header
        {3, 30, {0, 3, false}},    // room for the button only
    };
    for (const auto& c : cases) EXPECT_EQ(fitMonthCell(c.n, c.avail), c.fit) << c.n << " in " << c.avail;
}

TEST(CalendarViewRulesTest, DayTonesMarksAndLabels) {
    // Supplies the month that the grid shows. Being outside it is decided first, so 26 July is
    // muted although it is a Sunday.
    const QDateTime anchor = day(2026, 8, 12);
    // 15 August 2026 is a Saturday, so its holiday tone can come only from this set and not from
    // the weekday.
    const std::set<QDateTime> holidays{day(2026, 8, 15)};
    EXPECT_EQ(monthDayTone(day(2026, 7, 26), anchor, holidays), DayTone::muted);  // a Sunday of July
    EXPECT_EQ(monthDayTone(day(2026, 8, 2), anchor, holidays), DayTone::holiday);  // a Sunday
    EXPECT_EQ(monthDayTone(day(2026, 8, 15), anchor, holidays), DayTone::holiday);  // a Saturday holiday
    EXPECT_EQ(monthDayTone(day(2026, 8, 8), anchor, holidays), DayTone::normal);   // Saturdays are not marked

    // Six calendars on one day: the first four, in order of first appearance.
    std::vector<CalendarEvent> six;
    for (int i = 0; i < 6; ++i) {
        CalendarEvent e = event(QString::number(i), day(2026, 8, 3, 9 + i), day(2026, 8, 3, 10 + i), false, CalendarEventKind::department);
        e.readOnly = true;
        e.departmentId = QStringLiteral("d%1").arg(i);
        six.push_back(e);
    }
    // Puts a second d0 event right behind the first, making the departments d0, d0, d1 to d5.
    // Without merging by calendar, marks[1] would be "again" instead of "1".
    six.insert(six.begin() + 1, event("again", day(2026, 8, 3, 9, 30), day(2026, 8, 3, 10)));
    six[1].kind = CalendarEventKind::department;
    six[1].readOnly = true;
    six[1].departmentId = QStringLiteral("d0");
    const std::vector<CalendarEvent> marks = compactDayMarks(six);
    // Stops the test here on a wrong size, since marks[1] is read next.
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[1].id, QStringLiteral("1"));
    // The label counts all seven events, not the four marks. With no events the count is left out,
    // as the next label shows.
    EXPECT_EQ(compactCellLabel(day(2026, 8, 3), day(2026, 8, 3), int(six.size())), QStringLiteral("8월 3일, 오늘, 일정 7개"));
    EXPECT_EQ(compactCellLabel(day(2026, 8, 4), day(2026, 8, 3), 0), QStringLiteral("8월 4일"));
    EXPECT_EQ(dayNumberLabel(day(2026, 3, 5), day(2026, 3, 5)), QStringLiteral("3월 5일, 오늘 일정 보기"));
    EXPECT_EQ(moreEventsLabel(day(2026, 3, 5), 3), QStringLiteral("3월 5일 일정 3개 더 보기"));

    // The first argument chooses the text: true speaks of events that are still on screen, false
    // of a load that gave nothing. The text "x" of a plain runtime_error is not passed on to the
    // user.
    EXPECT_EQ(calendarErrorText(true, nullptr), QStringLiteral("최신 일정을 받지 못했어요 · 보이는 일정은 앞서 받은 것입니다"));
    EXPECT_EQ(calendarErrorText(false, std::make_exception_ptr(std::runtime_error("x"))), QStringLiteral("일정을 불러오지 못했어요"));
}

}  // namespace
