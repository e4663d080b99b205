// How new messages are announced: the notification rule, the in-window decision and the feed
// together, against a real store, a recording notification service and a hand-moved clock.

#include <gtest/gtest.h>

#include <QTimeZone>

#include "../core/routing_test_support.h"
#include "../store/store_fixture.h"
#include "chat/arrival_card.h"
#include "chat/frame_services.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/main_window.h"
#include "core/platform_kind.h"
#include "core/router.h"
#include "link/chat_session.h"
#include "platform/chat_window_registry.h"
#include "platform/idle_watcher.h"
#include "platform/message_arrival.h"
#include "platform/notification_dispatcher.h"
#include "session/app_lock_state.h"
#include "session/session_notifier.h"
#include "store/room_store.h"
#include "support/chat_sessions.h"
#include "support/test_chat_windows.h"
#include "support/manual_clock.h"
#include "ui/avatar.h"
#include "ui/buttons.h"

namespace kesto::test {
namespace {

// Each call is recorded and finishes without waiting, so the lists hold what the dispatcher passed
// on, in order.
class RecordingService : public NotificationService {
public:
    struct Shown {
        QString title, body;
        std::optional<QString> payload, messageId;
    };
    std::vector<Shown> shown;
    QStringList cancelledMessages, cancelledPayloads;
    int cancelAlls = 0;
    QCoro::Task<void> show(QString title, QString body, std::optional<QString> payload, std::optional<QString> messageId) override {
        shown.push_back({title, body, payload, messageId});
        co_return;
    }
    QCoro::Task<void> cancelForMessage(QString id) override {
        cancelledMessages << id;
        co_return;
    }
    QCoro::Task<void> cancelForPayload(QString payload) override {
        cancelledPayloads << payload;
        co_return;
    }
    QCoro::Task<void> cancelAll() override {
        ++cancelAlls;
        co_return;
    }
};

class CoveringLock : public AppLockNotifier {
public:
    // The state is set once from the argument; a test that changes its own flag later does not
    // change a lock that is already built.
    explicit CoveringLock(bool locked) {
        AppLockState s;
        s.locked = locked;
        setState(s);
    }
};

class CountingPlayer : public CardSoundPlayer {
public:
    int plays = 0;
    void play() override { ++plays; }
};

Person person(const QString& id, const QString& name, std::optional<QString> photo = std::nullopt) {
    Person p;
    p.id = id;
    p.name = name;
    p.photoUrl = std::move(photo);
    return p;
}

// Builds a plain text message by default. The rooms and senders used with it are the ids stored in
// SetUp, apart from those a test means to be unknown.
ChatMessage message(const QString& id, const QString& room, const QString& sender, const QString& body = QStringLiteral("안녕하세요"),
                    std::vector<QString> mentions = {}) {
    ChatMessage m;
    m.id = id;
    m.roomId = room;
    m.senderId = sender;
    m.kind = QStringLiteral("text");
    m.body = body;
    m.mentions = std::move(mentions);
    return m;
}

bool eventually(const std::function<bool()>& done) {
    // Waits by running the event loop in real time, not on the hand-moved clock. After 5000 turns
    // it gives up, and the last done() decides the result, so a condition that is never met gives
    // false and does not hang.
    for (int i = 0; i < 5000 && !done(); ++i) pump(std::chrono::milliseconds(1));
    return done();
}

// What is queued on the loop has run (the followers' steps after a shared result).
void settle() {
    // Used where nothing is expected to happen and so no condition can be waited for. One pass may
    // queue the next step, hence several.
    for (int i = 0; i < 20; ++i) pump();
}

// Three stored rooms of u001: a direct one with u002, a group with u002 and u003, and a hidden
// group the room list leaves out.
class FeedTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The database and the preferences belong to the whole test: start() can build several
        // containers over the same stored rooms.
        db = open(QStringLiteral("u001"));
        const Person me = person(QStringLiteral("u001"), QStringLiteral("홍길동"));
        const Person lee = person(QStringLiteral("u002"), QStringLiteral("이서준"), QStringLiteral("/api/users/u002/photo"));
        const Person kim = person(QStringLiteral("u003"), QStringLiteral("김하늘"));
        await(RoomStore::saveRoomDetail(*db, RoomDetail{.id = QStringLiteral("dm"), .type = QStringLiteral("direct"), .members = {me, lee}}));
        await(RoomStore::saveRoomDetail(
            *db, RoomDetail{.id = QStringLiteral("team"), .type = QStringLiteral("group"), .name = QStringLiteral("개발팀"), .members = {me, lee, kim}}));
        await(RoomStore::saveRoomDetail(
            *db, RoomDetail{.id = QStringLiteral("old"), .type = QStringLiteral("group"), .name = QStringLiteral("지난 방"), .members = {me, lee}}));
        // Hidden after saving, so the room is in the store but not in the list, which the first
        // row of the table needs.
        await(RoomStore::hideRoom(*db, QStringLiteral("old"), {}));
        prefs = Preferences::load(dir_.filePath(QStringLiteral("prefs.json")));
    }
    void TearDown() override {
        // Subscriptions go before the container they listen in, and the container before the
        // database closes, so no follower is left working on a closed store.
        keep.clear();
        c.reset();
        if (db) await(db->close());
        StoreTest::TearDown();
    }

