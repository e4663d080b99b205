#pragma once

// The two idle watchers of the desktop: a short one (2 minutes) that says whether the user is
// at the machine, and a long one (10 minutes) that marks the user "away" automatically and
// "online" again when input returns, without touching the presence they chose. Plus the tray's
// unread count. The desktop start-up keeps all of them (and the presence carry-over) alive.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/state_container.h"

namespace kesto {

class IdleWatcher;

// Turns the long watcher's changes into automatic presence: "away" when idle, "online" when
// input returns after an automatic "away" only.
class AutoAwayController {
public:
    using Send = std::function<void(const QString& state)>;
    AutoAwayController(IdleWatcher& watcher, Send send);
    ~AutoAwayController();
    bool active() const { return active_; }
    // A new signed-in user: forgotten without sending anything.
    void reset() { active_ = false; }

private:
    void onIdle(bool idle);

    Send send_;
    bool active_ = false;
    std::unique_ptr<QObject> context_;
};

inline constexpr std::chrono::seconds kUserPresentThreshold{120};
inline constexpr std::chrono::seconds kUserPresentPeriod{3};

// Writes the user-present flag from a watcher of 120 s, polled every 3 s.
extern const BackgroundHolder userPresentWatcherProvider;
// The watcher of 600 s, polled every 15 s, with its controller.
extern const BackgroundHolder autoAwayProvider;

}  // namespace kesto
