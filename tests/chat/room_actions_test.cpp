/*
 * Tests what can be done with a message or a room: reply, copy, pin, delete, resend, invite, leave
 * and pop out. The first two tests call the rules for offered actions and window titles directly.
 * The rest run a real room view under a router against the dev server: seed() creates the room on
 * the server, then start() signs in, waits for the cache to catch up and shows the view, so seed()
 * has to come first. Each test then compares some of the server's state, the cached rows and
 * rooms, the route and the recorded snacks.
 */
#include <gtest/gtest.h>

#include "support/test_chat_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QVBoxLayout>

#include "chat/message_actions.h"
#include "chat/message_bubble.h"
#include "chat/message_list_controls.h"
#include "link/message_outbox.h"
#include "chat/message_rules.h"
#include "chat/room_actions.h"
#include "chat/room_header.h"
#include "chat/room_view.h"
#include "core/router.h"
#include "core/snack.h"
#include "core/main_window.h"
#include "platform/chat_window_registry.h"
#include "link/realtime_client.h"
#include "store/session_fixture.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/text_block.h"

using namespace kesto;
using namespace std::chrono_literals;

namespace {

// The fixture signs in as this user, so the dev server has to know the id; ownership and "mine"
// are judged against it.
const QString kMe = QStringLiteral("u001");
const QString kPeer = QStringLiteral("u002");

// Turns actions into their string values, so a table entry can be written as plain words and a
// mismatch prints legibly. The order is kept and compared too.
QStringList valuesOf(const std::vector<MessageAction>& actions) {
    QStringList out;
    for (MessageAction a : actions) out << messageActionValue(a);
    return out;
}

// ---- what a message offers ---------------------------------------------------------------------

TEST(MessageActionRulesTest, EntriesFollowStatusSenderAgeAndRoom) {
    // The rows' ages and the delete rule use the same hand-driven clock, so a message of 4 minutes
    // is exactly that old however slowly the test runs.
    test::ManualClock clock;
    const QDateTime now = clock.now();
    auto row = [&](const QString& sender, const QString& status, std::chrono::minutes age, const QString& kind = "text",
                   std::optional<QString> body = QStringLiteral("안녕하세요")) {
        MessageRow m;
        m.id = QStringLiteral("m1");
        m.clientId = QStringLiteral("c1");
        m.senderId = sender;
        m.status = status;
        m.kind = kind;
        m.body = std::move(body);
        // Sets the age by moving the creation time back: 6min gives now minus 360 seconds.
        m.createdAt = now.addSecs(-60 * age.count());
        return m;
    };
    // Leaves the member list empty: the expected pin rights follow from the room's type and its
    // owner alone.
    auto room = [](const QString& type, std::optional<QString> owner) {
        RoomWithMembers r;
        r.room.id = QStringLiteral("r");
        r.room.type = type;
        r.room.ownerId = std::move(owner);
        return r;
    };
    const RoomWithMembers direct = room(QStringLiteral("direct"), std::nullopt);
    const RoomWithMembers mine = room(QStringLiteral("group"), kMe);
    const RoomWithMembers theirs = room(QStringLiteral("group"), kPeer);
    MessageRow deleted = row(kMe, QStringLiteral("sent"), 1min);
    deleted.deleted = true;
    MessageRow unsent = row(kMe, QStringLiteral("sending"), 0min);
    // A message the server has not answered yet has no id, and reply, pin and delete have nothing
    // to refer to.
    unsent.id.reset();
    struct Case {
        const char* what;
        MessageRow message;
        RoomWithMembers room;
        bool signedIn;
        // The expected order is part of the check: reply, copy, pin, delete.
        QStringList want;
    } cases[] = {
        {"my text of 4 minutes in a direct room", row(kMe, "sent", 4min), direct, true, {"reply", "copy", "delete"}},
        {"the same 6 minutes old", row(kMe, "sent", 6min), direct, true, {"reply", "copy"}},
        {"a message still sending", unsent, mine, true, {}},
        {"a failed one", row(kMe, "failed", 0min), mine, true, {}},
        {"a deleted one", deleted, mine, true, {}},
        {"another's text in my group", row(kPeer, "sent", 1min), mine, true, {"reply", "copy", "pin"}},
        {"another's text in their group", row(kPeer, "sent", 1min), theirs, true, {"reply", "copy"}},
        {"my picture without text in my group", row(kMe, "sent", 1min, "image", std::nullopt), mine, true, {"reply", "pin", "delete"}},
        {"a system line in my group", row(kPeer, "sent", 1min, "system"), mine, true, {"reply", "copy"}},
        {"signed out", row(kMe, "sent", 1min), mine, false, {}},
    };
    for (const Case& c : cases) {
        // Signed out means an empty id for the pin and delete rules as well as the flag for the
        // menu, so both ways of saying it agree.
        const QString myId = c.signedIn ? kMe : QString();
        const bool canPin = canPinMessage(c.message, c.room, myId);
        const bool canDelete = canDeleteMessage(c.message, myId, clock);
        EXPECT_EQ(valuesOf(offeredMessageActions(c.message, c.signedIn, canPin, canDelete)), c.want) << c.what;
    }
    EXPECT_EQ(messageActionLabel(MessageAction::pin), QStringLiteral("공지로 고정"));
    // The stored value is "delete" while the enumerator is called remove, so the two names have to
    // be mapped explicitly. An unknown value gives no action instead of a default one.
    EXPECT_EQ(messageActionFromValue(QStringLiteral("delete")), MessageAction::remove);
    EXPECT_EQ(messageActionFromValue(QStringLiteral("share")), std::nullopt);
}

// ---- the pop-out window registry ---------------------------------------------------------------

TEST(ChatWindowRegistryTest, TheRoomsWindowTitle) {
    auto person = [](const QString& id, const QString& name) {
        Person p;
        p.id = id;
        p.name = name;
        return p;
    };
    RoomDetail named;
    named.name = QStringLiteral("기획팀");
    RoomDetail unnamed;
    unnamed.members = {person(kMe, QStringLiteral("김민준")), person(kPeer, QStringLiteral("이서연")),
                       person(QStringLiteral("u003"), QStringLiteral("박지훈"))};
    RoomDetail alone;
    // A null string inside a set optional: the name exists but is empty, and has to count as no
    // name.
    alone.name = QString();
    alone.members = {person(kMe, QStringLiteral("김민준"))};
    EXPECT_EQ(chatRoomWindowTitle(named, kMe), QStringLiteral("기획팀 - KESTO v2"));
    EXPECT_EQ(chatRoomWindowTitle(unnamed, kMe), QStringLiteral("이서연, 박지훈 - KESTO v2"));
    EXPECT_EQ(chatRoomWindowTitle(alone, kMe), QStringLiteral("KESTO v2"));
}

// ---- the actions in a room view against the dev server ----------------------------------------

class RoomActionsTest : public test::SessionTest {
protected:
    void SetUp() override {
        // The base fixture goes first; the overrides below are global and are undone in
        // TearDown().
        SessionTest::SetUp();
        setReducedMotionOverride(true);
        // Sends snack texts into a list instead of onto the screen. The presenter that was set
        // before is kept, because this one captures the fixture and must not stay in place after
        // it.
        oldSnack = setSnackPresenter([this](QWidget*, const QString& text) { snacks << text; });
    }
    void TearDown() override {
        // The router and the window go before the base fixture: the room view in them was built
        // with a reference to the container, which has to be there while the view is destroyed.
        router.reset();
        window.reset();
        setSnackPresenter(oldSnack);
        setReducedMotionOverride(std::nullopt);
        SessionTest::TearDown();
    }
    // The room and its messages: the peer's, then mine.
    void seed(const QString& type, QStringList members = {}) {
        roomId = type == QLatin1String("group") ? QStringLiteral("g-1") : QStringLiteral("d-1");
        // The order of the members decides who owns a group: by default that is me, and a test
        // that wants the peer as owner passes the peer first.
        if (members.isEmpty()) members = {kMe, kPeer};
        server.chat().createRoom(roomId, type, members, type == QLatin1String("group") ? std::optional(QStringLiteral("기획팀")) : std::nullopt);
        post(kPeer, QStringLiteral("상대 메시지"));
        post(kMe, QStringLiteral("내 메시지"));
    }
    void post(const QString& user, const QString& text) {
        // The counter makes each client id unique within a test: c-1 for the peer's message, c-2
        // for mine.
        server.chat().post(user, roomId, QStringLiteral("c-%1").arg(++posted), QStringLiteral("text"), text);
    }
    // Signed in, the room cached and shown at its route under a router with the chat list.
    void start(std::vector<Override> more = {}) {
        // Collects log lines from the very start, because some tests search them for the opener's
        // failure message.
        captureLog();
        // Added after the test's own overrides, so the container runs on the fixture's clock in
        // every test that calls start().
        more.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)));
        makeContainer(std::move(more));
        container->read(mainWindowFocusedProvider.notifier()).set(true);
        seedTokens(kMe);
        signIn(kMe);
        ASSERT_TRUE(waitFor([&] { return bool(session()); }));
        ASSERT_TRUE(waitOnline());
        // The number of messages on the server is the target for the cache: the view is built only
        // once the cache holds as many, so rowOf() finds the seeded rows.
        const std::size_t all = server.chat().room(roomId)->messages.size();
        // The callback does nothing; the subscription itself matters. It is stored in the fixture
        // so that the messages stay listened to after start() returns.
        keep = std::make_unique<Subscription>(container->listen(messagesProvider(roomId), [](auto*, auto&) {}));
        ASSERT_TRUE(waitFor([&] {
            const auto* v = container->read(messagesProvider(roomId)).valueOrNull();
            return v && v->size() == all;
        }, 8000));
        RouterConfig config;
        const QString path = roomRoutePath(roomId, server.chat().room(roomId)->type);
        // The route's builder can run after start() has returned, so it captures a plain pointer
        // and a copy of the id instead of references to locals.
        Container* c = container.get();
        const QString id = roomId;
        config.routes.emplace_back(RouteDef{path, [c, id](const RouteState&) { return new RoomView(*c, id); }, {}});
        // Blank pages for the places the actions lead to: the chat list after leaving or popping
        // out, and a new group's room when its window cannot be opened.
        config.routes.emplace_back(RouteDef{QStringLiteral("/talk"), [](const RouteState&) { return new QWidget; }, {}});
        config.routes.emplace_back(RouteDef{QStringLiteral("/groups/:roomId"), [](const RouteState&) { return new QWidget; }, {}});
        config.initialLocation = path;
        router = std::make_unique<Router>(std::move(config));
        window = std::make_unique<QWidget>();
        auto* col = new QVBoxLayout(window.get());
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(router->view());
        window->resize(800, 600);
        window->show();
        // The search is repeated on each poll because the router creates the view. Waiting for the
        // room and for the scroll position keeps the actions from starting on a half-loaded list.
        ASSERT_TRUE(waitFor([&] {
            view = window->findChild<RoomView*>();
            return view && view->state().room && view->state().positioned;
        }, 8000));
        test::pump(10ms);
    }
    // The pointer leads into the view's own list, so a test that needs the row after the list may
    // have changed copies it. A deleted row loses its body and can no longer be found by its text.
    const MessageRow* rowOf(const QString& text) {
        for (const MessageRow& m : view->state().messages())
            if (m.body == text) return &m;
        return nullptr;
    }
    // Fills only the ids and the body, which is enough for the actions tested here; names, sender
    // and reply stay at their defaults.
    MessageTileData tileOf(const MessageRow& m) {
        MessageTileData d;
        d.clientId = m.clientId;
        d.id = m.id;
        d.body = m.body.value_or(QString());
        return d;
    }
    // Looks through all widgets of the application, since menus, sheets and dialogs need not be
    // children of the test window. Hidden ones are passed over, so a closed menu that still awaits
    // its deletion does not count as open.
    template <class W>
    W* findShown(const QString& name) {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == name && w->isVisible())
                if (auto* t = qobject_cast<W*>(w)) return t;
        return nullptr;
    }
    // Matches the method and the whole path, and also counts requests that were refused by an
    // injected fault.
    std::vector<dev::RecordedRequest> requestsTo(const QByteArray& method, const QString& path) {
        std::vector<dev::RecordedRequest> out;
        for (const dev::RecordedRequest& r : server.requests())
            if (r.method == method && r.path == path) out.push_back(r);
        return out;
    }
    // Returns a copy of the room as the client's list has it, not as the server does. Nothing
    // comes back both when the list has not loaded and when the room is not in it.
    std::optional<RoomWithMembers> cachedRoom(const QString& id) {
        if (const RoomList* rooms = container->read(roomListProvider).valueOrNull())
            for (const RoomWithMembers& r : *rooms)
                if (r.room.id == id) return r;
        return std::nullopt;
    }

    // Shared with the container through the provider override. No test here moves it, so time
    // stands still for the code that asks this clock.
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<Subscription> keep;
    // Turns null by itself when the router replaces the page and the view is destroyed.
    QPointer<RoomView> view;
    QString roomId;
    int posted = 0;
    QStringList snacks;
    SnackPresenter oldSnack;
};

