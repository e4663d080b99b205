// The room's keys: Esc closes the reply, then the search (the caret back in the composer), then
// the panels, then passes on; Ctrl+F and Ctrl+Shift+I; switched-off bindings, key capture,
// repeats and a text selection leave keys alone; the search in the room against the store.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include "chat/composer.h"
#include "chat/in_room_search.h"
#include "chat/room_view.h"
#include "core/consumed_key.h"
#include "core/main_window.h"
#include "frame/main_frame.h"
#include "frame/phone_frame.h"
#include "settings_model/shortcut_settings.h"
#include "settings_model/user_prefs.h"
#include "room_window_fixture.h"
#include "store/session_fixture.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include "ui/motion.h"

using namespace kesto;
using namespace std::chrono_literals;

namespace {

const QString kRoom = QStringLiteral("g-keys");
const QString kMe = QStringLiteral("u001");

// Keys reach the room by two paths. press() sends a click through Qt to the focused widget, so
// focus and event routing take part; takes() hands an event straight to the room state and returns
// its answer. Both need start() first, since the view, the window and the session exist only after
// it.
class RoomKeysTest : public test::RoomWindowTest {
protected:
    // The window and then the subscription go before the base class tears down. Left to the member
    // destructors they would go after it, because those run later than TearDown().
    void TearDown() override {
        window.reset();
        keep.reset();
        RoomWindowTest::TearDown();
    }
    // Posts four fixed messages and then `more` numbered ones before signing in, so the final wait
    // knows its count: start(1000, 12) waits for 16 rows. It returns void because the ASSERT
    // macros can only be used in such functions.
    void start(int width = 1000, int more = 0) {
        server.chat().createRoom(kRoom, QStringLiteral("group"), {kMe, QStringLiteral("u002")}, QStringLiteral("기획팀"));
        // The search tests count on these bodies: two contain 점심, one contains 회의, and % and _
        // each occur once. Changing a body changes the expected results there.
        for (const char* body : {"점심 50% 할인", "회의 자료", "점심 먹어요", "a_b 파일"})
            server.chat().post(QStringLiteral("u002"), kRoom, QStringLiteral("c-%1").arg(++posted), QStringLiteral("text"),
                               QString::fromUtf8(body));
        for (int i = 1; i <= more; ++i)
            server.chat().post(QStringLiteral("u002"), kRoom, QStringLiteral("c-%1").arg(++posted), QStringLiteral("text"),
                               QStringLiteral("회의 안건 %1").arg(i));
        makeContainer({clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))});
        // The listener does nothing; what matters is the subscription itself, which `keep` holds
        // until TearDown().
        keep = std::make_unique<Subscription>(container->listen(userPrefsProvider, [](const auto*, const auto&) {}));
        container->read(mainWindowFocusedProvider.notifier()).set(true);
        seedTokens(kMe);
        signIn(kMe);
        ASSERT_TRUE(waitFor([&] { return bool(session()); }));
        showRoomView(kRoom, {width, 600});
        // Qt reports a focus widget only while a window is active, and both press() and the focus
        // checks rely on it.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(waitFor([&] { return state().room && state().messages().size() == std::size_t(4 + more); }, 8000));
        test::viewTurn();
        composerField()->setFocus();
        test::pump(10ms);
    }
    RoomViewState& state() { return view->state(); }
    QPlainTextEdit* composerField() { return view->composer()->field(); }
    // Saves the settings and lets the save finish, so no unsaved section is left when the test
    // goes on. Names in `off` are single bindings switched off while the rest stay on.
    void setShortcuts(bool enabled, std::set<QString> off = {}) {
        ShortcutSettings s;
        s.enabled = enabled;
        s.off = std::move(off);
        saveShortcutSettings(*container, s);
        ASSERT_EQ(container->read(shortcutSettingsProvider), s);
        clock->advance(2s);  // the synced preferences' save pause
        ASSERT_TRUE(waitFor([&] { return container->read(userPrefsProvider.notifier()).dirtySections().empty(); }));
    }
    // A key sent as the window system would: the override, then the press, to the focused widget.
    void press(int key, Qt::KeyboardModifiers mods = {}) {
        // Looked up at each press, because the key before may have moved the focus or removed the
        // focused widget. Without any focus the window itself takes the key.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key(key), mods);
        test::viewTurn();
    }
    // Whether the room takes the key (a press event built by hand, e.g. a repeat).
    bool takes(int key, Qt::KeyboardModifiers mods = {}, bool repeat = false) {
        // The last argument marks the event as an auto-repeat, as when a key is held down. Nothing
        // here goes through the focused widget, so only the room's own decision is measured.
        QKeyEvent e(QEvent::KeyPress, key, mods, QString(), repeat);
        const bool taken = state().onKey(e);
        test::viewTurn();
        return taken;
    }
    // Needs a loaded room: front() on an empty list is undefined, and start() has already waited
    // for the messages.
    MessageRow firstRow() { return state().messages().front(); }
    // Replaces the field's text as typing does (Korean included, which QTest cannot type).
    static void typeInto(QLineEdit* field, const QString& text) {
        // With everything selected, the inserted text replaces the old text instead of being added
        // to it. The event carries key 0 and only its text, which the line edit inserts as typed.
        field->selectAll();
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(field, &e);
    }

    std::unique_ptr<Subscription> keep;
    // Runs on through both loops of start(), so the client ids stay unique: c-1 to c-4 for the
    // fixed messages, then c-5 onwards.
    int posted = 0;
};

}  // namespace

