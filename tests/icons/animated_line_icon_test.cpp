#include "ui/icons/animated_line_icon.h"
#include "ui/icons/filled_star.h"
#include "ui/icons/icon_catalogue.h"
#include "ui/icons/icon_motion_trigger_region.h"
#include "ui/icons/whole_icon_motion.h"
#include "ui/motion.h"

#include "icon_test_support.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace kesto;

namespace {

constexpr char32_t kBell = 57433;
constexpr char32_t kBellOff = 57434;
constexpr char32_t kSearch = 57681;
constexpr char32_t kActivity = 57400;  // a glyph without motion

void sendEnter(QWidget* w) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(w, &e);
}

void sendLeave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

void sendPress(QWidget* w, Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons buttons = Qt::LeftButton,
               const QPointingDevice* device = QPointingDevice::primaryPointingDevice()) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), button, buttons,
                  Qt::NoModifier, device);
    QCoreApplication::sendEvent(w, &e);
}

class AnimatedIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        setReducedMotionOverride(false);
        control = std::make_unique<QWidget>();
        control->resize(40, 40);
        icon = new AnimatedLineIcon(lineIcon(kBell), control.get());
        icon->setFixedSize(40, 40);
        region = new IconMotionTriggerRegion(control.get());
        ASSERT_TRUE(test::showAwayFromPointer(*control));
    }
    void TearDown() override { setReducedMotionOverride(std::nullopt); }

    IconPlayback& state() { return icon->playState(); }

    std::unique_ptr<QWidget> control;
    AnimatedLineIcon* icon = nullptr;
    IconMotionTriggerRegion* region = nullptr;
};

}  // namespace

TEST_F(AnimatedIconTest, RegistersWithTheEnclosingRegion) {
    EXPECT_EQ(state().region(), region);
    EXPECT_TRUE(region->icons().contains(&state()));

    // Moving the icon into another control moves its registration.
    QWidget other;
    auto* otherRegion = new IconMotionTriggerRegion(&other);
    icon->setParent(&other);
    EXPECT_EQ(state().region(), otherRegion);
    EXPECT_FALSE(region->icons().contains(&state()));
    EXPECT_TRUE(otherRegion->icons().contains(&state()));
    icon->setParent(control.get());
    EXPECT_EQ(state().region(), region);
}

TEST_F(AnimatedIconTest, AHoverLeftWithinTheLeadInShowsNothing) {
    sendEnter(control.get());
    EXPECT_TRUE(state().isRunning());
    EXPECT_FALSE(icon->isPlaying());
    QTest::qWait(50);
    sendLeave(control.get());
    EXPECT_FALSE(state().isRunning());
    EXPECT_EQ(state().controllerValue(), 0);
    QTest::qWait(100);
    EXPECT_FALSE(icon->isPlaying());
    EXPECT_EQ(icon->motionPainter(), nullptr);
}

TEST_F(AnimatedIconTest, AHoverThatStaysPlaysAfterTheLeadInToTheEnd) {
    QElapsedTimer clock;
    clock.start();
    sendEnter(control.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return icon->isPlaying(); }, 1000));
    EXPECT_GE(clock.elapsed(), 75);
    EXPECT_NEAR(state().leadIn(), 0.08, 1e-9);
    EXPECT_NEAR(state().total(), 0.08 + 1.1, 1e-9);
    ASSERT_NE(icon->motionPainter(), nullptr);

    // A second hover does not restart the motion.
    QTest::qWait(100);
    const double before = state().elapsedSeconds();
    sendEnter(control.get());
    EXPECT_GE(state().elapsedSeconds(), before);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !icon->isPlaying(); }, 3000));
    EXPECT_GE(clock.elapsed(), 1100);
    EXPECT_EQ(icon->motionPainter(), nullptr);  // the glyph is back
}

TEST_F(AnimatedIconTest, PressPlaysAtOnceEvenDuringAHoverLeadIn) {
    sendEnter(control.get());
    QTest::qWait(20);
    ASSERT_FALSE(icon->isPlaying());
    sendPress(control.get());
    EXPECT_TRUE(icon->isPlaying());
    EXPECT_EQ(state().leadIn(), 0);
    EXPECT_LT(state().elapsedSeconds(), 0.05);
    // Leaving no longer cancels a motion that plays.
    sendLeave(control.get());
    EXPECT_TRUE(icon->isPlaying());
}