// Another person's message in my own group offers reply, copy and pin but no delete. The entries
// are triggered by their position, so the label check before them also guards the indexes used
// after it.
TEST_F(RoomActionsTest, TheMenuOffersItsEntriesAndRunsTheChosenOne) {
    seed(QStringLiteral("group"));  // I own it
    start();
    const MessageRow theirs = *rowOf(QStringLiteral("상대 메시지"));
    view->messageActions().openMenuAt(tileOf(theirs), QPoint(100, 100));
    test::pump(10ms);
    auto* menu = findShown<QMenu>(QStringLiteral("message-menu"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->property("kestoMenuRowHeight").toInt(), 48);
    QStringList labels;
    for (QAction* a : menu->actions()) labels << a->text();
    EXPECT_EQ(labels, QStringList({"답장", "복사", "공지로 고정"}));
    menu->actions()[1]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("상대 메시지"));
    menu->close();
    test::pump(10ms);

    // Reply from the menu: the composer answers it.
    view->messageActions().openMenuAt(tileOf(theirs), QPoint(100, 100));
    test::pump(10ms);
    menu = findShown<QMenu>(QStringLiteral("message-menu"));
    ASSERT_TRUE(menu);
    menu->actions()[0]->trigger();
    ASSERT_TRUE(view->state().replyTarget);
    EXPECT_EQ(view->state().replyTarget->clientId, theirs.clientId);
    menu->close();
    test::pump(10ms);

    // A row the list does not hold opens nothing.
    MessageTileData sending = tileOf(theirs);
    // Only the client id is changed; the id and the body still match a real row. The menu
    // therefore has to look its row up by client id.
    sending.clientId = QStringLiteral("not-a-row");
    view->messageActions().openMenuAt(sending, QPoint(100, 100));
    test::pump(10ms);
    EXPECT_FALSE(findShown<QMenu>(QStringLiteral("message-menu")));
}

