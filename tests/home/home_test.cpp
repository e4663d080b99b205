/*
 * Checks the home page from its texts and charts up to the whole page in a router, together with
 * the growing transition into a chat room and two requests to a dev server. The opening is the
 * thread through most of it: a trigger and the stored day decide its kind, a holder hands it out
 * under an id, and the page plays it, stores the day and clears it. Page tests build a container
 * and router first, then change lock, visibility or motion, and show the window last, because the
 * first showing counts as entering. Day changes come from a manual clock, while animations run in
 * real time and are waited for.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>
#include <set>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "../core/routing_test_support.h"
#include "support/manual_clock.h"
#include "../store/session_fixture.h"
#include "calendar/calendar_counts.h"
#include "calendar/today_agenda.h"
#include "chat/chat_state.h"
#include "chat/room_list_row.h"
#include "connection_routes.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/preferences.h"
#include "core/router.h"
#include "frame_model/badge_counts.h"
#include "core/platform_kind.h"
#include "core/main_window.h"
#include "frame_model/intranet_site.h"
#include "home/home_charts.h"
#include "home/home_opening.h"
#include "home/home_page.h"
#include "home/home_summary.h"
#include "chat/room_open_transition.h"
#include "connections/sample_data_flags.h"
#include "session/app_lock_state.h"
#include "link/chat_session.h"
#include "support/cached_rooms.h"
#include "support/coro_test.h"
#include "ui/motion.h"
#include "ui/text_block.h"

namespace kesto {
namespace {

using namespace std::chrono_literals;

// Half past the hour on a fixed day, in local time, since the greeting goes by the hour the user
// sees.
QDateTime localAt(int hour) { return QDateTime(QDate(2026, 3, 5), QTime(hour, 30), Qt::LocalTime); }

TEST(HomeTexts, GreetingByTheLocalHourAndTheTrimmedName) {
    // The hours come in pairs on both sides of each change: 4 and 5, 10 and 11, 16 and 17, 21 and
    // 22. As the minute is 30, the case for 10 also shows that 10:30 still counts as morning.
    const struct {
        int hour;
        const char* greeting;
    } cases[] = {{4, "늦은 시간까지 수고 많아요"}, {5, "좋은 아침이에요"}, {10, "좋은 아침이에요"}, {11, "좋은 오후예요"},
                 {16, "좋은 오후예요"},        {17, "좋은 저녁이에요"}, {21, "좋은 저녁이에요"}, {22, "늦은 시간까지 수고 많아요"}};
    for (const auto& c : cases) {
        EXPECT_EQ(homeGreetingText(localAt(c.hour), QStringLiteral(" 김하나 ")),
                  QString::fromUtf8(c.greeting) + QStringLiteral(", 김하나님"))
            << c.hour;
    }
    // A name of blanks trims to nothing, and then the comma and the form of address go too.
    EXPECT_EQ(homeGreetingText(localAt(9), QStringLiteral("   ")), QStringLiteral("좋은 아침이에요"));
}

TEST(HomeTexts, TodoLineAndSpokenLabels) {
    EXPECT_EQ(homeTodoText(0), QStringLiteral("모두 확인했어요"));
    EXPECT_EQ(homeTodoText(1), QStringLiteral("확인할 일 1개"));
    EXPECT_EQ(homeTodoCount(RailCounts{1, 2, 3, 100, 4}), 10);  // mail is left out
    EXPECT_EQ(homeSummarySpokenLabel(HomeSummaryKind::approvals, 3, true), QStringLiteral("결재할 문서 3건 (예시 데이터), 결재로 이동"));
    // No value is not the same as zero: an unknown count is spoken as unknown.
    EXPECT_EQ(homeSummarySpokenLabel(HomeSummaryKind::todayEvents, std::nullopt, false),
              QStringLiteral("오늘 일정 알 수 없음, 캘린더로 이동"));
    EXPECT_EQ(homeSummarySpokenLabel(HomeSummaryKind::approvals, 150, false), QStringLiteral("결재할 문서 99+건, 결재로 이동"));
    // Unread chats add up two of the counts, 2 + 5 = 7.
    EXPECT_EQ(summaryCountOf(HomeSummaryKind::unreadChats, RailCounts{0, 2, 5, 0, 0}), 7);
}

TEST(HomeTexts, RingCentreAndSpokenLabel) {
    // The pair is events past, then events in all: {2, 5} reads as two of five gone by.
    EXPECT_EQ(homeRingText(std::pair<std::int64_t, std::int64_t>{2, 5}).spoken, QStringLiteral("오늘 일정 5개 중 2개 지남"));
    EXPECT_EQ(homeRingText(std::pair<std::int64_t, std::int64_t>{3, 4}).centre, QStringLiteral("3/4"));
    EXPECT_DOUBLE_EQ(homeRingText(std::pair<std::int64_t, std::int64_t>{3, 4}).fraction, 0.75);
    // A day without events has no fraction to work out, so the centre shows words instead of
    // "0/0". A missing pair is a third case, shown as a dash.
    const HomeRingText none = homeRingText(std::pair<std::int64_t, std::int64_t>{0, 0});
    EXPECT_EQ(none.centre, QStringLiteral("일정 없음"));
    EXPECT_EQ(none.centreSize, 13);
    EXPECT_EQ(none.spoken, QStringLiteral("오늘 일정 없음"));
    EXPECT_EQ(homeRingText(std::nullopt).centre, QStringLiteral("—"));
    EXPECT_EQ(homeRingText(std::nullopt).spoken, QStringLiteral("오늘 일정 알 수 없음"));
}

TEST(SampleData, OnlyTheJsonValueTrueCounts) {
    EXPECT_EQ(SampleDataFlags::fromJson(Json::parse(R"({"intranet": true, "mail": true})")), (SampleDataFlags{true, true}));
    // The text "true" and the number 1 do not count, so a badly typed answer never marks data as
    // sample data. An array in place of an object gives false for both flags.
    EXPECT_EQ(SampleDataFlags::fromJson(Json::parse(R"({"intranet": "true", "mail": 1})")), (SampleDataFlags{false, false}));
    EXPECT_EQ(SampleDataFlags::fromJson(Json::parse(R"({"mail": true})")), (SampleDataFlags{false, true}));
    EXPECT_EQ(SampleDataFlags::fromJson(Json::parse(R"([true])")), (SampleDataFlags{}));
    // Even with both flags true from an earlier load, a value that is loading again answers false.
    EXPECT_FALSE(sampleFlagOf(AsyncValue<SampleDataFlags>::loading(SampleDataFlags{true, true}), ConnectedSystem::intranet));
}

// ---- charts ---------------------------------------------------------------------------------

TEST(HomeCharts, RingDotsSitAtTheQuarterHoursOnceIn) {
    // The centre is (60, 60) and the radius 44.5, so the top dot has y = 60 - 44.5 = 15.5 and the
    // right one x = 104.5. Dots run clockwise from twelve, a quarter turn apart when there are
    // four.
    const QPointF expected[] = {{60, 15.5}, {104.5, 60}, {60, 104.5}, {15.5, 60}};
    for (int j = 0; j < 4; ++j) {
        const RingDot d = ringDotPlacement(j, 4, 1.0);
        EXPECT_NEAR(d.centre.x(), expected[j].x(), 1e-9) << j;
        EXPECT_NEAR(d.centre.y(), expected[j].y(), 1e-9) << j;
        EXPECT_DOUBLE_EQ(d.opacity, 1.0);
    }
    const RingDot one = ringDotPlacement(0, 1, 1.0);
    EXPECT_NEAR(one.centre.x(), 60, 1e-9);
    EXPECT_NEAR(one.centre.y(), 15.5, 1e-9);
    // At the start the first dot is a quarter turn back (9 o'clock) and clear; the last one waits.
    EXPECT_NEAR(ringDotPlacement(0, 4, 0.0).centre.x(), 15.5, 1e-9);
    EXPECT_DOUBLE_EQ(ringDotPlacement(0, 4, 0.0).opacity, 0.0);
    // The dots come in one after another: at 0.3 of the run the last of four has not begun to
    // show.
    EXPECT_DOUBLE_EQ(ringDotPlacement(3, 4, 0.3).opacity, 0.0);
}

TEST(HomeCharts, SparkValuesDropNegativeAndNonFiniteOnes) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The largest usable value is 3 and becomes 1, so 1 gives 1/3 and 2 gives 2/3. Infinity must
    // be dropped before the maximum is taken, or each finite value would shrink to 0.
    const std::vector<double> got = normalizeSparkValues({1, 3, 0, 2, -4, nan, inf});
    const std::vector<double> want{1.0 / 3, 1, 0, 2.0 / 3, 0, 0, 0};
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    // With nothing above zero there is no maximum to divide by, and the result is plain zeros.
    EXPECT_EQ(normalizeSparkValues({0, -1, 0}), (std::vector<double>{0, 0, 0}));
}

// Counts pixels with any opacity at all, so the image has to be filled with transparent first.
// QRect's right and bottom are inclusive, hence the <= in both loops.
int inkedPixels(const QImage& img, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

TEST(HomeCharts, OneValueDrawsADotInTheMiddleOnly) {
    QImage img(100, 28, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    SparklinePainter one{{1.0}, Qt::red, 2, 1.0};
    {
        // The painter lives in a block of its own, so it has finished with the image before the
        // pixels are read.
        QPainter p(&img);
        one.paint(p, QSizeF(100, 28));
    }
    // A lone value has no line to lie on: it sits at half the width, x = 50, and the value 1 at
    // the top inset, y = 3.
    EXPECT_EQ(one.endPoint(QSizeF(100, 28)), QPointF(50, 3));
    EXPECT_GT(inkedPixels(img, QRect(46, 0, 9, 8)), 0);
    EXPECT_EQ(inkedPixels(img, QRect(0, 0, 44, 28)), 0);
    EXPECT_EQ(inkedPixels(img, QRect(56, 0, 44, 28)), 0);

    // Seven zeros lie along the bottom inset; half way the line ends between points 3 and 4.
    SparklinePainter flat{std::vector<double>(7, 0.0), Qt::red, 2, 0.5};
    // With 3 pixels of inset on each side, 100 of the 106 are left for the line. Half the progress
    // ends it at 3 + 50 = 53, and a zero lies at 28 - 3 = 25.
    EXPECT_EQ(flat.point(0, QSizeF(106, 28)), QPointF(3, 25));
    EXPECT_EQ(*flat.endPoint(QSizeF(106, 28)), QPointF(53, 25));
    flat.progress = 0;
    // Before the line has begun there is no end for a dot to sit on.
    EXPECT_FALSE(flat.endPoint(QSizeF(106, 28)));
}

TEST(HomeCharts, RingPainterFillsThreeQuartersClockwiseFromTwelve) {
    QImage img(96, 96, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        RingPainter{0.75, 0, Qt::red, Qt::transparent}.paint(p, QRectF(0, 0, 96, 96));
    }
    // The probes sit about 44 pixels from the centre (48, 48), inside the ring's stroke: on the
    // diagonals 31 across and 31 up give 43.8.
    auto red = [&](int x, int y) { return qRed(img.pixel(x, y)) > 200; };
    EXPECT_TRUE(red(92, 48));   // 3 o'clock
    EXPECT_TRUE(red(48, 92));   // 6 o'clock
    EXPECT_TRUE(red(4, 48));    // 9 o'clock
    EXPECT_TRUE(red(79, 17));   // between 12 and 3
    EXPECT_FALSE(red(17, 17));  // between 9 and 12: the quarter left open
}

// ---- the opening ----------------------------------------------------------------------------

class OpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The opening goes by the local date, so the zone is fixed before any time is converted;
        // the result would otherwise depend on the machine running the test.
        qputenv("TZ", "Asia/Seoul");
        tzset();
        // A new directory for each test means that no day is stored yet, so the first opening
        // asked for is a long one.
        prefs = Preferences::load(dir.filePath("prefs.json"));
        clock = std::make_shared<test::ManualClock>();
        clock->start = QDateTime(QDate(2026, 3, 5), QTime(1, 0), Qt::UTC);  // 10:00 in Seoul
    }
    // The override is global and would otherwise carry over into the next test.
    void TearDown() override { setReducedMotionOverride(std::nullopt); }
    // Builds a container on the fixture's own preferences and clock. A test can thus read what the
    // code stored, or move time on, without going through the container.
    std::unique_ptr<Container> make(PlatformKind kind = PlatformKind::windows, std::vector<Override> extra = {}) {
        extra.push_back(preferencesProvider.overrideWithValue(prefs));
        extra.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)));
        extra.push_back(platformKindProvider.overrideWithValue(kind));
        extra.push_back(test::sessionWithoutRestore());
        return std::make_unique<Container>(std::move(extra));
    }
    QTemporaryDir dir;
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<test::ManualClock> clock;
};

TEST_F(OpeningTest, FormatIsoDateUsesTheLocalDateOfTheInstant) {
    // 23:30 UTC is 08:30 the next morning in Seoul, so the date moves on by a day. The last case
    // pads a year of three digits to four.
    EXPECT_EQ(formatIsoDate(QDateTime(QDate(2026, 3, 4), QTime(23, 30), Qt::UTC)), QStringLiteral("2026-03-05"));
    EXPECT_EQ(formatIsoDate(QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::LocalTime)), QStringLiteral("2026-03-05"));
    EXPECT_EQ(formatIsoDate(QDateTime(QDate(987, 1, 2), QTime(12, 0), Qt::LocalTime)), QStringLiteral("0987-01-02"));
}

TEST_F(OpeningTest, DecideAndRequestAsATable) {
    using T = HomeOpeningTrigger;
    using K = HomeOpeningKind;
    const QDateTime now = clock->now();
    const QString today = formatIsoDate(now);
    // Away from the web, a stored day other than today makes the opening long. Once today is
    // stored, entering, unlocking and restoring give a short one, while focus and showing give
    // none.
    const struct {
        T trigger;
        std::optional<QString> stored;
        bool web;
        K kind;
    } decide[] = {{T::entered, std::nullopt, false, K::long_},          {T::focused, QStringLiteral("2026-03-04"), false, K::long_},
                  {T::entered, today, false, K::short_},                {T::focused, today, false, K::none},
                  {T::shown, today, false, K::none},                    {T::unlocked, today, false, K::short_},
                  {T::restored, today, false, K::short_},               {T::entered, std::nullopt, true, K::short_},
                  {T::shown, std::nullopt, true, K::none}};
    for (const auto& c : decide)
        EXPECT_EQ(decideHomeOpening(c.trigger, now, c.stored, c.web), c.kind)
            << homeOpeningTriggerText(c.trigger).toStdString() << " " << c.stored.value_or("-").toStdString() << " " << c.web;

    auto c = make();
    auto& n = c->read(homeOpeningProvider.notifier());
    const std::optional<HomeOpening> first = n.request(T::entered, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, K::long_);
    EXPECT_EQ(n.request(T::unlocked, true), first) << "a long opening is never replaced";
    // The day is stored when the opening starts, not when it is asked for, so one that never got
    // to play does not use up the day.
    n.markStarted(first->id);
    EXPECT_EQ(prefs->getString(kOpeningLongDayKey), today);
    // Clearing goes by id: a page that is late in clearing its own opening cannot remove a newer
    // one.
    n.clearIf(first->id + 1);
    EXPECT_TRUE(n.state());
    n.clearIf(first->id);
    EXPECT_FALSE(n.state());
    EXPECT_FALSE(n.request(T::entered, false)) << "entered once per holder life";
    EXPECT_FALSE(n.request(T::shown, false));
    EXPECT_FALSE(n.request(T::focused, false));
    const std::optional<HomeOpening> unlocked = n.request(T::unlocked, true);
    ASSERT_TRUE(unlocked);
    EXPECT_EQ(unlocked->kind, K::short_);
    EXPECT_GT(unlocked->id, first->id);
    EXPECT_EQ(n.request(T::restored, true), unlocked) << "a running short opening is not restarted";
    EXPECT_EQ(n.peekKind(), K::none);

    // After midnight the next focus is long again.
    n.clearIf(unlocked->id);
    // 10:00 in Seoul plus 15 hours is 01:00 the next day, so the stored date is no longer today's.
    clock->advance(std::chrono::hours(15));
    const std::optional<HomeOpening> focused = n.request(T::focused, false);
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->kind, K::long_);
}

TEST_F(OpeningTest, TheWebIsNeverLongAndStoresNoDay) {
    auto c = make(PlatformKind::web);
    auto& n = c->read(homeOpeningProvider.notifier());
    // peekKind only tells what would play. It does not use up the entry, as the request after it
    // still gets its opening.
    EXPECT_EQ(n.peekKind(), HomeOpeningKind::short_);
    const std::optional<HomeOpening> o = n.request(HomeOpeningTrigger::entered, false);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->kind, HomeOpeningKind::short_);
    n.markStarted(o->id);
    EXPECT_FALSE(prefs->getString(kOpeningLongDayKey));
}

TEST_F(OpeningTest, ANewUserStartsAFreshHolder) {
    auto c = make();
    c->read(sessionProvider.notifier()).setSession(SessionSignedIn{test::demoUser(), false});
    ASSERT_TRUE(c->read(homeOpeningProvider.notifier()).request(HomeOpeningTrigger::entered, false));
    UserProfile other = test::demoUser();
    other.id = QStringLiteral("u2");
    c->read(sessionProvider.notifier()).setSession(SessionSignedIn{other, false});
    // Both are read from the container again after the change of user, because the holder that
    // served the first user has been replaced. The entry already used by u1 does not count for u2.
    EXPECT_FALSE(c->read(homeOpeningProvider).has_value());
    EXPECT_FALSE(c->read(homeOpeningProvider.notifier()).entered());
}

// A home page inside a router at "/home", in a window as wide as asked.
class TestLock : public AppLockNotifier {
public:
    // Lets a test lock and unlock the app directly, with no PIN or timer involved.
    void put(AppLockState s) { setState(std::move(s)); }
};

class HomePageTest : public OpeningTest {
protected:
    // Prepares everything but does not show the window, which leaves a test free to set the lock
    // or the window's visibility before the page is first seen. Agenda and rooms come from holders
    // the test can set, and extra overrides are passed on to make().
    void build(std::vector<Override> extra = {}) {
        extra.push_back(appLockProvider.overrideWith([](Ref&) { return std::make_shared<TestLock>(); }));
        extra.push_back(todayAgendaProvider.overrideWith([this](Ref& ref) {
            TodayAgenda a;
            a.events = ref.watch(agendaValue);
            return a;
        }));
        extra.push_back(roomListProvider.overrideWith([this](Ref& ref) { return ref.watch(roomsValue); }));
        c = make(PlatformKind::windows, std::move(extra));
        RouterConfig config;
        // The route's lambda keeps this bare pointer, so the container has to outlive the router
        // and the pages it makes.
        Container* cp = c.get();
        config.routes.emplace_back(RouteDef{QStringLiteral("/home"), [cp](const RouteState&) { return makeHomePage(*cp); }, {}});
        config.routes.emplace_back(RouteDef{QStringLiteral("/talk"), [](const RouteState&) { return new QWidget; }, {}});
        config.initialLocation = QStringLiteral("/home");
        router = std::make_unique<Router>(std::move(config));
        window = std::make_unique<QWidget>();
        auto* col = new QVBoxLayout(window.get());
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(router->view());
    }
    void show(int width = 1280) {
        window->resize(width, 720);
        window->show();
        settle();
    }
    // Several short rounds, because one change can set off another that needs its own turn of the
    // event loop. Together they wait about 15 ms, short enough for an opening just begun to be
    // still playing.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            test::viewTurn();
            test::pump(5ms);
        }
    }
    HomePage* page() { return window->findChild<HomePage*>(); }
    HomeOpeningNotifier& opening() { return c->read(homeOpeningProvider.notifier()); }
    // The cast holds because build() always overrides the lock's provider with a TestLock.
    TestLock& lock() { return static_cast<TestLock&>(c->read(appLockProvider.notifier())); }
    using Events = AsyncValue<std::vector<CalendarEvent>>;
    // The providers are members, so each test has its own. The overrides reach them through this,
    // which is why the container must be gone before the fixture's members are.
    const NotifierProvider<test::Settable<Events>> agendaValue{
        "agendaValue", [](Ref&) { return std::make_shared<test::Settable<Events>>(Events::data({})); }};
    const NotifierProvider<test::Settable<AsyncValue<RoomList>>> roomsValue{"roomsValue", [](Ref&) {
        return std::make_shared<test::Settable<AsyncValue<RoomList>>>(AsyncValue<RoomList>::data({}));
    }};
    std::unique_ptr<Container> c;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;

    // Takes things down in the reverse of their making: the widgets, which read from the
    // container, then the router, and the container last.
    void TearDown() override {
        window.reset();
        router.reset();
        c.reset();
        OpeningTest::TearDown();
    }
};

TEST_F(HomePageTest, CardsInOneRowFromNineHundredPixels) {
    build();
    for (const auto& [width, rows] : std::vector<std::pair<int, int>>{{900, 1}, {899, 2}, {1280, 1}, {700, 2}}) {
        show(width);
        window->resize(width, 720);
        settle();
        ASSERT_TRUE(page());
        // The page itself is set to the width under test, so the break at 900 is measured on the
        // page and not on what the window leaves for it.
        page()->resize(width, 720);
        settle();
        std::set<int> tops;
        // Tiles in the same row share their top edge, so the number of different tops is the
        // number of rows.
        for (HomeSummaryTile* t : page()->tiles()) tops.insert(t->mapTo(page(), QPoint(0, 0)).y());
        EXPECT_EQ(int(tops.size()), rows) << width;
        EXPECT_EQ(page()->wide(), rows == 1) << width;
    }
}

TEST_F(HomePageTest, TheFirstEntryOfTheDayPlaysLongAndStoresTheDay) {
    build();
    show();
    ASSERT_TRUE(page());
    EXPECT_EQ(page()->playing(), HomeOpeningKind::long_);
    EXPECT_EQ(prefs->getString(kOpeningLongDayKey), formatIsoDate(clock->now()));
    EXPECT_TRUE(page()->controller()->isAnimating());
    // Real time, long enough for the long opening to finish. The manual clock does not move, so
    // the day stays the same for what follows.
    test::pump(1100ms);
    settle();
    EXPECT_EQ(page()->playing(), HomeOpeningKind::none);
    EXPECT_FALSE(opening().state()) << "the page that played it clears it";
    for (StaggeredEntrance* e : page()->entrances()) EXPECT_DOUBLE_EQ(e->value(), 1.0);

    // Back to the home page on the same day: nothing; the window restored: a short fade.
    router->go(QStringLiteral("/talk"));
    settle();
    router->go(QStringLiteral("/home"));
    settle();
    EXPECT_EQ(page()->playing(), HomeOpeningKind::none);
    // Restoring the window is a trigger of its own. With today already stored it gives the short
    // fade, where coming back by route gave nothing.
    c->read(mainWindowRestoreCountProvider.notifier()).increment();
    settle();
    EXPECT_EQ(page()->playing(), HomeOpeningKind::short_);
}

TEST_F(HomePageTest, TheLockDefersTheEnteredOpeningUntilItGoes) {
    build();
    AppLockState locked = AppLockState::idle();
    locked.enabled = true;
    locked.locked = true;
    // The lock is in place before the window is shown, so the page's first entry happens behind
    // it.
    lock().put(locked);
    show();
    ASSERT_TRUE(page());
    EXPECT_TRUE(page()->deferred());
    EXPECT_EQ(page()->playing(), HomeOpeningKind::none);
    // Nothing has been asked of the holder yet. The one entry it grants is thus still there when
    // the lock goes, and becomes the long opening checked below.
    EXPECT_FALSE(opening().state());
    lock().put(AppLockState::idle());
    settle();
    EXPECT_FALSE(page()->deferred());
    EXPECT_EQ(page()->playing(), HomeOpeningKind::long_);
    ASSERT_TRUE(opening().state());
    EXPECT_TRUE(opening().state()->replayFrame) << "the frame replays its entrance with it";
}

TEST_F(HomePageTest, AMinimisedStartDefersUntilRestored) {
    // Today is stored beforehand, so what follows the deferral is the short opening and not the
    // long one.
    prefs->setString(kOpeningLongDayKey, formatIsoDate(clock->now()));
    build();
    c->read(mainWindowVisibleProvider.notifier()).set(false);
    show();
    EXPECT_TRUE(page()->deferred());
    // Coming back from minimised is two signals, visible again and one more restore; the test
    // gives both before it lets the page react.
    c->read(mainWindowVisibleProvider.notifier()).set(true);
    c->read(mainWindowRestoreCountProvider.notifier()).increment();
    settle();
    EXPECT_FALSE(page()->deferred());
    EXPECT_EQ(page()->playing(), HomeOpeningKind::short_);
}

TEST_F(HomePageTest, ReducedMotionShowsEverythingCompleteButStillRecordsTheDay) {
    // Set before the page is built, so the page never sees normal motion.
    setReducedMotionOverride(true);
    build();
    show();
    EXPECT_EQ(page()->playing(), HomeOpeningKind::none);
    EXPECT_EQ(prefs->getString(kOpeningLongDayKey), formatIsoDate(clock->now()));
    settle();
    EXPECT_FALSE(opening().state());
    // The parts of the page must stand at their final value; an entrance left at 0 would keep its
    // content out of sight.
    for (StaggeredEntrance* e : page()->entrances()) EXPECT_DOUBLE_EQ(e->value(), 1.0);
}

TEST_F(HomePageTest, RecentChatsAndAgendaShowFiveAndTheirStates) {
    build();
    show();
    // Without a chat session of the user the recent chats wait.
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("home-loading")));

    std::vector<CalendarEvent> events;
    for (int i = 0; i < 6; ++i) {
        CalendarEvent e;
        e.id = QStringLiteral("e%1").arg(i);
        e.title = QStringLiteral("일정");
        // From 10:00 in Seoul the six events start at 11:00 to 16:00, so all of them fall on the
        // same local day.
        e.startsAt = e.occurrenceStart = clock->now().addSecs(3600 * (i + 1));
        e.endsAt = e.occurrenceEnd = e.startsAt.addSecs(1800);
        events.push_back(e);
    }
    // Counts visible widgets by the start of their name. "home-agenda-e" also fits
    // "home-agenda-error", so that prefix is counted only while events are loaded.
    auto count = [&](const QString& prefix) {
        int n = 0;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->objectName().startsWith(prefix) && w->isVisible()) ++n;
        return n;
    };
    c->read(agendaValue.notifier()).set(Events::data(events));
    settle();
    EXPECT_EQ(count(QStringLiteral("home-agenda-e")), 5);
    ASSERT_TRUE(window->findChild<TextBlock*>(QStringLiteral("home-agenda-more")));
    EXPECT_EQ(window->findChild<TextBlock*>(QStringLiteral("home-agenda-more"))->text(), QStringLiteral("그 밖에 1개"));
    // Five events fill the list exactly, and the line for the rest, which said 6 - 5 = 1 before,
    // has to disappear.
    events.pop_back();
    c->read(agendaValue.notifier()).set(Events::data(events));
    settle();
    EXPECT_EQ(count(QStringLiteral("home-agenda-e")), 5);
    EXPECT_EQ(count(QStringLiteral("home-agenda-more")), 0);
    c->read(agendaValue.notifier()).set(Events::failure(std::make_exception_ptr(std::runtime_error("x"))));
    settle();
    EXPECT_EQ(count(QStringLiteral("home-agenda-error")), 1);
    EXPECT_EQ(count(QStringLiteral("home-agenda-retry")), 1);
    // The events card reads "—" while today's events are not known.
    EXPECT_EQ(page()->tiles()[3]->card()->count(), std::nullopt);
    EXPECT_EQ(page()->tiles()[3]->card()->spokenLabel(), QStringLiteral("오늘 일정 알 수 없음, 캘린더로 이동"));
    EXPECT_TRUE(page()->tiles()[3]->findChild<QWidget*>(QStringLiteral("home-quick-unknown")));
}

// ---- the room open transition ---------------------------------------------------------------

TEST_F(OpeningTest, ARoomGrowsOutOfItsRowAndAnotherRoomsSourceIsIgnored) {
    auto c = make();
    auto& source = c->read(roomOpenOriginProvider.notifier());
    source.record(QRect(10, 100, 200, 60), QStringLiteral("r2"));
    {
        // Made for r1 while the recorded row belongs to r2: this page opens with no animation and
        // leaves the record where it is.
        RoomOpenTransition other(*c, QStringLiteral("r1"), new QWidget);
        EXPECT_FALSE(other.sourceRect());
        EXPECT_FALSE(other.active());
        test::pump();
        EXPECT_TRUE(c->read(roomOpenOriginProvider)) << "another room's source stays for its own page";
    }
    RoomOpenTransition mine(*c, QStringLiteral("r2"), new QWidget);
    ASSERT_TRUE(mine.sourceRect());
    EXPECT_TRUE(mine.active());
    // Before layout the clip starts from the unshifted window rectangle.
    EXPECT_EQ(mine.clipFor(0), QRect(10, 100, 200, 60));
    // Given its size, the page ends the transition with a clip over its whole area, 800 by 600.
    mine.resize(800, 600);
    EXPECT_EQ(mine.clipFor(1), QRect(0, 0, 800, 600));
    test::pump();
    EXPECT_FALSE(c->read(roomOpenOriginProvider)) << "taken once";
    test::pump(400ms);
    EXPECT_FALSE(mine.active());
    // Mask and effect are taken off at the end, so that the open page is drawn in full and without
    // the cost of an effect.
    EXPECT_TRUE(mine.mask().isEmpty());
    EXPECT_FALSE(mine.child()->graphicsEffect());
}

TEST_F(OpeningTest, ReducedMotionClearsTheSourceAndOpensAtOnce) {
    setReducedMotionOverride(true);
    auto c = make();
    c->read(roomOpenOriginProvider.notifier()).record(QRect(0, 0, 10, 10), QStringLiteral("r1"));
    RoomOpenTransition page(*c, QStringLiteral("r1"), new QWidget);
    EXPECT_FALSE(page.active());
    EXPECT_FALSE(page.child()->graphicsEffect());
    test::pump();
    // The record is dropped even though nothing was animated; left in place, it could start a
    // transition the next time r1 is opened.
    EXPECT_FALSE(c->read(roomOpenOriginProvider));
}

TEST_F(OpeningTest, TheSourceClearsItselfAfterHalfASecond) {
    auto c = make();
    auto& source = c->read(roomOpenOriginProvider.notifier());
    source.record(QRect(0, 0, 10, 10), QStringLiteral("r1"));
    // Tests both sides of the limit: at 499 ms the record is still there, one more millisecond
    // removes it. The timer runs on the manual clock, so nothing is really waited for.
    clock->advance(499ms);
    EXPECT_TRUE(c->read(roomOpenOriginProvider));
    clock->advance(1ms);
    EXPECT_FALSE(c->read(roomOpenOriginProvider));
}

// ---- against the dev server -----------------------------------------------------------------

class HomeSessionTest : public test::SessionTest {
protected:
    // Makes the container, stores the tokens and signs in, in that order, then waits for the
    // session, since the requests below need one.
    void start() {
        makeContainer();
        seedTokens("u001");
        signIn("u001");
        ASSERT_TRUE(waitFor([&] { return bool(session()); }));
    }
    dev::DevConnections& connections() { return server.connections(); }
};

TEST_F(HomeSessionTest, SampleFlagsReadOnlyTrueAndAreFetchedPerSession) {
    // Set before signing in, so the first request already gets this answer. The text "true" for
    // intranet must read as false, the real true for mail as true.
    connections().setSample(QJsonObject{{QStringLiteral("intranet"), QStringLiteral("true")}, {QStringLiteral("mail"), true}});
    start();
    // The subscription keeps the provider in use while the loop reads it again and again, so that
    // those reads share the one request counted at the end.
    Subscription keep = container->listen(sampleDataFlagsProvider, [](auto*, auto&) {});
    ASSERT_TRUE(waitFor([&] { return container->read(sampleDataFlagsProvider).hasValue(); }));
    EXPECT_EQ(*container->read(sampleDataFlagsProvider).valueOrNull(), (SampleDataFlags{false, true}));
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/connections/sample")), 1);
}

TEST_F(HomeSessionTest, PortalAddressFixtures) {
    const struct {
        QJsonValue url;
        std::optional<QString> want;
    } cases[] = {{QJsonValue(QJsonValue::Null), std::nullopt},
                 {QJsonValue(QStringLiteral("http://portal.example")), QStringLiteral("http://portal.example")},
                 {QJsonValue(QStringLiteral("https://portal.example")), QStringLiteral("https://portal.example")},
                 {QJsonValue(42), std::nullopt}};
    start();
    for (const auto& cs : cases) {
        connections().setPortal(QJsonObject{{QStringLiteral("url"), cs.url}});
        // Two layers: the outer optional tells whether the task ran to its end, the inner one
        // whether there is an address.
        std::optional<std::optional<QString>> got;
        // The lambda has a name so that its captures live for as long as the coroutine, which uses
        // them again after it resumes.
        auto task = [&]() -> QCoro::Task<void> { got = co_await fetchIntranetPortalAddress(session()); };
        test::await(task());
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, cs.want);
    }
    server.injectFault(QStringLiteral("/api/connections/portal"), dev::Fault::serverError());
    // Starts with a value, so the check at the end proves that the call really gave back no
    // address.
    std::optional<QString> failed = QStringLiteral("x");
    auto task = [&]() -> QCoro::Task<void> { failed = co_await fetchIntranetPortalAddress(session()); };
    test::await(task());
    EXPECT_FALSE(failed) << "a failure is no address, silently";
}

}  // namespace
}  // namespace kesto
