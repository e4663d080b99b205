// The chat state holders against the dev server: the chosen presence through reconnections and
// sessions, presence chosen on another device, the live map, preference reloads held while a
// layout is edited, the viewed room, drafts and the room-open origin; and the idle watchers'
// holders on a hand-moved clock.

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWidget>

#include "chat/auto_away.h"
#include "support/test_chat_windows.h"
#include "chat/chat_state.h"
#include "chat/presence.h"
#include "chat/session_event_bridge.h"
#include "core/router.h"
#include "chat/chat_holders.h"
#include "core/main_window.h"
#include "frame_model/layout_edit.h"
#include "link_fakes.h"
#include "platform/chat_window_registry.h"
#include "platform/idle_watcher.h"
#include "session_fixture.h"
#include "store/message_store.h"
#include "store/room_store.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// The layout editor, opened and closed by the test.
class EditableLayout : public LayoutEditNotifier {
public:
    // A LayoutEditState value stands for an open editor and std::nullopt for a closed one. The
    // test drives both through this one call.
    void set(std::optional<LayoutEditState> s) { setState(std::move(s)); }
};

// Collects what u001 sends to the server, so a test can count frames and compare their contents
// instead of looking only at the client's own state.
class ChatStateTest : public SessionTest {
protected:
    // The hook goes in before a test signs in, so frames sent together with a greeting are
    // recorded too. The server is the connection's context object, which ends the connection when
    // the server is destroyed.
    void SetUp() override {
        SessionTest::SetUp();
        QObject::connect(&server.chat().hub(), &dev::RealtimeHub::clientFrame, &server,
                         [this](const QString& userId, const QJsonObject& frame) {
                             const QString type = frame.value("type").toString();
                             // Pings come by timing and would make the contents of frames
                             // unpredictable. Frames of other users are dropped, so the counts in
                             // the tests speak of u001 alone.
                             if (userId == "u001" && type != "ping") frames.push_back(frame);
                         });
    }
    // Gives the data part of the presence frames in the order they arrived: size() counts the
    // sends, front() is the earliest since frames was last cleared and back() the latest.
    std::vector<QJsonObject> presenceFrames() const {
        std::vector<QJsonObject> out;
        for (const QJsonObject& f : frames)
            if (f.value("type") == "presence") out.push_back(f.value("data").toObject());
        return out;
    }
    std::vector<QJsonObject> frames;
};

// Follows one choice through two reconnections. "busy", picked while the link is down, must go out
// after the greeting; "online", picked later, must not be repeated after the next drop.
TEST_F(ChatStateTest, AChoiceWhileOfflineGoesOutWithTheGreetingAndOnlineIsNeverResent) {
    seedTokens("u001");
    makeContainer();
    // Read for its effect only, the value is dropped. It comes before signIn so that the holder
    // already exists when the first session starts.
    container->read(presenceCarryOverProvider);
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    // Offline: the choice is kept and sent once the link is greeted again.
    server.chat().hub().restart(300ms);
    // Without this wait the choice could still leave over the old connection as an ordinary frame,
    // and the resend case below would not be exercised.
    ASSERT_TRUE(waitFor([&] { return session()->realtime->status() != RealtimeLinkState::online; }));
    container->read(myPresenceProvider.notifier()).setPresence("busy");
    // The holder takes the new value at once, with no link and no answer from the server; only the
    // sending is put off.
    EXPECT_EQ(container->read(myPresenceProvider), QStringLiteral("busy"));
    EXPECT_TRUE(presenceFrames().empty());
    ASSERT_TRUE(waitOnline(5000));
    ASSERT_TRUE(waitFor([&] { return !presenceFrames().empty(); }));
    // The resend flag marks a choice repeated after a greeting. The frame for "online" further
    // down is sent over a live link and must not carry the key at all.
    EXPECT_EQ(presenceFrames().back(), (QJsonObject{{"state", "busy"}, {"resend", true}}));
    EXPECT_EQ(server.chat().presenceOf("u001").chosen, QStringLiteral("busy"));

    container->read(myPresenceProvider.notifier()).setPresence("online");
    ASSERT_TRUE(waitFor([&] { return presenceFrames().size() == 2; }));
    EXPECT_EQ(presenceFrames().back(), (QJsonObject{{"state", "online"}}));
    server.chat().hub().dropConnections("u001");
    ASSERT_TRUE(waitFor([&] { return server.chat().hub().connectionCount("u001") == 1; }));
    // Leaves time for an unwanted frame to arrive. The count stays at 2: the resent "busy" and the
    // "online" chosen by hand.
    test::pump(100ms);
    EXPECT_EQ(presenceFrames().size(), 2u);  // an "online" choice is not sent again
}

