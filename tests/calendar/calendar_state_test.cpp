// The calendar's server calls, state holders and page state against the dev server: what the
// server received, today's values on a hand-moved clock, the hidden set and subscriptions, and
// the session refresher. Run in a zone other than Seoul's.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "calendar/calendar_api.h"
#include "calendar/calendar_counts.h"
#include "calendar/calendar_holders.h"
#include "calendar/calendar_page_state.h"
#include "calendar/kst_time.h"
#include "calendar/today_agenda.h"
#include "calendar_routes.h"
#include "core/api_error.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/main_window.h"
#include "calendar_fixture.h"
#include "support/manual_clock.h"
#include "support/qt_printers.h"

namespace kesto::test {
namespace {

using CalendarStateTest = CalendarSessionTest;

// Checks the calendar below its widgets: API calls first, then the providers that derive values
// from them. Events are written straight into the dev server's store, and requestsTo gives back
// what the server received, so both directions of a call can be compared. Provider tests set the
// clock, sign in with start(), wait with settled() for the first load and then read values from
// the container. After a state change they pump the event loop before reading again, because
// derived values follow later.
TEST_F(CalendarStateTest, CallsSendTheirQueriesAndBodiesInOrder) {
    start();
    const Events day = test::await(api().fetchEvents(kst(2026, 10, 24), kst(2026, 10, 25)));
    EXPECT_TRUE(day.empty());
    ASSERT_EQ(requestsTo(kEvents).size(), 1u);
    // The offset's plus sign is sent as %2B, since a bare plus in a query can be read as a space.
    EXPECT_EQ(requestsTo(kEvents)[0].query, QStringLiteral("from=2026-10-24T00%3A00%3A00%2B09%3A00&to=2026-10-25T00%3A00%3A00%2B09%3A00"));
    test::await(api().fetchBusy(QStringLiteral("u011"), kst(2026, 10, 18), kst(2026, 10, 25)));
    EXPECT_TRUE(requestsTo(QStringLiteral("/api/calendar/busy"))[0].query.startsWith(QStringLiteral("userId=u011&from=2026-10-18T")));

    // A new department event: "kind" first, nulls present, "departmentId" last.
    CalendarEventFields fields;
    fields.title = QStringLiteral("스프린트 계획");
    // Form fields hold Seoul wall-clock times and events hold instants. 9:30 here goes out as
    // 09:30:00+09:00 and comes back as the instant kst(2026, 10, 24, 9, 30).
    fields.startsAt = wall(2026, 10, 24, 9, 30);
    fields.endsAt = wall(2026, 10, 24, 10, 0);
    fields.repeatUntil = QStringLiteral("2026-12-31");  // no repeat: never sent
    fields.departmentId = QStringLiteral("d-dev-app");
    const CalendarEvent created = test::await(api().createEvent(CalendarEventKind::department, fields));
    EXPECT_EQ(created.kind, CalendarEventKind::department);
    EXPECT_EQ(created.occurrenceStart, kst(2026, 10, 24, 9, 30));
    // The body is compared as raw bytes, so the order of the keys and the explicit nulls are part
    // of the check; a comparison of parsed objects would miss the order.
    EXPECT_EQ(requestsTo(kEvents).back().body,
              QByteArray(R"({"kind":"department","title":"스프린트 계획","startsAt":"2026-10-24T09:30:00+09:00",)"
                         R"("endsAt":"2026-10-24T10:00:00+09:00","allDay":false,"location":null,"memo":null,"repeat":null,)"
                         R"("repeatUntil":null,"departmentId":"d-dev-app"})"));

    // A change carries neither "kind" nor "departmentId"; the id is one path segment.
    addEvent(QStringLiteral("a/b?c"), QStringLiteral("personal"), kst(2026, 10, 1, 9), kst(2026, 10, 1, 10));
    fields.repeat = QStringLiteral("weekly");
    fields.location = QStringLiteral("3층");
    // The same fields are used again and still hold a department id, so its absence from the
    // request shows that the call leaves it out. The slash and question mark in the id must be
    // escaped, or the path would split and a query would begin.
    const CalendarEvent changed = test::await(api().updateEvent(QStringLiteral("a/b?c"), fields));
    EXPECT_EQ(changed.repeat, QStringLiteral("weekly"));
    const auto patched = requestsTo(QStringLiteral("/api/calendar/events/a/b?c"));
    ASSERT_EQ(patched.size(), 1u);
    EXPECT_EQ(patched[0].method, QByteArray("PATCH"));
    EXPECT_EQ(patched[0].encodedPath, QStringLiteral("/api/calendar/events/a%2Fb%3Fc"));
    // A new event sends ten keys; without "kind" and "departmentId" eight remain.
    EXPECT_EQ(QJsonDocument::fromJson(patched[0].body).object().keys().size(), 8);
    EXPECT_FALSE(patched[0].body.contains("kind"));
    EXPECT_FALSE(patched[0].body.contains("departmentId"));
    // The end date set at the start is sent only now that "weekly" gives it something to end.
    EXPECT_TRUE(patched[0].body.contains(R"("repeatUntil":"2026-12-31")"));
    test::await(api().deleteEvent(QStringLiteral("a/b?c")));
    EXPECT_EQ(server.calendar().find(QStringLiteral("a/b?c")), nullptr);

    // Another team's event may not be changed.
    addEvent(QStringLiteral("srv"), QStringLiteral("department"), kst(2026, 10, 1, 9), kst(2026, 10, 1, 10), false,
             QStringLiteral("d-dev-srv"));
    // A try block is used here because the status of the error is checked as well as its type.
    // ADD_FAILURE is reached only if the call does not throw.
    try {
        test::await(api().deleteEvent(QStringLiteral("srv")));
        ADD_FAILURE() << "deleted another team's event";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 403);
    }

