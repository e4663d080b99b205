#pragma once

// How long the user has not touched keyboard or mouse, and a watcher that tells when that time
// crosses a threshold. On Windows the idle time is the session's last input (GetLastInputInfo);
// on X11 it comes from the screen-saver extension, on a GNOME Wayland session from Mutter's idle
// monitor over D-Bus; without either the user counts as active.

#include <QByteArray>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "core/state_container.h"

namespace kesto {

using IdleTimeReader = std::function<std::chrono::milliseconds()>;

// Milliseconds from a 32-bit tick of the last input to the current 32-bit tick, modulo 2^32:
// a counter that wrapped in between still gives the small true distance.
std::chrono::milliseconds idleTicksBetween(std::uint32_t lastInputTick, std::uint32_t nowTick);

// The system's idle time now. Windows: from the last input to the tick count now. Elsewhere:
// X11's screen-saver extension on the environment's DISPLAY, else Mutter's idle monitor on the
// session bus, else zero.
std::chrono::milliseconds readSystemIdleTime();

// The X11 source alone, with its connection kept open; zero while the server or the
// extension is missing.
class X11IdleTime {
public:
    explicit X11IdleTime(const QByteArray& display = {});
    ~X11IdleTime();
    X11IdleTime(const X11IdleTime&) = delete;
    X11IdleTime& operator=(const X11IdleTime&) = delete;
    bool available() const { return display_ != nullptr && hasExtension_; }
    std::chrono::milliseconds read() const;

private:
    void* display_ = nullptr;  // Display*
    bool hasExtension_ = false;
};

// Polls the reader every period; `idleChanged` fires only when idle (idle time at or above
// the threshold) differs from what it last said. A failing read changes nothing.
class IdleWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kDefaultThreshold{600};
    static constexpr std::chrono::seconds kDefaultPeriod{15};

    IdleWatcher(IdleTimeReader reader, std::shared_ptr<Clock> clock,
                std::chrono::milliseconds threshold = kDefaultThreshold, std::chrono::milliseconds period = kDefaultPeriod);
    ~IdleWatcher() override;

    void poll();
    // Stops the timer; nothing is emitted afterwards.
    void stop();
    bool idle() const { return idle_; }

signals:
    void idleChanged(bool idle);

private:
    IdleTimeReader reader_;
    std::chrono::milliseconds threshold_;
    bool idle_ = false;
    bool stopped_ = false;
    TimerHandle timer_;
};

// The idle-time reader both watchers use (tests replace it).
extern const Provider<IdleTimeReader> idleTimeReaderProvider;

// True while the user has given input within the last two minutes; starts true.
class UserPresentNotifier : public Notifier<bool> {
public:
    UserPresentNotifier() : Notifier(true) {}
    void set(bool present) { setState(present); }
};
extern const NotifierProvider<UserPresentNotifier> userActiveProvider;

}  // namespace kesto