// My own fresh message in my own group is the case where all four entries appear. The buttons'
// object names end in the action's value, hence "message-action-copy".
TEST_F(RoomActionsTest, TheActionSheetListsTheSameEntriesAndActsOnTheTappedRow) {
    seed(QStringLiteral("group"));
    start();
    const MessageRow mine = *rowOf(QStringLiteral("내 메시지"));
    view->messageActions().openActionSheet(tileOf(mine));
    ASSERT_TRUE(waitFor([&] { return findShown<QWidget>(QStringLiteral("message-actions-sheet")) != nullptr; }));
    QWidget* sheet = findShown<QWidget>(QStringLiteral("message-actions-sheet"));
    QStringList rows;
    for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>()) rows << b->text();
    EXPECT_EQ(rows, QStringList({"답장", "복사", "공지로 고정", "삭제"}));
    sheet->findChild<QAbstractButton*>(QStringLiteral("message-action-copy"))->click();
    // Polled, because the copy may happen only after click() has returned, as the sheet closes.
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::clipboard()->text() == QStringLiteral("내 메시지"); }));
    EXPECT_TRUE(waitFor([&] { return !findShown<QWidget>(QStringLiteral("message-actions-sheet")); }));
}

TEST_F(RoomActionsTest, DeleteAsksFirstAndARefusalChangesNothing) {
    seed(QStringLiteral("group"));
    start();
    const MessageRow mine = *rowOf(QStringLiteral("내 메시지"));
    const QString path = QStringLiteral("/api/messages/") + *mine.id;
    // Runs one whole deletion: starts it, waits for the question, checks its text, presses the
    // named button and waits for the end. It is used for the cancelled, the refused and the
    // accepted attempt.
    auto answer = [&](const char* button) {
        bool done = false;
        QPointer<RoomView> v = view;
        // The coroutine captures nothing and takes what it needs as parameters, because parameters
        // are copied into its frame while captures would stay in the lambda object.
        auto run = [](QPointer<RoomView> v, MessageRow m, bool* done) -> QCoro::Task<void> {
            co_await confirmAndDeleteMessage(v, m);
            *done = true;
        };
        // Started detached: the coroutine stops at the dialog until a button is pressed, so
        // awaiting it here would never reach the click below.
        runDetached(run(v, mine, &done), QStringLiteral("test"));
        EXPECT_TRUE(waitFor([&] { return findShown<QDialog>(QStringLiteral("delete-message-dialog")) != nullptr; }));
        QDialog* dialog = findShown<QDialog>(QStringLiteral("delete-message-dialog"));
        if (!dialog) return;
        auto* text = dialog->findChild<TextBlock*>(QStringLiteral("confirm-message"));
        EXPECT_EQ(text ? text->text() : QString(), kDeleteMessageQuestion);
        auto* b = dialog->findChild<QAbstractButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b);
        if (QLatin1String(button) == QLatin1String("delete-message-confirm")) {
            EXPECT_EQ(b->text(), QStringLiteral("삭제"));
        }
        b->click();
        EXPECT_TRUE(waitFor([&] { return done; }));
    };

    // Cancelled: nothing is sent, nothing changes.
    answer("delete-message-cancel");
    EXPECT_TRUE(requestsTo("DELETE", path).empty());
    EXPECT_FALSE(rowOf(QStringLiteral("내 메시지"))->deleted);

    // Refused: the server's text, the row as it was.
    dev::Fault refusal;
    refusal.status = 403;
    refusal.body = R"({"error":"forbidden","message":"삭제할 수 없는 메시지입니다"})";
    // The fault is used up by one request, so the same confirmation afterwards reaches the real
    // handler and succeeds.
    refusal.times = 1;
    server.injectFault(path, refusal);
    answer("delete-message-confirm");
    EXPECT_EQ(snacks, QStringList({"삭제할 수 없는 메시지입니다"}));
    ASSERT_TRUE(rowOf(QStringLiteral("내 메시지")));
    EXPECT_FALSE(rowOf(QStringLiteral("내 메시지"))->deleted);

    // Confirmed: deleted on the server and in the cache.
    answer("delete-message-confirm");
    // The refused and the accepted request; the cancelled attempt added none.
    EXPECT_EQ(requestsTo("DELETE", path).size(), 2u);
    // Searched by client id, since the deleted row has no body left for rowOf() to match.
    EXPECT_TRUE(waitFor([&] {
        for (const MessageRow& m : view->state().messages())
            if (m.clientId == mine.clientId) return m.deleted && !m.body;
        return false;
    }));
}