// Pushes presence events as the server would and checks two holders against them: the map takes
// the presence of each event, while the own choice moves only on an event about u001 with a usable
// chosen value.
TEST_F(ChatStateTest, AChoiceFromAnotherDeviceIsAdoptedWithoutSendingAndTheMapFollowsEvents) {
    seedTokens("u001");
    makeContainer();
    // Both subscriptions have empty callbacks and exist to keep the holders listened to. They must
    // stay in scope to the end of the test.
    Subscription bridge = container->listen(sessionEventBridgeProvider, [](auto, auto&) {});
    Subscription map = container->listen(presenceMapProvider, [](auto, auto&) {});
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    auto& hub = server.chat().hub();
    // The rows run in order on the same holders, so expected is a running value: "away" from the
    // first row has to survive the next three, and only the last row replaces it with "busy".
    const struct {
        QJsonObject event;
        QString expected;
    } cases[] = {
        {{{"userId", "u001"}, {"presence", "away"}, {"chosen", "away"}}, "away"},
        {{{"userId", "u001"}, {"presence", "offline"}, {"chosen", "offline"}}, "away"},  // not a choice
        {{{"userId", "u001"}, {"presence", "online"}}, "away"},                          // no choice in it
        {{{"userId", "u002"}, {"presence", "busy"}, {"chosen", "busy"}}, "away"},        // someone else
        {{{"userId", "u001"}, {"presence", "busy"}, {"chosen", "busy"}}, "busy"},
    };
    for (const auto& c : cases) {
        hub.push("u001", "presence", c.event);
        // The map entry shows that the event has been handled. Each row gives its user a different
        // presence than the rows before, so the wait cannot be met by an older event. Checking the
        // choice without waiting would prove nothing where it is meant to stay "away".
        ASSERT_TRUE(waitFor([&] {
            const PresenceMap& m = container->read(presenceMapProvider);
            const auto it = m.find(c.event.value("userId").toString());
            return it != m.end() && it->second == c.event.value("presence").toString();
        }));
        EXPECT_EQ(container->read(myPresenceProvider), c.expected) << qPrintable(QJsonDocument(c.event).toJson());
    }
    EXPECT_TRUE(presenceFrames().empty());  // nothing sent back
    // The third argument is the answer for a user the map does not hold: u002 was pushed as busy,
    // u009 never appeared and gets the fallback.
    EXPECT_EQ(watchUserPresence(*container, "u002", "offline"), QStringLiteral("busy"));
    EXPECT_EQ(watchUserPresence(*container, "u009", "offline"), QStringLiteral("offline"));
    EXPECT_EQ(currentUserPresence(*container), QStringLiteral("busy"));

    // Online again: the map starts empty; only what is pushed afterwards is in it (here my own
    // choice, which the link sends again with the greeting and the server echoes).
    hub.dropConnections("u001");
    // Seeing the link go down first matters, because waitOnline() could otherwise be satisfied by
    // the connection that is about to end.
    ASSERT_TRUE(waitFor([&] { return session()->realtime->status() != RealtimeLinkState::online; }));
    ASSERT_TRUE(waitOnline());
    ASSERT_TRUE(waitFor([&] { return container->read(presenceMapProvider).count("u002") == 0; }));
    ASSERT_TRUE(waitFor([&] { return !presenceFrames().empty(); }));
    // No presence frame had been sent before the drop, so the first one recorded is the resend. It
    // carries "busy", a choice that came from the other device and was adopted here.
    EXPECT_EQ(presenceFrames().front(), (QJsonObject{{"state", "busy"}, {"resend", true}}));
}

