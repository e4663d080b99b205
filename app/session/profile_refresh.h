#pragma once

// The signed-in user's profile after the realtime link reconnects: read again from "/api/me"
// and applied unless a newer profile arrived meanwhile or the chat session changed.

#include <QCoroTask>
#include <functional>
#include <memory>

#include "core/person.h"

namespace kesto {

class AuthApi;
class SessionNotifier;

// Kept by the holder that follows the chat session's realtime events.
class ProfileRefresher {
public:
    struct Reconnect {
        std::shared_ptr<AuthApi> auth;    // over the chat session's client
        std::function<bool()> isCurrent;  // that chat session is still the current one
        std::function<QCoro::Task<void>()> reloadUserPrefs;
        std::function<QCoro::Task<void>()> refreshFavorites;
    };

    explicit ProfileRefresher(std::shared_ptr<SessionNotifier> session) : session_(std::move(session)) {}

    // A profile update event for the signed-in user: applied at once, and a refresh that was
    // started earlier no longer overwrites it.
    void applyProfileEvent(const UserProfile& profile);
    QCoro::Task<void> refreshProfileAfterReconnect(Reconnect reconnect);
    int updates() const { return updates_; }

private:
    std::shared_ptr<SessionNotifier> session_;
    int updates_ = 0;
};

}  // namespace kesto