TEST_F(RoomKeysTest, EscClosesTheReplyThenTheSearchThenThePanelsThenPassesOn) {
    start();
    // Set to false first so that the toggle is sure to open the panel, whatever the starting value
    // was.
    state().membersPanelOpen = false;
    state().toggleMembersPanel();
    state().searchOpen = true;
    state().setReplyTarget(firstRow());
    test::viewTurn();
    ASSERT_NE(view->searchPanel(), nullptr);
    composerField()->setFocus();
    // Cleared so that the check after the press can only see a record made by that press.
    lastConsumedKeyEvent.reset();

    // Three things are open and one press closes just one of them; the search and the panel must
    // survive this one.
    press(Qt::Key_Escape);
    EXPECT_FALSE(state().replyTarget);
    EXPECT_TRUE(state().searchOpen);
    EXPECT_TRUE(state().membersPanelOpen);
    ASSERT_TRUE(lastConsumedKeyEvent);
    EXPECT_EQ(lastConsumedKeyEvent->key, int(Qt::Key_Escape));

    // The focus is put inside the panel that is about to go, so the composer can have it
    // afterwards only if the room hands it back.
    view->searchPanel()->field()->setFocus();
    press(Qt::Key_Escape);
    EXPECT_FALSE(state().searchOpen);
    EXPECT_EQ(view->searchPanel(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), composerField());
    EXPECT_TRUE(state().membersPanelOpen);

    press(Qt::Key_Escape);
    EXPECT_FALSE(state().membersPanelOpen);
    EXPECT_EQ(view->sidePanel(), nullptr);

    lastConsumedKeyEvent.reset();
    EXPECT_FALSE(takes(Qt::Key_Escape));  // nothing open: the key goes on
    EXPECT_FALSE(lastConsumedKeyEvent);
}

TEST_F(RoomKeysTest, CtrlFOpensTheSearchAndWhenOpenOnlyMovesTheFocus) {
    start();
    setShortcuts(true);
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(state().searchOpen);
    InRoomSearchPanel* panel = view->searchPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), panel->field());
    // The text serves as a marker: a panel rebuilt by the second Ctrl+F would come up with an
    // empty field.
    typeInto(panel->field(), QStringLiteral("점심"));
    ASSERT_TRUE(waitFor([&] { return panel->results().size() == 2u; }));
    composerField()->setFocus();
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(view->searchPanel(), panel);  // the same panel, its text kept
    EXPECT_EQ(panel->field()->text(), QStringLiteral("점심"));
    EXPECT_EQ(QApplication::focusWidget(), panel->field());
}