    // Subscriptions: an empty list is sent as one; more than five are refused.
    EXPECT_TRUE(test::await(api().saveSubscriptions({})).empty());
    EXPECT_EQ(requestsTo(QStringLiteral("/api/calendar/subscriptions")).back().body, QByteArray(R"({"departmentIds":[]})"));
    try {
        test::await(api().saveSubscriptions({"d-hr", "d-fin", "d-dev", "d-exec", "d-mkt", "d-design"}));
        ADD_FAILURE() << "six teams saved";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("too_many_subscriptions"));
    }
    const auto departments = test::await(api().fetchDepartments());
    EXPECT_FALSE(departments.empty());
    // The list of teams to follow leaves out the user's own department, which has a calendar of
    // its own already.
    EXPECT_TRUE(std::none_of(departments.begin(), departments.end(), [](const CalendarDepartment& d) { return d.id == "d-dev-app"; }));
}

TEST_F(CalendarStateTest, AWrongShapedReplyFailsTheWholeCall) {
    start();
    // Serves the given body with status 200 and expects a FormatError. An ApiError is reported as
    // a failure because the server did answer normally; any other exception leaves the lambda and
    // fails the test.
    const auto fails = [&](const QString& path, QByteArray body, auto call) {
        server.injectFault(path, dev::Fault{200, std::move(body), "application/json", {}, {}, 1});
        try {
            test::await(call());
            ADD_FAILURE() << "read a bad reply of " << path.toStdString();
        } catch (const ApiError&) {
            ADD_FAILURE() << "an ApiError for a wrong shape";
        } catch (const FormatError&) {
        }
    };
    // The first event is valid and only the second has a wrong "allDay". The call must still throw
    // and not return the one good event, since a shortened list would look complete.
    fails(kEvents, R"({"events":[{"id":"a","startsAt":"2026-10-24T09:00:00+09:00","endsAt":"2026-10-24T10:00:00+09:00"},)"
                   R"({"id":"b","startsAt":"2026-10-24T09:00:00+09:00","endsAt":"2026-10-24T10:00:00+09:00","allDay":"yes"}]})",
          [&] { return api().fetchEvents(kst(2026, 10, 24), kst(2026, 10, 25)); });
    fails(kEvents, R"({"events":{}})", [&] { return api().fetchEvents(kst(2026, 10, 24), kst(2026, 10, 25)); });
    // The two endpoints differ in shape: departments refuses an object around its list, and busy
    // refuses a bare list.
    fails(QStringLiteral("/api/calendar/departments"), R"({"departments":[]})", [&] { return api().fetchDepartments(); });
    fails(QStringLiteral("/api/calendar/busy"), R"([])", [&] { return api().fetchBusy("u001", kst(2026, 10, 24), kst(2026, 10, 25)); });

    // Absent and null lists are empty.
    server.injectFault(kEvents, dev::Fault{200, R"({"events":null})", "application/json", {}, {}, 1});
    EXPECT_TRUE(test::await(api().fetchEvents(kst(2026, 10, 24), kst(2026, 10, 25))).empty());
    server.injectFault(QStringLiteral("/api/calendar/subscriptions"), dev::Fault{200, "{}", "application/json", {}, {}, 1});
    EXPECT_TRUE(test::await(api().fetchSubscriptions()).empty());
}

