/*
 * Checks where navigation ends up around the chat rooms: the root a location belongs to, whether
 * the main window counts as showing chat, when popped-out rooms are docked back, and the page
 * shown while a room is being looked up. The first three are checked directly. The opening page
 * runs against a test server and a manual clock, and its navigations and snacks are collected in
 * lists. Because the clock moves by hand, the 10 second limit is tested without waiting for it.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "support/test_chat_windows.h"

#include <QAbstractButton>

#include "chat/room_routes.h"
#include "core/snack.h"
#include "core/main_window.h"
#include "platform/chat_window_registry.h"
#include "store/session_fixture.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include "core/routing_test_support.h"

using namespace kesto;
using namespace std::chrono_literals;

// A bare "/mail", "/calendar" or "/org" leads to "/talk", while a path below one of them leads to
// its own section: "/mail/INBOX/3" gives "/mail". "/approvals" differs, as it stays itself even
// when bare.
TEST(SectionRootLocationTest, AsATable) {
    const struct {
        const char* path;
        const char* want;
    } cases[] = {
        {"/dm/r1", "/talk"},       {"/groups/g1", "/talk"}, {"/talk", "/talk"},
        {"/talk/new", "/talk"},    {"/dm", "/talk"},        {"/mail", "/talk"},
        {"/calendar", "/talk"},    {"/org", "/talk"},       {"/mail/INBOX/3", "/mail"},
        {"/calendar/week", "/calendar"}, {"/org/u7", "/org"}, {"/approvals", "/approvals"},
        {"/approvals/a1", "/approvals"}, {"/notices/n1", "/notices"}, {"/settings/chat", "/settings"},
        {"/home", "/home"},
    };
    for (const auto& c : cases) EXPECT_EQ(sectionRootLocation(QString::fromLatin1(c.path)), QString::fromLatin1(c.want)) << c.path;
}

TEST(MainWindowChatActiveTest, NeedsTheMainWindowFocusedAndNoPopOutInFront) {
    test::TestChatWindows windows;
    windows.show = true;
    Container c({test::sessionWithoutRestore(), windows.override()});
    c.read(mainWindowFocusedProvider.notifier()).set(true);
    EXPECT_TRUE(isMainWindowChatActive(c));
    ChatWindowRegistry& registry = c.read(chatWindowRegistryProvider.notifier());
    registry.openOrFocus(QStringLiteral("r1"), QStringLiteral("t"));
    registry.openOrFocus(QStringLiteral("r2"), QStringLiteral("t"));
    // Activation goes through the window system and is not immediate, so the test waits until the
    // registry reports r2 in front before it checks the result.
    test::TestChatWindows::windowOf(c, QStringLiteral("r2"))->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return registry.foregroundRoomKey() == QStringLiteral("r2"); }));
    EXPECT_FALSE(isMainWindowChatActive(c));
    // r1 is still open after this, so an open pop-out alone does not make the main window's chat
    // inactive; one has to be in front.
    registry.close(QStringLiteral("r2"));
    EXPECT_TRUE(isMainWindowChatActive(c));
    c.read(mainWindowFocusedProvider.notifier()).set(false);
    EXPECT_FALSE(isMainWindowChatActive(c));
}

TEST(DockPopOutRoomsTest, OnlyACrossingToWideCountsAndTheFocusedRoomWins) {
    int docks = 0;
    DockPopOutRooms dock([&] { ++docks; });
    dock.observe(800);  // the first observation never counts
    dock.observe(500);
    dock.observe(599);
    EXPECT_EQ(docks, 0);
    // 600 is the first width that counts as wide: 599 did not dock, 600 does, and going on to 900
    // is no new crossing.
    dock.observe(600);
    EXPECT_EQ(docks, 1);
    dock.observe(900);
    EXPECT_EQ(docks, 1);
    // A new object has its own baseline. Its first value, 500, is just recorded, and 800 is then a
    // crossing, which brings the shared counter to 2.
    DockPopOutRooms fromNarrow([&] { ++docks; });
    fromNarrow.observe(500);
    fromNarrow.observe(800);
    EXPECT_EQ(docks, 2);

    // The second argument wins if it is among the keys, then the third, then the last key.
    // "draft:1" is not a key, so r1 is taken from the third argument; with nothing and "gone" the
    // result is r2. No keys give no choice.
    const std::vector<QString> keys{QStringLiteral("r1"), QStringLiteral("r2")};
    EXPECT_EQ(dockedRoomChoice(keys, QStringLiteral("r1"), QStringLiteral("r2")), QStringLiteral("r1"));
    EXPECT_EQ(dockedRoomChoice(keys, QStringLiteral("draft:1"), QStringLiteral("r1")), QStringLiteral("r1"));
    EXPECT_EQ(dockedRoomChoice(keys, std::nullopt, QStringLiteral("gone")), QStringLiteral("r2"));
    EXPECT_EQ(dockedRoomChoice({}, std::nullopt, std::nullopt), std::nullopt);
}

// ---- the opening page -----------------------------------------------------------------------

namespace {

class OpeningPageTest : public test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The presenter is global and this one captures the fixture, so TearDown must put the old
        // one back before the fixture is destroyed.
        old = setSnackPresenter([this](QWidget*, const QString& text) { snacks << text; });
        server.chat().createRoom(QStringLiteral("dm-1"), QStringLiteral("direct"), {QStringLiteral("u001"), QStringLiteral("u002")});
    }
    void TearDown() override {
        setSnackPresenter(old);
        SessionTest::TearDown();
    }
    // Signs in and returns once dm-1 is in the cached room list. The server needs that room
    // beforehand, which is why SetUp creates it. A failed ASSERT here leaves just this helper, and
    // the calling test goes on.
    void start() {
        makeContainer({clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))});
        seedTokens("u001");
        signIn("u001");
        ASSERT_TRUE(waitFor([&] { return bool(session()); }));
        // The subscription is held in the fixture so that the room list stays listened to after
        // this helper returns.
        keep = std::make_unique<Subscription>(container->listen(roomListProvider, [](auto*, auto&) {}));
        ASSERT_TRUE(waitFor([&] { return cached(QStringLiteral("dm-1")); }));
    }
    // A list that is still loading or has failed without a value counts as not cached.
    bool cached(const QString& id) {
        const RoomList* rooms = container->read(roomListProvider).valueOrNull();
        return rooms && std::any_of(rooms->begin(), rooms->end(), [&](const RoomWithMembers& r) { return r.room.id == id; });
    }
    std::unique_ptr<RoomOpeningPage> page(const QString& id) {
        return std::make_unique<RoomOpeningPage>(*container, id, QStringLiteral("/home"), 10s,
                                                 [this](const QString& l) { went << l; });
    }
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::unique_ptr<Subscription> keep;
    QStringList went, snacks;
    SnackPresenter old;
};

}  // namespace

TEST_F(OpeningPageTest, ACachedRoomRedirectsAfterTheFrameWithoutAskingTheServer) {
    start();
    // Counted after the sign-in has loaded the list, so that the later comparison shows requests
    // made by the page alone.
    const int asked = server.requestCount(QStringLiteral("/api/rooms"));
    auto p = page(QStringLiteral("dm-1"));
    EXPECT_TRUE(went.isEmpty());  // not from inside the build
    test::pump();
    EXPECT_EQ(went, QStringList{QStringLiteral("/dm/dm-1")});
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/rooms")), asked);
    // Passes the 10 second limit to show that a finished page does not navigate a second time.
    clock->advance(11s);
    EXPECT_EQ(went.size(), 1);
}

TEST_F(OpeningPageTest, ARoomOnlyTheServerKnowsIsAskedForOnce) {
    start();
    // Created after the list was loaded, so the page has to ask the server. The prefix of the
    // target follows the room's type: "/groups/" here, "/dm/" for the direct room above.
    server.chat().createRoom(QStringLiteral("g-new"), QStringLiteral("group"), {QStringLiteral("u001"), QStringLiteral("u003")},
                             QStringLiteral("새 방"));
    const int asked = server.requestCount(QStringLiteral("/api/rooms"));
    auto p = page(QStringLiteral("g-new"));
    ASSERT_TRUE(waitFor([&] { return !went.isEmpty(); }));
    EXPECT_EQ(went, QStringList{QStringLiteral("/groups/g-new")});
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/rooms")), asked + 1);
    EXPECT_TRUE(snacks.isEmpty());
}

TEST_F(OpeningPageTest, AnUnknownRoomShowsTheSnackAndGoesHome) {
    start();
    auto p = page(QStringLiteral("nowhere"));
    ASSERT_TRUE(waitFor([&] { return !went.isEmpty(); }));
    EXPECT_EQ(went, QStringList{QStringLiteral("/home")});
    EXPECT_EQ(snacks, QStringList{QStringLiteral("대화방을 찾을 수 없습니다")});
    clock->advance(11s);
    EXPECT_EQ(went.size(), 1);
}

TEST_F(OpeningPageTest, BackGoesHomeOnceAndALaterTimeoutDoesNothing) {
    start();
    auto p = page(QStringLiteral("dm-1"));
    // Clicked before events are pumped, while the redirect to the cached room is still queued;
    // going back has to win over it.
    static_cast<QAbstractButton*>(p->backButton())->click();
    EXPECT_EQ(went, QStringList{QStringLiteral("/home")});
    test::pump();  // the queued redirect to the room finds the page redirected
    clock->advance(11s);
    EXPECT_EQ(went, QStringList{QStringLiteral("/home")});
    EXPECT_TRUE(p->redirected());
}

TEST(OpeningPageSignedOutTest, NothingIsCheckedAndTheLimitLeadsHome) {
    auto clock = std::make_shared<test::ManualClock>();
    Container c({test::sessionWithoutRestore(), clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))});
    QStringList went, snacks;
    // The presenter captures local variables, so it is restored at the end. The checks in between
    // are EXPECTs, which do not leave the test early.
    const SnackPresenter old = setSnackPresenter([&](QWidget*, const QString& text) { snacks << text; });
    RoomOpeningPage p(c, QStringLiteral("r1"), QStringLiteral("/home"), 10s, [&](const QString& l) { went << l; });
    test::pump();
    // 9999 ms is just short of the 10 second limit, and the next millisecond reaches it exactly.
    clock->advance(9999ms);
    EXPECT_TRUE(went.isEmpty());
    clock->advance(1ms);
    EXPECT_EQ(went, QStringList{QStringLiteral("/home")});
    EXPECT_EQ(snacks, QStringList{QStringLiteral("대화방을 찾을 수 없습니다")});
    setSnackPresenter(old);
}