    // A fresh container signed in as u001 with a session over the store.
    void start(ArrivalMotion motion, bool focused, UserProfile me = UserProfile{}) {
        // The old container goes before the new one is built, so its followers cannot react to the
        // new session. The service and the player are new as well: counts begin at zero after each
        // start().
        keep.clear();
        c.reset();
        service = std::make_shared<RecordingService>();
        player = std::make_shared<CountingPlayer>();
        c = std::make_unique<Container>(std::vector<Override>{
            sessionWithoutRestore(), settableChatSessions(), preferencesProvider.overrideWithValue(prefs), popOuts.override(),
            clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)),
            platformKindProvider.overrideWithValue(PlatformKind::windows),
            notificationDispatcherProvider.overrideWithValue(std::make_shared<NotificationDispatcher>(service)),
            arrivalMotionProvider.overrideWithValue(motion), cardSoundProvider.overrideWithValue(true),
            cardSoundPlayerProvider.overrideWithValue(std::static_pointer_cast<CardSoundPlayer>(player)),
            appLockProvider.overrideWith([this](Ref&) { return std::make_shared<CoveringLock>(locked); }),
            screenAlertBlockedProvider.overrideWithValue(std::function<bool()>([this] {
                // Asked at each screen check, so both flags may change while the container lives.
                // locked differs: it is copied when the lock provider is built and must be set
                // before start().
                if (blockedThrows) throw std::runtime_error("no answer");
                return blocked;
            }))});
        // An id given by the test stays, while the name is overwritten in any case.
        if (me.id.isEmpty()) me.id = QStringLiteral("u001");
        me.name = QStringLiteral("홍길동");
        c->read(sessionProvider.notifier()).setSession(SessionSignedIn{me, false});
        c->read(mainWindowFocusedProvider.notifier()).set(focused);
        // The empty callbacks are enough: the live subscription is what keeps each follower built.
        // Dropping it from keep would end the following.
        keep.push_back(c->listen(messageArrivalProvider, [](const auto*, const auto&) {}));
        keep.push_back(c->listen(notificationFeedProvider, [](const auto*, const auto&) {}));
        // Comes last, so that the signed-in state, the focus and both followers are in place when
        // the session appears.
        putSession(me);
    }
    // Each call makes a new session with its own realtime client over the shared database. The
    // session field then points to the new one, so arrive() sends through it and the earlier
    // client falls silent.
    std::shared_ptr<ChatSession> putSession(const UserProfile& me) {
        auto s = std::make_shared<ChatSession>();
        s->account = me;
        s->database = db;
        s->realtime = RealtimeClient::create({});
        // The unchecked cast holds because start() overrides the provider with
        // settableChatSessions().
        static_cast<SettableChatSessions&>(c->read(chatSessionProvider.notifier())).put(s);
        session = s;
        return s;
    }
    // Returns before the message has been classified; check results only after settled() with the
    // same id.
    void arrive(const ChatMessage& m) { emit session->realtime->newMessages(m); }
    // Both followers have finished with the message.
    bool settled(const QString& id) {
        // The key is made from the session as well as the message id, so ask while the session
        // that received the message is still the current one.
        const QString key = arrivalMemoKey(session.get(), id);
        // finished means that the classification is done. The followers act on it in later turns
        // of the loop, which is why settle() comes after.
        if (!eventually([&] { return memo()->finished(key); })) return false;
        settle();
        return true;
    }
    std::shared_ptr<NotificationMemo> memo() { return c->read(notificationMemoProvider); }
    const ArrivalPreviewState& arrivals() { return c->read(arrivalPreviewProvider); }

    std::shared_ptr<ChatDatabase> db;
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    test::TestChatWindows popOuts;
    std::shared_ptr<RecordingService> service;
    std::shared_ptr<CountingPlayer> player;
    std::unique_ptr<Container> c;
    std::vector<Subscription> keep;
    std::shared_ptr<ChatSession> session;
    bool blocked = false;
    bool blockedThrows = false;
    bool locked = false;
};