TEST_F(CalendarStateTest, SeriesComeAsOccurrencesOfOneId) {
    start();
    auto& weekly = addEvent(QStringLiteral("w"), QStringLiteral("personal"), kst(2026, 9, 7, 10), kst(2026, 9, 7, 11));
    weekly.repeat = QStringLiteral("weekly");
    weekly.repeatUntil = QStringLiteral("2026-10-19");
    // The series runs on Mondays from 7 September, so October has the 5th, 12th and 19th. The last
    // day counts: the occurrence on the 19th itself is included.
    const Events got = test::await(api().fetchEvents(kst(2026, 10, 1), kst(2026, 11, 1)));
    ASSERT_EQ(got.size(), 3u);  // 5, 12 and 19 October
    for (const CalendarEvent& e : got) {
        EXPECT_EQ(e.id, QStringLiteral("w"));
        // startsAt stays at the first date of the series in every occurrence; only occurrenceStart
        // and occurrenceEnd move.
        EXPECT_EQ(e.startsAt, kst(2026, 9, 7, 10));
        EXPECT_EQ(e.repeatUntil, QStringLiteral("2026-10-19"));
    }
    EXPECT_EQ(got[2].occurrenceStart, kst(2026, 10, 19, 10));
    EXPECT_EQ(got[2].occurrenceEnd, kst(2026, 10, 19, 11));
}

// At 23:30 KST: one of three visible events has ended; "personal" or the department hidden take
// theirs out of every value.
TEST_F(CalendarStateTest, TodayValuesCountTheVisibleCalendarsAtNow) {
    setNow(wall(2026, 10, 21, 23, 30));
    addEvent(QStringLiteral("p-ended"), QStringLiteral("personal"), kst(2026, 10, 21, 22), kst(2026, 10, 21, 23));
    addEvent(QStringLiteral("p-allday"), QStringLiteral("personal"), kst(2026, 10, 21), kst(2026, 10, 21, 23, 59), true);
    addEvent(QStringLiteral("d-late"), QStringLiteral("department"), kst(2026, 10, 21, 23, 40), kst(2026, 10, 21, 23, 50), false,
             QStringLiteral("d-dev-app"));
    addEvent(QStringLiteral("p-three"), QStringLiteral("personal"), kst(2026, 10, 21, 9), kst(2026, 10, 23, 18));
    start();
    // The three-day event is one more of today's visible events, still running.
    const auto agenda = [&] { return container->read(todayAgendaProvider); };
    const auto remaining = settled(todayRemainingCountProvider);
    ASSERT_TRUE(remaining.hasValue());
    // Of four events only "p-ended" is over at 23:30, which leaves three to come or running and
    // gives 1 past out of 4.
    EXPECT_EQ(*remaining.value, 3);
    ASSERT_TRUE(settled(todayProgressProvider).hasValue());
    EXPECT_EQ(*container->read(todayProgressProvider).value, (PastAndTotal{1, 4}));
    ASSERT_TRUE(settled(weekAheadCountsProvider).hasValue());
    // The first entry is today with all four; the three-day event alone fills the 22nd and the
    // 23rd.
    EXPECT_EQ(*container->read(weekAheadCountsProvider).value, (std::vector<double>{4, 1, 1, 0, 0, 0, 0}));
    std::vector<QString> ids;
    const TodayAgenda now = agenda();
    ASSERT_TRUE(now.events.value);
    for (const CalendarEvent& e : *now.events.value) ids.push_back(e.id);
    // The ended event is left out, and the rest come with the all-day one first, then by start:
    // 9:00 before 23:40.
    EXPECT_EQ(ids, (std::vector<QString>{"p-allday", "p-three", "d-late"}));

    hidden().toggleHiddenCalendar(QStringLiteral("personal"));
    test::pump();
    // Only "d-late" is left, and it starts at 23:40, so one remains and none has passed.
    EXPECT_EQ(*container->read(todayRemainingCountProvider).value, 1);
    EXPECT_EQ(*container->read(todayProgressProvider).value, (PastAndTotal{0, 1}));
    EXPECT_EQ(*container->read(weekAheadCountsProvider).value, (std::vector<double>{1, 0, 0, 0, 0, 0, 0}));
    hidden().toggleHiddenCalendar(QStringLiteral("personal"));
    hidden().toggleHiddenCalendar(QStringLiteral("department"));
    test::pump();
    // With "personal" back and the department hidden, the three personal events count: one past,
    // two remaining.
    EXPECT_EQ(*container->read(todayProgressProvider).value, (PastAndTotal{1, 3}));
    EXPECT_EQ(*container->read(todayRemainingCountProvider).value, 2);
}

