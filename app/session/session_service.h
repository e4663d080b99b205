#pragma once

// Sign-out never waits for the server: the revocation of the signed-out session's refresh token
// waits in a queue in the secure key store ("pendingRevokes") and is sent later, one entry after
// the other, after every sign-out, start-up and sign-in. A sign-in pauses the queue so that no
// revocation races the new session.

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/api_client.h"
#include "core/async.h"
#include "core/config.h"
#include "core/json.h"
#include "core/service_holders.h"
#include "core/state_container.h"
#include "secure_storage/secure_store.h"
#include "core/token_store.h"
#include "core/clock.h"

namespace kesto {

// One queued sign-out.
struct PendingRevocation {
    TokenPair tokens;
    QUrl server;
    std::optional<QString> deviceId;
    std::optional<QString> notice;  // shown again when the next start finds the sign-out half done
    QDateTime createdAt = systemClock()->now();

    // {access, refresh, server, deviceId?, notice?, createdAt (ms since 1970)}.
    Json toJson() const;
    // FormatError unless an object with the required keys.
    static PendingRevocation fromJson(const Json& json);
    // Its deviceId, else the one its access token claims.
    std::optional<QString> effectiveDeviceId() const;
};

enum class RevocationOutcome { revoked, invalid, failed };

// The device signed in now and its server.
struct SessionIdentity {
    QString deviceId;
    QUrl server;
    std::optional<QString> refreshToken;  // of the stored session, when known
};
using IdentitySource = std::function<QCoro::Task<std::optional<SessionIdentity>>()>;

// Equal once trailing "/" characters are removed from both texts.
bool sameServer(const QUrl& a, const QUrl& b);
// The `did` claim of a JWT-shaped access token; none for anything else.
std::optional<QString> deviceIdFromToken(const QString& accessToken);

// Clean-ups that features run before a sign-out.
class SignOutHooks {
public:
    using Hook = std::function<QCoro::Task<void>()>;
    int add(Hook hook);
    void remove(int id) { hooks_.erase(id); }
    std::vector<Hook> all() const;

private:
    int next_ = 1;
    std::map<int, Hook> hooks_;
};

extern const Provider<std::shared_ptr<SignOutHooks>> signOutHooksProvider;
// The same kind of set for quitting: the program's quit runs it (runSignOutHooks) before it ends.
extern const Provider<std::shared_ptr<SignOutHooks>> quitHooksProvider;
// Starts every hook at once, each limited in time; failures and late hooks are ignored.
QCoro::Task<void> runSignOutHooks(std::shared_ptr<SignOutHooks> hooks,
                                  std::chrono::milliseconds limit = std::chrono::seconds(5),
                                  std::shared_ptr<Clock> clock = nullptr);

// One revocation: the logout with the entry's access token, with one refresh when it expired.
QCoro::Task<RevocationOutcome> revokeEntry(std::shared_ptr<ApiClient> client, TokenPair tokens,
                                           std::function<bool()> signingIn,
                                           std::function<void(TokenPair)> onNewTokens, QUrl server);

class SessionService : public std::enable_shared_from_this<SessionService> {
public:
    static inline const QString kQueueKey = QStringLiteral("pendingRevokes");

    SessionService(std::shared_ptr<SecureStore> store, ApiClientFactory makeClient, IdentitySource identity);
    SessionService(const SessionService&) = delete;
    SessionService& operator=(const SessionService&) = delete;

    // Works the queue off; entries that fail stay. With extra entries while a flush runs, a new
    // one follows it; without, the running one is shared.
    QCoro::Task<void> flush(std::vector<PendingRevocation> extra = {});

    // Queue edits, each under the queue's lock.
    QCoro::Task<void> enqueue(PendingRevocation entry);
    QCoro::Task<void> remove(QString refreshToken);
    QCoro::Task<void> replace(QString oldRefreshToken, PendingRevocation entry);
    // None also when the queue cannot be read (logged).
    QCoro::Task<std::optional<PendingRevocation>> findByRefreshToken(QString refreshToken);

    // The stored queue, oldest first; each read and write limited to 10 seconds.
    QCoro::Task<std::vector<PendingRevocation>> readQueue();
    QCoro::Task<void> writeQueue(std::vector<PendingRevocation> entries);

    template <class F>
    auto runExclusive(F operation) -> decltype(operation()) {
        auto guard = co_await lock_.acquire();
        co_return co_await operation();
    }

    // Around a sign-in: no flush starts, a running one stops before its next entry; one still
    // running after the wait limit loses its client.
    QCoro::Task<void> pauseForSignIn();
    // With the new session's identity, its device's queued revocations on that server go first.
    QCoro::Task<void> resumeAfterSignIn(std::optional<SessionIdentity> signedIn = std::nullopt);

    bool signingIn() const { return signingIn_; }
    bool flushRunning() const { return flushes_.running(); }
    std::chrono::milliseconds signInWaitLimit() const { return signInWait_; }
    void setSignInWaitLimit(std::chrono::milliseconds limit) { signInWait_ = limit; }

private:
    QCoro::Task<void> runFlush(std::vector<PendingRevocation> extra);
    QCoro::Task<void> removeForFlush(QString refreshToken);
    QCoro::Task<void> replaceForFlush(QString oldRefreshToken, PendingRevocation entry);

    std::shared_ptr<SecureStore> store_;
    ApiClientFactory makeClient_;
    IdentitySource identity_;
    AsyncLock lock_;
    // One flush at a time: callers join the running one; new entries start one after it.
    SingleFlight<void> flushes_;
    std::shared_ptr<ApiClient> flushClient_;
    bool signingIn_ = false;
    std::chrono::milliseconds signInWait_{std::chrono::seconds(5)};
};

// The identity of the session stored now: the token's device id, else the stored session
// device id; none without tokens or device id.
QCoro::Task<std::optional<SessionIdentity>> currentSessionIdentity(std::shared_ptr<TokenStore> tokens,
                                                                   std::shared_ptr<SecureStore> store, AppConfig config);

extern const Provider<std::shared_ptr<SessionService>> sessionServiceProvider;

}  // namespace kesto
