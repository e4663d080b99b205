/*
 * Exercises the UI kit's widgets and layout rules by building them, often in real windows, and
 * comparing geometry, colours, focus and callback counts with exact numbers. A widget test
 * typically hands its widget to a Window of a chosen size, changes something, then lets events run
 * through test::pump, test::viewTurn or test::settle before it reads the result. Reading straight
 * after a change, with no such call between, is deliberate: it shows what happens at once and what
 * waits for a turn or an animation. Brightness, the curtain's last shown index and the see-through
 * flag outlive a single test, so the tests that change them set a fixed value at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "support.h"
#include "ui/badges.h"
#include "ui/content_header.h"
#include "ui/controls.h"
#include "ui/curtain_card.h"
#include "ui/dialogs.h"
#include "ui/progress_ring.h"
#include "ui/fields.h"
#include "ui/floating_create_button.h"
#include "ui/kit_style.h"
#include "ui/focus_ring.h"
#include "ui/marks.h"
#include "ui/morph_button.h"
#include "ui/overlay_rail_panel.h"
#include "ui/paint_utils.h"
#include "ui/reordering_list.h"
#include "ui/scaffolding.h"
#include "ui/sliding_list_row.h"
#include "ui/theme.h"
#include "ui/timed_notice_card.h"
#include "ui/toast.h"
#include "ui/ui_kit.h"

using namespace kesto;
using namespace std::chrono_literals;

namespace {

using test::Window;

// Holds a brightness for the length of a block. The end sets light rather than the value found at
// the start, so an inner scope would leave an outer dark one in light.
struct BrightnessScope {
    explicit BrightnessScope(Brightness b) { ThemeController::instance().setBrightness(b, false); }
    ~BrightnessScope() { ThemeController::instance().setBrightness(Brightness::light, false); }
};

}  // namespace

// ---- snack top, floating button, countdown cards ----------------------------------------------

TEST(SnackTopTest, OnlyTheOwnerClearsTheValue) {
    ToastPlacementScope scope(new QWidget);
    int changes = 0;
    // The subscription is kept in a local so that it lasts as long as the counting does.
    Subscription sub = scope.snackTopValue().listen([&] { ++changes; });
    // The first argument says who reports. The three changes counted below are 300 from reporter
    // 1, 280 from reporter 2, and the clearing by reporter 2.
    scope.publishSnackTop(1, 300.0);
    scope.publishSnackTop(1, 300.0);  // the same value tells nobody
    EXPECT_EQ(changes, 1);
    scope.publishSnackTop(2, 280.0);  // a newer message's reporter takes over
    // Reporter 1 no longer owns the value, so its clearing is ignored and 280 stays. Without that
    // rule a late goodbye from a replaced message would wipe the top of the one now showing.
    scope.publishSnackTop(1, std::nullopt);
    EXPECT_EQ(scope.snackTop(), 280.0);
    scope.publishSnackTop(2, std::nullopt);
    EXPECT_FALSE(scope.snackTop());
    EXPECT_EQ(changes, 3);
}

TEST(SnackTopTest, TheShownMessageReportsItsTopAndAReplacedOneDoesNotClearIt) {
    auto* content = new QWidget;
    auto* scope = new ToastPlacementScope(content);
    Window win(600, scope, 500);
    // The message is asked for through the content widget, not the scope; the scope around that
    // widget is the one that shows it.
    showSnackMessage(content, QStringLiteral("첫 메시지"), std::nullopt);
    test::pump(20ms);
    ASSERT_TRUE(scope->snackTop());
    SnackMessageView* view = scope->currentView();
    // The published top is in window coordinates, so the view's own origin is mapped to the window
    // before the two are compared.
    EXPECT_EQ(*scope->snackTop(), view->mapTo(&win.w, QPoint()).y());

    // The old message's reporter goes after the new one has reported: the value stays.
    showSnackMessage(content, QStringLiteral("두 번째 메시지, 조금 더 깁니다"), std::nullopt);
    test::pump(20ms);
    ASSERT_TRUE(scope->snackTop());
    // The view is fetched again because the second message has its own; the earlier pointer
    // belongs to the replaced message and must not be used here.
    EXPECT_EQ(*scope->snackTop(), scope->currentView()->mapTo(&win.w, QPoint()).y());
    scope->toasts().hide();
    test::pump(20ms);
    EXPECT_FALSE(scope->snackTop());
}

TEST(FloatingCreateButtonTest, RisesAboveTheSnackAndComesBack) {
    // The lift is the overlap plus a gap of 8: 600 - 580 + 8 = 28. With the snack's top at 700 the
    // sum is 600 - 700 + 8 = -92, which is held at 0, so the button does not sink. No snack means
    // no lift.
    EXPECT_EQ(FloatingCreateButton::liftFor(600, std::nullopt), 0);
    EXPECT_EQ(FloatingCreateButton::liftFor(600, 580.0), 28);  // the snack's top 20 above the bottom
    EXPECT_EQ(FloatingCreateButton::liftFor(600, 700.0), 0);

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the button down to the bottom of the window, where the snack will overlap
    // it.
    col->addStretch(1);
    int pressed = 0;
    auto* button = new FloatingCreateButton(QStringLiteral("새 대화"), 0xE116, [&] { ++pressed; },
                                            QStringLiteral("talk-new"));
    col->addWidget(button, 0, Qt::AlignRight);
    col->addSpacing(4);
    auto* scope = new ToastPlacementScope(content);
    Window win(420, scope, 600);
    EXPECT_EQ(button->height(), 48);
    EXPECT_EQ(button->lift(), 0);
    // The resting place is taken before any snack shows; the lifted and the returned pill are both
    // measured against it.
    const QRect rest = button->pill()->geometry();

    showSnackMessage(content, QStringLiteral("보냈습니다"), std::nullopt);
    test::pump(30ms);
    ASSERT_TRUE(scope->snackTop());
    // The bottom comes from the button, not from the pill inside it. The pill is what moves, so
    // measuring the button keeps the lift from feeding back into its own calculation.
    const double bottom = button->mapTo(&win.w, QPoint(0, button->height())).y();
    EXPECT_EQ(button->lift(), FloatingCreateButton::liftFor(bottom, scope->snackTop()));
    EXPECT_GT(button->lift(), 0);
    // The lift is a fractional number while widget geometry is whole pixels, hence the rounding
    // before it is subtracted.
    EXPECT_EQ(button->pill()->geometry().top(), rest.top() - int(std::lround(button->lift())));
    // The click goes to the pill where it now stands, which shows that the raised pill still takes
    // the mouse.
    QTest::mouseClick(button->pill(), Qt::LeftButton, {}, button->pill()->rect().center());
    EXPECT_EQ(pressed, 1);

    scope->toasts().hide();
    test::pump(30ms);
    EXPECT_EQ(button->lift(), 0);
    EXPECT_EQ(button->pill()->geometry(), rest);
}

TEST(TimedNoticeCardTest, ANewSnackClosesTheCardThroughItsDismissCallback) {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    int timeouts = 0, dismissed = 0;
    // Shared between the test and the card: the card sets it to true when it closes, and the test
    // can still read it afterwards.
    auto signal = std::make_shared<ViewValue<bool>>(false);
    auto* card = new TimedNoticeCard({{}, {}, signal, {}, {}, [&] { ++timeouts; }, [&] { ++dismissed; }});
    col->addWidget(card);
    auto* scope = new ToastPlacementScope(content);
    Window win(500, scope, 400);
    // The countdown must be running when the snack arrives. Otherwise the check that it has
    // stopped would pass without proving anything, and a timeout could not be told from a
    // dismissal.
    card->startCountdown();
    showSnackMessage(content, QStringLiteral("새 소식"), std::nullopt);
    test::viewTurn();  // the scope and the card follow once per turn
    EXPECT_TRUE(signal->value());
    EXPECT_EQ(dismissed, 1);
    // Being pushed out by a snack and running out of time are separate endings, and one closing
    // reports one of them.
    EXPECT_EQ(timeouts, 0);
    EXPECT_FALSE(card->countdown()->isAnimating());
    showSnackMessage(content, QStringLiteral("또 하나"), std::nullopt);
    test::viewTurn();
    EXPECT_EQ(dismissed, 1);  // registered once, closed once
}

TEST(TimedNoticeCardTest, ACardShownAtAPlaceClosesWithTheNextSnackAndPlacedMessagesSpanTheScope) {
    auto* content = new QWidget;
    auto* scope = new ToastPlacementScope(content);
    Window win(1000, scope, 600);
    auto signal = std::make_shared<ViewValue<bool>>(false);
    int dismissed = 0;
    // The builder gives a body with a fixed height of 120, so the card's whole rectangle can be
    // worked out from the placement.
    auto* card = new TimedNoticeCard({[](const TimedNoticeActions&) {
                                          auto* w = new QWidget;
                                          w->setFixedHeight(120);
                                          return w;
                                      },
                                      {}, signal, {}, {}, {}, [&] { ++dismissed; }});
    // 440 wide at the right, 24 in from the right and the bottom.
    scope->showCard(card, SnackPlacement{12, 24, 24, 440});
    test::viewTurn();
    // That is left 1000 - 24 - 440 = 536 and top 600 - 24 - 120 = 456.
    EXPECT_EQ(card->geometry(), QRect(1000 - 24 - 440, 600 - 24 - 120, 440, 120));
    ASSERT_TRUE(scope->snackTop());
    // A placed card publishes its top just as a message does, so whatever rises above snacks also
    // rises above cards.
    EXPECT_EQ(*scope->snackTop(), 600 - 24 - 120);
    // Narrow: never nearer the left edge than 12.
    win.w.resize(300, 600);
    test::viewTurn();
    EXPECT_EQ(card->geometry().left(), 12);
    // 300 - 12 - 24 = 264 is less than the 440 asked for, so the width gives way and both side
    // margins are kept.
    EXPECT_EQ(card->geometry().width(), 300 - 12 - 24);

    // Without a width the message fills the scope between its side margins: 300 - 16 - 16 = 268.
    scope->toasts().show(QStringLiteral("반려했어요"), std::nullopt, SnackPlacement{16, 16, 84, std::nullopt});
    test::viewTurn();
    EXPECT_EQ(dismissed, 1);
    ASSERT_TRUE(scope->currentView());
    // The placement applies to the widget that holds the view, so the parent's geometry is the one
    // to measure.
    const QRect message = scope->currentView()->parentWidget()->geometry();
    EXPECT_EQ(message.left(), 16);
    EXPECT_EQ(message.width(), 300 - 32);
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge: 600 -
    // 84 = 516.
    EXPECT_EQ(message.bottom() + 1, 600 - 84);
    // Closing leaves the card object alive. The test deletes it itself, while the window is still
    // there.
    delete card;
}

TEST(RingPainterTest, TheStrokeAndInsetAreTheCallers) {
    // The countdown ring: 28 px, the circle 2 in, stroked 3 wide; a quarter from the top.
    QImage img(28, 28, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        // The circle has its centre at 14,14 and radius 14 - 2 = 12, so a 3 wide stroke covers
        // radii 10.5 to 13.5. Pixel 14,2 lies about 11.5 from the centre, on the stroke; 14,6 lies
        // about 7.5 away, in the hole; 21,5 lies about 11.3 away at some 41 degrees from the top,
        // inside the painted quarter.
        RingPainter{0.25, 0, Qt::red, Qt::transparent, 3, 2}.paint(p, QRectF(0, 0, 28, 28));
    }
    // A threshold well below 255 lets a pixel that is softened by antialiasing still count as red.
    auto red = [&](int x, int y) { return qRed(img.pixel(x, y)) > 150; };
    EXPECT_TRUE(red(14, 2));    // 12 o'clock, on the circle 2 px in
    EXPECT_FALSE(red(14, 6));   // inside the 3 px stroke's reach
    EXPECT_TRUE(red(21, 5));    // between 12 and 3
    EXPECT_FALSE(red(2, 14));   // 9 o'clock: not reached
    EXPECT_EQ((RingPainter{0.5, 0, Qt::red, Qt::blue, 3, 2}), (RingPainter{0.5, 0, Qt::red, Qt::blue, 3, 2}));
    // Painters that differ in the progress value alone must compare unequal, or a caller that
    // repaints on inequality would miss the step.
    EXPECT_NE((RingPainter{0.5, 0, Qt::red, Qt::blue, 3, 2}), (RingPainter{0.6, 0, Qt::red, Qt::blue, 3, 2}));
}

// ---- switch -------------------------------------------------------------------------------------

TEST(ToggleSwitchTest, GeometryTimingAndDisabledLook) {
    // Animation is switched on explicitly so that the check for a switch still on its way does not
    // depend on the machine's setting.
    test::ReducedMotionScope normal(false);
    auto* sw = new ToggleSwitch;
    Window win(200, sw, 100);
    // The hit area is larger than the track it surrounds, 40 x 32 against 36 x 20, so a tap
    // slightly beside the track still counts.
    EXPECT_EQ(sw->hitArea().size(), QSizeF(40, 32));
    EXPECT_EQ(sw->trackRect().size(), QSizeF(36, 20));
    EXPECT_EQ(sw->thumbRect().size(), QSizeF(12, 12));
    EXPECT_EQ(sw->thumbRect().left() - sw->trackRect().left(), 4);
    // The small thumb is centred in the track's height: (20 - 12) / 2 = 4.
    EXPECT_EQ(sw->thumbRect().top() - sw->trackRect().top(), 4);
    EXPECT_TRUE(FocusRingOptOut::covers(sw));
    EXPECT_EQ(sw->focusPolicy(), Qt::StrongFocus);

    sw->click();
    EXPECT_TRUE(sw->isChecked());
    // No events have run since the click, so the checked state is already new while the thumb has
    // not arrived.
    EXPECT_TRUE(sw->position() < 1);  // it moves, it does not jump
    test::settle(ToggleSwitch::kDuration);
    EXPECT_EQ(sw->position(), 1);
    EXPECT_EQ(sw->thumbRect().size(), QSizeF(16, 16));
    // The grown thumb ends 2 from the right edge: 36 - 16 - 2 = 18. Its top is again the centred
    // one, (20 - 16) / 2 = 2.
    EXPECT_EQ(sw->thumbRect().left() - sw->trackRect().left(), 18);
    EXPECT_EQ(sw->thumbRect().top() - sw->trackRect().top(), 2);

    {
        test::ReducedMotionScope reduced(true);
        sw->click();
        // With reduced motion the end position is there as soon as click() returns, with no events
        // run in between.
        EXPECT_EQ(sw->position(), 0);
    }

    // Without a handler: arrow cursor, no focus, taps do nothing.
    sw->setEnabled(false);
    EXPECT_EQ(sw->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(sw->focusPolicy(), Qt::NoFocus);
    // The switch is off at this point, so a tap that wrongly got through would show up as checked.
    QTest::mouseClick(sw, Qt::LeftButton, {}, sw->hitArea().center().toPoint());
    EXPECT_FALSE(sw->isChecked());
    sw->setEnabled(true);
    // Losing the keyboard focus is separate from being disabled: the policy becomes NoFocus, yet
    // the tap below still toggles.
    sw->setFocusable(false);
    EXPECT_EQ(sw->focusPolicy(), Qt::NoFocus);
    // Only the hit area toggles.
    QTest::mouseClick(sw, Qt::LeftButton, {}, sw->hitArea().center().toPoint());
    EXPECT_TRUE(sw->isChecked());
}

// ---- animated elements --------------------------------------------------------------------------

TEST(AnimatedCountLabelTest, CountsUpFadesOutKeepingItsNumberAndFadesInDirectly) {
    test::ReducedMotionScope normal(false);
    AnimatedCountLabel label;
    {
        // The first count is set with reduced motion so the label starts settled on 3, with no
        // animation left over to disturb the steps that follow.
        test::ReducedMotionScope reduced(true);
        label.setCount(3);
    }
    EXPECT_EQ(label.shownText(), QStringLiteral("3"));
    EXPECT_EQ(label.shownVisibility(), 1);

    // Each change runs the animation; the checks hold it half-way.
    auto halfWay = [&] {
        // The running check comes first, because setting the value by hand would hide an animation
        // that was never started.
        EXPECT_TRUE(label.animation()->isAnimating());
        label.animation()->setValue(0.5);
    };
    label.setCount(5);
    halfWay();
    // The bounds are all that is checked between 3 and 5, so the test does not depend on the shape
    // of the curve.
    EXPECT_GT(label.shownNumber(), 3);
    EXPECT_LT(label.shownNumber(), 5);
    label.animation()->setValue(1);
    EXPECT_EQ(label.shownText(), QStringLiteral("5"));

    // Clearing the count fades the label but leaves the 5 in place; the visibility goes from 1 to
    // 0 and is 0.5 half-way. Dropping the text at once would leave nothing to fade.
    label.setCount(std::nullopt);
    halfWay();
    EXPECT_EQ(label.shownText(), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(label.shownVisibility(), 0.5);
    label.animation()->setValue(1);
    EXPECT_EQ(label.shownVisibility(), 0);

    // The label is invisible now, so there is no shown number to count from: 8 appears in full
    // from the start and just the visibility moves.
    label.setCount(8);
    halfWay();
    EXPECT_EQ(label.shownText(), QStringLiteral("8"));  // no counting from 5
    EXPECT_DOUBLE_EQ(label.shownVisibility(), 0.5);
    label.animation()->setValue(1);
    EXPECT_EQ(label.shownVisibility(), 1);
}

TEST(MorphButtonTest, PillDoneHoldsTwoSecondsThenFadesItsMarkIn150ms) {
    test::ReducedMotionScope normal(false);
    MorphButton b({QStringLiteral("draft-submit"), MorphStyle::pill, {QStringLiteral("보내기"), QStringLiteral("보내는 중"),
                   QStringLiteral("보냈어요"), QStringLiteral("다시")}, 120, 32, false, 2000ms, [] {}, {}});
    // The button goes through busy before done, the order a real submit takes.
    b.setState(MorphState::busy);
    EXPECT_EQ(b.collapseFraction(), 0);
    b.setState(MorphState::done);
    EXPECT_EQ(b.collapseFraction(), 0);
    EXPECT_TRUE(b.doneLook());
    // 1800 ms is inside the 2000 ms hold, so the done look must still stand with about 200 ms to
    // go.
    test::pump(1800ms);
    EXPECT_TRUE(b.doneLook());
    EXPECT_TRUE(b.holdPending());
    // The end of the hold is waited for with a limit instead of a fixed sleep, so the fade is
    // caught near its start even on a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.doneLook(); }, 1000));
    // The done text is kept as the old label while the mark fades, after the done look itself has
    // ended.
    EXPECT_EQ(b.oldLabel(), QStringLiteral("보냈어요"));
    test::settle(150ms);
    EXPECT_EQ(b.doneAnimation()->value(), 0);
}

TEST(CurtainDurationTest, AfterTheSignInCardWideAndNarrowWindows) {
    struct Case {
        int width;
        std::optional<int> previous;
        std::chrono::milliseconds duration;
        bool runs;
    };
    // From index 0 the curtain runs, for 480 ms at width 1280 and 280 ms at 800. With no previous
    // index there is nothing to run from, so the card rests at value 1.
    const Case cases[] = {{1280, 0, 480ms, true}, {800, 0, 280ms, true}, {800, std::nullopt, 0ms, false}};
    for (const Case& c : cases) {
        // The last shown index is kept outside any one card, so it must be set before the card is
        // made for the card to start from it.
        CurtainCard::setLastShownIndex(c.previous);
        auto* card = new CurtainCard(
            c.previous ? 1 : 0, [](int) { return new QLineEdit; }, [](int) { return new QWidget; }, false,
            [](int) { return QString(); }, QStringLiteral("change-password-card"));
        Window win(c.width, card);
        EXPECT_EQ(card->controller()->isAnimating(), c.runs) << c.width;
        if (c.runs) EXPECT_EQ(card->controller()->duration(), c.duration) << c.width;
        else EXPECT_EQ(card->controller()->value(), 1);
    }
    // Cleared again so that a card built by a later test does not run from an index left here.
    CurtainCard::setLastShownIndex(std::nullopt);
}

// ---- reordering list ----------------------------------------------------------------------------

namespace {
// Gives the ids r0, r1 and so on up to n - 1, so a row's number in its id is its starting
// position. Zero gives an empty list.
QStringList roomIds(int n) {
    QStringList ids;
    for (int i = 0; i < n; ++i) ids.push_back(QStringLiteral("r%1").arg(i));
    return ids;
}

// Rows are 64 high, the first starts 4 down, and rows up to 250 outside the view are built ahead.
// The builder hands back the widget it is offered for reuse, so an existing row keeps its content.
// The counter is held by pointer inside the builder and must outlive the list.
ReorderingList* roomList(int* builds = nullptr) {
    return new ReorderingList(
        [builds](int, QWidget* reuse) -> QWidget* {
            if (builds) ++*builds;
            return reuse ? reuse : new QWidget;
        },
        {64, QMargins(0, 4, 0, 12), true, 250});
}
}  // namespace

TEST(ReorderingListTest, RowFiveToTheTopSlidesUpWhileTheOthersSlideDown) {
    test::ReducedMotionScope normal(false);
    ReorderingList* list = roomList();
    Window win(360, list, 720);
    const QStringList ids = roomIds(20);
    list->setItems(ids);
    // The row object is remembered so that the test can tell a moved row from one that was rebuilt
    // at its new place.
    SlidingListRow* moved = list->row(QStringLiteral("r5"));
    ASSERT_NE(moved, nullptr);
    QStringList next = ids;
    next.move(5, 0);
    list->setItems(next);
    EXPECT_TRUE(list->animatingNow());
    EXPECT_EQ(list->row(QStringLiteral("r5")), moved);  // kept by identity
    EXPECT_EQ(moved->index(), 0);
    // The row starts drawn where it was: five places down is 5 x 64 = 320 below its new slot, and
    // the shift then runs to 0.
    EXPECT_EQ(moved->startOffset(), 320);
    EXPECT_LT(moved->currentShift(), 0 + 321);
    for (int i = 0; i < 5; ++i) {
        SlidingListRow* r = list->row(QStringLiteral("r%1").arg(i));
        EXPECT_EQ(r->index(), i + 1);
        // Each of r0 to r4 goes one place down, so it starts one row height above its new slot.
        EXPECT_EQ(r->startOffset(), -64) << i;
    }
    EXPECT_EQ(list->row(QStringLiteral("r6"))->currentShift(), 0);  // unmoved rows stay
    EXPECT_EQ(moved->controller()->duration(), 220ms);
    test::settle(220ms);
    EXPECT_EQ(moved->currentShift(), 0);
    // With the shift gone the row sits at index 0, right under the top margin of 4.
    EXPECT_EQ(moved->geometry().top(), 4);
}

TEST(ReorderingListTest, ChangedSetsAndTheOptionOffNeverSlide) {
    test::ReducedMotionScope normal(false);
    ReorderingList* list = roomList();
    Window win(360, list, 720);
    QStringList ids = roomIds(10);
    list->setItems(ids);
    QStringList grown = ids;
    // A new id makes this a different set of rows, not a new order of the same ones, so r0 is put
    // straight at 4 + 64 = 68 without a slide.
    grown.insert(0, QStringLiteral("new"));
    list->setItems(grown);
    EXPECT_FALSE(list->animatingNow());
    EXPECT_EQ(list->row(QStringLiteral("r0"))->currentShift(), 0);
    EXPECT_EQ(list->row(QStringLiteral("r0"))->geometry().top(), 4 + 64);

    list->setAnimate(false);
    QStringList swapped = grown;
    // This is a pure reorder, the kind that slides in the test above, so the switched-off option
    // is the one thing that can prevent it here. The row brought to the front is r2.
    swapped.move(3, 0);
    list->setItems(swapped);
    EXPECT_FALSE(list->animatingNow());
    EXPECT_EQ(list->row(swapped[0])->currentShift(), 0);
}

TEST(ReorderingListTest, BuildsOnlyTheRowsNearTheViewport) {
    int builds = 0;
    ReorderingList* list = roomList(&builds);
    Window win(360, list, 720);
    list->setItems(roomIds(5000));
    // 720 visible plus 250 below, at 64 each.
    EXPECT_LE(list->builtRowCount(), 17);
    EXPECT_NE(list->row(QStringLiteral("r0")), nullptr);
    EXPECT_EQ(list->row(QStringLiteral("r100")), nullptr);
    // Row 100 starts at 4 + 6400 = 6404, just inside the view. In mid-list rows can be built ahead
    // on both sides: (720 + 2 x 250) / 64 is about 19, which the limit of 25 covers. Rows left far
    // behind, such as r0, are dropped.
    list->scrollToOffset(64 * 100);
    EXPECT_NE(list->row(QStringLiteral("r100")), nullptr);
    EXPECT_EQ(list->row(QStringLiteral("r0")), nullptr);
    EXPECT_LE(list->builtRowCount(), 25);
}

// ---- overlay rail -------------------------------------------------------------------------------

TEST(OverlayRailPanelTest, TakesTheFocusAfterItsFirstFrameClosesOnEscapeAndGivesTheFocusBack) {
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    col->addWidget(before);
    window.resize(400, 300);
    window.show();
    // QApplication::focusWidget() follows the active window, so the window is activated before the
    // focus is set.
    window.activateWindow();
    before->setFocus();
    test::pump();
    // Everything below compares against this starting focus, so the test stops here if the window
    // did not get it.
    ASSERT_EQ(QApplication::focusWidget(), before);

    int closes = 0;
    auto* rail = new QWidget;
    auto* item = new QLineEdit(rail);
    auto* panel = new OverlayRailPanel([&] { ++closes; }, rail, &window);
    panel->setGeometry(0, 0, 120, 300);
    panel->show();
    // The panel notes who had the focus before taking it; noted any later, it would remember
    // itself.
    EXPECT_EQ(panel->previousFocus(), before);
    EXPECT_EQ(QApplication::focusWidget(), before);  // not before the frame
    test::pump();
    EXPECT_EQ(QApplication::focusWidget(), panel);

    // The focus goes to a field inside the rail, so the Escape is pressed in a child and must
    // still reach the panel.
    item->setFocus();
    QTest::keyClick(item, Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    // A key other than Escape leaves the panel open, so the count stays at 1.
    QTest::keyClick(panel, Qt::Key_A);
    EXPECT_EQ(closes, 1);

    // Deleting the panel is what hands the focus back, with no events needed in between.
    delete panel;
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// ---- content header -----------------------------------------------------------------------------

TEST(ContentHeaderTest, FoldRule) {
    // The kept and folded lists hold positions in the action list, in their original order; the
    // flags say which actions are icon buttons.
    struct Case {
        double width;
        std::vector<bool> iconButtons;
        bool menu;
        std::vector<int> kept, folded;
    };
    const Case cases[] = {
        // 3 x 40 + 2 x 4 + 44 = 172 > 200 - 72 = 128: the second and third fold.
        {200, {true, true, true}, true, {0}, {1, 2}},
        {400, {true, true, true}, true, {0, 1, 2}, {}},
        {10, {true}, true, {0}, {}},  // one action never folds
        {100, {true, false, true}, false, {0, 1}, {2}},  // other kinds stay in their order
        {128 + 172, {true, true, true}, true, {0, 1, 2}, {}},
    };
    for (const Case& c : cases) {
        // At width 300 there is 300 - 72 = 228 for the 172 needed, so nothing folds. In the mixed
        // case position 1 is not an icon button and stays, though the bar is far too narrow.
        const HeaderFold f = foldHeaderActions(c.width, c.iconButtons, c.menu);
        EXPECT_EQ(f.kept, c.kept) << c.width;
        EXPECT_EQ(f.folded, c.folded) << c.width;
    }
}

TEST(ContentHeaderTest, FoldedButtonsLeadTheMenuAndTheMenuHasItsDividerRule) {
    int second = 0;
    std::vector<QWidget*> actions = {
        new HeaderIconButton(QStringLiteral("a"), 0xE176, QStringLiteral("별표"), [] {}),
        new HeaderIconButton(QStringLiteral("b"), 0xE0B2, QStringLiteral("받기"), [&] { ++second; }),
        new HeaderIconButton(QStringLiteral("c"), 0xE1B2, QStringLiteral("닫기"), [] {}),
    };
    auto* header = new ContentHeader({QStringLiteral("메일"), nullptr, actions,
                                      {{QStringLiteral("mail-delete"), QStringLiteral("지우기"), 0xE1B2, [] {}, true}},
                                      QStringLiteral("mail-menu")});
    // The holder has no layout, so the geometry given to the header by hand stays as it is set.
    QWidget holder;
    header->setParent(&holder);
    // Taking 24 and 12 off the sides leaves 200, the width at which FoldRule keeps one of three
    // icon buttons.
    header->setGeometry(0, 0, 24 + 200 + 12, 56);
    holder.resize(300, 100);
    holder.show();
    test::pump();
    ASSERT_EQ(header->shownActions().size(), 1u);
    EXPECT_EQ(header->shownActions()[0], actions[0]);
    ContentMenuButton* more = header->menuButton();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->objectName(), QStringLiteral("mail-menu"));
    // Two folded buttons plus the header's own entry; a folded one gets its key from its label.
    ASSERT_EQ(more->entries().size(), 3u);
    EXPECT_EQ(more->entries()[0].key, QStringLiteral("content-menu-fold-받기"));
    EXPECT_EQ(more->entries()[1].key, QStringLiteral("content-menu-fold-닫기"));
    EXPECT_EQ(more->entries()[2].key, QStringLiteral("mail-delete"));

    more->click();
    ContentMenu* menu = more->openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    const auto items = menu->actions();
    // Three entries and one divider. The divider stands just before the destructive entry and sets
    // it apart from the folded ones.
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[2]->isSeparator());
    // The folded entry runs the handler of the button it stands for, so folding does not cost the
    // user the action.
    menu->entryAction(QStringLiteral("content-menu-fold-받기"))->trigger();
    EXPECT_EQ(second, 1);
    menu->close();

    // Wide again: everything back in the bar.
    header->setGeometry(0, 0, 600, 56);
    // The header folds again as part of the resize itself; no events run before this check.
    EXPECT_EQ(header->shownActions().size(), 3u);
    EXPECT_EQ(header->menuButton()->entries().size(), 1u);

    ContentMenu onlyDestructive({{QStringLiteral("x"), QStringLiteral("나가기"), 0xE1B2, {}, true}});
    // A destructive entry with nothing before it gets no divider, so there is a single action.
    ASSERT_EQ(onlyDestructive.actions().size(), 1);
    EXPECT_FALSE(onlyDestructive.actions()[0]->isEnabled());  // no action: disabled
}

// ---- scaffolding, empty states and marks --------------------------------------------------------

TEST(EmptyStateTest, PlacementRule) {
    // Across, the block is centred: (400 - 100) / 2 = 150. Down, its middle goes to 40 percent of
    // the height: 600 x 0.4 - 200 / 2 = 140. At height 300 that gives 120 - 140 = -20, which is
    // held at 0 so the top of the block is not cut off.
    EXPECT_EQ(emptyStatePlacement({400, 600}, {100, 200}), QPointF(150, 140));
    EXPECT_EQ(emptyStatePlacement({400, 300}, {100, 280}), QPointF(150, 0));
    EXPECT_EQ(emptyStatePlacement({400, 100}, {100, 280}), QPointF(150, 0));
    // An unbounded height, as in a scrolling parent, must not spoil the horizontal place.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(emptyStatePlacement({400, inf}, {100, 280}).x(), 150);

    auto* state = new EmptyState(0xE116, QStringLiteral("안 읽은 대화가 없어요"), QStringLiteral("모두 읽었어요."));
    Window win(500, state, 600);
    const QRect block = state->blockGeometry();
    // A tolerance of one pixel allows for rounding to whole widget coordinates.
    EXPECT_NEAR(block.center().y(), state->height() * 0.4, 1.0);
    EXPECT_NEAR(block.center().x(), state->width() / 2.0, 1.0);
    EXPECT_NE(state->findChild<QWidget*>(QStringLiteral("empty-state")), nullptr);
}

TEST(MetaLineTest, MetaShownOnlyWhenItFits) {
    // Two limits apply. 300 - 252 = 48 left over is enough and 47 is not, yet at width 139 the
    // meta stays hidden even with 129 left over, so the line itself must also be wide enough.
    EXPECT_FALSE(MetaLine::showsMeta(139, 10));
    EXPECT_TRUE(MetaLine::showsMeta(300, 252));
    EXPECT_FALSE(MetaLine::showsMeta(300, 253));
    MetaLine line(QStringLiteral("김하늘"), QStringLiteral("12:30"));
    line.resize(139, 20);
    EXPECT_FALSE(line.metaShown());
    line.resize(300, 20);
    EXPECT_TRUE(line.metaShown());
}

TEST(MarksTest, ShapeMarksChipTonesAndKeys) {
    // The glyph appears from size 10 upwards; 9.9 and 10 sit on either side of that limit.
    ShapeMark small(CalendarLegendMark::triangle, Qt::red, 9.9);
    ShapeMark glyph(CalendarLegendMark::triangle, Qt::red, 10);
    EXPECT_FALSE(small.showsGlyph());
    EXPECT_TRUE(glyph.showsGlyph());
    EXPECT_EQ(small.objectName(), QStringLiteral("kind-mark-triangle"));
    EXPECT_TRUE(small.accessibleName().isEmpty());
    // The painted shape fills its box: the middle is coloured, the top corners are not.
    QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        ShapeMark::paintMark(p, QRectF(0, 0, 9.9, 9.9), CalendarLegendMark::triangle, Qt::red);
    }
    // QColor made from a pixel value ignores the alpha, so this checks the colour and the corner
    // check reads the alpha by itself.
    EXPECT_EQ(QColor(img.pixel(5, 7)), QColor(Qt::red));
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);

    const AppPalette& p = AppPalette::light();
    struct Tone {
        StatusMarkTone tone;
        QColor text, fill;
    };
    // Progress and info share the accent pair on purpose of this table; the other three tones have
    // colours of their own.
    const Tone tones[] = {{StatusMarkTone::waiting, p.warning, p.warningSoft},
                          {StatusMarkTone::progress, p.accent, p.accentSoft},
                          {StatusMarkTone::done, p.success, p.successSoft},
                          {StatusMarkTone::rejected, p.dangerText, p.dangerSoft},
                          {StatusMarkTone::info, p.accent, p.accentSoft}};
    for (const Tone& t : tones) {
        EXPECT_EQ(statusChipColors(p, t.tone).text, t.text);
        EXPECT_EQ(statusChipColors(p, t.tone).fill, t.fill);
    }
    EXPECT_NE(calendarLegendGlyph(CalendarLegendMark::circle), calendarLegendGlyph(CalendarLegendMark::square));
}

TEST(ContentCardTest, DarkBorderAndInsetOnlyInTheDarkTheme) {
    for (Brightness b : {Brightness::dark, Brightness::light}) {
        // Declared ahead of the window, so it is destroyed after it: the widgets are gone before
        // the theme returns to light.
        BrightnessScope theme(b);
        auto* inner = new QWidget;
        auto* detail = new DetailCard(new QWidget, {QMargins(8, 8, 8, 8), std::nullopt, false});
        auto* col = new QVBoxLayout(inner);
        col->addWidget(detail);
        auto* card = new ContentCard(inner);
        Window win(400, card, 300);
        // In the dark theme the 1 px border takes its room from the content, and the clip radius
        // shrinks with it from 20 to 19 so the inner curve follows the outer one.
        const int inset = b == Brightness::dark ? 1 : 0;
        EXPECT_EQ(inner->geometry(), card->rect().adjusted(inset, inset, -inset, -inset));
        EXPECT_EQ(card->clipRadius(), b == Brightness::dark ? 19 : 20);
        // The detail card finds the content card among its ancestors and leaves out its own box,
        // which avoids a box within a box. A card does not count as being inside itself.
        EXPECT_TRUE(isInsideContentCard(detail));
        EXPECT_FALSE(detail->drawsOwnBox());
        EXPECT_FALSE(isInsideContentCard(card));
    }
}

TEST(DetailCardTest, StretchesToTheWidthOfferedUpToItsMaximumAtTheTopLeft) {
    struct Case {
        int window;
        std::optional<int> maxWidth;
        int width;
    };
    // The width is the smaller of what is offered and the maximum: 1000 gives 720, 500 stays 500,
    // and without a maximum the full 1000 is used.
    for (const Case& c : {Case{1000, 720, 720}, Case{500, 720, 500}, Case{1000, std::nullopt, 1000}}) {
        auto* child = new QLabel(QStringLiteral("짧은 글"));
        auto* detail = new DetailCard(child, {QMargins(8, 8, 8, 8), c.maxWidth, false});
        Window win(c.window, detail, 400);
        const QRect inCard(child->mapTo(detail, QPoint()), child->size());
        EXPECT_EQ(inCard.topLeft(), QPoint(8, 8)) << c.window;
        // The padding of 8 on both sides comes off the card's width, so 720 leaves 704 for the
        // label, however short its text is.
        EXPECT_EQ(inCard.width(), c.width - 16) << c.window;
        EXPECT_EQ(detail->objectName() == QLatin1String("detail-card-box"), c.maxWidth.has_value());
    }
}

TEST(PaneHeaderTest, InsideTheListPaneTheTitleGoes) {
    QWidget pane;
    // The mark is put on an ancestor, and the headers below look for it there.
    markListPane(&pane);
    auto* col = new QVBoxLayout(&pane);
    auto* bare = new PaneHeader(QStringLiteral("대화"));
    auto* withAction = new PaneHeader(QStringLiteral("대화"), {new QWidget});
    col->addWidget(bare);
    col->addWidget(withAction);
    pane.show();
    test::pump();
    // With neither title nor action to show, a strip of 8 remains; an action keeps the full 52
    // even though the title is gone.
    EXPECT_EQ(bare->height(), 8);
    EXPECT_FALSE(bare->titleShown());
    EXPECT_EQ(withAction->height(), 52);
    EXPECT_FALSE(withAction->titleShown());

    // The same header outside a marked pane keeps its title and its full height.
    PaneHeader elsewhere(QStringLiteral("대화"));
    elsewhere.show();
    EXPECT_TRUE(elsewhere.titleShown());
    EXPECT_EQ(elsewhere.height(), 52);
}

TEST(GlassPanelTest, BlursWhatItsParentPaintsBehindIt) {
    // Paints stripes 4 wide every 8, so half the area is black: an even blur must come out at half
    // the background's brightness.
    struct Striped : QWidget {
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            for (int x = 0; x < width(); x += 8) p.fillRect(x, 0, 4, height(), Qt::black);
        }
    } page;
    page.resize(300, 200);
    auto* glass = new GlassPanel(nullptr, &page);
    glass->setGeometry(50, 50, 120, 80);
    page.show();
    test::pump();
    // Repaints at once rather than on a later turn, so the backdrop read next is up to date.
    glass->repaint();
    const QImage& backdrop = glass->backdrop();
    ASSERT_FALSE(backdrop.isNull());
    // The backdrop is held in device pixels, so the panel's size is scaled by the pixel ratio.
    EXPECT_EQ(backdrop.size(), QSize(120, 80) * glass->devicePixelRatioF());
    // Black stripes on the page's own background blur to an even grey.
    const QColor window = page.palette().color(QPalette::Window);
    const int a = qRed(backdrop.pixel(backdrop.width() / 2, backdrop.height() / 2));
    // Four pixels along is half a stripe period, where an unblurred picture would go from black to
    // background at a ratio of 1. Nearly equal values therefore prove the blur.
    const int b = qRed(backdrop.pixel(backdrop.width() / 2 + 4, backdrop.height() / 2));
    EXPECT_NEAR(a, window.red() / 2, 24);
    EXPECT_NEAR(a, b, 8);
}

TEST(MoreEntryPageTest, BackAndTheSystemBackGoToTalk) {
    QStringList went;
    const BackOrGoTalk back = backOrGoTalk([&](const QString& location) { went << location; });
    back.onPop(true);
    EXPECT_TRUE(went.isEmpty());  // a pop that happened needs nothing more
    back.onPop(false);
    EXPECT_EQ(went, QStringList{QStringLiteral("/talk")});

    went.clear();
    MoreEntryPage page(QStringLiteral("앱 정보"), new QWidget, back);
    page.show();
    // The button and the Escape key take the same way back, so each adds one visit to the talk
    // page.
    page.backButton()->click();
    QTest::keyClick(&page, Qt::Key_Escape);
    EXPECT_EQ(went, (QStringList{QStringLiteral("/talk"), QStringLiteral("/talk")}));
    EXPECT_EQ(page.backButton()->toolTip(), QStringLiteral("뒤로"));
}

TEST(UnderlineTextFieldTest, UnderlineGrowsFromTheLeftAndObscuredTextShowsDots) {
    test::ReducedMotionScope normal(false);
    auto* col = new QWidget;
    auto* layout = new QVBoxLayout(col);
    auto* id = new UnderlineTextField({QStringLiteral("사번"), 0xE19F, false, false, KeyboardAction::next, {}});
    auto* password = new UnderlineTextField({QStringLiteral("비밀번호"), 0xE10B, true, false, KeyboardAction::done, {}});
    layout->addWidget(id);
    layout->addWidget(password);
    Window win(400, col, 300);
    // The editor can hold the focus only in an active window, and the underline depends on that
    // focus.
    win.w.activateWindow();
    id->editor()->setFocus();
    // 60 ms is about a third of the 180 ms the underline takes, so it is normally caught while
    // growing.
    test::pump(60ms);
    ASSERT_TRUE(id->isFocused());
    if (id->underlineProgress() < 1) {  // part-way (unless a busy machine let it finish)
        EXPECT_EQ(id->underlineFill()->x(), 0);
        EXPECT_LT(id->underlineFill()->width(), id->width());
    }
    test::settle(180ms);
    // Fully grown, the line is 2 high along the bottom edge and as wide as the field.
    EXPECT_EQ(id->underlineFill()->geometry(), QRect(0, id->height() - 2, id->width(), 2));

    password->editor()->setText(QStringLiteral("abc"));
    // QApplication takes ownership of the style, so the test does not delete it.
    QApplication::setStyle(new AppStyle);  // the application's style picks the dot
    EXPECT_EQ(password->editor()->displayText(), QStringLiteral("•••"));
}

TEST(CountUpNumberTest, FollowsItsCallersAnimationInTheRailCountForm) {
    // The number keeps a pointer to this controller, so the controller is declared first and
    // outlives it.
    MotionController progress(std::chrono::milliseconds(600));
    CountUpNumber number(250, &progress, QFont(), &AppPalette::textPrimary);
    // The accessible name comes from the target count and not from the moving figure, so a screen
    // reader is not told the steps in between.
    EXPECT_EQ(number.accessibleName(), QStringLiteral("99+"));
    struct Step {
        double value;
        const char* shown;
    };
    // The figure is the count times the progress: 250 x 0.396 = 99 is still written out, while 250
    // x 0.4 = 100 turns into 99+. A progress beyond 1 shows the same as the end.
    const Step steps[] = {{0, "0"}, {0.2, "50"}, {0.396, "99"}, {0.4, "99+"}, {1, "99+"}, {1.5, "99+"}};
    for (const Step& s : steps) {
        progress.setValue(s.value);
        EXPECT_EQ(number.shownText(), QString::fromLatin1(s.shown)) << s.value;
    }
    number.setCount(42);
    EXPECT_EQ(number.accessibleName(), QStringLiteral("42"));
    progress.setValue(0.5);
    EXPECT_EQ(number.shownText(), QStringLiteral("21"));
}

// Without a compositor see-through pixels show black: menus, tips and dialogs are then opaque
// windows with square corners in their own fill; with one they stay see-through and rounded.
TEST(WindowCornersTest, OpaqueAndSquareWithoutACompositor) {
    // QWidget::setStyle does not take ownership, so the style is declared outside the loop and
    // outlives each menu that uses it.
    AppStyle style;
    for (bool seeThrough : {false, true}) {
        SCOPED_TRACE(seeThrough);
        // Set before the menu and the dialog are made, since both take it up while they are being
        // set up.
        setWindowsSeeThrough(seeThrough);
        QMenu menu;
        menu.setStyle(&style);
        menu.addAction(QStringLiteral("복사"));
        // Applies the style's setup to the menu without having to show it.
        menu.ensurePolished();
        EXPECT_EQ(menu.testAttribute(Qt::WA_TranslucentBackground), seeThrough);
        DialogFrame dialog(QStringLiteral("제목"));
        EXPECT_EQ(dialog.testAttribute(Qt::WA_TranslucentBackground), seeThrough);
        dialog.resize(240, 160);
        const QImage shot = dialog.grab().toImage();
        // One pixel in from the corner is outside a rounded frame but inside a square one, so this
        // pixel tells the two shapes apart.
        const QColor corner = shot.pixelColor(1, 1);
        if (!seeThrough) {
            EXPECT_EQ(corner.alpha(), 255);
            EXPECT_EQ(corner.rgb(), AppPalette::of(themeOf(&dialog)).raisedSurface.rgb());
        } else {
            EXPECT_NE(corner.rgb(), AppPalette::of(themeOf(&dialog)).raisedSurface.rgb());
        }
    }
    setWindowsSeeThrough(true);
}

// The toolkit's own dialogs speak Korean once the kit is in place.
TEST(ToolkitTranslationsTest, TheToolkitsButtonsAreKorean) {
    // The translation file belongs to the Qt installation, so a machine without it skips the test
    // instead of failing it.
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ko.qm")))
        GTEST_SKIP() << "the toolkit's Korean translations are not installed";
    ASSERT_TRUE(installToolkitTranslations());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("취소"));
    // This check asks for some translation rather than a fixed wording, so a reworded Qt catalogue
    // does not break it.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("Open"));
}

TEST(TabularTextTest, UnderAClipTheCellsItMeetsLookAsWhenAllAreDrawn) {
    QFont font;
    font.setPixelSize(13);
    const QRectF box(0, 0, 80, 20);
    // Draws the same text on a fresh white image every time, so the clip is the one difference
    // between two results.
    const auto draw = [&](std::optional<QRect> clip) {
        QImage image(80, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        if (clip) p.setClipRect(*clip);
        drawTabularText(p, box, QStringLiteral("1,284"), font, Qt::black);
        return image;
    };
    const QImage whole = draw(std::nullopt);
    // Narrow clips at every place, so one across a cell's edge or within a glyph's reach past it too.
    std::vector<QRect> clips = {QRect(0, 0, 80, 20), QRect(41, 4, 9, 9)};
    for (int x = 0; x < 80; ++x) clips.emplace_back(x, 0, 2, 20);
    for (const QRect& clip : clips) {
        // Pixels inside the clip must match the full drawing exactly. If a glyph that reaches out
        // of its own cell were skipped because that cell lies outside the clip, the missing edge
        // would show here.
        const QImage part = draw(clip);
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            for (int x = clip.left(); x <= clip.right(); ++x) ASSERT_EQ(part.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
    }
}
