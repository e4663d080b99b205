/*
 * Drives the signed-in main frame, its rail, top bar, side panel and alert centre as real widgets,
 * and checks what they show and where they navigate. The widget tests work on a Container whose
 * session restore is overridden and, where badge counts matter, whose counts come from a notifier
 * the test sets itself. A typical test changes a provider, clicks or resizes, pumps the event
 * loop, then reads widget state, the router location or grabbed pixels. Providers and widgets
 * react during the pump, so a check placed before it would see the old state. Placement, pane
 * width and subtitle rules are also checked as plain functions, without a window.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "../core/routing_test_support.h"
#include "calendar/today_agenda.h"
#include "chat/frame_services.h"
#include "composition/app_router.h"
#include "core/router.h"
#include "frame/alert_centre.h"
#include "ui/anchored_popover.h"
#include "frame/app_rail.h"
#include "frame_model/badge_counts.h"
#include "core/consumed_key.h"
#include "frame/main_frame.h"
#include "frame_model/rail_menu_layout.h"
#include "frame/side_panel.h"
#include "frame/task_row.h"
#include "platform/window_backdrop.h"
#include "platform/window_content_frame.h"
#include "session/session_notifier.h"
#include "settings_model/user_prefs.h"
#include "support/coro_test.h"
#include "support/qt_printers.h"
#include "ui/focus_swap_transition.h"
#include "ui/icons/animated_line_icon.h"
#include "ui/motion.h"
#include "ui/rows.h"
#include "ui/text_block.h"

using namespace kesto;

namespace {

// Lets a test change the rail's counts while widgets are watching them. The positional values in
// RailCounts are approvals, two chat counts that the rail and subtitles add together, mail, and
// notices, so {0, 3, 4, 150, 0} means 7 unread chats and 150 mails.
class CountsSource : public Notifier<RailCounts> {
public:
    CountsSource() : Notifier(RailCounts{}) {}
    void set(RailCounts c) { setState(c); }
};
const NotifierProvider<CountsSource> testCounts{"testCounts", [](Ref&) { return std::make_shared<CountsSource>(); }};

// Replaces the app's counts by a watch on testCounts, so a later set() reaches the widgets through
// the same provider they read in the app. Without this override, setting testCounts would change
// nothing on screen.
Override countsFromTest() {
    return railCountsProvider.overrideWith([](Ref& ref) { return ref.watch(testCounts); });
}

// The app's router with a signed-in user, in a window of the given width.
struct SignedInFrame {
    // Declared before the window on purpose: members are destroyed in reverse, so the widgets go
    // while the container they read from still exists.
    Container c;
    QWidget window;
    // The overrides have to be complete when the container is constructed, so a lambda called in
    // the initializer adds the two standard ones to whatever the test passed in.
    explicit SignedInFrame(int width, std::vector<Override> extra = {}) : c([&] {
        extra.push_back(test::sessionWithoutRestore());
        extra.push_back(countsFromTest());
        return extra;
    }()) {
        // The user is signed in before the router is first read, so the router starts from a
        // signed-in session and not from a redirect to be undone.
        c.read(sessionProvider.notifier()).setSession(SessionSignedIn{test::demoUser(), false});
        auto* col = new QVBoxLayout(&window);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(c.read(routerProvider)->view());
        window.resize(width, 720);
        window.show();
        test::pump();
    }
    Router& router() { return *c.read(routerProvider); }
    // Looked up by object name on each call and null when the frame is not in the window, which is
    // why the first test asserts on it before use.
    MainFrame* frame() { return window.findChild<MainFrame*>(QStringLiteral("main-frame")); }
    void go(const QString& location) {
        router().go(location);
        test::pump();
    }
    // Keeps the height at 720, so only the width rules come into play. The second pump gives work
    // queued while the resize was being handled its own turn.
    void resize(int width) {
        window.resize(width, 720);
        test::pump();
        test::pump();
    }
};

// Builds an Escape press by hand because QTest::keyClick creates its events internally, leaving no
// way to set the repeat flag or to mark the event as consumed before it is sent. Callers pass
// different timestamps (10, 11, 12), so no two presses pass for the same one.
std::unique_ptr<QKeyEvent> escape(bool repeat, ulong timestamp) {
    auto e = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
    e->setTimestamp(timestamp);
    return e;
}

}  // namespace

// ---- the anchored popover -------------------------------------------------------------------

TEST(PopoverPlacementTest, PlacementsAndTheirEdges) {
    // One placement with its expected result. In PopoverGeometry the cases fill either top or
    // bottom and leave the other as nullopt: a popover that grows downwards is pinned by its top,
    // one that grows upwards by its distance from the window's bottom.
    struct Case {
        const char* name;
        QRectF anchor;
        QSizeF window;
        double width;
        PopoverPlacement placement;
        PopoverGeometry want;
    };
    // The numbers follow from an 8 px gap and margin. Right down: left = 20 + 40 + 8 = 68, height
    // limit = 600 - 100 - 8 = 492. Right up: bottom = 600 - 540 = 60, limit = 540 - 8 = 532. Left
    // down: 500 - 8 - 320 = 172; with the anchor at 100 that would be -228, so it is held at 8.
    // Below start leaves 4 px: 100 + 30 + 4 = 134. A 280 px window cuts the width to 280 - 16 =
    // 264.
    const Case cases[] = {
        {"right down", {20, 100, 40, 40}, {800, 600}, 300, PopoverPlacement::rightDown, {68, 300, 100.0, std::nullopt, 492}},
        {"too wide a window edge", {10, 10, 40, 40}, {280, 600}, 300, PopoverPlacement::rightDown, {8, 264, 10.0, std::nullopt, 582}},
        {"anchor near the bottom", {20, 560, 40, 40}, {800, 600}, 300, PopoverPlacement::rightDown, {68, 300, 560.0, std::nullopt, 32}},
        {"anchor 2 px from the top", {20, 2, 40, 40}, {800, 600}, 300, PopoverPlacement::rightDown, {68, 300, 8.0, std::nullopt, 584}},
        {"right up grows upwards", {20, 500, 40, 40}, {800, 600}, 240, PopoverPlacement::rightUp, {68, 240, std::nullopt, 60.0, 532}},
        {"below start", {100, 100, 80, 30}, {800, 600}, 280, PopoverPlacement::belowStart, {100, 280, 134.0, std::nullopt, 458}},
        {"left down", {500, 100, 40, 40}, {800, 600}, 320, PopoverPlacement::leftDown, {172, 320, 100.0, std::nullopt, 492}},
        {"left down kept inside", {100, 100, 40, 40}, {800, 600}, 320, PopoverPlacement::leftDown, {8, 320, 100.0, std::nullopt, 492}},
        // An anchor that was never laid out: an empty rectangle at the origin.
        {"empty anchor, right up", {}, {800, 600}, 240, PopoverPlacement::rightUp, {8, 240, std::nullopt, 600.0, 0}},
        {"empty anchor, right down", {}, {800, 600}, 300, PopoverPlacement::rightDown, {8, 300, 8.0, std::nullopt, 584}},
        // A window smaller than the margins: the lower bounds win, nothing turns negative.
        {"tiny window", {0, 0, 4, 4}, {10, 6}, 300, PopoverPlacement::rightDown, {8, 0, 8.0, std::nullopt, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const PopoverGeometry g = placePopover(k.anchor, k.window, k.width, k.placement);
        EXPECT_DOUBLE_EQ(g.left, k.want.left);
        EXPECT_DOUBLE_EQ(g.width, k.want.width);
        // Compares the optionals themselves, so a popover pinned by the wrong edge fails even if
        // the number happens to fit.
        EXPECT_EQ(g.top, k.want.top);
        EXPECT_EQ(g.bottom, k.want.bottom);
        EXPECT_DOUBLE_EQ(g.maxHeight, k.want.maxHeight);
        EXPECT_GE(g.maxHeight, 0);
    }
}

TEST(AnchoredPopoverTest, ClosesWithAValueOrWithoutAndGivesTheFocusBack) {
    // With reduced motion the popover does not have to play its transitions before the checks. The
    // override outlives the test's own objects, so it is given back at the end.
    setReducedMotionOverride(true);
    QWidget window;
    window.resize(800, 600);
    auto* field = new QLineEdit(&window);
    field->setGeometry(10, 10, 100, 30);
    auto* anchor = new QPushButton(QStringLiteral("a"), &window);
    anchor->setGeometry(10, 100, 40, 40);
    window.show();
    test::pump();
    field->setFocus();
    // A precondition for the focus checks further down: had the field never held the focus,
    // finding it there after closing would prove nothing about the popover returning it.
    ASSERT_TRUE(field->hasFocus());

    // The outer optional says whether the popover has finished, the inner one whether it finished
    // with a value. Still open is an empty outer optional, a dismissal is a set outer one holding
    // nullopt, and a choice holds the string.
    std::optional<std::optional<QString>> result;
    // A coroutine lambda reaches its captures through the closure object, so that object must live
    // until the coroutine ends. Keeping it in a named local that outlasts both runs guarantees
    // this; a temporary lambda would leave the resumed coroutine with dangling captures.
    auto open = [&]() -> QCoro::Task<void> {
        auto content = [] {
            auto* w = new QWidget;
            w->setFixedSize(200, 120);
            return static_cast<QWidget*>(w);
        };
        result = co_await showAnchoredPopover(anchor, 300, PopoverPlacement::rightDown, QStringLiteral("test-popover"),
                                              QStringLiteral("닫기"), content);
    };
    runDetached(open(), QStringLiteral("popover"));
    test::pump();
    PopoverBarrier* barrier = topPopover(&window);
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->accessibleName(), QStringLiteral("닫기"));
    EXPECT_EQ(barrier->card()->objectName(), QStringLiteral("test-popover"));
    // x is the anchor's right edge plus the gap, 10 + 40 + 8 = 58, and y is the anchor's top. The
    // width is the 300 asked for, not the content's 200, while the height comes from the content's
    // 120.
    EXPECT_EQ(barrier->card()->geometry(), QRect(58, 100, 300, 120));
    // A click beside the card: no value.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(700, 500));
    test::pump();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(field->hasFocus());

    // Cleared so that the second run is judged by its own outcome; the first run left the outer
    // optional set.
    result.reset();
    runDetached(open(), QStringLiteral("popover"));
    test::pump();
    barrier = topPopover(&window);
    ASSERT_NE(barrier, nullptr);
    // A click on the card does not close it; a value does.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(100, 150));
    test::pump();
    EXPECT_FALSE(result.has_value());
    // The content closes its own popover: the call takes a widget inside the card and hands the
    // string to the coroutine waiting in showAnchoredPopover.
    popWithResult(barrier->content(), QStringLiteral("/notices"));
    test::pump();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->value_or(QString()), QStringLiteral("/notices"));
    EXPECT_TRUE(field->hasFocus());
    // Delivers pending deferred deletions, so that the lookup below cannot come across a closed
    // barrier that is merely waiting to be destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(topPopover(&window), nullptr);
    setReducedMotionOverride(std::nullopt);
}

// ---- the frame ------------------------------------------------------------------------------

TEST(MainFrameTest, SelectSectionReturnsToTheRoomAndASecondTapResets) {
    SignedInFrame f(1280);
    MainFrame* frame = f.frame();
    ASSERT_NE(frame, nullptr);
    f.go(QStringLiteral("/groups/r7"));
    f.go(QStringLiteral("/approvals/d1"));
    frame->selectSection(ShellSection::mail);
    test::pump();
    EXPECT_EQ(f.router().location(), QStringLiteral("/mail"));
    // Back to the room the user left, then a second tap goes to the chat root.
    frame->selectSection(ShellSection::talk);
    test::pump();
    EXPECT_EQ(f.router().location(), QStringLiteral("/groups/r7"));
    // The talk entry stands for several chat sections, so the frame has to remember which one was
    // left. The room was under /groups, hence groups and not talk.
    EXPECT_EQ(frame->lastChatSection(), ShellSection::groups);
    frame->selectSection(ShellSection::talk);
    test::pump();
    EXPECT_EQ(f.router().location(), QStringLiteral("/talk"));
    // Another section keeps its location; tapping it again goes to its root.
    frame->selectSection(ShellSection::approvals);
    test::pump();
    EXPECT_EQ(f.router().location(), QStringLiteral("/approvals/d1"));
    frame->selectSection(ShellSection::approvals);
    test::pump();
    EXPECT_EQ(f.router().location(), QStringLiteral("/approvals"));
    // The registry reaches the same step.
    (*f.c.read(frameRegistryProvider)->selectSection)(ShellSection::home);
    test::pump();
    EXPECT_EQ(f.router().location(), QStringLiteral("/home"));
}

TEST(MainFrameTest, ARailTapSelectsItsSection) {
    SignedInFrame f(1280);
    f.go(QStringLiteral("/talk"));
    auto* mail = f.frame()->rail()->entry(QStringLiteral("nav-mail"));
    ASSERT_NE(mail, nullptr);
    mail->click();
    test::pump();
    // The router, the top bar title and the list pane are checked together, since a tap that moved
    // only the location would leave the other two showing the talk section.
    EXPECT_EQ(f.router().location(), QStringLiteral("/mail"));
    EXPECT_EQ(f.frame()->topBar()->titleBlock()->text(), QStringLiteral("메일"));
    EXPECT_EQ(f.frame()->listPane()->objectName(), QStringLiteral("list-mail"));
}

TEST(MainFrameTest, NarrowWindowsFloatThePanelAndEscOrTheScrimCloseOnlyTheTransientHolder) {
    // One pixel below 1100, the width at which the end of this test expects a docked panel, so the
    // two sizes pin the threshold from both sides.
    SignedInFrame f(1099);
    f.go(QStringLiteral("/talk"));
    MainFrame* frame = f.frame();
    setRightPanelOpen(frame, f.c, true);
    test::pump();
    // Below the threshold the open state lives in a provider of its own. Writing it to
    // rightPanelOpenProvider instead would turn a passing overlay into the user's stored choice
    // for wide windows.
    EXPECT_TRUE(f.c.read(narrowRightPanelOpenProvider));
    EXPECT_FALSE(f.c.read(rightPanelOpenProvider));
    ASSERT_NE(frame->floatingPanel(), nullptr);
    EXPECT_EQ(frame->dockedPanel(), nullptr);
    ASSERT_NE(frame->panelScrim(), nullptr);
    EXPECT_EQ(frame->panelScrim()->accessibleName(), QStringLiteral("오른쪽 패널 닫기"));
    EXPECT_EQ(frame->floatingPanel()->width(), 300);
    test::pump();
    // Asks the window for its focus widget rather than the panel for hasFocus(), because the
    // former also answers when the window is not the active one.
    EXPECT_EQ(frame->window()->focusWidget(), frame->floatingPanel());  // focused after its first frame

    // A repeated Escape and one that a room used are left alone.
    auto repeated = escape(true, 10);
    QCoreApplication::sendEvent(frame, repeated.get());
    auto used = escape(false, 11);
    // Marks the press as already handled by a widget deeper in the frame. The frame must check
    // this mark, or one Escape would both act in a room and close the panel.
    markKeyEventConsumed(*used);
    QCoreApplication::sendEvent(frame, used.get());
    test::pump();
    EXPECT_TRUE(f.c.read(narrowRightPanelOpenProvider));
    // Escape reaches the frame from the focused panel.
    QTest::keyClick(frame->floatingPanel(), Qt::Key_Escape);
    test::pump();
    EXPECT_FALSE(f.c.read(narrowRightPanelOpenProvider));
    EXPECT_EQ(frame->floatingPanel(), nullptr);

    setRightPanelOpen(frame, f.c, true);
    test::pump();
    ASSERT_NE(frame->panelScrim(), nullptr);
    frame->panelScrim()->click();
    test::pump();
    EXPECT_FALSE(f.c.read(narrowRightPanelOpenProvider));
    // The stored value was never touched.
    EXPECT_FALSE(f.c.read(rightPanelOpenProvider));
    // The value being false is not enough, as writing false over false would look the same;
    // userSet() shows that no choice was recorded either.
    EXPECT_FALSE(f.c.read(rightPanelOpenProvider.notifier()).userSet());

    // At 1100 the stored value decides and docks the panel.
    f.c.read(rightPanelOpenProvider.notifier()).storedChanged(true);
    f.resize(1100);
    EXPECT_NE(frame->dockedPanel(), nullptr);
    EXPECT_EQ(frame->floatingPanel(), nullptr);
    auto esc = escape(false, 12);
    // A key event counts as accepted until a handler ignores it. Finding it unaccepted afterwards
    // means the frame and the parents it travelled through all let it pass.
    QCoreApplication::sendEvent(frame, esc.get());
    EXPECT_FALSE(esc->isAccepted());  // only a floating panel listens to Esc
    EXPECT_TRUE(f.c.read(rightPanelOpenProvider));
}

TEST(MainFrameTest, HomeHasNoPanelAndNoToggle) {
    SignedInFrame f(1280);
    // Opens the panel at a wide size before any section is chosen, so the stored value is true
    // throughout. The panel's absence on /home is then the section's doing and not a closed state.
    setRightPanelOpen(f.frame(), f.c, true);
    f.go(QStringLiteral("/talk"));
    EXPECT_NE(f.frame()->dockedPanel(), nullptr);
    EXPECT_NE(f.frame()->topBar()->panelToggle(), nullptr);
    EXPECT_TRUE(f.frame()->topBar()->panelToggle()->isSelected());
    f.go(QStringLiteral("/home"));
    EXPECT_EQ(f.frame()->dockedPanel(), nullptr);
    EXPECT_EQ(f.frame()->floatingPanel(), nullptr);
    EXPECT_EQ(f.frame()->topBar()->panelToggle(), nullptr);
    EXPECT_NE(f.frame()->topBar()->searchLauncher(), nullptr);
    EXPECT_FALSE(f.frame()->topBar()->titleBlock()->isVisibleTo(f.frame()->topBar()));
    EXPECT_FALSE(f.frame()->listSwap()->isVisibleTo(f.frame()));
    f.resize(1000);
    // Below the threshold this call sets the transient state instead of the stored one, so Home
    // has to refuse the floating form separately from the docked one.
    setRightPanelOpen(f.frame(), f.c, true);
    test::pump();
    EXPECT_EQ(f.frame()->floatingPanel(), nullptr);
}

TEST(MainFrameTest, ListPaneWidthFollowsTheAvailableWidth) {
    // Samples three parts of the range: 500 gives 232, 1000 gives 300, and 650 lands between them
    // at 278.
    EXPECT_EQ(listPaneWidth(500), 232);
    EXPECT_EQ(listPaneWidth(650), 278);
    EXPECT_EQ(listPaneWidth(1000), 300);
    SignedInFrame f(1280);
    f.go(QStringLiteral("/org"));
    MainFrame* frame = f.frame();
    EXPECT_EQ(frame->listPane()->objectName(), QStringLiteral("list-org"));
    // Measured on the parent of the swap and not on the window, because the rail takes its share
    // of the 1280 px first.
    const int available = frame->listSwap()->parentWidget()->width();
    EXPECT_EQ(frame->listSwap()->width(), listPaneWidth(available));
    // The content keeps its one widget when the section changes; the swap carries it over.
    QWidget* content = frame->content();
    f.go(QStringLiteral("/dm/r1"));
    EXPECT_EQ(frame->content(), content);
    EXPECT_EQ(frame->listPane()->objectName(), QStringLiteral("list-talk"));
    // The pane learns the selection from the location it is handed.
    EXPECT_EQ(frame->listPane()->property("location").toString(), QStringLiteral("/dm/r1"));
    // A direct message uses the talk identity, so moving between chat sections does not count as a
    // change of section for the swap.
    EXPECT_EQ(frame->contentSwap()->identity().toInt(), int(ShellSection::talk));
}

TEST(MainFrameTest, NarrowWindowsKeepTheDockedRailNarrowAndTheHandleOpensTheOverlay) {
    SignedInFrame f(1000);
    // The stored preference is expanded from the start. The 64 px rail below therefore shows that
    // the narrow window overrules it and not that the preference was off.
    f.c.read(railExpandedProvider.notifier()).storedChanged(true);
    f.go(QStringLiteral("/talk"));
    MainFrame* frame = f.frame();
    EXPECT_EQ(frame->rail()->width(), 64);
    EXPECT_FALSE(frame->railHandle()->isExpanded());
    // The slot starts 18 px inside the rail's right edge, at x = 64 - 18 = 46, so it is placed
    // relative to the rail's width.
    EXPECT_EQ(frame->railHandleSlot()->pos(), QPoint(64 - 18, 38));
    frame->railHandle()->click();
    test::pump();
    EXPECT_TRUE(f.c.read(narrowRailOpenProvider));
    EXPECT_TRUE(f.c.read(railExpandedProvider));  // the preference is not changed
    ASSERT_NE(frame->overlayRail(), nullptr);
    EXPECT_TRUE(frame->overlayRail()->isWide());
    EXPECT_EQ(frame->overlayRail()->width(), 232);
    EXPECT_TRUE(frame->railHandle()->isExpanded());
    ASSERT_NE(frame->railScrim(), nullptr);
    EXPECT_EQ(frame->railScrim()->accessibleName(), QStringLiteral("메뉴 접기"));
    // An entry of the overlay closes it first, then selects.
    frame->overlayRail()->entry(QStringLiteral("nav-notices"))->click();
    test::pump();
    EXPECT_FALSE(f.c.read(narrowRailOpenProvider));
    EXPECT_EQ(f.router().location(), QStringLiteral("/notices"));
    EXPECT_EQ(frame->overlayRail(), nullptr);
    // The scrim closes it as well.
    frame->railHandle()->click();
    test::pump();
    ASSERT_NE(frame->railScrim(), nullptr);
    frame->railScrim()->click();
    test::pump();
    EXPECT_FALSE(f.c.read(narrowRailOpenProvider));
    // A wide window shows the stored choice, and the handle flips it.
    f.resize(1280);
    EXPECT_EQ(frame->rail()->width(), 232);
    // The same handle now writes the stored preference, whereas in the narrow window it opened the
    // transient overlay. Which of the two it changes depends on the width at the time of the
    // click.
    frame->railHandle()->click();
    test::pump();
    EXPECT_FALSE(f.c.read(railExpandedProvider));
    EXPECT_EQ(frame->rail()->width(), 64);
}

TEST(MainFrameTest, AChatSessionFailureShowsTheDataErrorInsteadOfTheFrame) {
    SignedInFrame f(1280);
    f.go(QStringLiteral("/talk"));
    f.c.read(chatSessionFailure.notifier())
        .set(ChatSessionFailure{QStringLiteral("u1"), std::make_exception_ptr(std::runtime_error("db"))});
    test::pump();
    // Searched for beneath the frame: the error view takes the place of the frame's visible parts
    // while the MainFrame object itself stays, so clearing the failure can bring them back.
    auto* failure = f.frame()->findChild<QWidget*>(QStringLiteral("chat-data-failure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_FALSE(f.frame()->windowFrame()->isVisible());
    EXPECT_FALSE(f.frame()->railHandleSlot()->isVisible());
    f.c.read(chatSessionFailure.notifier()).clear();
    test::pump();
    EXPECT_TRUE(f.frame()->windowFrame()->isVisible());
}

// ---- the rail -------------------------------------------------------------------------------

namespace {
// A rail on its own, without router or frame, for tests that need a certain height, section or
// override. The selection callback captures this, so a RailHost has to stay where it was
// constructed.
struct RailHost {
    Container c;
    QWidget window;
    AppRail* rail;
    std::vector<ShellSection> selected;
    explicit RailHost(std::vector<Override> extra = {}, int height = 720, ShellSection section = ShellSection::talk)
        : c([&] {
              extra.push_back(test::sessionWithoutRestore());
              extra.push_back(countsFromTest());
              return extra;
          }()) {
        window.resize(1280, height);
        rail = new AppRail(c, section, [this](ShellSection s) { selected.push_back(s); }, false, nullptr, &window);
        // There is no layout to size the rail, so it gets the docked width of 64 px and the full
        // height by hand. The height decides how many entries fit before the top group has to
        // scroll.
        rail->setGeometry(0, 0, 64, height);
        window.show();
        test::pump();
        test::pump();
    }
    // Names in the order the rail holds its entries, so a comparison with a list checks the order
    // as well as the presence.
    QStringList keys() const {
        QStringList out;
        for (RailEntry* e : rail->entries()) out << e->objectName();
        return out;
    }
};
}  // namespace

TEST(AppRailTest, EntriesInOrderAndTheAlertsEntryFollowsTalkOrHome) {
    RailHost r;
    EXPECT_EQ(r.keys(), (QStringList{"nav-home", "nav-talk", "nav-alerts", "nav-approvals", "nav-notices", "nav-mine",
                                     "nav-more", "nav-calendar", "nav-org", "nav-settings", "nav-mail"}));
    RailMenuLayout hidden = RailMenuLayout::defaults();
    // With talk hidden the alerts entry loses the neighbour it normally follows and has to attach
    // to home instead.
    hidden.hidden = {RailMenuItem::talk};
    RailHost h({railMenuLayoutProvider.overrideWithValue(hidden)});
    const QStringList keys = h.keys();
    // Stops the test before the indexed reads below if the list is too short; reading past the end
    // would abort the run instead of failing one test.
    ASSERT_GE(keys.size(), 3);
    EXPECT_EQ(keys[0], QStringLiteral("nav-home"));
    EXPECT_EQ(keys[1], QStringLiteral("nav-alerts"));
    EXPECT_FALSE(keys.contains(QStringLiteral("nav-talk")));
}

// A short window folds the top entries into their scrolling group; "더보기" stays in view under
// it, so whatever the rail cannot show is still reachable.
TEST(AppRailTest, AShortWindowKeepsMoreInView) {
    for (int height : {600, 480, 720}) {
        SCOPED_TRACE(height);
        RailHost r({}, height);
        RailEntry* more = r.rail->entry(QStringLiteral("nav-more"));
        ASSERT_NE(more, nullptr);
        EXPECT_TRUE(more->isVisible());
        // Entries sit inside nested containers, so their own geometry is relative to some inner
        // parent. Mapping to the rail puts the entry, the scroll area and the bottom group in one
        // coordinate system.
        const QRect box(more->mapTo(r.rail, QPoint(0, 0)), more->size());
        EXPECT_TRUE(r.rail->rect().contains(box)) << box.y() << "+" << box.height();
        EXPECT_FALSE(r.rail->topScroll()->isAncestorOf(more));
        // Below the scrolling entries, above the bottom group.
        const QRect scroll(r.rail->topScroll()->mapTo(r.rail, QPoint(0, 0)), r.rail->topScroll()->size());
        // QRect::bottom() is the last row inside the rectangle, y + height - 1. For a scroll area
        // from 0 with height 300 that is 299, so an entry starting right beneath it at 300 passes.
        EXPECT_GE(box.top(), scroll.bottom());
        RailEntry* settings = r.rail->entry(QStringLiteral("nav-settings"));
        ASSERT_NE(settings, nullptr);
        EXPECT_LT(box.bottom(), settings->mapTo(r.rail, QPoint(0, 0)).y());
    }
}

// On a short rail the selected entry is scrolled into the top group's view whole, so its highlight
// is the entry's full box and never a cut sliver of it.
TEST(AppRailTest, AShortRailShowsTheSelectedEntryWhole) {
    for (ShellSection section : {ShellSection::approvals, ShellSection::notices}) {
        // Walks 26 heights, 440 to 640 in steps of 8, since whether an entry is cut depends on
        // where the fold happens to fall; a single height could fit by luck.
        for (int height = 440; height <= 640; height += 8) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(int(section)).arg(height).toStdString());
            RailHost r({}, height, section);
            test::pump();
            RailEntry* selected = nullptr;
            // Finds the entry by its selected flag and not by name, so a rail that failed to mark
            // the section stops at the assertion below.
            for (RailEntry* e : r.rail->entries())
                if (e->options().selected) selected = e;
            ASSERT_NE(selected, nullptr);
            QWidget* viewport = r.rail->topScroll()->viewport();
            if (viewport->height() < selected->height()) continue;  // no room for a whole entry
            const QRect box(selected->mapTo(r.rail, QPoint(0, 0)), selected->size());
            const QRect visible(viewport->mapTo(r.rail, QPoint(0, 0)), viewport->size());
            EXPECT_TRUE(visible.contains(box)) << box.y() << "+" << box.height() << " in " << visible.y() << "+"
                                               << visible.height();
            ASSERT_TRUE(r.rail->highlightRect());
            // toAlignedRect() rounds outwards to whole pixels, so a highlight that is off by a
            // fraction grows by a pixel and no longer equals the entry's box.
            EXPECT_EQ(r.rail->highlightRect()->toAlignedRect(), box);
        }
    }
}

TEST(AppRailTest, TheEntranceFadesTheEntriesInOneAfterAnother) {
    Container c{{test::sessionWithoutRestore(), countsFromTest()}};
    QWidget window;
    window.resize(1280, 720);
    auto* entrance = new MotionController(std::chrono::milliseconds(350), &window);
    // Set to 0 before the rail is built, so the entries start out transparent. The test then steps
    // the value itself and does not depend on real time.
    entrance->setValue(0);
    auto* rail = new AppRail(c, ShellSection::talk, [](ShellSection) {}, false, entrance, &window);
    rail->setGeometry(0, 0, 64, 720);
    window.show();
    test::pump();
    const std::vector<RailEntry*>& entries = rail->entries();
    ASSERT_EQ(entries.size(), 11u);
    // An entry without an effect paints normally, so a missing effect counts as fully opaque. This
    // lets the same check serve at the end of the entrance, when the effects have been removed.
    auto opacity = [](QWidget* w) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    // Eleven entries: each starts 150 / 11 ms of the 350 after the one before, from 100 ms, and
    // takes 100 ms; the own button comes twelfth.
    const double step = 150.0 / 11;
    auto expected = [&](int i, double v) {
        // Entry 0 runs from 100 to 200 ms. Entry 10 starts at 100 + 10 * 13.64 = 236.4 ms. The own
        // button, as number 11, starts at 250 and ends at 350, exactly when the controller does.
        const double start = (100 + i * step) / 350;
        return easeOutCubic().valueForProgress(std::clamp((v - start) / (100.0 / 350), 0.0, 1.0));
    };
    // The samples are the start, the moment entry 0 begins, the middle, the moment entry 10 is
    // complete while the own button is still fading, and the end.
    for (const double v : {0.0, 100.0 / 350, 0.5, (200 + 10 * step) / 350, 1.0}) {
        entrance->setValue(v);
        for (int i = 0; i < 11; ++i) EXPECT_NEAR(opacity(entries[size_t(i)]), expected(i, v), 1e-9) << "entry " << i << " at " << v;
        EXPECT_NEAR(opacity(rail->ownButton()), expected(11, v), 1e-9) << "own button at " << v;
    }
    // Halfway the first entry is mostly in, the sixth just starting, the last still out.
    entrance->setValue(0.5);
    // At 0.5, 175 ms have passed: entry 0 is 75 ms into its 100, entry 5 began at 168.2 ms and is
    // about 7 ms in, and entry 10 has more than 60 ms to wait.
    EXPECT_GT(opacity(entries[0]), 0.9);
    EXPECT_GT(opacity(entries[5]), 0.0);
    EXPECT_LT(opacity(entries[5]), 0.3);
    EXPECT_EQ(opacity(entries[10]), 0.0);
    // Done: no entry keeps an effect (a resting rail paints without one).
    entrance->setValue(1);
    for (RailEntry* e : entries) EXPECT_EQ(e->graphicsEffect(), nullptr);
}

TEST(AppRailTest, BadgesDotsAndSpokenCounts) {
    RailHost r;
    RailEntry* alerts = r.rail->entry(QStringLiteral("nav-alerts"));
    ASSERT_NE(alerts, nullptr);
    EXPECT_FALSE(alerts->options().dot);
    EXPECT_EQ(alerts->accessibleName(), QStringLiteral("알림"));
    EXPECT_FALSE(alerts->iconView()->isPlaying());

    // One new notice: the dot shows and the bell plays once.
    r.c.read(testCounts.notifier()).set(RailCounts{0, 0, 0, 0, 1});
    test::pump();
    // Looked up again by name, so the check holds whether the rail updated the entry in place or
    // built a new one.
    alerts = r.rail->entry(QStringLiteral("nav-alerts"));
    EXPECT_TRUE(alerts->options().dot);
    EXPECT_EQ(alerts->accessibleName(), QStringLiteral("알림, 새 소식 있음"));
    EXPECT_TRUE(alerts->iconView()->isPlaying());
    test::pump(std::chrono::milliseconds(1500));
    EXPECT_FALSE(alerts->iconView()->isPlaying());
    // Going from one notice to two leaves the dot as it was. The bell is tied to the dot
    // appearing, not to the count rising; otherwise it would ring for every further notice.
    r.c.read(testCounts.notifier()).set(RailCounts{0, 0, 0, 0, 2});
    test::pump();
    EXPECT_FALSE(r.rail->entry(QStringLiteral("nav-alerts"))->iconView()->isPlaying());  // the dot was there already

    // The badge caps at 99+, the spoken label keeps the raw count.
    r.c.read(testCounts.notifier()).set(RailCounts{0, 3, 4, 150, 0});
    test::pump();
    RailEntry* mail = r.rail->entry(QStringLiteral("nav-mail"));
    // The entry keeps the raw number and only the formatting shortens it, which is how the badge
    // and the spoken label can differ.
    EXPECT_EQ(mail->options().count, 150);
    EXPECT_EQ(formatRailBadge(mail->options().count), QStringLiteral("99+"));
    EXPECT_EQ(mail->accessibleName(), QStringLiteral("메일, 안 읽음 150개"));
    // The spoken 7 is the sum of the two chat counts, 3 + 4.
    EXPECT_EQ(r.rail->entry(QStringLiteral("nav-talk"))->accessibleName(), QStringLiteral("사내대화, 안 읽음 7개"));
    EXPECT_TRUE(r.rail->entry(QStringLiteral("nav-talk"))->options().selected);
    EXPECT_FALSE(r.rail->entry(QStringLiteral("nav-mine"))->options().selected);
}

// A docked rail on a backdrop layer of the window's size, far from the layer's corner (a wrong
// offset shows in the gradient), shown and painted.
struct DockedRail {
    Container c{std::vector<Override>{test::sessionWithoutRestore(), countsFromTest()}};
    // Must stay declared before the layer, whose initializer takes this pointer; members are
    // initialized in the order of their declaration.
    QWidget* content = new QWidget;  // the layer's child, which it owns
    WindowBackdropLayer layer{content};
    AppRail* rail = nullptr;
    explicit DockedRail(WindowBackdropKind kind) {
        layer.setBackdrop(kind);
        // Pinned so that the contrast setting of the machine running the test does not decide
        // which backdrop is painted.
        layer.setHighContrast(false);
        layer.resize(1280, 720);
        rail = new AppRail(c, ShellSection::talk, [](ShellSection) {}, false, nullptr, content);
        // Tests repeat these numbers when they cut the rail out of the layer or translate into it:
        // x from 600 to 663, y from 30 to 629. Moving the rail means changing them there too.
        rail->setGeometry(600, 30, 64, 600);
        layer.show();
        test::pump();
        test::pump();
    }
};

// The docked rail paints the window's backdrop behind itself, so its entries' frames stop at it:
// its pixels where nothing of its own lies are the layer's, at the rail's place in the layer, for
// the gradient and for the see-through backdrop alike; without a layer it stays see-through.
TEST(AppRailTest, TheDockedRailPaintsTheBackdropItStandsOn) {
    RailHost bare;
    // The opaque attribute promises Qt that the widget fills its whole area, so nothing is painted
    // beneath it first. A rail without a backdrop layer cannot keep that promise and must not set
    // it.
    EXPECT_FALSE(bare.rail->testAttribute(Qt::WA_OpaquePaintEvent));

    for (const WindowBackdropKind kind : {WindowBackdropKind::gradient, WindowBackdropKind::mica}) {
        SCOPED_TRACE(windowBackdropKindName(kind).toStdString());
        DockedRail docked(kind);
        WindowBackdropLayer& layer = docked.layer;
        AppRail* rail = docked.rail;
        EXPECT_TRUE(rail->testAttribute(Qt::WA_OpaquePaintEvent));
        // The highlight's geometry is relative to the rail, so it is shifted by the rail's
        // position to match the grabbed image. When the pill is hidden the rectangle is empty,
        // contains no point and excludes nothing.
        const QRect pill = rail->highlight()->isVisible() ? rail->highlight()->geometry().translated(600, 30) : QRect();
        const QImage withRail = layer.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Hiding the rail and grabbing the same layer again gives the reference, so the test needs
        // no knowledge of the gradient's colours.
        rail->hide();
        test::pump();
        const QImage bareLayer = layer.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The rail's left column holds none of its entries or badges; the selection pill is left out.
        // A gradient drawn through a picture may round a channel the other way; a wrong place is
        // several steps off here.
        const auto near = [](QRgb a, QRgb b) {
            // A colour channel may differ by one step, so 200 against 201 passes and 202 fails.
            // Alpha has no such slack, because a see-through backdrop must remain exactly as
            // transparent as it was.
            return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 && std::abs(qBlue(a) - qBlue(b)) <= 1 &&
                   qAlpha(a) == qAlpha(b);
        };
        // Samples 86 rows spread over the rail's full height, enough to catch a gradient that
        // starts at the wrong offset without comparing each pixel.
        for (int y = 30; y < 630; y += 7) {
            if (!pill.contains(601, y)) {
                EXPECT_TRUE(near(withRail.pixel(601, y), bareLayer.pixel(601, y))) << y;
            }
        }
    }
}

// Each entry's icon paints the rail beneath itself (backdrop, selection pill, the entry's fill and
// count) while its motion plays, so a frame repaints the icon alone: what it paints there is what
// the rail shows beneath a hidden icon. At rest it is painted as any widget, so what reaches the
// window after later changes (counts that come after the first paint) is the rail as it stands.
TEST(AppRailTest, AnIconPaintsTheRailBeneathItAsTheRailPaintsIt) {
    // The icon has to play for this test, and reduced motion set on the machine could keep it
    // still.
    setReducedMotionOverride(false);
    for (const WindowBackdropKind kind : {WindowBackdropKind::gradient, WindowBackdropKind::mica}) {
        SCOPED_TRACE(windowBackdropKindName(kind).toStdString());
        DockedRail docked(kind);
        Container& c = docked.c;
        WindowBackdropLayer& layer = docked.layer;
        AppRail* rail = docked.rail;
        // Counts that come after the first paint: two digits, one and "99+" beside the icons.
        c.read(testCounts.notifier()).set(RailCounts{0, 40, 8, 150, 5});
        test::pump();
        test::pump();
        const QRect railBox(600, 30, 64, 600);
        const auto image = [](const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); };
        // What the paints since put on the window, against a fresh paint of it all.
        const auto onScreen = [&] { return image(layer.screen()->grabWindow(layer.winId(), 600, 30, 64, 600)); };
        // Compares what reached the screen through partial repaints with a complete fresh paint. A
        // badge that changed without its area being repainted would show up as a difference here.
        EXPECT_EQ(onScreen(), image(layer.grab(railBox)));

        ASSERT_FALSE(rail->entries().empty());
        // Holds, for each entry, what its icon paints behind itself while the icons are still
        // visible. The icons are hidden only afterwards, to get the rail's own picture for
        // comparison.
        std::vector<std::pair<RailEntry*, QImage>> beneath;
        for (RailEntry* e : rail->entries()) {
            AnimatedLineIcon* icon = e->iconView();
            // Opaque exactly while playing: an icon left opaque at rest would keep covering the
            // rail with its own copy, and one not opaque in motion would make each frame repaint
            // the rail beneath.
            EXPECT_EQ(icon->testAttribute(Qt::WA_OpaquePaintEvent), icon->isPlaying()) << e->objectName().toStdString();
            // Opaque, as the window's own pixels are (a see-through backdrop leaves them black).
            QImage painted(icon->size(), QImage::Format_RGB32);
            painted.fill(Qt::black);
            QPainter p(&painted);
            EXPECT_TRUE(icon->paintBehind(p, icon->rect()));
            // Painting must be finished before the image is read and converted.
            p.end();
            beneath.emplace_back(e, painted.convertToFormat(QImage::Format_ARGB32));
        }
        // Playing, the icon is opaque; at rest again, it is not and the window shows the rail as it stands.
        AnimatedLineIcon* talk = rail->entry(QStringLiteral("nav-talk"))->iconView();
        talk->play();
        // Long enough for the motion to have begun and short enough to still be inside it; the
        // 1500 ms wait further down lets it run out.
        test::pump(std::chrono::milliseconds(100));
        EXPECT_TRUE(talk->isPlaying());
        EXPECT_TRUE(talk->testAttribute(Qt::WA_OpaquePaintEvent));
        c.read(testCounts.notifier()).set(RailCounts{0, 41, 8, 150, 5});  // a count beside it changes meanwhile
        test::pump(std::chrono::milliseconds(1500));
        EXPECT_FALSE(talk->isPlaying());
        EXPECT_FALSE(talk->testAttribute(Qt::WA_OpaquePaintEvent));
        EXPECT_EQ(onScreen(), image(layer.grab(railBox)));

        for (RailEntry* e : rail->entries()) e->iconView()->hide();
        // Back to the counts in force when the icons' backgrounds were captured. The talk badge
        // went from 48 to 49 during the motion, and leaving it there would make the comparison
        // fail on the number and not on the painting.
        c.read(testCounts.notifier()).set(RailCounts{0, 40, 8, 150, 5});
        test::pump();
        const QImage bare = image(layer.grab(railBox));
        for (auto& [e, painted] : beneath) {
            // The image was cut to the rail's box, so a position relative to the rail is directly
            // a position in the image.
            const QImage expected = bare.copy(QRect(e->iconView()->mapTo(rail, QPoint()), e->iconView()->size()));
            // Counts the pixels that differ and checks once, so a wrong icon gives one message
            // with a size. Unlike the backdrop test there is no tolerance here.
            int differing = 0;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) differing += painted.pixel(x, y) != expected.pixel(x, y);
            EXPECT_EQ(differing, 0) << e->objectName().toStdString();
        }
        // Confirms that a selected entry and a visible pill were part of the comparison; without
        // them the pill's share of the background would have gone untested.
        EXPECT_TRUE(rail->entry(QStringLiteral("nav-talk"))->options().selected);
        EXPECT_TRUE(rail->highlight()->isVisible());
    }
}

TEST(AppRailTest, TooltipsCarryTheShortcutHintsWhileShortcutsAreOn) {
    RailHost off;
    EXPECT_EQ(off.rail->entry(QStringLiteral("nav-talk"))->toolTip(), QStringLiteral("사내대화"));
    ShortcutSettings on;
    on.enabled = true;
    // Turns off a single binding while shortcuts as a whole stay on. Only the approvals hint
    // disappears, and notices keeps Ctrl+3, so the numbers do not close up.
    on.off = {QStringLiteral("menu2")};
    RailHost r({shortcutSettingsProvider.overrideWithValue(on)});
    const auto tip = [&](const char* key) { return r.rail->entry(QString::fromLatin1(key))->toolTip(); };
    EXPECT_EQ(tip("nav-talk"), QStringLiteral("사내대화 (Ctrl+1)"));
    EXPECT_EQ(tip("nav-approvals"), QStringLiteral("결재"));  // its binding is switched off
    EXPECT_EQ(tip("nav-notices"), QStringLiteral("공지 (Ctrl+3)"));
    EXPECT_EQ(tip("nav-settings"), QStringLiteral("설정 (Ctrl+,)"));
    EXPECT_EQ(tip("nav-home"), QStringLiteral("홈"));
}

TEST(AppRailTest, TheHighlightJumpsFirstAnimatesOnASectionChangeAndHidesWhenScrolledOut) {
    setReducedMotionOverride(false);
    // Low enough for the top entries to need scrolling, which the second half depends on.
    RailHost r({}, 560);
    AppRail* rail = r.rail;
    // Gives an entry's box in rail coordinates as floating point, the form in which the highlight
    // reports its target and its current rectangle.
    const auto box = [rail](const char* key) {
        RailEntry* e = rail->entry(QString::fromLatin1(key));
        return QRectF(QPointF(e->mapTo(rail, QPoint(0, 0))), QSizeF(e->size()));
    };
    test::pump();
    ASSERT_TRUE(rail->highlightTarget().has_value());
    EXPECT_EQ(*rail->highlightTarget(), box("nav-talk"));
    EXPECT_FALSE(rail->selection()->isAnimating());  // the first placement jumps
    EXPECT_EQ(rail->highlight()->objectName(), QStringLiteral("rail-selection"));

    rail->setSection(ShellSection::approvals);
    test::pump();
    EXPECT_TRUE(rail->selection()->isAnimating());
    // The target moves to the new entry at once while the drawn rectangle travels towards it. That
    // is why the target is checked during the animation and highlightRect() only after 300 ms.
    EXPECT_EQ(*rail->highlightTarget(), box("nav-approvals"));
    test::pump(std::chrono::milliseconds(300));
    EXPECT_EQ(*rail->highlightRect(), box("nav-approvals"));

    // Scrolled out of the top group's view: no highlight; scrolled back: it jumps back.
    rail->setSection(ShellSection::home);
    test::pump(std::chrono::milliseconds(300));
    QScrollBar* bar = rail->topScroll()->verticalScrollBar();
    // Checks the setup: with too little scroll range the home entry would stay in view at the far
    // end, and the checks for a hidden highlight would be meaningless.
    ASSERT_GT(bar->maximum(), 44);
    bar->setValue(bar->maximum());
    test::pump();
    EXPECT_FALSE(rail->highlightTarget().has_value());
    EXPECT_FALSE(rail->highlight()->isVisible());
    bar->setValue(0);
    test::pump();
    ASSERT_TRUE(rail->highlightTarget().has_value());
    EXPECT_EQ(*rail->highlightTarget(), box("nav-home"));
    // Coming back into view is not a change of section, so the pill appears in place and does not
    // slide in from its old position.
    EXPECT_FALSE(rail->selection()->isAnimating());
    EXPECT_TRUE(rail->highlight()->isVisible());
    setReducedMotionOverride(std::nullopt);
}

TEST(AppRailTest, TheAlertsEntryOpensTheAlertCentreAndGoesToTheChosenPath) {
    setReducedMotionOverride(true);
    SignedInFrame f(1280);
    f.go(QStringLiteral("/talk"));
    // Two approvals and 150 notices, with both chat counts at zero. The centre lists a row per
    // kind that has something new, so the chat row must be absent.
    f.c.read(testCounts.notifier()).set(RailCounts{2, 0, 0, 0, 150});
    test::pump();
    f.frame()->rail()->entry(QStringLiteral("nav-alerts"))->click();
    test::pump();
    PopoverBarrier* barrier = topPopover(&f.window);
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->card()->objectName(), QStringLiteral("alerts-popover"));
    EXPECT_EQ(barrier->accessibleName(), QStringLiteral("알림 닫기"));
    EXPECT_EQ(barrier->card()->width(), 300);
    auto* notices = barrier->findChild<TaskRow*>(QStringLiteral("alert-공지"));
    ASSERT_NE(notices, nullptr);
    EXPECT_EQ(notices->subtitleBlock()->text(), QStringLiteral("새 공지 99+개"));
    EXPECT_NE(barrier->findChild<TaskRow*>(QStringLiteral("alert-결재")), nullptr);
    EXPECT_EQ(barrier->findChild<TaskRow*>(QStringLiteral("alert-사내대화")), nullptr);
    notices->click();
    // The chosen path first travels back as the popover's result and only then leads to
    // navigation, so the loop is given two turns before the location is read.
    test::pump();
    test::pump();
    EXPECT_EQ(f.router().location(), QStringLiteral("/notices"));
    // A dismissal goes nowhere.
    f.frame()->rail()->entry(QStringLiteral("nav-alerts"))->click();
    test::pump();
    barrier = topPopover(&f.window);
    ASSERT_NE(barrier, nullptr);
    // This point lies beside the card, so the popover ends without a value. The location is still
    // /notices from the choice before, which shows that a dismissal does not repeat it.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(900, 600));
    test::pump();
    EXPECT_EQ(f.router().location(), QStringLiteral("/notices"));
    setReducedMotionOverride(std::nullopt);
}

TEST(AlertCentreTest, NoCountsShowsTheEmptyLineAndThePopoverFormItsQuietHoursRow) {
    Container c({test::sessionWithoutRestore(), countsFromTest()});
    // Declared before both centres because their callbacks write to it by reference; it is
    // therefore destroyed after them.
    std::vector<QString> opened;
    AlertCentre popover(c, [&](const QString& p) { opened.push_back(p); }, true);
    AlertCentre page(c, [&](const QString& p) { opened.push_back(p); }, false);
    test::pump();
    EXPECT_NE(popover.findChild<TextBlock*>(QStringLiteral("alerts-empty")), nullptr);
    EXPECT_TRUE(popover.findChildren<TaskRow*>().isEmpty());
    auto* dnd = popover.findChild<QAbstractButton*>(QStringLiteral("alerts-dnd"));
    ASSERT_NE(dnd, nullptr);
    EXPECT_EQ(page.findChild<QAbstractButton*>(QStringLiteral("alerts-dnd")), nullptr);
    dnd->click();
    c.read(testCounts.notifier()).set(RailCounts{0, 2, 1, 3, 0});
    // After this pump the same centre shows rows where it had the empty line, so it follows the
    // counts while open. The chat row adds 2 + 1 to get 3.
    test::pump();
    auto* talk = popover.findChild<TaskRow*>(QStringLiteral("alert-사내대화"));
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->subtitleBlock()->text(), QStringLiteral("안 읽은 대화 3개"));
    EXPECT_EQ(popover.findChild<TaskRow*>(QStringLiteral("alert-메일"))->subtitleBlock()->text(), QStringLiteral("안 읽은 메일 3개"));
    talk->click();
    // Checks both clicks in order: the quiet hours row leads to the chat settings and the chat row
    // to /talk.
    EXPECT_EQ(opened, (std::vector<QString>{"/settings/chat", "/talk"}));
}

// ---- top bar and side panel -----------------------------------------------------------------

TEST(TopBarTest, Subtitles) {
    const QDateTime monday = QDateTime(QDate(2026, 1, 5), QTime(0, 30), Qt::UTC);  // 09:30 KST
    const QDateTime sundayNightUtc = QDateTime(QDate(2026, 1, 10), QTime(16, 0), Qt::UTC);  // Sunday 01:00 KST
    struct Case {
        ShellSection section;
        RailCounts counts;
        QDateTime now;
        std::optional<QString> want;
    };
    // The chat sections share one total, so 2 + 3 gives 5 under dm. With nothing to report chat
    // still says that all is read, while approvals and mail have no subtitle. Counts are not
    // capped here, so 150 stays 150. The calendar uses the Korean date: 16:00 UTC on the 10th plus
    // 9 hours is 01:00 on the 11th. Org and home ignore the counts.
    const Case cases[] = {
        {ShellSection::talk, {}, monday, QStringLiteral("모두 읽었어요")},
        {ShellSection::dm, {0, 2, 3, 0, 0}, monday, QStringLiteral("안 읽은 대화 5개")},
        {ShellSection::groups, {0, 0, 1, 0, 0}, monday, QStringLiteral("안 읽은 대화 1개")},
        {ShellSection::approvals, {}, monday, std::nullopt},
        {ShellSection::approvals, {7, 0, 0, 0, 0}, monday, QStringLiteral("결재할 문서 7건")},
        {ShellSection::notices, {0, 0, 0, 0, 150}, monday, QStringLiteral("새 공지 150건")},
        {ShellSection::mail, {0, 0, 0, 4, 0}, monday, QStringLiteral("안 읽은 메일 4통")},
        {ShellSection::mail, {}, monday, std::nullopt},
        {ShellSection::calendar, {}, monday, QStringLiteral("1월 5일 (월)")},
        {ShellSection::calendar, {}, sundayNightUtc, QStringLiteral("1월 11일 (일)")},
        {ShellSection::org, {1, 1, 1, 1, 1}, monday, std::nullopt},
        {ShellSection::home, {1, 1, 1, 1, 1}, monday, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(shellSectionName(k.section).toStdString());
        EXPECT_EQ(topBarSubtitle(k.section, k.counts, k.now), k.want);
    }
}

TEST(TopBarTest, RegistersItsSearchCallbackAndTheTooltipsFollowTheBindings) {
    Container c({test::sessionWithoutRestore(), countsFromTest()});
    // Held by pointer so that the test can destroy the bar midway and look at what its destructor
    // leaves in the registry.
    auto bar = std::make_unique<TopBar>(c, ShellSection::talk);
    test::pump();
    auto registry = c.read(frameRegistryProvider);
    ASSERT_TRUE(registry->openSearch);
    // Only the beginning is compared, since a shortcut hint may follow it, depending on the
    // bindings.
    EXPECT_TRUE(bar->searchLauncher()->toolTip().startsWith(QStringLiteral("통합 검색")));
    ASSERT_NE(bar->panelToggle(), nullptr);
    EXPECT_TRUE(bar->panelToggle()->toolTip().startsWith(QStringLiteral("오른쪽 패널 열기")));
    // Someone else's registration is left alone.
    auto other = std::make_shared<FrameRegistry::Callback>([] {});
    auto second = std::make_unique<TopBar>(c, ShellSection::talk);
    // From here the slot belongs to neither bar. A bar being destroyed has to compare the slot
    // with its own callback before clearing it, or it would remove a registration made after its
    // own.
    registry->openSearch = other;
    bar.reset();
    EXPECT_EQ(registry->openSearch, other);
    second.reset();
    EXPECT_EQ(registry->openSearch, other);
}

namespace {
// Event i starts at 1 + i o'clock UTC and lasts 30 minutes. For 0 to 5 that is 10:00 to 15:00 in
// Korea, so the six share one date in both zones. The ids e0 to e5 end up in the names of the
// agenda rows.
CalendarEvent agendaEvent(int i) {
    CalendarEvent e;
    e.id = QStringLiteral("e%1").arg(i);
    e.title = QStringLiteral("일정 %1").arg(i);
    e.startsAt = QDateTime(QDate(2026, 1, 5), QTime(1 + i, 0), Qt::UTC);
    e.endsAt = e.startsAt.addSecs(1800);
    e.occurrenceStart = e.startsAt;
    e.occurrenceEnd = e.endsAt;
    return e;
}
}  // namespace

TEST(RightSidePanelTest, TheToDoCountCapsAndTheAgendaShowsFiveAndTheRest) {
    std::vector<CalendarEvent> six;
    for (int i = 0; i < 6; ++i) six.push_back(agendaEvent(i));
    // Supplies the agenda directly, so the result does not depend on today's date or on loading
    // events. The list is captured by value, which keeps it valid whenever the provider is
    // evaluated.
    Container c({test::sessionWithoutRestore(), countsFromTest(), todayAgendaProvider.overrideWith([six](Ref&) {
                     TodayAgenda a;
                     a.events = AsyncValue<std::vector<CalendarEvent>>::data(six);
                     return a;
                 })});
    c.read(testCounts.notifier()).set(RailCounts{150, 0, 0, 2, 0});
    RightSidePanel panel(c, false);
    panel.resize(300, 900);
    panel.show();
    test::pump();
    auto* approvals = panel.findChild<TaskRow*>(QStringLiteral("panel-todo-approvals"));
    ASSERT_NE(approvals, nullptr);
    // Here the spoken text carries the capped number, unlike the rail's labels, which keep the raw
    // count.
    EXPECT_EQ(approvals->accessibleName(), QStringLiteral("결재할 문서 99+건, 결재 열기"));
    EXPECT_NE(panel.findChild<TaskRow*>(QStringLiteral("panel-todo-mail")), nullptr);
    EXPECT_EQ(panel.findChild<TaskRow*>(QStringLiteral("panel-todo-notices")), nullptr);
    EXPECT_EQ(panel.findChildren<HomeAgendaRow*>().size(), 5);
    // The five rows are the first five, e0 to e4. The sixth event is left for the line below,
    // which reports 6 - 5 = 1 more.
    EXPECT_NE(panel.findChild<HomeAgendaRow*>(QStringLiteral("panel-agenda-e4")), nullptr);
    auto* more = panel.findChild<QWidget*>(QStringLiteral("panel-agenda-more"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->findChild<TextBlock*>()->text(), QStringLiteral("그 밖에 1개"));

    c.read(testCounts.notifier()).set(RailCounts{});
    test::pump();
    EXPECT_NE(panel.findChild<QWidget*>(QStringLiteral("panel-today-empty")), nullptr);
    // Accepts either way of clearing the list: no task rows left at all, or an approvals row that
    // is kept but hidden.
    EXPECT_TRUE(panel.findChildren<TaskRow*>().isEmpty() ||
                !panel.findChild<TaskRow*>(QStringLiteral("panel-todo-approvals"))->isVisible());
}