TEST_F(FeedTest, EachNewMessageIsAnnouncedOnceAsTheTableSays) {
    struct Row {
        const char* name;
        ArrivalMotion motion;
        bool focused;
        ChatMessage message;
        bool deletedAtOnce;
        std::optional<QString> toastTitle;  // none: no notification
        // card is the preview inside the window; pop is the pulse on the room together with the
        // bump counter.
        bool card, pop;
    };
    const QString me = QStringLiteral("u001"), lee = QStringLiteral("u002");
    // In these rows a card and a notification exclude each other. Rows 5 and "6 mentioned" differ
    // by the mention alone, which turns a notification into a card under direct motion. An unknown
    // room still notifies under a general title, while a stored but unlisted one stays silent.
    const Row rows[] = {
        {"1 stored but not listed", ArrivalMotion::all, false, message("m1", "old", lee), false, std::nullopt, false, false},
        {"2 unknown room", ArrivalMotion::all, true, message("m2", "nowhere", lee), false, QStringLiteral("새 대화"), false, false},
        {"3 own message", ArrivalMotion::all, false, message("m3", "dm", me), false, std::nullopt, false, false},
        {"4 motion off", ArrivalMotion::off, true, message("m4", "dm", lee), false, QStringLiteral("이서준"), false, false},
        {"5 direct only, group", ArrivalMotion::direct, true, message("m5", "team", lee), false,
         QStringLiteral("이서준 · 개발팀"), false, false},
        {"6 all, focused", ArrivalMotion::all, true, message("m6", "team", lee), false, std::nullopt, true, true},
        {"6 direct room", ArrivalMotion::direct, true, message("m6d", "dm", lee), false, std::nullopt, true, true},
        {"6 mentioned in a group", ArrivalMotion::direct, true, message("m6m", "team", lee, "@홍길동 봐 주세요", {me}), false,
         std::nullopt, true, true},
        {"7 not focused", ArrivalMotion::all, false, message("m7", "team", lee), false, QStringLiteral("이서준 · 개발팀"), false, true},
        {"8 deleted while classified", ArrivalMotion::all, true, message("m8", "dm", lee), true, std::nullopt, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        start(r.motion, r.focused);
        arrive(r.message);
        // Sent before the loop runs again, so the deletion arrives while the message is still
        // being classified and both followers have to drop it.
        if (r.deletedAtOnce) emit session->realtime->deletedMessages(DeletedMessageRef{r.message.id, r.message.roomId});
        ASSERT_TRUE(settled(r.message.id));
        // An assertion and not an expectation: the lines below index the first entry.
        ASSERT_EQ(service->shown.size(), r.toastTitle ? 1u : 0u);
        if (r.toastTitle) {
            EXPECT_EQ(service->shown[0].title, *r.toastTitle);
            EXPECT_EQ(service->shown[0].body, notificationPreviewText(r.message));
            EXPECT_EQ(service->shown[0].payload, r.message.roomId);
            EXPECT_EQ(service->shown[0].messageId, r.message.id);
        }
        EXPECT_EQ(arrivals().item.has_value(), r.card);
        EXPECT_EQ(arrivals().pulses.contains(r.message.roomId), r.pop);
        EXPECT_EQ(arrivals().bump, r.pop ? 1 : 0);
        EXPECT_EQ(player->plays, r.card ? 1 : 0);
        EXPECT_EQ(memo()->started(), 1u);  // one classification for both followers
        if (r.card) {
            EXPECT_EQ(arrivals().item->senderName, QStringLiteral("이서준"));
            EXPECT_EQ(arrivals().item->senderPhotoUrl, QStringLiteral("/api/users/u002/photo"));
            // The room kind comes from the stored room, as the message itself carries no such
            // field here.
            EXPECT_EQ(arrivals().item->roomKind, r.message.roomId == QLatin1String("dm") ? "direct" : "group");
        }
    }
}

TEST_F(FeedTest, TheCardGivesWayWhenTheScreenCheckFailsOrTheUserIsAway) {
    blockedThrows = true;
    start(ArrivalMotion::all, true);
    arrive(message("a", "dm", "u002"));
    ASSERT_TRUE(settled("a"));
    // A screen check that throws counts as a refusal: the card is dropped and the notification
    // takes its place, so the message is not lost.
    EXPECT_EQ(service->shown.size(), 1u);
    EXPECT_FALSE(arrivals().item);

    blockedThrows = false;
    start(ArrivalMotion::all, true);
    // The window still has focus here, so the missing card is due to the inactive user alone.
    c->read(userActiveProvider.notifier()).set(false);
    arrive(message("b", "dm", "u002"));
    ASSERT_TRUE(settled("b"));
    // One and not two, because start() made a new service for this half.
    EXPECT_EQ(service->shown.size(), 1u);
    EXPECT_FALSE(arrivals().item);
    EXPECT_EQ(player->plays, 0);
}

TEST_F(FeedTest, UnderTheAppLockTheNotificationShowsAndTheWindowStaysAsItWas) {
    locked = true;
    start(ArrivalMotion::all, true);
    arrive(message("l1", "dm", "u002"));
    ASSERT_TRUE(settled("l1"));
    EXPECT_EQ(service->shown.size(), 1u);
    // Comparison with a default state covers the card, the pulses and the bump at once.
    EXPECT_EQ(arrivals(), ArrivalPreviewState{});
    EXPECT_EQ(player->plays, 0);
}

TEST_F(FeedTest, AMessageInTheFocusedWindowsRoomGetsNeitherAndANewCardPlaysOnce) {
    start(ArrivalMotion::all, true);
    // The last part is the id of the stored direct room, so the focused window counts as viewing
    // it.
    c->read(mainLocationProvider.notifier()).set(QStringLiteral("/dm/dm"));
    arrive(message("v1", "dm", "u002"));
    ASSERT_TRUE(settled("v1"));
    EXPECT_TRUE(service->shown.empty());
    EXPECT_EQ(arrivals(), ArrivalPreviewState{});

    // Another room while that one is open: the card, its sound, no notification.
    arrive(message("v2", "team", "u002"));
    ASSERT_TRUE(settled("v2"));
    EXPECT_TRUE(service->shown.empty());
    ASSERT_TRUE(arrivals().item);
    EXPECT_EQ(player->plays, 1);
    // Read elsewhere: the card goes and the room's notifications are withdrawn.
    emit session->realtime->roomsReadByMe(QStringLiteral("team"));
    // Withdrawn by payload, which for messages is the room id, so one call covers the whole room.
    ASSERT_TRUE(eventually([&] { return service->cancelledPayloads == QStringList{QStringLiteral("team")}; }));
    EXPECT_FALSE(arrivals().item);

    // Unfocused, the same room's message notifies.
    c->read(mainWindowFocusedProvider.notifier()).set(false);
    arrive(message("v3", "dm", "u002"));
    ASSERT_TRUE(settled("v3"));
    ASSERT_EQ(service->shown.size(), 1u);
    emit session->realtime->deletedMessages(DeletedMessageRef{QStringLiteral("v3"), QStringLiteral("dm")});
    ASSERT_TRUE(eventually([&] { return service->cancelledMessages == QStringList{QStringLiteral("v3")}; }));
    // The deleted id is also remembered as handled, besides its notification being withdrawn.
    EXPECT_TRUE(isMessageHandled(*c, QStringLiteral("v3")));

    // A pop-out window in front counts as viewing its room, whatever the main window shows.
    popOuts.show = true;
    ChatWindowRegistry& popOutRegistry = c->read(chatWindowRegistryProvider.notifier());
    ASSERT_TRUE(popOutRegistry.openOrFocus(QStringLiteral("team"), QStringLiteral("팀")));
    test::TestChatWindows::windowOf(*c, QStringLiteral("team"))->activateWindow();
    // The activation reaches the registry through the event loop; a message sent earlier would
    // still find no room in front.
    ASSERT_TRUE(eventually([&] { return popOutRegistry.foregroundRoomKey() == QStringLiteral("team"); }));
    arrive(message("v4", "team", "u002"));
    ASSERT_TRUE(settled("v4"));
    // Still the one from v3: the main window has no focus, but the pop-out shows this room.
    EXPECT_EQ(service->shown.size(), 1u);
    arrive(message("v5", "dm", "u002"));
    ASSERT_TRUE(settled("v5"));
    // The main window's location is still the direct room, yet it has no focus and the pop-out
    // shows another room, so v5 notifies.
    EXPECT_EQ(service->shown.size(), 2u);
}

TEST_F(FeedTest, ApprovalRequestsNotifyUnlessTheFocusedWindowShowsTheApprovals) {
    struct Case {
        bool focused;
        const char* location;
        bool notifies;
    };
    // Focus and an approvals location are needed together to hold the notification back. An empty
    // location counts as some other page.
    const Case cases[] = {{true, "/approvals/todo", false}, {false, "/approvals/todo", true}, {true, "/home", true}, {true, "", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.location);
        start(ArrivalMotion::all, k.focused);
        c->read(mainLocationProvider.notifier()).set(QString::fromUtf8(k.location));
        emit session->realtime->approvalRequests(3);
        // An approval request has no message id and so no memo key to wait on.
        settle();
        ASSERT_EQ(service->shown.size(), k.notifies ? 1u : 0u);
        if (k.notifies) {
            EXPECT_EQ(service->shown[0].title, QStringLiteral("결재 요청: 3건"));
            EXPECT_EQ(service->shown[0].body, QStringLiteral("결재할 문서를 확인해 주세요"));
            // A location here, where a message's payload is a room id. With no message id either,
            // a deleted message cannot withdraw it.
            EXPECT_EQ(service->shown[0].payload, QStringLiteral("/approvals"));
            EXPECT_FALSE(service->shown[0].messageId);
        }
    }
    // Switched off, or in quiet time: none.
    start(ArrivalMotion::all, false);
    c->read(notificationsEnabledProvider.notifier()).set(false);
    emit session->realtime->approvalRequests(1);
    settle();
    EXPECT_TRUE(service->shown.empty());
    // Takes the switch out of the preferences again, which start() hands to each container of this
    // test.
    prefs->remove(QStringLiteral("notificationsEnabled"));
}

TEST_F(FeedTest, SignOutClosesEverythingAndARebuiltSessionOfTheSameUserNothing) {
    start(ArrivalMotion::all, false);
    // The argument refers into the old session; putSession copies the account before it lets that
    // session go. The same user id is what makes this a reconnect and not a sign-out.
    putSession(session->account);  // a reconnect that rebuilt the session
    settle();
    EXPECT_EQ(service->cancelAlls, 0);
    // The new session's events are followed, the old one's not.
    arrive(message("n1", "dm", "u002"));
    ASSERT_TRUE(settled("n1"));
    // One and not two: a follower still tied to the earlier session as well would show up here as
    // a second notification.
    EXPECT_EQ(service->shown.size(), 1u);

    // No session at all is the sign-out: it withdraws everything once.
    static_cast<SettableChatSessions&>(c->read(chatSessionProvider.notifier())).put(nullptr);
    ASSERT_TRUE(eventually([&] { return service->cancelAlls == 1; }));
    EXPECT_EQ(memo()->size(), 0u);  // the memo starts again with the next session
    UserProfile other;
    other.id = QStringLiteral("u009");
    putSession(other);
    settle();
    // Another user signing in after the sign-out withdraws nothing more, since that was done when
    // the session went away.
    EXPECT_EQ(service->cancelAlls, 1);
}

TEST_F(FeedTest, QuietHoursHoldBackNotificationsAndMotionInTheMachinesTime) {
    // An unset variable reads as a null array and one set to nothing as an empty array; the end of
    // the test uses this to restore the exact earlier state.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "KST-9");  // a fixed +9 hours, whatever the machine says
    const auto at = [](int h, int m) { return QDateTime(QDate(2026, 3, 2), QTime(h, m), Qt::LocalTime); };
    const std::optional<QString> start22 = QStringLiteral("22:00"), end7 = QStringLiteral("07:00");
    // With a start later than the end, the span runs over midnight: 23:30 and 06:59 lie inside.
    // The end is excluded, so 07:00 is already outside.
    EXPECT_TRUE(isInQuietHours(start22, end7, at(23, 30)));
    EXPECT_TRUE(isInQuietHours(start22, end7, at(6, 59)));
    EXPECT_FALSE(isInQuietHours(start22, end7, at(7, 0)));
    EXPECT_FALSE(isInQuietHours(start22, end7, at(21, 59)));
    EXPECT_FALSE(isInQuietHours(start22, start22, at(23, 30)));  // equal bounds: never
    // Spaces around the time and a one-digit hour are accepted, and the start itself belongs to
    // the span.
    EXPECT_TRUE(isInQuietHours(QStringLiteral(" 9:00 "), QStringLiteral("17:30"), at(9, 0)));
    EXPECT_FALSE(isInQuietHours(std::nullopt, end7, at(23, 30)));
    // The instant counts in local time: 14:30 UTC is 23:30 here.
    EXPECT_TRUE(isInQuietHours(start22, end7, QDateTime(QDate(2026, 3, 2), QTime(14, 30), Qt::UTC)));

    UserProfile me;
    me.dndStart = start22;
    me.dndEnd = end7;
    // The clock hands out UTC: 23:30 at +9 is 14:30. Compared without conversion to local time it
    // would fall outside the span and the message would be announced.
    clock->start = at(23, 30).toUTC();
    start(ArrivalMotion::all, true, me);
    arrive(message("q1", "dm", "u002"));
    // Sent along with the message, so the empty list below covers both kinds of announcement.
    emit session->realtime->approvalRequests(2);
    ASSERT_TRUE(settled("q1"));
    EXPECT_TRUE(service->shown.empty());
    EXPECT_EQ(arrivals(), ArrivalPreviewState{});

    // The excluded end of the span: the same user with the same hours is notified again from this
    // minute on.
    clock->start = at(7, 0).toUTC();
    c->read(mainWindowFocusedProvider.notifier()).set(false);
    arrive(message("q2", "dm", "u002"));
    ASSERT_TRUE(settled("q2"));
    EXPECT_EQ(service->shown.size(), 1u);
    if (oldTz.isNull()) qunsetenv("TZ");
    else qputenv("TZ", oldTz);
}

TEST(ArrivalRulesTest, QuietTimesPreviewsAndDecisions) {
    // The result is minutes since midnight: 7 * 60 + 5 = 425 and 23 * 60 + 59 = 1439. Minutes need
    // two digits, seconds are refused, and so are digits other than ASCII ones.
    const std::pair<const char*, std::optional<int>> times[] = {
        {"7:05", 425}, {"07:05", 425}, {" 23:59 ", 1439}, {"24:00", std::nullopt}, {"7:5", std::nullopt},
        {"07:60", std::nullopt}, {"07:05:00", std::nullopt}, {"٠٧:٠٥", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, minutes] : times) EXPECT_EQ(parseQuietTime(QString::fromUtf8(text)), minutes) << text;
    EXPECT_EQ(parseQuietTime(std::nullopt), std::nullopt);

    // Blanks at the ends go, and a run of line breaks inside becomes one space.
    ChatMessage m = message("p", "dm", "u002", QStringLiteral("  첫째\n\n둘째  "));
    EXPECT_EQ(notificationPreviewText(m), QStringLiteral("첫째 둘째"));
    m.body = QString(60, QChar(0xAC00));
    EXPECT_EQ(notificationPreviewText(m), QString(50, QChar(0xAC00)));
    m.body = QString::fromUcs4(std::u32string(51, U'😀').c_str());  // code points, not UTF-16 units
    // 51 emoji are 102 UTF-16 units. A cut at 50 units would leave 25 of them; a cut at 50 code
    // points leaves 50.
    EXPECT_EQ(notificationPreviewText(m).toUcs4().size(), 50);
    // The long body is still set, which shows that the kind decides before the body is looked at.
    m.kind = QStringLiteral("image");
    EXPECT_EQ(notificationPreviewText(m), QStringLiteral("사진을 보냈습니다"));
    m.kind = QStringLiteral("file");
    EXPECT_EQ(notificationPreviewText(m), QStringLiteral("파일을 보냈습니다"));
    m.kind = QStringLiteral("text");
    m.body.reset();
    EXPECT_EQ(notificationPreviewText(m), QString());

    // The notification rule, first refusal wins.
    const ChatMessage base = message("r", "dm", "u002");
    // Each case starts from a message and inputs that do notify, as the first check shows, so a
    // refusal comes from what its lambda changes.
    const auto rule = [&](auto change) {
        ChatMessage msg = base;
        ToastRuleInputs in{.myId = QStringLiteral("u001")};
        change(msg, in);
        return shouldNotifyMessage(msg, in);
    };
    EXPECT_TRUE(rule([](ChatMessage&, ToastRuleInputs&) {}));
    EXPECT_FALSE(rule([](ChatMessage&, ToastRuleInputs& in) { in.notificationsEnabled = false; }));
    EXPECT_FALSE(rule([](ChatMessage& msg, ToastRuleInputs&) { msg.senderId = QStringLiteral("u001"); }));
    EXPECT_FALSE(rule([](ChatMessage& msg, ToastRuleInputs&) { msg.kind = QStringLiteral("system"); }));
    EXPECT_FALSE(rule([](ChatMessage& msg, ToastRuleInputs&) { msg.kind = QStringLiteral("notice"); }));
    EXPECT_FALSE(rule([](ChatMessage& msg, ToastRuleInputs&) { msg.deleted = true; }));
    EXPECT_FALSE(rule([](ChatMessage&, ToastRuleInputs& in) { in.roomMuted = true; }));
    EXPECT_FALSE(rule([](ChatMessage&, ToastRuleInputs& in) { in.quietHours = true; }));
    // Refused only when the room in view is the message's own and that view has focus; the two
    // cases after it each break one half.
    EXPECT_FALSE(rule([](ChatMessage&, ToastRuleInputs& in) { in.viewingFocus = true, in.viewedRoomId = QStringLiteral("dm"); }));
    EXPECT_TRUE(rule([](ChatMessage&, ToastRuleInputs& in) { in.viewingFocus = false, in.viewedRoomId = QStringLiteral("dm"); }));
    EXPECT_TRUE(rule([](ChatMessage&, ToastRuleInputs& in) { in.viewingFocus = true, in.viewedRoomId = QStringLiteral("team"); }));

    using M = ArrivalMotion;
    // The flags are slide, pop, card and rail, in that order.
    const ArrivalDecision none{}, slide{true, false, false, false}, moves{true, true, false, true}, card{true, true, true, true};
    struct D {
        M motion;
        bool toast, directOrMentioned, allowed;
        ArrivalDecision want;
    };
    // Without a notification due, just the slide is left. With one due, permission makes the
    // difference between the card and the bare motion. Under direct motion a message that is
    // neither direct nor a mention slides at most, and off gives nothing.
    const D decisions[] = {{M::off, true, true, true, none},      {M::all, false, true, true, slide},
                           {M::all, true, false, true, card},     {M::all, true, false, false, moves},
                           {M::direct, false, true, true, slide}, {M::direct, true, false, true, slide},
                           {M::direct, true, true, true, card},   {M::direct, true, true, false, moves}};
    for (const D& d : decisions) {
        EXPECT_EQ(decideArrival(d.directOrMentioned, false, d.toast, d.motion, d.allowed), d.want) << d.want.toString().toStdString();
        // The same flag passed as a mention instead of a direct room: either one alone has to give
        // the same decision.
        EXPECT_EQ(decideArrival(false, d.directOrMentioned, d.toast, d.motion, d.allowed), d.want);
    }
    EXPECT_EQ(card.toString(), QStringLiteral("ArrivalDecision(slide: true, pop: true, card: true, rail: true)"));
    EXPECT_EQ(messageToastTitle(true, QStringLiteral("개발팀"), QStringLiteral("이서준")), QStringLiteral("이서준 · 개발팀"));
    // A direct room takes the sender's name and not the room's title, though the two differ here.
    EXPECT_EQ(messageToastTitle(false, QStringLiteral("이서준 과장"), QStringLiteral("이서준")), QStringLiteral("이서준"));
}

TEST(NotificationMemoTest, SharesOneClassificationAndForgetsThe65thBack) {
    NotificationMemo memo;
    int runs = 0;
    // Holds the first classification open until fired, so that the second request meets one still
    // pending.
    Wakeup release;
    TaskScope scope;
    const auto classify = [&]() -> QCoro::Task<std::optional<MessageArrival>> {
        ++runs;
        co_await scope.wait(release);
        MessageArrival a;
        a.userId = QStringLiteral("u001");
        co_return a;
    };
    std::optional<MessageArrival> first, second;
    // Named: the coroutines read their captures after the first wait.
    const auto askFirst = [&]() -> QCoro::Task<void> { first = co_await memo.once(QStringLiteral("s/1"), classify); };
    const auto askSecond = [&]() -> QCoro::Task<void> { second = co_await memo.once(QStringLiteral("s/1"), classify); };
    // A QCoro task starts running when it is called, so both requests have been made before the
    // loop turns. The tasks stay in named variables until they finish.
    auto a = askFirst();
    auto b = askSecond();
    EXPECT_EQ(runs, 1);  // the second follower joined the pending one
    release.fire();
    ASSERT_TRUE(eventually([&] { return first && second; }));
    EXPECT_EQ(first, second);
    const auto instant = [&]() -> QCoro::Task<std::optional<MessageArrival>> {
        ++runs;
        co_return std::nullopt;
    };
    // The instant classifier would give nothing, so getting the first answer back proves that the
    // kept result was used.
    EXPECT_EQ(await(memo.once(QStringLiteral("s/1"), instant)), first);  // finished: kept
    EXPECT_EQ(runs, 1);
    // Adds s/2 to s/65, 64 more keys. With s/1 that makes 65, and the memo holds 64, so the oldest
    // is dropped.
    for (int i = 2; i <= 65; ++i) await(memo.once(QStringLiteral("s/%1").arg(i), instant));
    EXPECT_EQ(memo.size(), 64u);
    EXPECT_FALSE(memo.has(QStringLiteral("s/1")));
    EXPECT_EQ(await(memo.once(QStringLiteral("s/1"), instant)), std::nullopt);  // asked again
    // One for the first s/1, 64 in the loop and one more for s/1 after it was forgotten: 1 + 64 +
    // 1 = 66.
    EXPECT_EQ(runs, 66);

    // Handled ids have the same limit of 64: marking 0 to 64 pushes out "0" and leaves "1" as the
    // oldest.
    for (int i = 0; i < 65; ++i) memo.markHandled(QString::number(i));
    EXPECT_FALSE(memo.isHandled(QStringLiteral("0")));
    EXPECT_TRUE(memo.isHandled(QStringLiteral("1")));
    memo.markHandled(QStringLiteral("1"));  // the newest again: it outlives "2"
    // Marking "1" again moved it to the end and made "2" the oldest, so this new id pushes out
    // "2".
    memo.markHandled(QStringLiteral("x"));
    EXPECT_TRUE(memo.isHandled(QStringLiteral("1")));
    EXPECT_FALSE(memo.isHandled(QStringLiteral("2")));
}

TEST(ArrivalCardPanelTest, LabelAndTheTwoActions) {
    ArrivalPreviewItem item{.number = 1, .messageId = QStringLiteral("m"), .roomId = QStringLiteral("dm"),
                            .roomKind = QStringLiteral("direct"), .senderId = QStringLiteral("u002"),
                            .senderName = QStringLiteral("이서준"), .previewText = QStringLiteral("내일 봬요")};
    int opens = 0, closes = 0;
    // The counters are captured by reference and declared before the card, so they outlive the
    // callbacks it holds.
    ArrivalCard card(nullptr, item, [&] { ++opens; }, [&] { ++closes; });
    card.resize(360, card.heightForWidth(360));
    EXPECT_EQ(card.objectName(), QStringLiteral("arrival-preview-panel"));
    EXPECT_EQ(card.body()->objectName(), QStringLiteral("arrival-preview-open"));
    EXPECT_EQ(card.body()->accessibleName(), QStringLiteral("이서준님의 새 메시지: 내일 봬요, 눌러서 대화 열기"));
    EXPECT_EQ(card.avatar()->options().size, 36);
    // The item has no photo address, so the avatar falls back to the initials.
    EXPECT_FALSE(card.avatar()->showsPhoto());
    EXPECT_EQ(card.avatar()->initials(), avatarInitials(QStringLiteral("이서준")));
    card.body()->click();
    EXPECT_EQ(std::pair(opens, closes), std::pair(1, 0));
    ASSERT_EQ(card.closeButton()->objectName(), QStringLiteral("arrival-preview-close"));
    EXPECT_EQ(card.closeButton()->accessibleName(), QStringLiteral("닫기"));
    card.closeButton()->click();
    // The open count stays at 1: a click on the close button must not reach the body beneath it as
    // well.
    EXPECT_EQ(std::pair(opens, closes), std::pair(1, 1));

    // A long name and text stay one line each; the close button keeps its place.
    const int oneLine = card.heightForWidth(360);
    item.senderName = QString(80, QChar(0xAC00));
    item.previewText = QString(200, QChar(0xAC01));
    // Replaces the content of the same card, so the height measured for the short text can be
    // compared with the one for the long text.
    card.setItem(item);
    card.resize(360, oneLine);
    card.show();
    EXPECT_EQ(card.heightForWidth(360), oneLine);
    EXPECT_TRUE(card.rect().contains(card.closeButton()->geometry()));
    EXPECT_EQ(card.closeButton()->width(), 32);
}

}  // namespace
}  // namespace kesto::test