TEST_F(AnimatedIconTest, TouchPlaysAndAMousePressWithoutThePrimaryButtonDoesNot) {
    sendPress(control.get(), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(state().isRunning());

    static QPointingDevice* touch = QTest::createTouchDevice();
    sendPress(control.get(), Qt::LeftButton, Qt::NoButton, touch);  // synthesised from a touch
    EXPECT_TRUE(icon->isPlaying());
    state().stopAndReset();

    control->setAttribute(Qt::WA_AcceptTouchEvents);
    QTouchEvent begin(QEvent::TouchBegin, touch);
    QCoreApplication::sendEvent(control.get(), &begin);
    EXPECT_TRUE(icon->isPlaying());
    state().stopAndReset();

    // A touch never counts as a hover.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), touch);
    QCoreApplication::sendEvent(control.get(), &enter);
    EXPECT_FALSE(state().isRunning());
}

TEST_F(AnimatedIconTest, ReducedMotionPlaysNothing) {
    setReducedMotionOverride(true);
    sendEnter(control.get());
    QTest::qWait(120);
    sendPress(control.get());
    icon->setReplayValue(3);
    icon->setReplayValue(4);
    EXPECT_FALSE(state().isRunning());
    EXPECT_FALSE(icon->isPlaying());
    EXPECT_FALSE(state().hasController());  // nothing is made for a motion that never plays
}

TEST_F(AnimatedIconTest, ReducedMotionStopsARunningMotion) {
    sendPress(control.get());
    ASSERT_TRUE(icon->isPlaying());
    setReducedMotionOverride(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !icon->isPlaying(); }, 200));
    EXPECT_FALSE(state().isRunning());
}

TEST_F(AnimatedIconTest, ANewReplayValuePlays) {
    icon->setReplayValue(3);
    EXPECT_TRUE(icon->isPlaying());
    state().stopAndReset();
    icon->setReplayValue(3);
    EXPECT_FALSE(icon->isPlaying());
    icon->setReplayValue(4);
    EXPECT_TRUE(icon->isPlaying());
    state().stopAndReset();
    icon->setReplayValue(QVariant());
    EXPECT_FALSE(icon->isPlaying());

    // Not shown yet: nothing plays.
    AnimatedLineIcon hidden(lineIcon(kBell));
    hidden.setReplayValue(1);
    EXPECT_FALSE(hidden.isPlaying());
}

TEST_F(AnimatedIconTest, ChangingTheIconWhilePlayingRestartsWithTheNewMotion) {
    sendPress(control.get());
    QTest::qWait(150);
    ASSERT_GT(state().elapsedSeconds(), 0.1);
    icon->setIcon(lineIcon(kBellOff));
    EXPECT_EQ(state().definition(), motionForCodePoint(kBellOff));
    EXPECT_TRUE(icon->isPlaying());
    EXPECT_LT(state().elapsedSeconds(), 0.05);
    EXPECT_NEAR(state().total(), motionLength(*motionForCodePoint(kBellOff)), 1e-9);
    ASSERT_NE(icon->motionPainter(), nullptr);

    // To a glyph without motion: back to rest.
    icon->setIcon(lineIcon(kActivity));
    EXPECT_FALSE(state().isRunning());
    EXPECT_FALSE(icon->isPlaying());
    EXPECT_EQ(icon->motionPainter(), nullptr);
}

TEST_F(AnimatedIconTest, ChangingTheIconDuringTheLeadInKeepsWaiting) {
    sendEnter(control.get());
    icon->setIcon(lineIcon(kBellOff));
    EXPECT_TRUE(state().isRunning());
    EXPECT_FALSE(icon->isPlaying());
    EXPECT_NEAR(state().total(), 0.08 + motionLength(*motionForCodePoint(kBellOff)), 1e-9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return icon->isPlaying(); }, 1000));
}

TEST_F(AnimatedIconTest, WholeIconMotionMovesTheGlyphAndNeverMakesAPainter) {
    icon->setIcon(lineIcon(kSearch));
    sendPress(control.get());
    ASSERT_TRUE(icon->isPlaying());
    QTest::qWait(200);
    EXPECT_EQ(icon->motionPainter(), nullptr);
    EXPECT_FALSE(icon->glyphTransform().isIdentity());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !icon->isPlaying(); }, 2000));
    EXPECT_TRUE(icon->glyphTransform().isIdentity());
}

TEST(WholeIconFrame, PosedAboutThePivotPlusTheGlyphShift) {
    const IconMotionRef star = motionForCodePoint(kStarCodePoint);
    ASSERT_TRUE(star);
    EXPECT_GT(glyphShift(*star).y(), 0.3);  // the star sits high in its sources
    const double t = 0.3;
    const IconMotionPose pose = evaluateGroup(star->root(), t);
    const QPointF pivot = QPointF(12, 12.5) + glyphShift(*star);
    for (double size : {24.0, 48.0}) {
        const WholeIconFrame frame = wholeIconFrame(*star, true, t, size);
        const double k = size / 24;
        for (QPointF p : {QPointF(2, 3), QPointF(20, 21), pivot}) {
            const QPointF expected = poseTransform(pose, pivot).map(p) * k;
            const QPointF actual = frame.matrix.map(p * k);
            EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
            EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
        }
        EXPECT_DOUBLE_EQ(frame.opacity, 1);
    }
    EXPECT_TRUE(wholeIconFrame(*star, false, t, 24).matrix.isIdentity());
}

TEST_F(AnimatedIconTest, PaintsStrokesInMotionOverTheHiddenGlyph) {
    const QImage rest = icon->grab().toImage();
    sendPress(control.get());
    QTest::qWait(200);  // the bell has swung away from rest
    const QImage moving = icon->grab().toImage();
    EXPECT_NE(rest, moving);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !icon->isPlaying(); }, 2000));
    EXPECT_EQ(icon->grab().toImage(), rest);
}