// The choice belongs to the user and not to the session: it outlives a session of u001 that ends,
// but u002 signing in starts from "online".
TEST_F(ChatStateTest, AnotherUserStartsOnlineAndTheSameUsersNextSessionGetsTheChoice) {
    seedTokens("u001");
    makeContainer();
    container->read(presenceCarryOverProvider);
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    container->read(myPresenceProvider.notifier()).setPresence("away");
    ASSERT_TRUE(waitFor([&] { return presenceFrames().size() == 1; }));

    // A new session of the same user (here after a forced password change): the new link is
    // handed the choice and sends it with its greeting.
    signIn("u001", true);
    // Signing in with the second argument true leaves no session, so the test waits for the old
    // one to go away.
    ASSERT_TRUE(waitFor([&] { return !session(); }));
    EXPECT_EQ(container->read(myPresenceProvider), QStringLiteral("away"));
    // Drops the frame of the first session, so that front() below can only be one sent by the new
    // link.
    frames.clear();
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    ASSERT_TRUE(waitFor([&] { return !presenceFrames().empty(); }));
    EXPECT_EQ(presenceFrames().front(), (QJsonObject{{"state", "away"}, {"resend", true}}));

    seedTokens("u002");
    signIn("u002", false, QStringLiteral("이서연"));
    // Checking the account id, and not just that a session exists, keeps the test from going on
    // with one that belongs to u001.
    ASSERT_TRUE(waitFor([&] { return session() && session()->account.id == QStringLiteral("u002"); }));
    EXPECT_EQ(container->read(myPresenceProvider), QStringLiteral("online"));
    signOut();
    ASSERT_TRUE(waitFor([&] { return !session(); }));
    // With no session the current user counts as offline, whatever the choice holder contains.
    EXPECT_EQ(currentUserPresence(*container), QStringLiteral("offline"));
}

// Two preference events arrive while the editor is open. They must be held back, merged into one
// reload and carried out when the editor closes.
TEST_F(ChatStateTest, APreferenceChangeDuringLayoutEditingReloadsOnceAfterTheEditorCloses) {
    int reloads = 0;
    auto layout = std::make_shared<EditableLayout>();
    seedTokens("u001");
    // Replaces the real reload with a counter, so the test sees how often the bridge asks for one.
    // The layout holder below is shared in the same way: the container gets the very object the
    // test changes.
    makeContainer({userPrefsReloadProvider.overrideWithValue([&reloads](Container&) { ++reloads; }),
                   layoutEditProvider.overrideWith([layout](Ref&) { return layout; })});
    Subscription bridge = container->listen(sessionEventBridgeProvider, [](auto, auto&) {});
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    layout->set(LayoutEditState{});
    server.chat().hub().push("u001", "prefs.updated", {{"section", "chat"}});
    server.chat().hub().push("u001", "prefs.updated", {{"section", "rail"}});
    // The pending mark shows that an event has reached the bridge. Without it, zero reloads could
    // simply mean that nothing had arrived yet.
    ASSERT_TRUE(waitFor([&] { return container->read(sessionEventBridgeState)->reloadPending(); }));
    // Time for the second event to come in, and for a reload that ignores the open editor to show
    // itself.
    test::pump(50ms);
    EXPECT_EQ(reloads, 0);
    layout->set(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return reloads == 1; }));
    // Reaching 1 is not enough: a second reload, one for each event, would come shortly after the
    // first.
    test::pump(50ms);
    EXPECT_EQ(reloads, 1);
}