TEST_F(RoomActionsTest, ARefusedPinShowsTheServersTextAndAnAcceptedOneTheBarWithItsRemoval) {
    seed(QStringLiteral("group"), {kPeer, kMe});  // the peer owns it
    start();
    const MessageRow theirs = *rowOf(QStringLiteral("상대 메시지"));
    // Called directly and not through the menu, which would not offer the pin to someone who is
    // not the owner. No fault is injected: the refusal comes from the dev server's own check.
    test::await(pinAsRoomNotice(view, theirs));
    EXPECT_EQ(snacks, QStringList({"공지를 등록할 권한이 없습니다"}));
    EXPECT_FALSE(server.chat().room(roomId)->pinnedMessageId);
    EXPECT_FALSE(view->findChild<PinnedNoticeBar*>());

    // Changes the owner on the server only, behind the client's back. The unpin button asserted
    // below shows that the client has learned of it by the time the bar appears.
    server.chat().room(roomId)->ownerId = kMe;
    test::await(pinAsRoomNotice(view, theirs));
    EXPECT_EQ(server.chat().room(roomId)->pinnedMessageId, theirs.id);
    ASSERT_TRUE(waitFor([&] { return view->findChild<PinnedNoticeBar*>() != nullptr; }));
    PinnedNoticeBar* bar = view->findChild<PinnedNoticeBar*>();
    ASSERT_TRUE(bar->unpinButton());  // I own the room now

    // A refused removal keeps the notice; an accepted one clears it everywhere.
    dev::Fault refusal;
    refusal.status = 403;
    refusal.body = R"({"error":"forbidden","message":"공지를 내릴 수 없습니다"})";
    refusal.times = 1;
    server.injectFault(QStringLiteral("/api/rooms/") + roomId + QStringLiteral("/pin"), refusal);
    // The removal is first awaited directly, so that the cache can be checked as soon as the
    // refusal is in.
    test::await(view->state().unpinNotice());
    EXPECT_EQ(snacks.back(), QStringLiteral("공지를 내릴 수 없습니다"));
    EXPECT_TRUE(cachedRoom(roomId)->room.pinnedMessageJson);
    // Presses the bar found before the refusal, so a refused removal has to leave that widget in
    // place. The fault is spent, and this attempt goes through; the server, the view and the
    // cached room are then checked in turn.
    bar->unpinButton()->click();
    EXPECT_TRUE(waitFor([&] { return !server.chat().room(roomId)->pinnedMessageId; }));
    EXPECT_TRUE(waitFor([&] { return view->findChild<PinnedNoticeBar*>() == nullptr; }));
    EXPECT_FALSE(cachedRoom(roomId)->room.pinnedMessageJson);
}

