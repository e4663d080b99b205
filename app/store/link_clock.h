#pragma once

// The clock and timers of the realtime link and the chat services. Injected, so that tests
// can move time by hand instead of waiting real seconds.

#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

namespace kesto {

// A running timer; cancelled when cancelled or destroyed.
class LinkTimer {
public:
    virtual ~LinkTimer() = default;
    virtual void cancel() = 0;
};
using LinkTimerHandle = std::unique_ptr<LinkTimer>;

class LinkClock {
public:
    virtual ~LinkClock() = default;
    virtual QDateTime now() const = 0;
    // `fire` runs once after `delay`, from the event loop (never inside this call).
    virtual LinkTimerHandle startTimer(std::chrono::microseconds delay, std::function<void()> fire) = 0;
    // `fire` runs every `interval` until cancelled.
    virtual LinkTimerHandle startRepeating(std::chrono::microseconds interval, std::function<void()> fire) = 0;
};

// The system clock with Qt timers.
std::shared_ptr<LinkClock> systemLinkClock();
// The system clock whose timers run `factor` times faster (load tests of the link).
std::shared_ptr<LinkClock> acceleratedLinkClock(double factor);

}  // namespace kesto