// A typing notice passes through the server to the other member's socket and must not return to
// the sender.
TEST_F(ChatStateTest, TypingGoesToTheRoomsOtherMembersOnly) {
    server.chat().createRoom("r-type", "direct", {"u001", "u002"});
    seedTokens("u001");
    makeContainer();
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    // Waits until the room has reached u001's local database, so the notice is sent for a room the
    // client already knows.
    ASSERT_TRUE(waitFor([&] { return test::await(RoomStore::findRoom(*session()->database, "r-type")).has_value(); }));
    // The partner's own socket, as their app would hold it.
    QWebSocket partner;
    QNetworkRequest request(QUrl(server.baseUrl().replace("http", "ws") + "ws"));
    request.setRawHeader("Authorization", "Bearer " + server.issueTokens("u002", "partner-device").accessToken.toUtf8());
    QStringList heard;
    QObject::connect(&partner, &QWebSocket::textMessageReceived, [&heard](const QString& text) { heard << text; });
    partner.open(request);
    // The greeting shows that the server has accepted the partner's socket, so the notice cannot
    // be sent too early. It also fixes the count: the second text heard is the typing frame.
    ASSERT_TRUE(waitFor([&] { return heard.size() >= 1; }));  // the greeting
    std::vector<QJsonObject> mine;
    // The client is also the context object, so the connection ends with it.
    QObject::connect(session()->realtime.get(), &RealtimeClient::typingEvents, session()->realtime.get(),
                     [&mine](const TypingEvent& e) { mine.push_back(QJsonObject{{"roomId", e.roomId}, {"userId", e.userId}}); });
    session()->realtime->sendTyping("r-type");
    ASSERT_TRUE(waitFor([&] { return heard.size() >= 2; }));
    const QJsonObject frame = QJsonDocument::fromJson(heard.back().toUtf8()).object();
    EXPECT_EQ(frame.value("type").toString(), QStringLiteral("typing"));
    // The sender passes only the room id; the frame that reaches the partner also names who is
    // typing.
    EXPECT_EQ(frame.value("data").toObject(), (QJsonObject{{"roomId", "r-type"}, {"userId", "u001"}}));
    test::pump(100ms);
    EXPECT_TRUE(mine.empty());  // not back to the one typing
    partner.close();
}

// Checks the rule by itself as a plain function of four inputs, without a container or windows.
// The next test runs it through the holders and the server.
TEST(ViewedRoomTest, ThePresentUserSeesThePopOutInFrontElseTheFocusedMainWindowsRoom) {
    // An empty popOut means that no pop-out is in front, and an empty viewed that no room counts
    // as seen. A draft in front does not fall back to the main window: "draft:3" over /dm/r1 gives
    // nothing, not r1.
    const struct {
        bool present;
        std::optional<QString> popOut;
        bool mainFocused;
        QString location;
        std::optional<QString> viewed;
    } cases[] = {
        {true, std::nullopt, true, "/dm/r1", QString("r1")},
        {true, std::nullopt, true, "/groups/g1", QString("g1")},
        {true, std::nullopt, true, "/chats/c1", QString("c1")},
        {true, std::nullopt, true, "/mail/inbox", std::nullopt},
        {true, std::nullopt, true, "/dm", std::nullopt},
        {true, std::nullopt, false, "/dm/r1", std::nullopt},        // another application in front
        {true, QString("r2"), true, "/dm/r1", QString("r2")},        // the pop-out wins
        {true, QString("r2"), false, "/home", QString("r2")},
        {true, QString("draft:3"), true, "/dm/r1", std::nullopt},    // not created yet
        {false, QString("r2"), true, "/dm/r1", std::nullopt},        // away from the machine
    };
    for (const auto& c : cases)
        EXPECT_EQ(currentlyViewedRoomId(c.present, c.popOut, c.mainFocused, c.location), c.viewed) << qPrintable(c.location);
}