TEST_F(RoomActionsTest, AFailedRowIsResentOrDiscardedAndASentOneStays) {
    seed(QStringLiteral("group"));
    start();
    auto failedRow = [&](const QString& text) {
        // The fault has to be queued before the send, as it applies to the next post. One fault
        // spoils one post, which is why the later resend succeeds.
        server.chat().addPostFault(dev::PostFault::unprocessable);
        test::await(session()->outbox->sendText(roomId, text));
        EXPECT_TRUE(waitFor([&] {
            const MessageRow* r = rowOf(text);
            return r && r->status == QLatin1String("failed");
        }));
        const MessageRow* r = rowOf(text);
        // Returns a copy that outlives the row, since the test goes on to discard it; a row that
        // never appeared gives an empty one instead of a null access.
        return r ? *r : MessageRow{};
    };
    const MessageRow gone = failedRow(QStringLiteral("버릴 메시지"));
    view->messageActions().discard(tileOf(gone));
    EXPECT_TRUE(waitFor([&] { return rowOf(QStringLiteral("버릴 메시지")) == nullptr; }));

    const MessageRow again = failedRow(QStringLiteral("다시 보낼 메시지"));
    view->messageActions().resend(tileOf(again));
    EXPECT_TRUE(waitFor([&] {
        const MessageRow* r = rowOf(QStringLiteral("다시 보낼 메시지"));
        return r && r->status == QLatin1String("sent");
    }));

    // The failed row's "삭제" after the outbox sent it meanwhile: the message stays.
    const MessageRow sent = *rowOf(QStringLiteral("다시 보낼 메시지"));
    // Uses the client id of a row that once failed and is now sent. The discard has to look at the
    // present status and not trust that its caller saw a failed row.
    test::await(discardFailedMessage(view, sent.clientId));
    // Gives a wrong removal time to reach the view before the row is looked for.
    test::pump(20ms);
    ASSERT_TRUE(rowOf(QStringLiteral("다시 보낼 메시지")));
    EXPECT_EQ(rowOf(QStringLiteral("다시 보낼 메시지"))->status, QStringLiteral("sent"));
}