TEST_F(RoomKeysTest, SearchFindsTheTextLiterallyAndAResultJumpsAndCloses) {
    start();
    state().searchOpen = true;
    // searchOpen is set directly here, so changed() is called by hand to make the view build the
    // panel.
    state().changed();
    test::viewTurn();
    InRoomSearchPanel* panel = view->searchPanel();
    ASSERT_NE(panel, nullptr);
    // The "_" row tells literal search from pattern search: as an SQL LIKE wildcard it would match
    // any character and so find all four messages, but only "a_b 파일" is expected. The last row
    // finds nothing and must show the empty text.
    const struct {
        const char* typed;
        QStringList bodies;
    } cases[] = {
        {"50%", {QStringLiteral("점심 50% 할인")}},
        {"_", {QStringLiteral("a_b 파일")}},
        {"점심", {QStringLiteral("점심 먹어요"), QStringLiteral("점심 50% 할인")}},  // newest first
        {"없는 말", {}},
    };
    for (const auto& c : cases) {
        typeInto(panel->field(), QString::fromUtf8(c.typed));
        // Waits for the query and not for a result count, which the results of the row before
        // could already satisfy.
        ASSERT_TRUE(waitFor([&] { return panel->query() == QString::fromUtf8(c.typed); })) << c.typed;
        QStringList bodies;
        for (const ChatMessage& m : panel->results()) bodies << m.body.value_or(QString());
        EXPECT_EQ(bodies, c.bodies) << c.typed;
        EXPECT_EQ(panel->emptyText()->isHidden(), !c.bodies.isEmpty()) << c.typed;
    }
    typeInto(panel->field(), QStringLiteral("회의"));
    ASSERT_TRUE(waitFor([&] { return panel->results().size() == 1u; }));
    // Copied before the click, because the click closes the panel that holds the results.
    const QString id = panel->results().front().id;
    QListView* results = panel->resultsView();
    // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates,
    // so the two fit together.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualRect(results->model()->index(0, 0)).center());
    test::viewTurn();
    EXPECT_FALSE(state().searchOpen);
    EXPECT_EQ(view->searchPanel(), nullptr);
    ASSERT_TRUE(waitFor([&] { return state().highlightedClientId.has_value(); }));
    // The result is known by its id and the highlight by a client id; the matching row joins the
    // two.
    for (const MessageRow& m : state().messages())
        if (m.id == id) {
            EXPECT_EQ(*state().highlightedClientId, m.clientId);
        }
    // Opened again, it starts empty.
    state().searchOpen = true;
    state().changed();
    test::viewTurn();
    ASSERT_NE(view->searchPanel(), nullptr);
    EXPECT_TRUE(view->searchPanel()->field()->text().isEmpty());
    EXPECT_FALSE(view->searchPanel()->resultsShown());
}

TEST_F(RoomKeysTest, SwitchedOffBindingsAreNotMatchedButTheFixedEscIs) {
    start();
    const struct {
        bool enabled;
        std::set<QString> off;
        bool search, info, escape;
    } cases[] = {
        {false, {}, false, false, true},
        {true, {}, true, true, true},
        {true, {QStringLiteral("roomSearch")}, false, true, true},
        {true, {QStringLiteral("roomInfo"), QStringLiteral("close")}, true, false, true},
    };
    for (const auto& c : cases) {
        setShortcuts(c.enabled, c.off);
        EXPECT_EQ(takes(Qt::Key_F, Qt::ControlModifier), c.search) << c.enabled << c.off.size();
        EXPECT_EQ(state().searchOpen, c.search);
        EXPECT_EQ(takes(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier), c.info) << c.enabled << c.off.size();
        EXPECT_EQ(state().membersPanelOpen, c.info);
        // Gives Esc something to close in every row, including those where neither the search nor
        // the panel opened.
        state().setReplyTarget(firstRow());
        EXPECT_EQ(takes(Qt::Key_Escape), c.escape);
        EXPECT_FALSE(state().replyTarget);
        // Esc took only the reply, so a search or panel opened in this row is still there. Both
        // are closed by hand, or the next row would start with them open.
        state().searchOpen = false;
        state().closeSidePanels();
        test::viewTurn();
    }
}

