/*
 * Runs the room view against a test server, from posted messages through the client's cache to the
 * rows, buttons and composer on screen. Most tests first fill the server with `seed`, then call
 * `start`, which signs in, waits until the cache holds the whole room and only then shows the
 * view. After that they post, scroll, type or drop, and compare three places: the view's state,
 * the cached read mark and the server's record. The view's pauses and timeouts run on a manual
 * clock and pass only when a test advances it, while network, storage and animation are waited for
 * with `waitFor`. Offsets count from the newest end, so 0 is the bottom of the list.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include "chat/message_list_controls.h"
#include "chat/in_room_search.h"
#include "chat/message_bubble.h"
#include "chat/message_list_view.h"
#include "file_routes.h"
#include "files/file_card.h"
#include "chat/room_view.h"
#include "core/main_window.h"
#include "platform/idle_watcher.h"
#include "link/realtime_client.h"
#include "room_window_fixture.h"
#include "store/session_fixture.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include "chat/composer.h"
#include "ui/motion.h"
#include "ui/text_block.h"

using namespace kesto;
using namespace std::chrono_literals;

namespace {

// The sign-out test spells this id out in its request path, so the two must change together.
const QString kRoom = QStringLiteral("g-1");
const QString kMe = QStringLiteral("u001");
const QString kPeer = QStringLiteral("u002");

// The order of use is fixed: seed the server, set `windowHeight` if needed, then `start`. Sequence
// numbers follow the order of posting from 1, so after `seed(40, 10)` messages 11 to 40 are
// unread.
class RoomViewTest : public test::RoomWindowTest {
protected:
    // A room of `count` messages of the peer, read by me up to `readUpTo`.
    void seed(int count, qint64 readUpTo, const QString& type = QStringLiteral("group")) {
        // Only a group gets a name; a direct room is created without one.
        server.chat().createRoom(kRoom, type, {kMe, kPeer}, type == QLatin1String("group") ? std::optional(QStringLiteral("기획팀")) : std::nullopt);
        for (int i = 1; i <= count; ++i) postAs(kPeer, QStringLiteral("메시지 %1").arg(i));
        server.chat().markRead(kMe, kRoom, readUpTo);
    }
    void postAs(const QString& user, const QString& text, const QString& kind = QStringLiteral("text")) {
        // The counter runs on through the whole test, so client ids never repeat: after `seed(5,
        // 5)` the next post is `c-6`.
        server.chat().post(user, kRoom, QStringLiteral("c-%1").arg(++posted), kind, text);
    }
    void start(bool focused = true) {
        makeContainer({clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))});
        // Focus is settled before the view exists, because it decides whether opening at the
        // bottom may already mark messages as read.
        container->read(mainWindowFocusedProvider.notifier()).set(focused);
        seedTokens(kMe);
        signIn(kMe);
        ASSERT_TRUE(waitFor([&] { return bool(session()); }));
        ASSERT_TRUE(waitOnline());
        // Opened once the room's messages are all cached, so the placement sees them all.
        const std::size_t all = server.chat().room(kRoom)->messages.size();
        // The listener does nothing, but it keeps the provider listened to until the view has been
        // shown at the end of `start`.
        Subscription rows = container->listen(messagesProvider(kRoom), [](auto*, auto&) {});
        ASSERT_TRUE(waitFor([&] {
            const auto* v = container->read(messagesProvider(kRoom)).valueOrNull();
            return v && v->size() == all;
        }, 8000));
        showRoomView(kRoom, {600, windowHeight});  // the composer below takes about 100 of it
        // All three must hold: the first placement is done, no jump is under way and nothing is
        // still scrolling. Tests read offsets and row positions right after this, and a moving
        // list would make them random.
        ASSERT_TRUE(waitFor([&] { return state().positioned && !state().jumping && !list()->animating(); }, 8000));
        test::pump(10ms);
    }
    RoomViewState& state() { return view->state(); }
    MessageListView* list() { return view->list(); }
    // The read mark as the client's cache has it, which can be ahead of `serverReadSeq` while a
    // report waits for its pause. Gives -1 when the room list is not loaded or lacks the room, a
    // value no seeded mark has.
    std::int64_t cachedReadSeq() {
        if (const RoomList* rooms = container->read(roomListProvider).valueOrNull())
            for (const RoomWithMembers& r : *rooms)
                if (r.room.id == kRoom) return r.room.myLastReadSeq;
        return -1;
    }
    qint64 serverReadSeq() { return server.chat().room(kRoom)->reads[kMe]; }
    bool settled() { return !list()->animating() && !state().jumping; }
    QString clientIdOfSeq(qint64 seq) {
        for (const MessageRow& m : state().messages())
            if (m.seq == seq) return m.clientId;
        return {};
    }
    // Empty both when no held message has this number and when the message has no server id.
    QString idOfSeq(qint64 seq) {
        for (const MessageRow& m : state().messages())
            if (m.seq == seq) return m.id.value_or(QString());
        return {};
    }

    // Read once by `start`, so a change after that has no effect.
    int windowHeight = 600;
    int posted = 0;
};

}  // namespace

TEST_F(RoomViewTest, OpensAtTheReadLineAndMarksReadOnlyAtTheBottom) {
    seed(40, 10);
    start();
    EXPECT_EQ(state().readSeq, 10);
    EXPECT_EQ(state().maxSeq, 40);
    const std::optional<QRect> line = view->rectOfKey(kReadLineKey);
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->top(), 0, 1);  // the read line at the top edge, the unread below it
    ASSERT_NE(list()->builtRow(kReadLineKey), nullptr);
    EXPECT_EQ(list()->builtRow(kReadLineKey)->objectName(), kReadLineKey);
    EXPECT_FALSE(state().atBottom);
    test::pump(20ms);
    EXPECT_EQ(cachedReadSeq(), 10);  // nothing reported away from the newest messages

    list()->jumpTo(30);  // within 40 pixels of the newest end
    // The cache moves from 10 to 40 without the clock, while the server stays at 10 until 500 ms
    // are advanced. Checking the server before the advance is what shows that the report is held
    // back.
    ASSERT_TRUE(waitFor([&] { return cachedReadSeq() == 40; }));
    EXPECT_TRUE(state().atBottom);
    EXPECT_EQ(serverReadSeq(), 10);
    clock->advance(500ms);  // the report goes out after its pause
    ASSERT_TRUE(waitFor([&] { return serverReadSeq() == 40; }));
    EXPECT_EQ(state().readSeq, 10);  // frozen while the view stays
}

TEST_F(RoomViewTest, OwnUnreadRowsMakeNoReadLineAndTheListStaysAtTheNewest) {
    seed(5, 5);
    postAs(kMe, QStringLiteral("내가 쓴 글"));
    start();
    // -1 means that the items hold no read line. The own message has number 6, past the read mark
    // of 5, and still makes none.
    EXPECT_EQ(readLineIndex(state().items), -1);
    EXPECT_EQ(list()->offset(), 0);
    EXPECT_TRUE(state().atBottom);
}

TEST_F(RoomViewTest, AShortListShowsTheReadLineWithoutAJumpAndIsMarkedReadAtOnce) {
    seed(3, 1);
    windowHeight = 740;  // three rows in two runs and the read line fit with room to spare
    start();
    EXPECT_GE(readLineIndex(state().items), 0);
    // With nothing to scroll, the list is at its newest end from the start. The mark therefore
    // goes from 1 to 3 without any scrolling, although the read line is shown.
    EXPECT_EQ(list()->maxExtent(), 0);
    EXPECT_EQ(list()->offset(), 0);
    ASSERT_TRUE(waitFor([&] { return cachedReadSeq() == 3; }));
}

TEST_F(RoomViewTest, UnfocusedArrivalsWaitAndFocusMovesTheReadLineAboveThem) {
    seed(5, 5);
    start(false);
    postAs(kPeer, QStringLiteral("자리 비운 사이"));
    ASSERT_TRUE(waitFor([&] { return state().messages().size() == 6; }));
    // Gives a wrong report time to happen, since the checks below are about something that must
    // not have changed.
    test::pump(20ms);
    EXPECT_TRUE(state().readLineStale);
    EXPECT_EQ(cachedReadSeq(), 5);
    EXPECT_EQ(readLineIndex(state().items), -1);

    container->read(mainWindowFocusedProvider.notifier()).set(true);
    // First the line is taken afresh above the new message, then the next step reports it.
    ASSERT_TRUE(waitFor([&] { return readLineIndex(state().items) >= 0; }));
    ASSERT_TRUE(waitFor([&] { return cachedReadSeq() == 6; }));
    EXPECT_FALSE(state().readLineStale);
}

TEST_F(RoomViewTest, AnIdleUserMarksNothing) {
    seed(5, 5);
    start();
    // The window stays focused here, so inactivity alone has to hold the mark at 5.
    container->read(userActiveProvider.notifier()).set(false);
    postAs(kPeer, QStringLiteral("새 글"));
    ASSERT_TRUE(waitFor([&] { return state().messages().size() == 6; }));
    test::pump(20ms);
    EXPECT_EQ(cachedReadSeq(), 5);
    EXPECT_TRUE(state().readLineStale);
    container->read(userActiveProvider.notifier()).set(true);
    ASSERT_TRUE(waitFor([&] { return cachedReadSeq() == 6; }));
}

TEST_F(RoomViewTest, ArrivalsScrolledUpShowTheMarkerNoticesDoNotAndOwnMessagesScrollDown) {
    seed(60, 60);
    start();
    // Far enough from the newest end that `atBottom` turns false. Only then does an arrival raise
    // the marker instead of entering at the bottom.
    list()->jumpTo(600);
    ASSERT_FALSE(state().atBottom);
    postAs(kPeer, QStringLiteral("위에 있을 때"));
    ASSERT_TRUE(waitFor([&] { return state().newMessageMarker; }));
    test::viewTurn();
    EXPECT_TRUE(view->newMessageButton()->isVisible());
    static_cast<QAbstractButton*>(view->newMessageButton())->click();
    ASSERT_TRUE(waitFor([&] { return list()->offset() == 0 && state().atBottom; }));
    EXPECT_FALSE(state().newMessageMarker);

    // Scrolling down by hand hides it too.
    list()->jumpTo(600);
    postAs(kPeer, QStringLiteral("또"));
    ASSERT_TRUE(waitFor([&] { return state().newMessageMarker; }));
    list()->jumpTo(0);
    EXPECT_FALSE(state().newMessageMarker);

    // My own message: back to the newest, no marker.
    list()->jumpTo(600);
    // Posted through the server as my own user, not through the composer, so the scroll down
    // follows from the sender of the arriving row.
    postAs(kMe, QStringLiteral("내 글"));
    ASSERT_TRUE(waitFor([&] { return list()->offset() == 0; }));
    EXPECT_FALSE(state().newMessageMarker);
}

TEST_F(RoomViewTest, AtTheBottomAnArrivalAnimatesInOnceAndANoticeDoesNot) {
    seed(5, 5);
    start();
    // Forces motion on whatever the platform's setting is; with reduced motion the effect would
    // not run and the check below would fail.
    setReducedMotionOverride(false);
    postAs(kPeer, QStringLiteral("바로 도착"));
    ASSERT_TRUE(waitFor([&] { return state().messages().size() == 6; }));
    const QString arrived = state().messages().back().clientId;
    test::viewTurn();
    // Looked up right after the view's turn, because the entrance lasts only 150 ms.
    auto* effect = list()->builtRow(messageItemKey(arrived))->findChild<MessageArrivalEffect*>();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->running());
    test::pump(5ms);
    EXPECT_EQ(state().arrivingClientId, std::nullopt);  // cleared after the frame

    // Asks for a place beyond the 40 pixels that count as the bottom, then lets a notice arrive.
    // It must neither raise the marker nor be taken for an arriving message.
    list()->jumpTo(100);
    server.chat().post(kPeer, kRoom, QStringLiteral("n-1"), QStringLiteral("notice"), QStringLiteral("공지가 바뀌었습니다"));
    ASSERT_TRUE(waitFor([&] { return state().messages().size() == 7; }));
    test::viewTurn();
    EXPECT_FALSE(state().newMessageMarker);
    EXPECT_EQ(state().arrivingClientId, std::nullopt);
}

// The open room's holder takes an arrival and a deletion by the rows they change: the other rows
// stay the objects the view holds, and a message in another room wakes neither holder nor view.
TEST_F(RoomViewTest, ArrivalsAndDeletionsChangeOnlyTheirRowsAndOtherRoomsWakeNothing) {
    seed(20, 20);
    server.chat().createRoom(QStringLiteral("g-2"), QStringLiteral("group"), {kMe, kPeer}, QStringLiteral("다른 방"));
    start(false);  // no read marks of mine in between (they change every row's unread count)
    int notified = 0;
    Subscription counting = container->listen(messagesProvider(kRoom), [&](auto*, auto&) { ++notified; });
    Subscription other = container->listen(messagesProvider(QStringLiteral("g-2")), [](auto*, auto&) {});
    // A snapshot to compare row identity against. `opened` has 20 rows, so after an arrival the
    // comparison covers those and leaves out the new 21st.
    const MessageRows opened = state().messages();
    // Rows other than `skip` are the same objects as before (a row whose stored values changed,
    // such as an unread count lowered by a read mark, may be new, but never an equal one).
    const auto sharedWith = [](const MessageRows& now, const MessageRows& before, std::size_t count, std::size_t skip) {
        // Fails only for a row that equals its earlier value but is another object, which means it
        // was rebuilt without need. Passing the row count as `skip` leaves no row out; passing 4
        // leaves out the deleted one.
        for (std::size_t i = 0; i < count; ++i)
            if (i != skip && !now.sameRowAt(i, before, i) && now[i] == before[i]) return false;
        return true;
    };

    server.chat().post(kPeer, QStringLiteral("g-2"), QStringLiteral("c-other"), QStringLiteral("text"), QStringLiteral("저쪽"));
    ASSERT_TRUE(waitFor([&] {
        const auto* v = container->read(messagesProvider(QStringLiteral("g-2"))).valueOrNull();
        return v && v->size() == 1;
    }));
    test::pump(20ms);
    // The count is taken only after the other room's message is known to be cached. Otherwise a
    // zero could just mean that nothing had arrived yet.
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(sharedWith(state().messages(), opened, opened.size(), opened.size()));

    postAs(kPeer, QStringLiteral("새 글"));
    ASSERT_TRUE(waitFor([&] { return state().messages().size() == 21; }));
    EXPECT_TRUE(sharedWith(state().messages(), opened, opened.size(), opened.size()));
    EXPECT_EQ(state().messages().back().body, QStringLiteral("새 글"));

    const MessageRows arrived = state().messages();
    server.chat().deleteMessage(kRoom, *arrived[4].id);
    ASSERT_TRUE(waitFor([&] { return state().messages()[4].deleted; }));
    EXPECT_EQ(state().messages().size(), 21u);
    EXPECT_TRUE(sharedWith(state().messages(), arrived, arrived.size(), 4));
    test::viewTurn();
    // Items updated row by row must equal a full build from the same rows and read marks, so an
    // update that leaves one of them behind shows up here.
    EXPECT_EQ(state().items, buildMessageItems(state().messages(), kMe, state().readSeq, state().maxSeq));
}

TEST_F(RoomViewTest, JumpsReachFarMessagesCentreAndHighlightThem) {
    seed(400, 400);
    start();
    EXPECT_LT(list()->builtRowCount(), 60);  // only rows near the viewport exist
    // Message 3 of 400 lies near the oldest end, far outside the built rows, so the jump has to
    // reach a row that has no widget yet.
    const QString target = idOfSeq(3);
    const QString clientId = clientIdOfSeq(3);
    state().jumpToMessage(target);
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_EQ(state().highlightedClientId, clientId);
    const std::optional<QRect> r = view->rectOfKey(messageItemKey(clientId));
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->center().y(), list()->viewportHeight() / 2, 40);
    EXPECT_NE(list()->builtRow(messageItemKey(clientId)), nullptr);
    clock->advance(2s);
    EXPECT_EQ(state().highlightedClientId, std::nullopt);

    // An id that is not loaded and an absent id are both ignored: the offset stays and no
    // highlight is set.
    const double before = list()->offset();
    state().jumpToMessage(QStringLiteral("msg-not-loaded"));
    state().jumpToMessage(std::nullopt);
    EXPECT_EQ(list()->offset(), before);
    EXPECT_EQ(state().highlightedClientId, std::nullopt);
}

TEST_F(RoomViewTest, ASearchResultIsShownInViewAndHighlighted) {
    // Rows of several lines are taller than their estimates, so a jump that trusts the first
    // estimate lands off its message.
    server.chat().createRoom(kRoom, QStringLiteral("group"), {kMe, kPeer}, QStringLiteral("기획팀"));
    // Message 40 is the only one with the searched words, and some 260 taller rows lie between it
    // and the newest end, enough for small errors in estimated heights to add up.
    for (int i = 1; i <= 300; ++i)
        postAs(kPeer, i == 40 ? QStringLiteral("찾는 문장입니다") : QStringLiteral("메시지 %1\n둘째 줄\n셋째 줄").arg(i));
    server.chat().markRead(kMe, kRoom, 300);
    start();
    state().searchOpen = true;
    // `searchOpen` is a plain field, so the view has to be told of the change before it builds the
    // panel.
    state().changed();
    ASSERT_TRUE(waitFor([&] { return view->searchPanel() != nullptr; }));
    view->searchPanel()->field()->setText(QStringLiteral("찾는 문장"));
    view->searchPanel()->onQueryChanged(QStringLiteral("찾는 문장"));
    ASSERT_TRUE(waitFor([&] { return view->searchPanel()->results().size() == 1u; }, 4000));
    QListView* results = view->searchPanel()->resultsView();
    const QModelIndex first = results->model()->index(0, 0);
    // Clicked on the viewport, because `visualRect` is in viewport coordinates and that is where
    // an item view takes its mouse events.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualRect(first).center());
    const QString clientId = clientIdOfSeq(40);
    ASSERT_TRUE(waitFor([&] { return view->searchPanel() == nullptr && settled(); }));
    // Waits a second time after a short pause, so that a correction starting after the first rest
    // is also over before the row is measured.
    test::pump(50ms);
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    const std::optional<QRect> r = view->rectOfKey(messageItemKey(clientId));
    ASSERT_TRUE(r);
    EXPECT_GE(r->top(), 0);
    EXPECT_LE(r->bottom(), list()->viewportHeight());
    EXPECT_NEAR(r->center().y(), list()->viewportHeight() / 2, 60);
    QWidget* row = list()->builtRow(messageItemKey(clientId));
    ASSERT_TRUE(row);
    auto* tile = row->findChild<MessageTile*>();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->bubble()->border().role, BubbleBorder::Role::highlight);
    clock->advance(2s);
    test::pump(20ms);
    // Looked up again instead of reusing the old pointer, since the row may have been rebuilt when
    // its highlight ended.
    tile = list()->builtRow(messageItemKey(clientId))->findChild<MessageTile*>();
    EXPECT_NE(tile->bubble()->border().role, BubbleBorder::Role::highlight);
}

TEST_F(RoomViewTest, TheReadLineButtonHidesAfterEightSecondsOnce) {
    seed(200, 100);
    start();
    // Going to the newest end leaves the read line, above message 101, over the top edge. That
    // shows the button and starts its eight seconds.
    list()->jumpTo(0);
    test::viewTurn();
    ASSERT_TRUE(state().readLineAbove);
    EXPECT_TRUE(view->jumpReadLineButton()->isVisible());
    EXPECT_TRUE(state().readLineButtonTimerRunning());
    clock->advance(8s);
    test::viewTurn();
    EXPECT_TRUE(state().readLineButtonDismissed);
    EXPECT_FALSE(view->jumpReadLineButton()->isVisible());
    // Up to the line and back: it stays away.
    state().jumpToReadLine();
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    list()->jumpTo(0);
    test::viewTurn();
    // The line is above again, so its place alone would show the button. `readLineButtonDismissed`
    // is what keeps it away.
    EXPECT_TRUE(state().readLineAbove);
    EXPECT_FALSE(view->jumpReadLineButton()->isVisible());
}

TEST_F(RoomViewTest, TheButtonJumpsBackToTheReadLine) {
    seed(200, 100);
    start();
    list()->jumpTo(0);
    test::viewTurn();
    // A click also dismisses the button, without the clock having moved, and brings the line back
    // to the top edge where the room opened.
    static_cast<QAbstractButton*>(view->jumpReadLineButton())->click();
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    EXPECT_NEAR(view->rectOfKey(kReadLineKey)->top(), 0, 1);
    EXPECT_TRUE(state().readLineButtonDismissed);
}

TEST_F(RoomViewTest, TypingShowsForDirectRoomsOnlyForThreeSeconds) {
    seed(2, 2, QStringLiteral("direct"));
    start();
    // Emitted straight from the realtime client, so no second user has to type and the test
    // decides when each event arrives.
    emit session()->realtime->typingEvents(TypingEvent{kRoom, kPeer});
    emit session()->realtime->typingEvents(TypingEvent{kRoom, kMe});  // never my own
    test::viewTurn();
    EXPECT_EQ(state().typingUserId, kPeer);
    EXPECT_TRUE(view->typingText().endsWith(QStringLiteral("님이 입력 중…")));
    clock->advance(2s);
    emit session()->realtime->typingEvents(TypingEvent{kRoom, kPeer});
    // Four seconds after the first event but only two after the second, so the name is still
    // shown. One more second makes three since the second, and it goes.
    clock->advance(2s);
    EXPECT_EQ(state().typingUserId, kPeer);  // the timer restarted
    clock->advance(1s);
    test::viewTurn();
    EXPECT_EQ(state().typingUserId, std::nullopt);
    EXPECT_TRUE(view->typingText().isEmpty());
}

TEST_F(RoomViewTest, TypingInAGroupRoomIsIgnored) {
    seed(2, 2);
    start();
    emit session()->realtime->typingEvents(TypingEvent{kRoom, kPeer});
    test::viewTurn();
    EXPECT_EQ(state().typingUserId, std::nullopt);
}

TEST_F(RoomViewTest, SignOutDrawsNothingAndReportsNothing) {
    seed(5, 5);
    start();
    // Taken before signing out, so that only requests made afterwards count. The scroll below is
    // the kind of move that marks messages as read in a signed-in view.
    const int reads = server.requestCount(QStringLiteral("/api/rooms/g-1/read"));
    signOut();
    ASSERT_TRUE(waitFor([&] { return !session(); }));
    test::viewTurn();
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("chat-backdrop-pane"))->isVisible());
    list()->jumpTo(0);
    test::pump(20ms);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/rooms/g-1/read")), reads);
}

TEST_F(RoomViewTest, ARoomTheCacheDoesNotHoldSaysSo) {
    seed(1, 1);
    // Sets itself up without `start`, which waits for the seeded room's messages and for a placed
    // list. Neither would come for a room that does not exist.
    makeContainer({clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))});
    seedTokens(kMe);
    signIn(kMe);
    ASSERT_TRUE(waitFor([&] { return bool(session()); }));
    window = std::make_unique<QWidget>();
    auto* col = new QVBoxLayout(window.get());
    view = new RoomView(*container, QStringLiteral("nowhere"));
    col->addWidget(view);
    window->show();
    auto* text = view->findChild<QLabel*>(QStringLiteral("room-not-found"));
    // Waited for, because the view cannot tell a missing room from one still loading until the
    // room list has been read.
    ASSERT_TRUE(waitFor([&] { return text->text() == QStringLiteral("대화방을 찾을 수 없습니다"); }));
    EXPECT_TRUE(text->isVisible());
}

// ---- the composer in the room -----------------------------------------------------------------

namespace {

QString composerText(RoomView* v) { return v->composer()->text(); }

// Commits the text as an input method does, so it goes in at the cursor through the field's own
// input path, and the draft and the mention list follow it as with real typing.
void typeInto(RoomView* v, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(v->composer()->field(), &e);
}

// `sendEvent` returns only after the field has handled the key, so callers may check the cleared
// text on the next line.
void pressEnter(RoomView* v) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(v->composer()->field(), &press);
}

}  // namespace

TEST_F(RoomViewTest, DraftsOutliveTheRoomViewAndSendingDropsThem) {
    seed(3, 3);
    start();
    // Keeps the drafts listened to while no room view exists between the deletion and the new view
    // below.
    Subscription keep = container->listen(roomDraftsProvider, [](auto*, auto&) {});
    typeInto(view, QStringLiteral("쓰다 만 글 @"));
    const std::vector<UserRow> shown = view->composer()->mentionCandidates();
    ASSERT_EQ(shown.size(), 1u);  // the other member only
    EXPECT_EQ(shown[0].id, kPeer);
    view->composer()->pickMention(shown[0]);
    const RoomDraft draft = container->read(roomDraftsProvider).at(kRoom);
    // The pick completes the `@` already typed: name and one space are added after it, with no
    // second `@`.
    EXPECT_EQ(draft.text, QStringLiteral("쓰다 만 글 @") + shown[0].name + QStringLiteral(" "));
    EXPECT_EQ(draft.mentions, (MentionPicks{{shown[0].name, kPeer}}));

    // Closed and opened again: the text and the picked mention are back.
    delete view.data();
    test::viewTurn();
    // Shares nothing with the deleted view but the container, so text and mentions can only come
    // back from the stored draft.
    view = new RoomView(*container, kRoom);
    window->layout()->addWidget(view);
    test::viewTurn();
    EXPECT_EQ(composerText(view), draft.text);
    EXPECT_EQ(view->composer()->mentions(), draft.mentions);

    pressEnter(view);
    EXPECT_EQ(composerText(view), QString());
    EXPECT_FALSE(container->read(roomDraftsProvider).count(kRoom));
    ASSERT_TRUE(waitFor([&] {
        const auto& msgs = server.chat().room(kRoom)->messages;
        return !msgs.empty() && msgs.back().senderId == kMe;
    }));
    const dev::DevMessage& posted = server.chat().room(kRoom)->messages.back();
    // The draft ends with the space that the pick added, and sending trims it. Mentions travel as
    // user ids, while the composer keeps them as pairs of name and id.
    EXPECT_EQ(posted.body, draft.text.trimmed());
    EXPECT_EQ(posted.mentions, QStringList{kPeer});
}

TEST_F(RoomViewTest, AReplyGoesWithTheMessageAndTheBarCloses) {
    seed(3, 3);
    start();
    const MessageRow target = state().messages().front();
    view->requestReply(target);
    test::viewTurn();
    QWidget* bar = view->composer()->findChild<QWidget*>(QStringLiteral("reply-preview"));
    ASSERT_TRUE(bar && bar->isVisible());
    EXPECT_EQ(bar->findChild<TextBlock*>()->text(), state().replyTargetName() + QStringLiteral("에게 답장: 메시지 1"));
    EXPECT_TRUE(view->composer()->field()->hasFocus());

    // Cancelled, then chosen again and sent.
    QTest::mouseClick(bar->findChild<QAbstractButton*>(QStringLiteral("reply-cancel")), Qt::LeftButton);
    test::viewTurn();
    EXPECT_FALSE(state().replyTarget);
    EXPECT_FALSE(bar->isVisible());
    // Uses the copy of the row taken at the start. The cancel must leave nothing behind that would
    // keep the same message from being chosen again.
    view->requestReply(target);
    typeInto(view, QStringLiteral("답장입니다"));
    pressEnter(view);
    EXPECT_FALSE(state().replyTarget);
    ASSERT_TRUE(waitFor([&] { return server.chat().room(kRoom)->messages.back().senderId == kMe; }));
    // The state's target is already gone by now, so the id must have been taken along before the
    // bar was closed.
    EXPECT_EQ(server.chat().room(kRoom)->messages.back().replyToId, target.id);
    test::viewTurn();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(RoomViewTest, AMessageThatCannotBeStoredComesBackWithItsMentionsAndDraft) {
    seed(3, 3);
    start();
    Subscription keep = container->listen(roomDraftsProvider, [](auto*, auto&) {});
    // The store refuses every row waiting to be sent (a full disk).
    test::execute(*session()->database,
                  "CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN NEW.status = 'sending' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const MessageRow target = state().messages().back();
    view->requestReply(target);
    // The leading spaces are deliberate: a sent body is trimmed, but a text that comes back must
    // be exactly what was typed.
    typeInto(view, QStringLiteral("  꼭 보내야 할 글 @"));
    view->composer()->pickMention(view->composer()->mentionCandidates().front());
    const QString typed = composerText(view);
    const MentionPicks picks = view->composer()->mentions();
    pressEnter(view);
    EXPECT_EQ(composerText(view), QString());  // cleared before the row is written
    ASSERT_TRUE(waitFor([&] { return composerText(view) == typed; }));
    EXPECT_EQ(view->composer()->mentions(), picks);
    // The draft had been dropped on sending, so text and mentions have to be stored again as well
    // as put back in the field. The reply target returns with them.
    EXPECT_EQ(container->read(roomDraftsProvider).at(kRoom), (RoomDraft{typed, picks}));
    EXPECT_EQ(state().replyTarget ? state().replyTarget->clientId : QString(), target.clientId);
    EXPECT_NE(server.chat().room(kRoom)->messages.back().senderId, kMe);  // nothing was posted
}

TEST_F(RoomViewTest, TheRowsReplyButtonAnswersItsMessage) {
    seed(3, 3);
    start();
    const MessageRow target = state().messages().back();
    QWidget* row = list()->builtRow(messageItemKey(target.clientId));
    ASSERT_TRUE(row);
    auto* tile = row->findChild<MessageTile*>();
    ASSERT_TRUE(tile);
    // The pointer enters the tile before the button is looked up, as the row's actions belong to
    // hovering.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(tile, &enter);
    auto* reply = tile->findChild<QAbstractButton*>(QStringLiteral("msg-reply-") + target.clientId);
    ASSERT_TRUE(reply);
    reply->click();
    EXPECT_EQ(state().replyTarget ? state().replyTarget->clientId : QString(), target.clientId);
    EXPECT_TRUE(view->composer()->field()->hasFocus());
}

TEST_F(RoomViewTest, FilesDroppedOnTheComposerGoToTheRoomsUploads) {
    seed(3, 3);
    start();
    std::vector<QStringList> taken;
    // Replaces the room's own handling, so the test sees the paths and no upload starts.
    state().onDroppedPaths = [&](const QStringList& paths) { taken.push_back(paths); };
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/1.png")), QUrl::fromLocalFile(QStringLiteral("/tmp/2.png")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/3.png"))});
    // The viewport covers the text field and is the widget a drag reaches first. The enter event
    // comes before the drop, as in a real drag.
    QWidget* target = view->composer()->field()->viewport();
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], (QStringList{"/tmp/1.png", "/tmp/2.png", "/tmp/3.png"}));
    // The paths went to the room only; none was inserted as text.
    EXPECT_EQ(composerText(view), QString());
}

TEST_F(RoomViewTest, FilesDroppedOnTheMessageListGoToTheRoomsUploads) {
    seed(3, 3);
    start();
    std::vector<QStringList> taken;
    state().onDroppedPaths = [&](const QStringList& paths) { taken.push_back(paths); };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))});
    QMimeData text;
    text.setText(QStringLiteral("글자"));
    // Through the window, as the platform delivers a drag: the widget under the point is asked.
    QWindow* window = view->window()->windowHandle();
    ASSERT_TRUE(window);
    // Mapped to the window's coordinates, because the events are sent to the `QWindow` and Qt
    // finds the widget under the point from there.
    const QPoint at = list()->viewport()->mapTo(view->window(), list()->viewport()->rect().center());
    const auto dropOn = [&](QMimeData* mime) {
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        // The drop's own answer is returned, so a refused drag can be told from one that was
        // accepted but led nowhere. Plain text must be refused and files accepted.
        return drop.isAccepted();
    };
    EXPECT_FALSE(dropOn(&text));
    EXPECT_TRUE(taken.empty());
    EXPECT_TRUE(dropOn(&files));
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], (QStringList{"/tmp/a.pdf", "/tmp/b.txt"}));
}

TEST_F(RoomViewTest, AFileCardStaysInsideItsBubbleInANarrowWindow) {
    server.chat().createRoom(kRoom, QStringLiteral("group"), {kMe, kPeer}, QStringLiteral("기획팀"));
    dev::DevFile pdf;
    pdf.id = QStringLiteral("f-long");
    pdf.name = QStringLiteral("2025년 3분기 실적 보고서 최종 수정본 (검토 반영).pdf");
    pdf.mime = QStringLiteral("application/pdf");
    pdf.content = QByteArray(4096, 'x');
    server.files().add(pdf);
    // The client id becomes part of the bubble's object name, `bubble-c-file`, which the lookup
    // below relies on. The message has no text, only the file.
    server.chat().post(kMe, kRoom, QStringLiteral("c-file"), QStringLiteral("file"), std::nullopt, std::nullopt, {}, pdf.id);
    server.chat().markRead(kMe, kRoom, 1);
    makeContainer({clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))});
    seedTokens(kMe);
    signIn(kMe);
    ASSERT_TRUE(waitFor([&] { return bool(session()); }));
    ASSERT_TRUE(waitOnline());
    Subscription rows = container->listen(messagesProvider(kRoom), [](auto*, auto&) {});
    ASSERT_TRUE(waitFor([&] {
        const auto* v = container->read(messagesProvider(kRoom)).valueOrNull();
        return v && v->size() == 1u;
    }, 8000));
    // The narrow width is the point of the test, so it shows the view itself instead of through
    // `start`, which always uses 600.
    showRoomView(kRoom, {420, 800});
    FileAttachmentCard* card = nullptr;
    ASSERT_TRUE(waitFor([&] { return (card = list()->findChild<FileAttachmentCard*>()) != nullptr; }, 8000));
    test::pump(20ms);
    auto* bubble = list()->findChild<MessageBubble*>(QStringLiteral("bubble-c-file"));
    ASSERT_TRUE(bubble);
    // The card's rectangle in the bubble's coordinates, since the card may be nested deeper than
    // one level.
    const QRect inBubble(card->mapTo(bubble, QPoint(0, 0)), card->size());
    // The card must keep to the bubble's side padding, with one pixel allowed on each side for
    // rounding. Height is checked against the full bubble.
    EXPECT_TRUE(bubble->rect().adjusted(MessageBubble::kPadX - 1, 0, -MessageBubble::kPadX + 1, 0).contains(inBubble))
        << inBubble.x() << "," << inBubble.width() << " in " << bubble->width();
    // The phone layout: no text button, and every button inside the card.
    EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("file-open-f-long")), nullptr);
    for (QAbstractButton* b : card->findChildren<QAbstractButton*>()) {
        // A hidden button may never have been laid out, so its geometry says nothing.
        if (b->isHidden()) continue;
        EXPECT_TRUE(card->rect().contains(QRect(b->mapTo(card, QPoint(0, 0)), b->size()))) << b->objectName().toStdString();
    }
}