TEST_F(RoomActionsTest, InvitingIntoAGroupAddsThePeopleThere) {
    seed(QStringLiteral("group"));
    start();
    // Stays empty unless the chooser is really called, so the assertion below also proves that the
    // picker was asked.
    std::optional<PeoplePicker> asked;
    // Stands in for the picker dialog: it records the options it was given and answers at once
    // with one person.
    RoomInvite::Chooser choose = [&asked](QWidget*, PeoplePicker o) -> QCoro::Task<std::optional<std::vector<Person>>> {
        asked = o;
        Person p;
        p.id = QStringLiteral("u003");
        p.name = QStringLiteral("박지훈");
        std::vector<Person> picked{p};
        co_return picked;
    };
    const QString before = router->location();
    test::await(RoomInvite::inviteToRoom(view.data(), container.get(), session(), *view->state().room, choose));
    ASSERT_TRUE(asked);
    // People already in the room cannot be picked again, and that includes me.
    EXPECT_EQ(asked->excludedIds, (std::set<QString>{kMe, kPeer}));
    EXPECT_FALSE(asked->note);
    EXPECT_EQ(asked->title, QStringLiteral("대화 상대 초대"));
    EXPECT_TRUE(server.chat().room(roomId)->members.contains(QStringLiteral("u003")));
    // A group takes the new person in itself, so no group is created and the route stays as it
    // was.
    EXPECT_TRUE(requestsTo("POST", QStringLiteral("/api/rooms/group")).empty());
    EXPECT_EQ(router->location(), before);
    // The server had the third member at once; the cached room is polled because it may learn of
    // the change a little later.
    EXPECT_TRUE(waitFor([&] {
        const std::optional<RoomWithMembers> r = cachedRoom(roomId);
        return r && r->members.size() == 3;
    }));
}

