#pragma once

#include <QString>
#include <optional>
#include <variant>

#include "core/person.h"
#include "core/state_container.h"

namespace kesto {

// Start-up has not decided yet.
struct SessionRestoring {
    bool operator==(const SessionRestoring&) const = default;
};

// No usable session; the message is shown on the login screen.
struct SessionSignedOut {
    std::optional<QString> message;
    bool operator==(const SessionSignedOut&) const = default;
};

// Signed in; with mustChangePassword only the password change is allowed.
struct SessionSignedIn {
    UserProfile user;
    bool mustChangePassword = false;
    bool operator==(const SessionSignedIn&) const = default;
};

using SessionState = std::variant<SessionRestoring, SessionSignedOut, SessionSignedIn>;

inline const QString kSessionExpiredMessage = QStringLiteral("다시 로그인해 주세요");

// The session everything that belongs to a user watches.
class SessionNotifier : public Notifier<SessionState> {
public:
    SessionNotifier() : Notifier<SessionState>(SessionRestoring{}) {}

    // The server refused the refresh token; the caller has already invalidated the tokens.
    void expireSession();
    // For the sign-in, restore and sign-out operations.
    void setSession(SessionState next) { setState(std::move(next)); }

    // Set when the start-up check could not reach the server.
    bool offlineRestore() const { return offlineRestore_; }
    void setOfflineRestore(bool on) { offlineRestore_ = on; }

private:
    bool offlineRestore_ = false;
};

extern const NotifierProvider<SessionNotifier> sessionProvider;

}  // namespace kesto
