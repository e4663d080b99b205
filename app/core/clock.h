#pragma once

// The one clock and timer source: the realtime link, the outbox, the frame, the app lock, the
// async toolkit's time limits and sleeps and the HTTP exchanges' time-outs read time and start
// timers through it. Injected, so that tests can move time by hand instead of waiting real
// seconds. It sits below the async toolkit and the state container (only the holder's
// declaration names the container's Provider).

#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

namespace kesto {

template <class T>
class Provider;

// A running timer; cancelled when cancelled or destroyed.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void cancel() = 0;
};
using TimerHandle = std::unique_ptr<ClockTimer>;

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // `fire` runs once after `delay`, from the event loop (never inside this call).
    virtual TimerHandle startTimer(std::chrono::microseconds delay, std::function<void()> fire) = 0;
    // `fire` runs every `interval` until cancelled.
    virtual TimerHandle startRepeating(std::chrono::microseconds interval, std::function<void()> fire) = 0;
};

// The system clock with Qt timers.
std::shared_ptr<Clock> systemClock();
// The system clock whose timers run `factor` times faster (load tests of the link).
std::shared_ptr<Clock> acceleratedClock(double factor);

// The clock in force (tests replace it); reading it needs core/state_container.h.
extern const Provider<std::shared_ptr<Clock>> clockProvider;

}  // namespace kesto
