#include "ui/input_timers.h"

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

FrameTicker::FrameTicker(std::function<void()> tick, QObject* parent) : QObject(parent) {
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, std::move(tick));
}

}  // namespace kesto