TEST_F(RoomKeysTest, CaptureRepeatsAndASelectionLeaveKeysAlone) {
    start();
    setShortcuts(true);
    state().setReplyTarget(firstRow());
    // Only the address of this variable is used, as the identity of one capturing entry; the same
    // address must be passed to remove().
    int row = 0;
    shortcutCaptureRegistry().add(&row);
    // The open reply would normally make the room take Esc, so a refusal here comes from the
    // capture.
    EXPECT_FALSE(takes(Qt::Key_Escape));
    EXPECT_FALSE(takes(Qt::Key_F, Qt::ControlModifier));
    shortcutCaptureRegistry().remove(&row);
    EXPECT_TRUE(state().replyTarget);

    EXPECT_FALSE(takes(Qt::Key_Escape, {}, true));  // a held Esc closes nothing more
    EXPECT_TRUE(state().replyTarget);
    EXPECT_FALSE(takes(Qt::Key_F, Qt::ControlModifier, true));
    EXPECT_FALSE(state().searchOpen);

    composerField()->setPlainText(QStringLiteral("복사할 글"));
    composerField()->selectAll();
    EXPECT_FALSE(takes(Qt::Key_F, Qt::ControlModifier));
    EXPECT_FALSE(takes(Qt::Key_C, Qt::ControlModifier));
    EXPECT_FALSE(takes(Qt::Key_Escape));
    EXPECT_TRUE(state().replyTarget);
    // Moving the cursor drops the selection. The same Esc is then taken, which shows that the
    // selection alone had held it back.
    composerField()->moveCursor(QTextCursor::End);
    EXPECT_TRUE(takes(Qt::Key_Escape));
    EXPECT_FALSE(state().replyTarget);
}

TEST_F(RoomKeysTest, CtrlShiftIOpensTheInformationPageAtPhoneWidth) {
    start(420);
    setShortcuts(true);
    press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(state().membersPanelOpen);
    // Searched from the window and not from the view, because at this width the information opens
    // as a page over the room and the side panel flag stays false.
    PhoneRouteFrame* page = window->findChild<PhoneRouteFrame*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("room-info-route"));
    // With the page over the room, the room's keys rest.
    state().setReplyTarget(firstRow());
    EXPECT_FALSE(takes(Qt::Key_Escape));
}

TEST_F(RoomKeysTest, AShortRoomSqueezesTheResultsButNeverDrawsTheListOverThem) {
    start(1000, 12);
    state().searchOpen = true;
    state().changed();
    test::viewTurn();
    InRoomSearchPanel* panel = view->searchPanel();
    ASSERT_NE(panel, nullptr);
    typeInto(panel->field(), QStringLiteral("회의"));
    // 13 is the fixed "회의 자료" plus the 12 numbered messages, enough rows to press on the height
    // limit.
    ASSERT_TRUE(waitFor([&] { return panel->results().size() == 13u; }));
    const auto* area = panel->findChild<QWidget*>(QStringLiteral("message-search-area"));
    const auto* messages = view->findChild<QWidget*>(QStringLiteral("chat-backdrop"));
    ASSERT_TRUE(area && messages);
    for (const int height : {800, 420}) {
        window->resize(1000, height);
        test::viewTurn();
        // Both edges are mapped into the view's coordinates, as the two widgets may have different
        // parents. Equal values pass: the areas may touch but not overlap.
        const int areaBottom = area->mapTo(view, QPoint(0, area->height())).y();
        const int listTop = messages->mapTo(view, QPoint(0, 0)).y();
        EXPECT_LE(areaBottom, listTop) << height;
        EXPECT_GE(area->height(), SearchResultDelegate::kRowHeight) << height;
        EXPECT_LE(area->height(), InRoomSearchPanel::kMaxResultsHeight) << height;
        // Only the tall window must give the results their full height; at 420 anything from one
        // row up to the maximum will do.
        if (height == 800) {
            EXPECT_EQ(area->height(), InRoomSearchPanel::kMaxResultsHeight);
        }
    }
}