TEST(LineIconMotionWrapper, MovesAnyChildByAWholeIconMotion) {
    setReducedMotionOverride(false);
    QWidget control;
    control.resize(40, 40);
    LineIconMotionWrapper* wrapper = makeFilledStarView(18, Qt::black, QStringLiteral("즐겨찾기"), &control);
    wrapper->setFixedSize(40, 40);
    new IconMotionTriggerRegion(&control);
    ASSERT_TRUE(test::showAwayFromPointer(control));
    EXPECT_FALSE(wrapper->motionView()->isEnabled());  // nothing extra at rest
    const QImage rest = control.grab().toImage();

    sendPress(&control);
    ASSERT_TRUE(wrapper->playState().isPlaying());
    QTest::qWait(150);
    EXPECT_TRUE(wrapper->motionView()->isEnabled());
    EXPECT_FALSE(wrapper->motionView()->currentFrame().matrix.isIdentity());
    EXPECT_NE(control.grab().toImage(), rest);

    // Another definition restarts a playing motion; under reduced motion it stops.
    wrapper->setDefinition(motionForCodePoint(kSearch));
    EXPECT_TRUE(wrapper->playState().isPlaying());
    EXPECT_LT(wrapper->playState().elapsedSeconds(), 0.05);
    setReducedMotionOverride(true);
    wrapper->setDefinition(motionForCodePoint(kStarCodePoint));
    EXPECT_FALSE(wrapper->playState().isPlaying());
    EXPECT_FALSE(wrapper->motionView()->isEnabled());
    setReducedMotionOverride(std::nullopt);
}

TEST_F(AnimatedIconTest, DisablingTheRegionCancelsALeadInAndKeepsItStill) {
    sendEnter(control.get());
    ASSERT_TRUE(state().isRunning());
    region->setEnabled(false);
    EXPECT_FALSE(state().isRunning());
    EXPECT_EQ(state().controllerValue(), 0);
    sendEnter(control.get());
    sendPress(control.get());
    EXPECT_FALSE(state().isRunning());
    region->setEnabled(true);
    sendPress(control.get());
    EXPECT_TRUE(icon->isPlaying());
}

TEST_F(AnimatedIconTest, AnotherWeightOfTheSameGlyphIsNoIconChange) {
    sendPress(control.get());
    QTest::qWait(150);
    const double before = state().elapsedSeconds();
    ASSERT_GT(before, 0.1);
    icon->setIcon(lineIcon(kBell, QString::fromLatin1(kLucide500)));
    EXPECT_TRUE(icon->isPlaying());
    EXPECT_GE(state().elapsedSeconds(), before);  // not restarted
    // A replay value while the motion shows does not restart it either.
    icon->setReplayValue(7);
    EXPECT_GE(state().elapsedSeconds(), before);
}

TEST(IconMotionLength, TwoTracksRunHalfASecondAndTheLeadAddsEightyMilliseconds) {
    setReducedMotionOverride(false);
    IconMotionGroup root({}, {IconMotionTrack(IconMotionProperty::rotate, {0, 10, 0}, 0.4),
                              IconMotionTrack(IconMotionProperty::y, {0, 2, 0}, 0.3).after(0.2)});
    const IconMotionRef definition = IconMotion::wholeIcon(root, motionForCodePoint(kSearch)->shapes());
    EXPECT_NEAR(motionLength(*definition), 0.5, 1e-9);
    QWidget control;
    control.resize(40, 40);
    auto* wrapper = new LineIconMotionWrapper(definition, new QWidget, 24, &control);
    wrapper->setFixedSize(40, 40);
    ASSERT_TRUE(test::showAwayFromPointer(control));
    wrapper->play(false);
    EXPECT_NEAR(wrapper->playState().total(), 0.5, 1e-9);
    wrapper->playState().stopAndReset();
    wrapper->play(true);
    EXPECT_NEAR(wrapper->playState().total(), 0.58, 1e-9);
    EXPECT_FALSE(wrapper->playState().isPlaying());  // still in its lead
    setReducedMotionOverride(std::nullopt);
}

TEST(IconMotionLength, HasIconMotionNeedsShapesAndAMovingTrack) {
    const auto shapes = motionForCodePoint(kSearch)->shapes();
    EXPECT_TRUE(hasIconMotion(*motionForCodePoint(kStarCodePoint)));
    EXPECT_FALSE(hasIconMotion(*IconMotion::wholeIcon(IconMotionGroup({}, {}), shapes)));
    // A track that holds its rest value the whole time moves nothing.
    IconMotionGroup still({}, {IconMotionTrack(IconMotionProperty::scale, {1, 1}, 0.3)});
    EXPECT_FALSE(hasIconMotion(*IconMotion::wholeIcon(still, shapes)));
    IconMotionGroup moving({}, {IconMotionTrack(IconMotionProperty::scale, {1, 1.2, 1}, 0.3)});
    EXPECT_TRUE(hasIconMotion(*IconMotion::wholeIcon(moving, shapes)));
}
