#pragma once

// What the rest of the program reads of the app lock: whether it covers the app for the
// signed-in user. Only the phone build supports the lock; every other build is unsupported
// from the first read on and never covers anything.

#include <QString>
#include <optional>

#include "core/state_container.h"

namespace kesto {

struct AppLockState {
    bool supported = false;
    std::optional<QString> userId;
    bool enabled = false;
    bool locked = false;
    bool pending = false;
    bool biometrics = false;
    bool biometricsAvailable = false;
    int failures = 0;

    // While covered the app counts as not in use.
    bool covered() const { return locked || pending; }
    bool biometricUnlockOffered() const { return enabled && biometrics && biometricsAvailable; }

    static AppLockState unsupported() { return {}; }
    static AppLockState idle() {
        AppLockState s;
        s.supported = true;
        return s;
    }
    bool operator==(const AppLockState&) const = default;
};

class AppLockNotifier : public Notifier<AppLockState> {
public:
    AppLockNotifier() : Notifier<AppLockState>(AppLockState::unsupported()) {}
};

extern const NotifierProvider<AppLockNotifier> appLockProvider;

}  // namespace kesto
