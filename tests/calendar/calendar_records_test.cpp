/*
 * Checks the KST date helpers, the readers that turn server JSON into calendar records, the
 * placing of events on days, and the style of each event kind. Two sorts of QDateTime run through
 * it, both tagged UTC: real instants, and wall-clock values whose fields are what a Korean clock
 * shows. Mixing them shifts a result by nine hours, so the small builders below keep them apart.
 * The process is moved to a New York time zone before the tests run, which exposes code that leans
 * on local time. Most tests are tables whose rows name themselves in a failure.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "calendar/calendar_records.h"
#include "calendar/kst_time.h"
#include "core/date_text.h"
#include "support/qt_printers.h"
#include "ui/palette.h"

using namespace kesto;

namespace {

// A zone far from Korea with daylight saving: nothing here may depend on the machine's zone.
const bool kForeignZone = [] {
    // The last argument replaces a TZ that is already set. The change holds for the entire
    // process, including other tests run in it.
    setenv("TZ", "America/New_York", 1);
    // Makes the C library read TZ again; without it the old zone could stay in use.
    tzset();
    return true;
}();

// A real instant, and the plain form in which expected values are written.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}
// A wall-clock value of the given KST fields.
QDateTime wall(int y, int mo, int d, int h = 0, int mi = 0) { return utc(y, mo, d, h, mi); }
// The instant at which a Korean clock shows these fields: kst(2026, 10, 24, 9) equals utc(2026,
// 10, 24, 0).
QDateTime kst(int y, int mo, int d, int h = 0, int mi = 0) { return kstWallClockToInstant(wall(y, mo, d, h, mi)); }

// Takes instants, so callers pass kst() or utc() and not wall(). The kind stays at its default,
// and the occurrence equals the event's own times.
CalendarEvent occurrence(const QString& id, QDateTime start, QDateTime end, bool allDay = false) {
    CalendarEvent e;
    e.id = id;
    e.startsAt = e.occurrenceStart = start;
    e.endsAt = e.occurrenceEnd = end;
    e.allDay = allDay;
    return e;
}

// Reduces events to their ids in the same order, so one comparison covers both which events came
// back and how they were sorted.
std::vector<QString> ids(const std::vector<CalendarEvent>& events) {
    std::vector<QString> out;
    for (const auto& e : events) out.push_back(e.id);
    return out;
}

}  // namespace

// Guards the other tests. A QDateTime built without a zone is local time, four hours behind UTC in
// New York on this date, while KST is nine ahead. On a machine set to Korean time a failed
// override would show here.
TEST(KstTimeTest, RunsUnderAForeignZone) {
    ASSERT_TRUE(kForeignZone);
    EXPECT_NE(QDateTime(QDate(2026, 10, 24), QTime(12, 0)).offsetFromUtc(), kKstOffsetSeconds);
}

// Follows one instant through the helpers: 00:30 UTC is 09:30 on a Saturday in Korea, and the week
// began on Sunday the 18th.
TEST(KstTimeTest, WorkedExample) {
    const QDateTime instant = utc(2026, 10, 24, 0, 30);
    const QDateTime w = kstWallClock(instant);
    EXPECT_EQ(w, utc(2026, 10, 24, 9, 30));
    EXPECT_EQ(formatKstIso(instant), QStringLiteral("2026-10-24T09:30:00+09:00"));
    EXPECT_EQ(koreanWeekdayLetter(w), QStringLiteral("토"));
    EXPECT_EQ(kstWeekStart(w), wall(2026, 10, 18));
    // The range comes back as instants with the end excluded. Sunday 00:00 in Korea is 15:00 UTC
    // on the Saturday before, hence the 17th and the 24th.
    const auto [from, to] = kstWeekRange(w);
    EXPECT_EQ(from, utc(2026, 10, 17, 15));
    EXPECT_EQ(to, utc(2026, 10, 24, 15));
}

TEST(KstTimeTest, DayArithmeticAndForms) {
    struct Case {
        const char* what;
        QDateTime got, want;
    };
    // The day helpers also drop the time of day: 31 December 18:00 plus one day is 1 January
    // 00:00. A Sunday is the start of its own week, and a Saturday at 23:59 still belongs to the
    // Sunday six days earlier.
    const Case cases[] = {
        {"week start of a Sunday", kstWeekStart(wall(2026, 10, 18, 13)), wall(2026, 10, 18)},
        {"week start of a Saturday", kstWeekStart(wall(2026, 10, 24, 23, 59)), wall(2026, 10, 18)},
        {"add over a year", kstAddDays(wall(2026, 12, 31, 18), 1), wall(2027, 1, 1)},
        {"back over February", kstAddDays(wall(2026, 3, 1), -1), wall(2026, 2, 28)},
        {"date only", kstDateOnly(wall(2026, 3, 8, 2, 30)), wall(2026, 3, 8)},
        // 2026-03-08 02:30 does not exist in New York: KST does not care.
        {"round trip drops sub-seconds", kstWallClockToInstant(kstWallClock(utc(2026, 3, 8, 7, 30, 5, 987))),
         utc(2026, 3, 8, 7, 30, 5)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

    // These formatters take wall-clock values, unlike formatKstIso, which takes an instant. Years
    // are padded to four digits, and twoDigits pads but does not cut, so 123 stays as it is.
    const std::pair<QString, const char*> forms[] = {
        {formatKstWallClockIso(wall(987, 1, 2, 3, 4)), "987-01-02T03:04:00+09:00"},
        {formatDateField(wall(2026, 3, 5)), "2026-03-05"},
        {formatClockTime(wall(2026, 3, 5, 9, 5)), "09:05"},
        {formatMonthDayWeekday(wall(2026, 3, 5)), "3월 5일(목)"},
        {formatFullDateWeekday(wall(2026, 10, 18)), "2026년 10월 18일(일)"},
        {twoDigits(0), "00"},
        {twoDigits(7), "07"},
        {twoDigits(123), "123"},
    };
    for (const auto& [got, want] : forms) EXPECT_EQ(got, QString::fromUtf8(want));
}

TEST(KstTimeTest, DateAndTimeFields) {
    // Outer spaces are ignored, and month and day may have one digit or two, but the year needs
    // four and the separator must be a hyphen. The date must also exist: 29 February passes in
    // 2028 and fails in 2026.
    const std::pair<const char*, std::optional<QDateTime>> dates[] = {
        {" 2026-3-5 ", wall(2026, 3, 5)}, {"2026-12-31", wall(2026, 12, 31)}, {"26-03-05", std::nullopt},
        {"2026/03/05", std::nullopt},     {"2026-02-29", std::nullopt},       {"2026-13-01", std::nullopt},
        {"2028-02-29", wall(2028, 2, 29)}, {"2026-003-05", std::nullopt},     {"", std::nullopt},
    };
    for (const auto& [text, want] : dates) EXPECT_EQ(parseDateField(QString::fromLatin1(text)), want) << text;

    // The hour may have one digit, the minutes need two, and the colon is required. 24:00 is
    // refused, so the last time that can be entered is 23:59.
    const std::pair<const char*, std::optional<ClockTime>> times[] = {
        {"9:05", ClockTime{9, 5}}, {"23:59", ClockTime{23, 59}}, {" 0:00 ", ClockTime{0, 0}}, {"9:5", std::nullopt},
        {"24:00", std::nullopt},   {"12:60", std::nullopt},      {"0905", std::nullopt},
    };
    for (const auto& [text, want] : times) EXPECT_EQ(parseTimeField(QString::fromLatin1(text)), want) << text;
}

TEST(KstTimeTest, InstantTexts) {
    // A given offset is honoured: 02:30 at -05:00 is 07:30 UTC. Without one, nine hours come off,
    // so 02:30 on 8 March becomes 17:30 UTC the day before, and a bare date means midnight in
    // Korea. Fractions of a second survive here, though kstWallClock drops them.
    const std::pair<const char*, std::optional<QDateTime>> cases[] = {
        {"2026-10-24T00:30:00Z", utc(2026, 10, 24, 0, 30)},
        {"2026-10-24T09:30:00+09:00", utc(2026, 10, 24, 0, 30)},
        {"2026-10-24T09:30:00.250+09:00", utc(2026, 10, 24, 0, 30, 0, 250)},
        {"2026-10-24T02:30:00-05:00", utc(2026, 10, 24, 7, 30)},
        // No offset: the server's zone, KST, even where the machine's zone skips that hour.
        {"2026-03-08T02:30:00", utc(2026, 3, 7, 17, 30)},
        {"2026-10-24", utc(2026, 10, 23, 15)},
        {"yesterday", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parseKstInstant(QString::fromLatin1(text)), want) << text;
}

TEST(CalendarEventTest, Days) {
    struct Case {
        const char* what;
        CalendarEvent event;
        // Wall-clock midnights, both days included.
        QDateTime firstDay, lastDay;
    };
    // The end is exclusive, so an event ending at 00:00 on the 25th has the 24th as its last day.
    // An end equal to or before the start still leaves the event on its start day; otherwise it
    // would appear on no day at all.
    const Case cases[] = {
        {"ends at midnight", occurrence("a", kst(2026, 10, 24, 10), kst(2026, 10, 25)), wall(2026, 10, 24), wall(2026, 10, 24)},
        {"over midnight", occurrence("b", kst(2026, 10, 24, 22), kst(2026, 10, 25, 1)), wall(2026, 10, 24), wall(2026, 10, 25)},
        {"end equals start", occurrence("c", kst(2026, 10, 24, 9), kst(2026, 10, 24, 9)), wall(2026, 10, 24), wall(2026, 10, 24)},
        {"end before start", occurrence("d", kst(2026, 10, 24, 9), kst(2026, 10, 20, 9)), wall(2026, 10, 24), wall(2026, 10, 24)},
        // 00:30 UTC is already the 24th in Korea.
        {"late UTC evening", occurrence("e", utc(2026, 10, 23, 15, 30), utc(2026, 10, 23, 16)), wall(2026, 10, 24), wall(2026, 10, 24)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.event.startDay(), c.firstDay) << c.what;
        EXPECT_EQ(c.event.endDay(), c.lastDay) << c.what;
        // Runs from two days before the 24th to two days after, so an event showing up too early
        // or too late is caught as well as a missing one.
        for (int d = 22; d <= 26; ++d) {
            const QDateTime day = wall(2026, 10, d);
            const bool on = day >= c.firstDay && day <= c.lastDay;
            EXPECT_EQ(eventsOnDay({c.event}, day).size(), on ? 1u : 0u) << c.what << " on the " << d;
        }
    }
}

// All-day events come first whatever their start, here 18:00, and the rest follow by start time.
// t1 precedes t2 at the same start although it ends later and stands second in the input, so
// neither an earlier end nor the input order settles the tie.
TEST(CalendarEventTest, DayOrder) {
    const std::vector<CalendarEvent> events{
        occurrence("t2", kst(2026, 10, 24, 8), kst(2026, 10, 24, 9)),
        occurrence("t1", kst(2026, 10, 24, 8), kst(2026, 10, 24, 10)),
        occurrence("all", kst(2026, 10, 24, 18), kst(2026, 10, 25), true),
        occurrence("early", kst(2026, 10, 24, 7), kst(2026, 10, 24, 7, 30)),
        occurrence("other day", kst(2026, 10, 25, 7), kst(2026, 10, 25, 8)),
    };
    EXPECT_EQ(ids(eventsOnDay(events, wall(2026, 10, 24))),
              (std::vector<QString>{"all", "early", "t1", "t2"}));
    EXPECT_EQ(events.front().id, QStringLiteral("t2"));  // the input stays as it was
}

// An all-day event shows a fixed text in place of its times.
TEST(CalendarEventTest, Labels) {
    EXPECT_EQ(occurrence("a", kst(2026, 10, 24, 9), kst(2026, 10, 24, 10, 30)).timeLabel(), QStringLiteral("09:00 ~ 10:30"));
    EXPECT_EQ(occurrence("a", kst(2026, 10, 24), kst(2026, 10, 25), true).timeLabel(), QStringLiteral("하루 종일"));
}

TEST(CalendarRecordsTest, EventReader) {
    // One occurrence of a weekly event: the series starts on 5 October and this occurrence falls
    // on the 12th, so the two pairs of times must not be confused.
    const Json full = Json::parse(R"({"id":"e1","kind":"department","ownerId":"u1","departmentId":"d1","title":"주간 회의",
        "startsAt":"2026-10-05T10:00:00+09:00","endsAt":"2026-10-05T11:00:00+09:00","allDay":false,"location":"3층",
        "memo":null,"repeat":"weekly","repeatUntil":"2026-12-31","occurrenceStart":"2026-10-12T10:00:00+09:00",
        "occurrenceEnd":"2026-10-12T11:00:00+09:00","holiday":null,"readOnly":true})");
    const CalendarEvent e = CalendarEvent::fromJson(full);
    EXPECT_EQ(e.kind, CalendarEventKind::department);
    EXPECT_EQ(e.departmentId, QStringLiteral("d1"));
    EXPECT_EQ(e.startsAt, utc(2026, 10, 5, 1));
    EXPECT_EQ(e.occurrenceStart, utc(2026, 10, 12, 1));
    EXPECT_EQ(e.location, QStringLiteral("3층"));
    // Null is accepted for optional fields: memo becomes empty and holiday becomes false.
    EXPECT_EQ(e.memo, std::nullopt);
    // Kept as the text that was sent, not turned into an instant.
    EXPECT_EQ(e.repeatUntil, QStringLiteral("2026-12-31"));
    EXPECT_FALSE(e.holiday);
    EXPECT_TRUE(e.readOnly);
    // A read-only department event belongs to a subscribed calendar, so its key carries the
    // department id.
    EXPECT_EQ(calendarSourceKey(e), QStringLiteral("sub-d1"));

    // The smallest event the reader accepts here. The kind falls back to personal, and the missing
    // occurrence times are taken from startsAt and endsAt.
    const Json bare = Json::parse(R"({"id":"e2","startsAt":"2026-10-05T01:00:00Z","endsAt":"2026-10-05T02:00:00Z"})");
    const CalendarEvent b = CalendarEvent::fromJson(bare);
    EXPECT_EQ(b.kind, CalendarEventKind::personal);
    EXPECT_EQ(b.title, QString());
    EXPECT_EQ(b.occurrenceStart, b.startsAt);
    EXPECT_EQ(b.occurrenceEnd, b.endsAt);
    EXPECT_EQ(calendarSourceKey(b), QStringLiteral("personal"));

    // An unknown kind is read as personal and does not throw, unlike a field of the wrong type.
    Json odd = bare;
    odd["kind"] = "team";
    EXPECT_EQ(CalendarEvent::fromJson(odd).kind, CalendarEventKind::personal);
    odd["kind"] = "company";
    EXPECT_EQ(calendarSourceKey(CalendarEvent::fromJson(odd)), QStringLiteral("company"));
    Json sub = bare;
    sub["kind"] = "department";
    sub["readOnly"] = true;
    // Without a department id the key is the bare prefix.
    EXPECT_EQ(calendarSourceKey(CalendarEvent::fromJson(sub)), QStringLiteral("sub-"));
}

TEST(CalendarRecordsTest, OneWrongTypeFailsTheWholeReply) {
    const Json good = Json::parse(R"({"id":"e","startsAt":"2026-10-05T01:00:00Z","endsAt":"2026-10-05T02:00:00Z"})");
    // Nothing is coerced: 0 does not pass for false, nor "true" for a boolean. startsAt may not be
    // null, "soon" is a string but no time, and a bad occurrenceStart fails even though a missing
    // one has a fallback.
    const std::pair<const char*, Json> bad[] = {
        {"allDay", "true"}, {"id", 5},          {"startsAt", nullptr}, {"endsAt", "soon"},
        {"ownerId", 1},     {"holiday", 0},     {"title", false},      {"occurrenceStart", 3},
    };
    for (const auto& [key, value] : bad) {
        Json wrong = good;
        wrong[key] = value;
        // The bad event sits between two good ones, so a reader that skipped it, or kept what came
        // before, would fail the check.
        const Json reply = Json::array({good, wrong, good});
        EXPECT_THROW(readCalendarEvents(&reply), FormatError) << key;
    }
    const Json reply = Json::array({good, good});
    EXPECT_EQ(readCalendarEvents(&reply).size(), 2u);
    // A null pointer stands for an absent list and gives no events.
    EXPECT_TRUE(readCalendarEvents(nullptr).empty());
    const Json notObjects = Json::array({good, "e2"});
    EXPECT_THROW(readCalendarEvents(&notObjects), FormatError);
}

// A null name becomes an empty one, but a missing id throws. A JSON null in place of the list
// gives an empty list.
TEST(CalendarRecordsTest, DepartmentsAndBusyIntervals) {
    const Json list = Json::parse(R"([{"id":"d2","name":"영업팀"},{"id":"d1","name":null}])");
    EXPECT_EQ(readCalendarDepartments(&list),
              (std::vector<CalendarDepartment>{{"d2", "영업팀"}, {"d1", ""}}));
    const Json null = nullptr;
    EXPECT_TRUE(readCalendarDepartments(&null).empty());
    const Json noId = Json::parse(R"([{"name":"x"}])");
    EXPECT_THROW(readCalendarDepartments(&noId), FormatError);

    // The end has no offset and is read as KST, so 11:00 becomes 02:00 UTC, one hour after the
    // start. Both ends are required.
    const BusyInterval busy = BusyInterval::fromJson(Json::parse(R"({"start":"2026-10-05T10:00:00+09:00","end":"2026-10-05T11:00:00"})"));
    EXPECT_EQ(busy.start, utc(2026, 10, 5, 1));
    EXPECT_EQ(busy.end, utc(2026, 10, 5, 2));
    EXPECT_THROW(BusyInterval::fromJson(Json::parse(R"({"start":"2026-10-05T10:00:00Z"})")), FormatError);
}

TEST(CalendarRecordsTest, KindStyles) {
    const AppPalette& dark = AppPalette::dark();
    struct Case {
        CalendarEventKind kind;
        bool otherTeam;
        const AppPalette* palette;
        quint32 accent, soft;
        CalendarLegendMark mark;
        const char* label;
    };
    // otherTeam changes the style of a department event only: the company row that passes true
    // keeps its diamond and label. A null palette selects the default colours, and the dark
    // palette changes colours but neither mark nor label.
    const Case cases[] = {
        {CalendarEventKind::personal, false, nullptr, 0xFF2459B8, 0xFFEAF2FF, CalendarLegendMark::circle, "내 일정"},
        {CalendarEventKind::department, false, nullptr, 0xFF0F766E, 0xFFE6F4F2, CalendarLegendMark::square, "부서 일정"},
        {CalendarEventKind::department, true, nullptr, 0xFF9D174D, 0xFFFCE7F0, CalendarLegendMark::triangle, "다른 팀 일정"},
        {CalendarEventKind::company, true, nullptr, 0xFFB45309, 0xFFFEF3E2, CalendarLegendMark::diamond, "회사 일정"},
        {CalendarEventKind::personal, false, &dark, 0xFF8AB4F8, 0xFF1E2F4D, CalendarLegendMark::circle, "내 일정"},
        {CalendarEventKind::department, false, &dark, 0xFF4FD1C5, 0xFF12302E, CalendarLegendMark::square, "부서 일정"},
        {CalendarEventKind::department, true, &dark, 0xFFF38BB4, 0xFF3A1A29, CalendarLegendMark::triangle, "다른 팀 일정"},
        {CalendarEventKind::company, false, &dark, 0xFFF0A94F, 0xFF33260F, CalendarLegendMark::diamond, "회사 일정"},
    };
    for (const Case& c : cases) {
        const CalendarKindStyle s = CalendarKindStyle::forKind(c.kind, c.otherTeam, c.palette);
        EXPECT_EQ(s.accent.rgba(), c.accent) << c.label;
        EXPECT_EQ(s.soft.rgba(), c.soft) << c.label;
        EXPECT_EQ(s.mark, c.mark) << c.label;
        EXPECT_EQ(s.label, QString::fromUtf8(c.label));
    }
    // forEvent takes otherTeam from the event's readOnly flag, so setting it turns the square into
    // a triangle.
    CalendarEvent e = occurrence("e", kst(2026, 1, 1), kst(2026, 1, 2));
    e.kind = CalendarEventKind::department;
    EXPECT_EQ(CalendarKindStyle::forEvent(e).mark, CalendarLegendMark::square);
    e.readOnly = true;
    EXPECT_EQ(CalendarKindStyle::forEvent(e).mark, CalendarLegendMark::triangle);
}

// Compares the many-day placement with eventsOnDay, whose own rules are tested above, so the two
// cannot drift apart in days or order.
TEST(CalendarEventTest, PlacingOnManyDaysMatchesDayByDay) {
    std::vector<CalendarEvent> events;
    for (int i = 0; i < 60; ++i) {
        // Starts are seven hours and a few minutes apart, so they fall at many times of day. They
        // run from 20 September to 7 October, beginning a week before the first day asked for.
        const QDateTime start = kst(2026, 9, 20).addSecs(qint64(i) * 7 * 3600 + (i % 5) * 60);
        // Each ninth event lasts three days; the others last 0, 30, 60 or 90 minutes. Event 18
        // starts on 25 September and ends on the 28th, so it crosses into the range from before
        // it.
        const qint64 length = i % 9 == 0 ? 3 * 86400 : (i % 4) * 1800;
        // Ids count down while starts go up, so sorting by id alone would give the wrong order.
        // Two-digit padding makes text order match number order.
        events.push_back(occurrence(QStringLiteral("e%1").arg(59 - i, 2, 10, QLatin1Char('0')), start, start.addSecs(length), i % 6 == 0));
    }
    const QDateTime first = wall(2026, 9, 27);
    // Six weeks from a Sunday. The last events end in early October, so the later days must come
    // back empty, not be left out.
    const auto days = eventsOnDays(events, first, 42);
    // Stops here on a wrong size, since the loop below indexes all 42 days.
    ASSERT_EQ(days.size(), 42u);
    for (int d = 0; d < 42; ++d) EXPECT_EQ(ids(days[size_t(d)]), ids(eventsOnDay(events, kstAddDays(first, d)))) << d;
    EXPECT_TRUE(eventsOnDays(events, first, 0).empty());
}