// A direct room stays a room of two: inviting makes a separate group from the peer and the people
// picked. The picker shows a note about this, which it does not for a group.
TEST_F(RoomActionsTest, InvitingIntoADirectRoomMakesANewGroupAndLeavesTheDirectRoom) {
    seed(QStringLiteral("direct"));
    // Replaces the real window opener and has to exist before start(), which hands its override to
    // the container.
    test::TestChatWindows popOuts;
    // A reference to the opener's switch, so setting it later changes how the next opening ends.
    bool& failOpener = popOuts.fail;
    start({popOuts.override()});
    std::optional<PeoplePicker> asked;
    RoomInvite::Chooser choose = [&asked](QWidget*, PeoplePicker o) -> QCoro::Task<std::optional<std::vector<Person>>> {
        asked = o;
        std::vector<Person> picked;
        for (const char* id : {"u003", "u005"}) {
            Person p;
            p.id = QString::fromLatin1(id);
            p.name = QString::fromLatin1(id) == QLatin1String("u003") ? QStringLiteral("박지훈") : QStringLiteral("정도윤");
            picked.push_back(p);
        }
        co_return picked;
    };
    const QStringList directMembers = server.chat().room(roomId)->members;
    test::await(RoomInvite::inviteToRoom(view.data(), container.get(), session(), *view->state().room, choose));
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->note, RoomInvite::kDirectRoomNote);
    const auto groups = requestsTo("POST", QStringLiteral("/api/rooms/group"));
    ASSERT_EQ(groups.size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(groups[0].body).object();
    EXPECT_EQ(body.value("name").toString(), QStringLiteral("이서연, 박지훈, 정도윤"));
    QStringList ids;
    for (const QJsonValue& v : body.value("memberIds").toArray()) ids << v.toString();
    EXPECT_EQ(ids, QStringList({"u002", "u003", "u005"}));
    EXPECT_EQ(server.chat().room(roomId)->members, directMembers);
    // Opened in its own window; the main window stays in the direct room.
    const std::vector<QString> windows = test::TestChatWindows::keys(*container);
    ASSERT_EQ(windows.size(), 1u);
    // Windows are keyed by room id, so a key other than this room's means the new group was
    // opened.
    EXPECT_NE(windows[0], roomId);
    EXPECT_EQ(router->location(), roomRoutePath(roomId, QStringLiteral("direct")));

    // An opener that fails: the debug log says so and the new room opens here.
    failOpener = true;
    // The second invitation makes another group. Its window fails to open, so the main window goes
    // to it instead, and the direct room's view is no longer the current page.
    test::await(RoomInvite::inviteToRoom(view.data(), container.get(), session(), *view->state().room, choose));
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [](const QString& l) { return l.contains(QStringLiteral("대화창을 열지 못했습니다: ")); }));
    EXPECT_TRUE(router->location().startsWith(QStringLiteral("/groups/")));

    // Nobody chosen: nothing is made.
    RoomInvite::Chooser none = [](QWidget*, PeoplePicker) -> QCoro::Task<std::optional<std::vector<Person>>> { co_return std::nullopt; };
    const std::size_t made = requestsTo("POST", QStringLiteral("/api/rooms/group")).size();
    // Takes the window and the cached room here, because the route has moved on and the room view
    // may be gone. The count of requests is compared with the one taken just before, as two groups
    // were made already.
    test::await(RoomInvite::inviteToRoom(window.get(), container.get(), session(), *cachedRoom(roomId), none));
    EXPECT_EQ(requestsTo("POST", QStringLiteral("/api/rooms/group")).size(), made);
}