// Changes one input at a time and waits for the server's record to follow, so each step starts
// from a state the server has already confirmed.
TEST_F(ChatStateTest, TheViewedRoomReachesTheServerAndFollowsPresenceWindowsAndRoutes) {
    seedTokens("u001");
    test::TestChatWindows windows;
    windows.show = true;
    makeContainer({windows.override()});
    Subscription reporter = container->listen(viewingRoomReporterProvider, [](auto, auto&) {});
    // Focus, route and activity are set by hand on their holders, so the result does not depend on
    // the real desktop.
    container->read(mainWindowFocusedProvider.notifier()).set(true);
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    // Two levels of optional keep two answers apart: the outer one is empty when the server has no
    // report for u001 at all, the inner one when the report says that no room is viewed.
    auto viewed = [&]() -> std::optional<std::optional<QString>> {
        const auto& v = server.chat().viewing();
        const auto it = v.find("u001");
        if (it == v.end()) return std::nullopt;
        return it->second;
    };
    container->read(mainLocationProvider.notifier()).set(QStringLiteral("/dm/r1"));
    ASSERT_TRUE(waitFor([&] { return viewed() == std::optional<QString>("r1"); }));
    container->read(userActiveProvider.notifier()).set(false);
    // The wrapped empty optional means "reported, but no room". A bare std::nullopt would match
    // the state before the first report instead.
    ASSERT_TRUE(waitFor([&] { return viewed() == std::optional<std::optional<QString>>(std::optional<QString>()); }));
    container->read(userActiveProvider.notifier()).set(true);
    ASSERT_TRUE(waitFor([&] { return viewed() == std::optional<QString>("r1"); }));
    ChatWindowRegistry& registry = container->read(chatWindowRegistryProvider.notifier());
    // A pop-out window in front wins; a draft window names no room.
    registry.openOrFocus("r2", "t");
    test::TestChatWindows::windowOf(*container, "r2")->activateWindow();
    ASSERT_TRUE(waitFor([&] { return viewed() == std::optional<QString>("r2"); }));
    registry.close("r2");
    registry.openNewChat();
    // The draft window is found under the key "draft:1". It is active, yet the server must hear of
    // no room, although the main window still points at /dm/r1.
    test::TestChatWindows::windowOf(*container, "draft:1")->activateWindow();
    ASSERT_TRUE(waitFor([&] { return viewed() == std::optional<std::optional<QString>>(std::optional<QString>()); }));
    registry.closeAll();
    // With the pop-outs gone the main window counts again, and its route has not changed since the
    // start, so r1 returns.
    ASSERT_TRUE(waitFor([&] { return viewed() == std::optional<QString>("r1"); }));
    container->read(mainWindowFocusedProvider.notifier()).set(false);
    ASSERT_TRUE(waitFor([&] { return viewed() == std::optional<std::optional<QString>>(std::optional<QString>()); }));
}

// Per-user leftovers, a draft text and the place a room was opened from, must not be visible to
// the next user who signs in.
TEST_F(ChatStateTest, DraftsAndTheOpenOriginAreEmptiedForAnotherUser) {
    seedTokens("u001");
    auto clock = std::make_shared<ManualClock>();
    // The container and the test share one clock, so time for the holders passes only in
    // advance().
    makeContainer({clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock))});
    Subscription drafts = container->listen(roomDraftsProvider, [](auto, auto&) {});
    signIn("u001");
    ASSERT_TRUE(waitFor([&] { return session() != nullptr; }));
    RoomDraftsNotifier& d = container->read(roomDraftsProvider.notifier());
    d.setDraft("r1", RoomDraft{"쓰던 글", {{"이서연", "u002"}}});
    EXPECT_EQ(container->read(roomDraftsProvider).size(), 1u);
    // The origin clears itself after half a second; a new record restarts that.
    RoomOpenOriginNotifier& origin = container->read(roomOpenOriginProvider.notifier());
    origin.record(QRect(10, 20, 300, 64), "r1");
    clock->advance(400ms);
    // Recorded at 400 ms. At 800 ms the first record's half second is over, but r2 must still be
    // there, since its own runs until 900 ms.
    origin.record(QRect(10, 90, 300, 64), "r2");
    clock->advance(400ms);
    ASSERT_TRUE(container->read(roomOpenOriginProvider));
    EXPECT_EQ(container->read(roomOpenOriginProvider)->roomId, QStringLiteral("r2"));
    // Completes the 500 ms since the second record, which is then cleared.
    clock->advance(100ms);
    EXPECT_FALSE(container->read(roomOpenOriginProvider));

    // The clock is not moved again, so when this record is gone at the end, the change of user has
    // removed it and not the timer.
    origin.record(QRect(0, 0, 1, 1), "r1");
    seedTokens("u002");
    signIn("u002", false, QStringLiteral("이서연"));
    ASSERT_TRUE(waitFor([&] { return session() && session()->account.id == QStringLiteral("u002"); }));
    EXPECT_TRUE(container->read(roomDraftsProvider).empty());
    EXPECT_FALSE(container->read(roomOpenOriginProvider));
}

