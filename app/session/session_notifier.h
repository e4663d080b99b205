#pragma once

// The session everything that belongs to a user watches: restoring at start-up, signed out
// (with the message the login screen shows), or signed in. Sign-in, the guest trial, the
// stored-session restore with its reconnect, and sign-out are its operations.

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <variant>

#include "core/async.h"
#include "core/person.h"
#include "core/state_container.h"

namespace kesto {

struct LoginResult;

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
// A restore that failed for another reason than the server's answer.
inline const QString kRestoreFailedMessage = QStringLiteral("저장된 로그인 정보를 확인하지 못했습니다. 다시 로그인해 주세요");

// "mustChangePassword." followed by the employee number.
QString mustChangePasswordKey(const QString& employeeNo);
// The sign-out that could neither queue its revocation nor delete the tokens (a preference).
inline const QString kUnfinishedSignOutKey = QStringLiteral("unfinishedSignOut");

class SessionNotifier : public Notifier<SessionState>, public std::enable_shared_from_this<SessionNotifier> {
public:
    // Without a container only the state itself works (the operations need the services).
    explicit SessionNotifier(Container* container = nullptr);

    // The server refused the refresh token; the caller has already invalidated the tokens.
    void expireSession();
    // For the sign-in, restore and sign-out operations.
    void setSession(SessionState next) { setState(std::move(next)); }
    const SessionSignedIn* signedIn() const { return std::get_if<SessionSignedIn>(&state()); }

    // Set when the start-up check could not reach the server.
    bool offlineRestore() const { return offlineRestore_; }
    void setOfflineRestore(bool on) { offlineRestore_ = on; }

    // Sign-in with the employee number and password; DeviceLimitError when the account has too
    // many devices, ApiError for the server's refusals.
    QCoro::Task<void> signIn(QString employeeNo, QString password, std::optional<QString> replaceDeviceId = std::nullopt);
    // Stores the tokens, drops this device's queued revocations on that server, signs in.
    QCoro::Task<void> completeSignIn(LoginResult result, QString deviceId, QUrl server);
    QCoro::Task<void> startGuestDemo();
    // Never waits for the server; true when the local tokens were deleted.
    QCoro::Task<bool> logout(std::optional<QString> notice = std::nullopt);

    // The start-up decision; runs once.
    QCoro::Task<void> restore();
    QCoro::Task<void> applySignIn(UserProfile user);
    bool canReconnect() const;
    // One reconnect of the stored session at a time.
    QCoro::Task<void> retryStoredSession();
    QCoro::Task<void> checkStoredSession();

    // Replaces the signed-in user's profile when the ids match.
    void updateSignedInProfile(const UserProfile& user);
    // The first-login password change is done.
    void completePasswordChange();

    // The container is going away: operations still running stop touching it.
    void detach() { container_ = nullptr; }

private:
    Container& container() const;
    QCoro::Task<bool> finishUnfinishedSignOut(std::optional<QString>& notice);

    Container* container_;
    bool offlineRestore_ = false;
    bool restoreStarted_ = false;
    SingleFlight<void> reconnect_;
};

// Made on first read; the start-up restore starts right after, on the next turn of the loop.
extern const NotifierProvider<SessionNotifier> sessionProvider;
// The signed-in user's id, else none.
extern const Provider<std::optional<QString>> currentUserIdProvider;
// Signed in, no password change demanded, and the app lock does not cover the app.
extern const Provider<bool> sessionReadyProvider;

}  // namespace kesto