TEST_F(CalendarStateTest, AnEventFromYesterdayCountsTodayAndPassesAtItsEnd) {
    setNow(wall(2026, 10, 21, 1, 0));
    addEvent(QStringLiteral("night"), QStringLiteral("personal"), kst(2026, 10, 20, 20), kst(2026, 10, 21, 2));
    start();
    ASSERT_TRUE(settled(todayProgressProvider).hasValue());
    EXPECT_EQ(*container->read(todayProgressProvider).value, (PastAndTotal{0, 1}));
    EXPECT_EQ(*settled(todayRemainingCountProvider).value, 1);
    // Now is taken again only when something recomputes the values.
    clock->advance(std::chrono::hours(1) + std::chrono::minutes(1));
    // The clock now reads 2:01, a minute after the event's end, yet the held value is still 1.
    EXPECT_EQ(*container->read(todayRemainingCountProvider).value, 1);
    refocus();
    test::pump();
    EXPECT_EQ(*container->read(todayRemainingCountProvider).value, 0);
    EXPECT_EQ(*container->read(todayProgressProvider).value, (PastAndTotal{1, 1}));
}

TEST_F(CalendarStateTest, SavingSubscriptionsPrunesOnlyTeamsNoLongerFollowed) {
    start();
    ASSERT_TRUE(settled(calendarSubscriptionsProvider).hasValue());
    auto& subscriptions = container->read(calendarSubscriptionsProvider.notifier());
    // The user does not follow this team, so its key is stale and the save should drop it.
    // "company" is no subscription key and has to stay.
    hidden().toggleHiddenCalendar(QStringLiteral("sub-d-hr"));
    hidden().toggleHiddenCalendar(QStringLiteral("company"));
    test::await(subscriptions.save({QStringLiteral("d-dev-srv"), QStringLiteral("d-fin")}));
    EXPECT_EQ(container->read(hiddenCalendarsProvider), (HiddenCalendars{QStringLiteral("company")}));
    const auto& held = *container->read(calendarSubscriptionsProvider).value;
    ASSERT_EQ(held.size(), 2u);
    // Only ids were given to save(), but the held list has the team's name too, which the label
    // check below needs.
    EXPECT_EQ(held[1], (CalendarDepartment{QStringLiteral("d-fin"), QStringLiteral("재무팀")}));
    CalendarEvent fin;
    fin.kind = CalendarEventKind::department;
    fin.departmentId = QStringLiteral("d-fin");
    fin.readOnly = true;
    EXPECT_EQ(container->read(calendarSourcesProvider).labelFor(fin), QStringLiteral("재무팀 공용"));

    // Hiding a followed team: saving the same teams changes nothing.
    hidden().toggleHiddenCalendar(QStringLiteral("sub-d-fin"));
    const HiddenCalendars before = container->read(hiddenCalendarsProvider);
    test::await(subscriptions.save({QStringLiteral("d-dev-srv"), QStringLiteral("d-fin")}));
    EXPECT_EQ(container->read(hiddenCalendarsProvider), before);

    // A refused save changes no state.
    server.injectFault(QStringLiteral("/api/calendar/subscriptions"), dev::Fault::serverError());
    // An empty list that went through would also have pruned "sub-d-fin", so the unchanged hidden
    // set shows that pruning waits for the server's consent.
    EXPECT_THROW(test::await(subscriptions.save({})), ApiError);
    EXPECT_EQ(container->read(calendarSubscriptionsProvider).value->size(), 2u);
    EXPECT_EQ(container->read(hiddenCalendarsProvider), before);
}