// The room list holder publishes only what changed its rooms: a new message moves its room to
// the top and leaves every other row the object it was; a change to a room it does not list
// publishes nothing.
TEST_F(ChatStateTest, TheRoomListPublishesChangedRoomsOnlyAndSharesTheRest) {
    // Created before sign-in, so the rooms come with the first catch-up.
    for (int i = 0; i < 6; ++i)
        server.chat().createRoom(QStringLiteral("list-%1").arg(i), "group", {"u001", "u002"}, QStringLiteral("방 %1").arg(i));
    seedTokens("u001");
    makeContainer();
    std::vector<RoomList> seen;
    // Keeps each published list in turn; states without a value are passed over, so seen.size()
    // counts lists only.
    Subscription rooms = container->listen(roomListProvider, [&](auto*, const AsyncValue<RoomList>& v) {
        if (v.hasValue()) seen.push_back(*v.valueOrNull());
    });
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    const auto has = [](const RoomList& list, const QString& id) {
        return std::any_of(list.begin(), list.end(), [&](const RoomWithMembers& r) { return r.room.id == id; });
    };
    ASSERT_TRUE(waitFor([&] { return !seen.empty() && has(seen.back(), "list-5"); }));
    // A late catch-up would publish once more and spoil the exact counts below.
    test::pump(300ms);  // the first catch-ups are done
    ChatDatabase& db = *session()->database;
    await(RoomStore::hideRoom(db, "list-0", {}));
    ASSERT_TRUE(waitFor([&] { return !has(seen.back(), "list-0"); }));
    const std::size_t published = seen.size();
    // A copy, not a reference: seen grows later and may move its elements. The copy also keeps the
    // old rows alive, so their addresses can be compared at the end.
    const RoomList before = seen.back();

    await(RoomStore::setRoomPrefs(db, "list-0", true, std::nullopt));  // not listed: nobody hears of it
    test::pump(100ms);
    EXPECT_EQ(seen.size(), published);

    ChatMessage m;
    m.id = "m-new";
    // The last room of the list is taken so that reaching the top is a real move; with the first
    // room the order check would pass without any change.
    m.roomId = before[before.size() - 1].room.id;
    m.seq = 1;
    m.senderId = "u002";
    m.clientId = "c-new";
    m.kind = "text";
    m.body = "새 소식";
    // An hour ahead, which makes the message newer than anything the rooms already hold.
    m.createdAt = QDateTime::currentDateTimeUtc().addSecs(3600);
    // The message is stored before the room is told of it. The two writes together may cause only
    // one publication, which the exact count below checks.
    await(MessageStore::saveServerMessages(db, {m}));
    await(RoomStore::noteMessageArrived(db, m));
    ASSERT_TRUE(waitFor([&] { return seen.size() > published; }));
    test::pump(100ms);
    ASSERT_EQ(seen.size(), published + 1);
    const RoomList& after = seen.back();
    // The list the holder published must equal a fresh read from the database, so updating only
    // the changed room may not drift from the full result.
    EXPECT_TRUE(after == await(db.usersRoomsMembers()));
    ASSERT_EQ(after.size(), before.size());
    // Pinned rooms stand at the head of the list, so the top for an ordinary room is the first
    // place after them.
    std::size_t firstUnpinned = 0;
    while (firstUnpinned < after.size() && after[firstUnpinned].room.pinned) ++firstUnpinned;
    ASSERT_LT(firstUnpinned, after.size());
    EXPECT_EQ(after[firstUnpinned].room.id, m.roomId);
    EXPECT_EQ(after[firstUnpinned].room.lastMessagePreview, std::optional<QString>("새 소식"));
    std::map<QString, const RoomWithMembers*> held;
    for (const RoomList::Row& r : before.shared()) held[r->room.id] = r.get();
    // Compares addresses, not contents: an equal but rebuilt row fails. A room that was not in the
    // old list fails as well, because looking it up yields a null pointer.
    for (const RoomList::Row& r : after.shared())
        if (r->room.id != m.roomId) { EXPECT_EQ(held[r->room.id], r.get()) << r->room.id.toStdString(); }
}

