#pragma once

#include <QEasingCurve>
#include <QObject>

#include "core/bind.h"
#include <chrono>
#include <optional>

class QVariantAnimation;
class QWidget;

namespace kesto {

// True when motion is reduced: a test override first, then the environment variable
// KESTO_REDUCED_MOTION ("0" off, anything else on), then what the desktop asks for; false when
// none of them says. Every animated view then jumps to its end state.
bool isReducedMotion();
void setReducedMotionOverride(std::optional<bool> reduced);

// The desktop's wish for reduced motion, kept by whoever reads the desktop (the settings portal
// on Linux, the client-area animation setting on Windows); none while the desktop says nothing.
class ReducedMotionSetting : public QObject {
    Q_OBJECT
public:
    static ReducedMotionSetting& instance();
    std::optional<bool> desktopValue() const { return desktop_; }
    void setDesktopValue(std::optional<bool> reduced);

    // isReducedMotion() may answer otherwise from now on. Views follow it through bindView().
    Changes changes;

private:
    friend void setReducedMotionOverride(std::optional<bool>);
    std::optional<bool> desktop_;
};

// The standard animation length: 0 under reduced motion, else 200 ms.
std::chrono::milliseconds motionDuration();

// The four cubic curves every animation uses.
QEasingCurve cubicCurve(double x1, double y1, double x2, double y2);
QEasingCurve easeOutCubic();   // (0.215, 0.61, 0.355, 1)
QEasingCurve easeInOutCubic(); // (0.645, 0.045, 0.355, 1)
QEasingCurve easeOut();        // (0, 0, 0.58, 1)
QEasingCurve easeIn();         // (0.42, 0, 1, 1)

// The part of [begin, end] that t has covered, 0 to 1: for staged animations.
double intervalOf(double t, double begin, double end);

// A value between 0 and 1 that runs to a target over (a share of) a fixed duration.
// Under reduced motion every run jumps to its end value at once; a repeating run does not start
// (and both stop so when reduced motion is switched on while they run).
class MotionController : public QObject {
    Q_OBJECT
public:
    enum class Status { dismissed, forward, reverse, completed };

    explicit MotionController(std::chrono::milliseconds duration, QObject* parent = nullptr);

    double value() const { return value_; }
    Status status() const { return status_; }
    bool isAnimating() const;
    std::chrono::milliseconds duration() const { return duration_; }
    // Timers that merely look like animations (countdowns) keep running under reduced motion.
    void setFollowsReducedMotion(bool follows) { followsReducedMotion_ = follows; }
    void setDuration(std::chrono::milliseconds d) { duration_ = d; }

    // Jumps to v and stops any run.
    void setValue(double v);
    // Runs to 1 (to 0) from `from` or from where it is, over the remaining share of the duration.
    void forward(std::optional<double> from = {});
    void reverse(std::optional<double> from = {});
    // Runs to target over `duration`, or the share of the full duration the distance needs.
    void animateTo(double target, std::optional<std::chrono::milliseconds> duration = {},
                   const QEasingCurve& curve = QEasingCurve::Linear);
    // Runs from 0 to 1 again and again until stopped.
    void repeat();
    void stop();

signals:
    void valueChanged(double value);
    void statusChanged(kesto::MotionController::Status status);

private:
    void run(double target, std::chrono::milliseconds d, const QEasingCurve& curve, bool loop);
    void setStatus(Status s);
    void setValueInternal(double v);

    std::chrono::milliseconds duration_;
    double value_ = 0;
    Status status_ = Status::dismissed;
    double target_ = 0;
    bool looping_ = false;
    bool followsReducedMotion_ = true;
    QVariantAnimation* animation_ = nullptr;
    Subscription reducedMotion_;
};

// A widget's fixed height run to a new value (a panel growing with its content): over the
// duration with easeOutCubic, at once under reduced motion or while nothing of it is shown. A
// widget inside another is hidden while its height is 0.
class HeightMotion : public QObject {
    Q_OBJECT
public:
    HeightMotion(QWidget* target, std::chrono::milliseconds duration);
    void animateTo(int height);
    // Jumps to the height (a new width, nothing to watch grow).
    void jumpTo(int height);
    // The height becomes a ceiling the layout may squeeze down to the floor when space is short
    // (a list that scrolls); without one it is fixed.
    void setShrinkFloor(int floor) { floor_ = floor; }
    int targetHeight() const { return to_; }
    bool isAnimating() const;

private:
    void apply(int height);

    QWidget* target_;
    MotionController* motion_;
    int from_ = 0;
    int to_ = 0;
    std::optional<int> floor_;
};

}  // namespace kesto