TEST_F(RoomActionsTest, LeavingAsksThenGoesToTheChatListAndARefusalKeepsTheRoomOpen) {
    seed(QStringLiteral("group"));
    start();
    const QString here = router->location();
    // Leaving is sent as a DELETE of my own membership, so this path serves both for the injected
    // refusal and for counting requests.
    const QString path = QStringLiteral("/api/rooms/") + roomId + QStringLiteral("/members/") + kMe;
    // Answers the question either by its confirm button or by rejecting the dialog, then lets
    // pending events run. What follows on the server's answer is polled by the caller.
    auto leave = [&](bool confirm) {
        view->onLeave();
        EXPECT_TRUE(waitFor([&] { return findShown<QDialog>(QStringLiteral("leave-room-dialog")) != nullptr; }));
        QDialog* dialog = findShown<QDialog>(QStringLiteral("leave-room-dialog"));
        if (!dialog) return;
        auto* text = dialog->findChild<TextBlock*>(QStringLiteral("confirm-message"));
        EXPECT_EQ(text ? text->text() : QString(), QStringLiteral("'기획팀' 대화방에서 나가시겠습니까?"));
        if (confirm) dialog->findChild<QAbstractButton*>(QStringLiteral("leave-confirm"))->click();
        else dialog->reject();
        test::pump(20ms);
    };
    leave(false);
    EXPECT_TRUE(requestsTo("DELETE", path).empty());
    EXPECT_EQ(router->location(), here);

    dev::Fault refusal;
    refusal.status = 403;
    refusal.body = R"({"error":"forbidden","message":"이 대화방에서는 나갈 수 없습니다"})";
    refusal.times = 1;
    server.injectFault(path, refusal);
    leave(true);
    EXPECT_TRUE(waitFor([&] { return !snacks.isEmpty(); }));
    EXPECT_EQ(snacks, QStringList({"이 대화방에서는 나갈 수 없습니다"}));
    EXPECT_EQ(router->location(), here);
    // A refusal must not drop the room from the list ahead of the server's answer.
    EXPECT_TRUE(cachedRoom(roomId));

    // The fault was used up by the first confirmation, so this one is accepted: the route changes,
    // the server drops me as a member and the room leaves the cached list.
    leave(true);
    EXPECT_TRUE(waitFor([&] { return router->location() == QStringLiteral("/talk"); }));
    EXPECT_FALSE(server.chat().room(roomId)->members.contains(kMe));
    EXPECT_TRUE(waitFor([&] { return !cachedRoom(roomId); }));
}

}  // namespace

namespace {

// The room leaves the main window only after its own window has opened. The failing attempt runs
// first, to show that the route stays and that the same button still works afterwards.
TEST_F(RoomActionsTest, PoppingOutMovesTheRoomToItsWindowOrSaysItCouldNot) {
    seed(QStringLiteral("group"));
    test::TestChatWindows popOuts;
    bool& failOpener = popOuts.fail;
    start({popOuts.override()});
    const QString here = router->location();

    // A failing opener: the snack and the log line, the room stays here.
    failOpener = true;
    auto* popOut = view->header()->findChild<QAbstractButton*>(QStringLiteral("room-pop-out"));
    ASSERT_TRUE(popOut);
    popOut->click();
    // Checked without waiting, so a failing opener has to be reported before click() returns.
    EXPECT_EQ(snacks, QStringList({"새 창을 열지 못했습니다"}));
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [](const QString& l) { return l.contains(QStringLiteral("대화창을 열지 못했습니다: ")); }));
    EXPECT_EQ(router->location(), here);

    failOpener = false;
    popOut->click();
    // One window keyed by this room's id: the failed attempt must have left no entry behind.
    EXPECT_EQ(test::TestChatWindows::keys(*container), std::vector<QString>{roomId});
    EXPECT_EQ(popOuts.titles, std::vector<QString>{QStringLiteral("기획팀 - KESTO v2")});
    EXPECT_TRUE(waitFor([&] { return router->location() == QStringLiteral("/talk"); }));
}

}  // namespace