// The first half runs the idle holders in a container without signing in, the second half the away
// controller alone with its own clock. Both read the same idleTime, which the test sets as if it
// were the system's idle counter.
TEST(IdleHoldersTest, PresentTurnsFalseAfterTwoMinutesAndAutoAwayOnlyUndoesItsOwnAway) {
    auto clock = std::make_shared<ManualClock>();
    auto idleTime = std::make_shared<std::chrono::milliseconds>(0);
    Container c({clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)),
                 idleTimeReaderProvider.overrideWithValue([idleTime] { return *idleTime; }),
                 sessionProvider.overrideWith([](Ref& ref) { return std::make_shared<SessionNotifier>(&ref.container()); })});
    c.read(autoAwayProvider);
    c.read(userPresentWatcherProvider);
    c.read(presenceCarryOverProvider);
    // Raises the idle time before moving the clock, so a check that runs during the advance
    // already sees the full value.
    auto idleFor = [&](std::chrono::milliseconds d) {
        *idleTime += d;
        clock->advance(d);
    };
    EXPECT_TRUE(c.read(userActiveProvider));
    // 119 s is just under the two minutes. The next step brings the idle time to 122 s and moves
    // the clock far enough for the watcher to look again.
    idleFor(119s);
    EXPECT_TRUE(c.read(userActiveProvider));
    idleFor(3s);
    EXPECT_FALSE(c.read(userActiveProvider));
    *idleTime = 0ms;
    // Resetting the idle time is not noticed by itself; the watcher sees it only once the clock
    // has moved.
    clock->advance(3s);
    EXPECT_TRUE(c.read(userActiveProvider));

    // Without a session going idle and coming back sends nothing anywhere.
    idleFor(615s);
    *idleTime = 0ms;
    clock->advance(15s);

    // The controller alone: away when idle, online only after its own away.
    ManualClock manual;
    std::vector<QString> sent;
    // The clock lives on the stack, so the shared pointer gets a deleter that does nothing. It is
    // declared before the watcher and the controller and is therefore destroyed after them.
    IdleWatcher watcher([idleTime] { return *idleTime; }, std::shared_ptr<Clock>(&manual, [](Clock*) {}));
    AutoAwayController controller(watcher, [&sent](const QString& s) { sent.push_back(s); });
    *idleTime = 0ms;
    manual.advance(15s);
    EXPECT_TRUE(sent.empty());  // input returning without an automatic away sends nothing
    *idleTime = 600s;
    manual.advance(15s);
    EXPECT_EQ(sent, std::vector<QString>{"away"});
    *idleTime = 1s;
    manual.advance(15s);
    // The idle time fell from 600 s to 1 s after an automatic "away", so the controller takes that
    // away back with "online".
    EXPECT_EQ(sent, (std::vector<QString>{"away", "online"}));
    *idleTime = 600s;
    manual.advance(15s);
    // Makes the controller forget that the last "away" was its own. The input that follows then
    // sends nothing, and the list ends with that "away".
    controller.reset();  // another user signed in meanwhile
    *idleTime = 0ms;
    manual.advance(15s);
    EXPECT_EQ(sent, (std::vector<QString>{"away", "online", "away"}));
}

}  // namespace
}  // namespace kesto::test