TEST_F(CalendarStateTest, TheRefresherNeverShowsOneUsersEventsToTheNext) {
    setNow(wall(2026, 10, 21, 9));
    dev::DevCalendarEvent& mine = addEvent(QStringLiteral("u007-own"), QStringLiteral("personal"), kst(2026, 10, 21, 10),
                                           kst(2026, 10, 21, 11));
    (void)mine;
    // The container is replaced before the refresher is listened to and before sign-in, so both
    // work on this one. The cast gives the override the provider's own type, Clock.
    makeContainer({clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock))});
    // The subscription is stored for the length of the test, because the refresher works only
    // while something listens to it.
    keep.push_back(std::make_unique<Subscription>(container->listen(calendarSessionRefresher, [](const auto*, const auto&) {})));
    start();
    const CalendarRange today = calendarRangeOfDays(wall(2026, 10, 21), wall(2026, 10, 22));
    ASSERT_TRUE(settled(calendarRangeEventsProvider(today)).hasValue());
    ASSERT_EQ(container->read(calendarRangeEventsProvider(today)).value->size(), 1u);
    // The first sign-in asked once.
    EXPECT_EQ(requestsTo(kEvents).size(), 1u);

    // Every state the provider passes through is recorded. Reading only the last one would miss a
    // list that appeared for a moment and was replaced.
    std::vector<AsyncValue<Events>> seen;
    keep.push_back(std::make_unique<Subscription>(container->listen(
        calendarRangeEventsProvider(today), [&](const auto*, const AsyncValue<Events>& v) { seen.push_back(v); })));
    // Sign-out: loading without data, nothing of the old list.
    signOut();
    ASSERT_TRUE(waitFor([&] { return !session(); }));
    test::pump();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(container->read(calendarRangeEventsProvider(today)).isLoading());
    // A reload may normally keep its old value while loading; after a sign-out the value itself
    // must be gone.
    EXPECT_FALSE(container->read(calendarRangeEventsProvider(today)).value);

    // Another user: only that user's (empty) list ever shows.
    seen.clear();
    start(QStringLiteral("u011"));
    ASSERT_TRUE(waitFor([&] { return container->read(calendarRangeEventsProvider(today)).hasValue(); }));
    // States without a value are loading ones and are passed over; any list among the rest must be
    // empty, as the only event belongs to u007.
    for (const AsyncValue<Events>& v : seen)
        if (v.value) {
            EXPECT_TRUE(v.value->empty());
        }
    EXPECT_TRUE(container->read(calendarRangeEventsProvider(today)).value->empty());
}

TEST_F(CalendarStateTest, AProfileChangeKeepsTheHiddenSetAndPageState) {
    setNow(wall(2026, 10, 21, 9));
    start();
    hidden().toggleHiddenCalendar(QStringLiteral("company"));
    container->read(calendarPageStateProvider.notifier()).setWeekMode(true);
    // Week mode is set first, so the step moves the anchor from the 21st to the 28th; in month
    // mode it would go to 21 November. The selection goes to Sunday the 25th, the first day of the
    // new week.
    stepCalendarPeriod(*container, 1);
    const CalendarPageState page = container->read(calendarPageStateProvider);
    EXPECT_EQ(page, (CalendarPageState{wall(2026, 10, 28), true}));
    EXPECT_EQ(container->read(selectedCalendarDayProvider), wall(2026, 10, 25));

    // Signs in with the same id and a new name. The state must depend on who the user is and not
    // on the profile, or a rename would reset the page.
    signInAs(QStringLiteral("u007"), QStringLiteral("조예린 (개명)"));
    test::pump();
    EXPECT_EQ(container->read(hiddenCalendarsProvider), (HiddenCalendars{QStringLiteral("company")}));
    EXPECT_EQ(container->read(calendarPageStateProvider), page);

    signOut();
    test::pump();
    EXPECT_TRUE(container->read(hiddenCalendarsProvider).empty());
    // Signing out brings back the defaults: the month view, with the anchor and the selection on
    // today by the test's clock.
    EXPECT_EQ(container->read(calendarPageStateProvider), (CalendarPageState{wall(2026, 10, 21), false}));
    EXPECT_EQ(container->read(selectedCalendarDayProvider), wall(2026, 10, 21));
}

}  // namespace
}  // namespace kesto::test
