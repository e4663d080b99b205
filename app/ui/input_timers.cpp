#include "ui/input_timers.h"

#include <QAbstractAnimation>

namespace kesto {

LongPress::LongPress(std::function<void()> held, QObject* parent) : QObject(parent), held_(std::move(held)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kHoldMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        fired_ = true;
        if (held_) held_();
    });
}

void LongPress::start() {
    fired_ = false;
    timer_.start();
}

// An animation without end whose every frame is a tick.
class FrameTicker::Frames : public QAbstractAnimation {
public:
    Frames(std::function<void()> tick, QObject* parent) : QAbstractAnimation(parent), tick_(std::move(tick)) {}
    int duration() const override { return -1; }
    bool starting = false;

protected:
    void updateCurrentTime(int) override {
        // Starting sets the time at once; the first tick is the next frame's.
        if (!starting && tick_) tick_();
    }

private:
    std::function<void()> tick_;
};

FrameTicker::FrameTicker(std::function<void()> tick, QObject* parent)
    : QObject(parent), frames_(new Frames(std::move(tick), this)) {}

void FrameTicker::start() {
    if (isActive()) return;
    frames_->starting = true;
    frames_->start();
    frames_->starting = false;
}

void FrameTicker::stop() { frames_->stop(); }

bool FrameTicker::isActive() const { return frames_->state() == QAbstractAnimation::Running; }

}  // namespace kesto
