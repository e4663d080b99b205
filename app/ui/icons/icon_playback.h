#pragma once

#include "ui/icons/icon_motion.h"
#include "ui/icons/icon_motion_trigger_region.h"
#include "ui/icons/line_icon_motion_painter.h"

#include <QAbstractAnimation>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kesto {

// The clock of one play: runs from 0 to its duration and reports every tick.
class IconMotionClock : public QAbstractAnimation {
    Q_OBJECT
public:
    using QAbstractAnimation::QAbstractAnimation;
    void setDurationMs(int ms) { duration_ = std::max(1, ms); }
    int duration() const override { return duration_; }
    double value() const { return double(currentTime()) / duration_; }

signals:
    void ticked();

protected:
    void updateCurrentTime(int) override { emit ticked(); }

private:
    int duration_ = 1;
};

// The play cycle of an animated icon: rest, lead-in (clock running, elapsed below 0, glyph
// still shown), playing, rest again. Owned by its view; repaints the view while it plays.
class IconPlayback : public QObject, public ElapsedTimeSource {
    Q_OBJECT
public:
    static constexpr double kLeadIn = 0.08;

    explicit IconPlayback(QWidget* view);
    ~IconPlayback() override;

    void setDefinition(IconMotionRef definition) { definition_ = std::move(definition); }
    const IconMotionRef& definition() const { return definition_; }

    // Starts the motion unless the view is hidden, there is no motion, motion is reduced, or a
    // play is already under way (a hover during a hover's lead-in waits, a press does not).
    void play(bool leadIn = false);
    // Cancels a motion still in its lead-in; one already playing runs to its end.
    void stopIfWaiting();
    // Back to rest at once.
    void stopAndReset();
    // Plays the current definition again from its beginning, without lead-in.
    void restart();
    // Fits a running lead-in to the current definition's length.
    void retime();

    bool isPlaying() const { return playing_; }
    bool isRunning() const { return clock_ && clock_->state() == QAbstractAnimation::Running; }
    bool hasController() const { return clock_ != nullptr; }
    double elapsedSeconds() const override;
    double leadIn() const { return leadIn_; }
    double total() const { return total_; }
    double controllerValue() const { return clock_ ? clock_->value() : 0; }

    IconMotionTriggerRegion* region() const { return region_; }
    // Joins the nearest enclosing trigger region, leaving the previous one.
    void updateRegistration();

signals:
    void ticked();
    void playingChanged(bool playing);

private:
    void start(double leadIn);
    void onTick();
    void setPlaying(bool playing);

    QPointer<QWidget> view_;
    IconMotionRef definition_;
    IconMotionClock* clock_ = nullptr;
    double leadIn_ = 0;
    double total_ = 0;
    bool playing_ = false;
    QPointer<IconMotionTriggerRegion> region_;
};

}  // namespace kesto
