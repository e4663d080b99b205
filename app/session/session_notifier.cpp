#include "session/session_notifier.h"

#include <QCryptographicHash>
#include <QTimer>

#include "core/api_error.h"
#include "core/config.h"
#include "core/log.h"
#include "core/service_holders.h"
#include "core/platform_kind.h"
#include "secure_storage/platform_secure_store.h"
#include "session/app_lock_state.h"
#include "session/auth_api.h"
#include "session/device_identity.h"
#include "session/session_service.h"
#include "core/clock.h"

namespace kesto {

namespace {

constexpr std::chrono::milliseconds kDeviceIdTimeLimit = std::chrono::seconds(5);

QString describeCurrent() { return describeException(std::current_exception()); }

// What a session operation works with, read from the container as the operation starts.
struct Services {
    std::shared_ptr<TokenStore> tokens;
    std::shared_ptr<SessionService> queue;
    std::shared_ptr<AuthApi> auth;
    std::shared_ptr<SecureStore> keyStore;
    AppConfig config;
};

Services servicesOf(Container& c) {
    std::shared_ptr<SecureStore> store = c.read(secureStoreProvider);
    if (!store) store = makePlatformSecureStore();
    return {c.read(tokenStoreProvider), c.read(sessionServiceProvider), c.read(authApiProvider), std::move(store),
            c.read(appConfigProvider)};
}

bool isApiError(std::exception_ptr error, int status, const char* code) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.status() == status && e.code() == QLatin1String(code);
    } catch (...) {
        return false;
    }
}

// A 409 "device_limit" becomes DeviceLimitError with the server's list; a list that cannot be
// read leaves the server's own refusal (its message still tells the user why).
std::exception_ptr deviceLimitFrom(std::exception_ptr error, PlatformKind platform) {
    if (platform == PlatformKind::web || !isApiError(error, 409, "device_limit")) return error;
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        try {
            return std::make_exception_ptr(DeviceLimitError(readDeviceList(json::field(e.details(), "devices"))));
        } catch (...) {
            logDebugLine(QStringLiteral("기기 목록을 읽지 못했습니다: "), describeCurrent());
        }
    }
    return error;
}

// What remembers a sign-out whose tokens could be neither queued for revocation nor deleted:
// the SHA-256 of the refresh token (never the token itself; none when the tokens could not be
// read) and the notice.
struct UnfinishedSignOut {
    std::optional<QString> refreshHash;
    std::optional<QString> notice;
};

QString refreshHash(const QString& refreshToken) {
    return QString::fromLatin1(QCryptographicHash::hash(refreshToken.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<UnfinishedSignOut> readUnfinishedSignOut(const Preferences& prefs) {
    const std::optional<QString> text = prefs.getString(kUnfinishedSignOutKey);
    if (!text) return std::nullopt;
    UnfinishedSignOut mark;
    try {
        const Json j = json::parse(text->toUtf8());
        mark.refreshHash = json::optString(j, "refreshHash");
        mark.notice = json::optString(j, "notice");
    } catch (const FormatError&) {
        // Unreadable: it still says that a sign-out did not finish.
    }
    return mark;
}

void rememberUnfinishedSignOut(Preferences& prefs, const std::optional<TokenPair>& tokens,
                               const std::optional<QString>& notice) {
    Json j = Json::object();
    if (tokens) j["refreshHash"] = json::sstr(refreshHash(tokens->refreshToken));
    if (notice) j["notice"] = json::sstr(*notice);
    if (!prefs.setString(kUnfinishedSignOutKey, QString::fromUtf8(json::dump(j))))
        logDebugLine(QStringLiteral("로그아웃 기록을 남기지 못했습니다: "), QStringLiteral("preferences not written"));
}

// The queue entry for the tokens of a session being signed out.
QCoro::Task<PendingRevocation> revocationFor(TokenPair tokens, AppConfig config, std::shared_ptr<SecureStore> store,
                                             std::optional<QString> notice) {
    PendingRevocation entry;
    entry.tokens = tokens;
    entry.server = storedServerUrl(config);
    entry.deviceId = deviceIdFromToken(tokens.accessToken);
    if (!entry.deviceId) {
        DeviceIdStore ids(store);
        try {
            entry.deviceId = co_await withTimeout(ids.readSessionDeviceId(), kDeviceIdTimeLimit);
        } catch (...) {
            entry.deviceId.reset();
        }
    }
    entry.notice = notice;
    entry.createdAt = systemClock()->now();
    co_return entry;
}

}  // namespace

QString mustChangePasswordKey(const QString& employeeNo) { return QStringLiteral("mustChangePassword.") + employeeNo; }

SessionNotifier::SessionNotifier(Container* container) : Notifier<SessionState>(SessionRestoring{}), container_(container) {}

Container& SessionNotifier::container() const {
    if (!container_ || container_->disposed()) throw StateError("the session's container is gone");
    return *container_;
}

void SessionNotifier::expireSession() {
    offlineRestore_ = false;
    setState(SessionSignedOut{kSessionExpiredMessage});
}

void SessionNotifier::updateSignedInProfile(const UserProfile& user) {
    const SessionSignedIn* now = signedIn();
    if (!now || now->user.id != user.id) return;
    setState(SessionSignedIn{user, now->mustChangePassword});
}

void SessionNotifier::completePasswordChange() {
    const SessionSignedIn* now = signedIn();
    if (!now) return;
    const SessionSignedIn next{now->user, false};
    if (auto prefs = container().read(appConfigProvider).preferences) prefs->remove(mustChangePasswordKey(next.user.employeeNo));
    setState(next);
}

// ---- sign-in -------------------------------------------------------------------------------

QCoro::Task<void> SessionNotifier::signIn(QString employeeNo, QString password, std::optional<QString> replaceDeviceId) {
    auto self = shared_from_this();
    offlineRestore_ = false;
    const Services s = servicesOf(container());
    const PlatformKind platform = container().read(platformKindProvider);
    const DeviceDescription description = co_await describeThisDevice(container());
    DeviceIdStore ids(s.keyStore);
    LoginDevice device;
    device.id = co_await ids.idForAccount(employeeNo);
    device.description = description;
    const QUrl server = storedServerUrl(s.config);
    std::shared_ptr<SessionService> service = s.queue;
    std::shared_ptr<AuthApi> auth = s.auth;

    co_await service->pauseForSignIn();
    std::optional<LoginResult> result;
    std::exception_ptr failure;
    try {
        result = co_await auth->login(device, employeeNo, password, replaceDeviceId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && isApiError(failure, 409, "device_conflict")) {
        // The id is taken on the server: one more try with a new one.
        failure = nullptr;
        try {
            device.id = co_await ids.renewIdForAccount(employeeNo);
            result = co_await auth->login(device, employeeNo, password, replaceDeviceId);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        failure = deviceLimitFrom(failure, platform);
        co_await service->resumeAfterSignIn();
        std::rethrow_exception(failure);
    }
    try {
        co_await ids.rememberSignedIn(employeeNo, device.id);
    } catch (...) {
        logDebugLine(QStringLiteral("기기 id를 저장하지 못했습니다: "), describeCurrent());
    }
    co_await completeSignIn(std::move(*result), device.id, server);
}

QCoro::Task<void> SessionNotifier::completeSignIn(LoginResult result, QString deviceId, QUrl server) {
    auto self = shared_from_this();
    const Services s = servicesOf(container());
    std::shared_ptr<SessionService> service = s.queue;
    std::shared_ptr<TokenStore> tokens = s.tokens;
    std::shared_ptr<Preferences> prefs = s.config.preferences;
    // Arguments are named locals: g++ 12 destroys a temporary converted inside a co_await
    // expression twice.
    const TokenPair pair{result.accessToken, result.refreshToken};
    std::exception_ptr failure;
    try {
        co_await tokens->saveTokens(pair);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await service->resumeAfterSignIn();
        std::rethrow_exception(failure);
    }
    const std::optional<SessionIdentity> signedInNow = SessionIdentity{deviceId, server, std::nullopt};
    co_await service->resumeAfterSignIn(signedInNow);
    if (prefs) {
        prefs->remove(kUnfinishedSignOutKey);  // those tokens were replaced just now
        const QString key = mustChangePasswordKey(result.user.employeeNo);
        if (result.mustChangePassword) prefs->setBool(key, true);
        else prefs->remove(key);
    }
    setState(SessionSignedIn{result.user, result.mustChangePassword});
    runDetached(service->flush(), QStringLiteral("로그아웃 대기열을 보내지 못했습니다"));
}

QCoro::Task<void> SessionNotifier::startGuestDemo() {
    auto self = shared_from_this();
    offlineRestore_ = false;
    const Services s = servicesOf(container());
    const DeviceDescription description = co_await describeThisDevice(container());
    const LoginDevice device{newDeviceId(), description};  // never reused
    const QUrl server = storedServerUrl(s.config);
    std::shared_ptr<SessionService> service = s.queue;
    std::shared_ptr<AuthApi> auth = s.auth;
    DeviceIdStore ids(s.keyStore);

    co_await service->pauseForSignIn();
    std::optional<LoginResult> result;
    std::exception_ptr failure;
    try {
        result = co_await auth->guestLogin(device);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await service->resumeAfterSignIn();
        std::rethrow_exception(failure);
    }
    try {
        co_await ids.setSessionDeviceId(device.id);
    } catch (...) {
        logDebugLine(QStringLiteral("기기 id를 저장하지 못했습니다: "), describeCurrent());
    }
    co_await completeSignIn(std::move(*result), device.id, server);
}

// ---- sign-out ------------------------------------------------------------------------------

QCoro::Task<bool> SessionNotifier::logout(std::optional<QString> notice) {
    auto self = shared_from_this();
    std::shared_ptr<SignOutHooks> hooks = container().read(signOutHooksProvider);
    const Services s = servicesOf(container());
    std::shared_ptr<TokenStore> tokenStore = s.tokens;
    std::shared_ptr<SessionService> service = s.queue;
    std::shared_ptr<SecureStore> keyStore = s.keyStore;
    const AppConfig config = s.config;

    co_await runSignOutHooks(hooks);

    std::exception_ptr failure;
    std::optional<TokenPair> tokens;
    std::optional<PendingRevocation> entry;
    bool queued = false;
    try {
        tokens = co_await tokenStore->readTokens();
        if (tokens) {
            entry = co_await revocationFor(*tokens, config, keyStore, notice);
            try {
                co_await service->enqueue(*entry);
                queued = true;
            } catch (...) {
                logDebugLine(QStringLiteral("서버 로그아웃 기록을 남기지 못했습니다: "), describeCurrent());
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Even when the tokens could not be read, whatever is stored must go.
    bool cleared = false;
    try {
        co_await tokenStore->clear();
        cleared = true;
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) logDebugLine(QStringLiteral("로그인 정보를 지우지 못했습니다: "), describeException(failure));
    // Neither queued nor deleted: without a mark the next start would take the tokens for a
    // live session and sign the user in again.
    if (!cleared && !queued && config.preferences) rememberUnfinishedSignOut(*config.preferences, tokens, notice);

    offlineRestore_ = false;
    setState(SessionSignedOut{notice});
    if (entry) {
        std::vector<PendingRevocation> extra{*entry};
        runDetached(service->flush(std::move(extra)), QStringLiteral("로그아웃 대기열을 보내지 못했습니다"));
    }
    co_return !failure;
}

// ---- restore and reconnect -----------------------------------------------------------------

QCoro::Task<void> SessionNotifier::restore() {
    if (restoreStarted_) co_return;
    restoreStarted_ = true;
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        const Services s = servicesOf(container());
        std::shared_ptr<TokenStore> tokenStore = s.tokens;
        std::shared_ptr<SessionService> service = s.queue;
        std::shared_ptr<AuthApi> auth = s.auth;
        std::shared_ptr<SecureStore> keyStore = s.keyStore;
        const AppConfig config = s.config;

        const std::optional<TokenPair> tokens = co_await tokenStore->readTokens();
        std::optional<PendingRevocation> unfinished;
        if (tokens) unfinished = co_await service->findByRefreshToken(tokens->refreshToken);

        std::optional<UnfinishedSignOut> mark;
        if (config.preferences) mark = readUnfinishedSignOut(*config.preferences);
        if (!unfinished && tokens && mark && (!mark->refreshHash || *mark->refreshHash == refreshHash(tokens->refreshToken))) {
            // A sign-out that could neither queue nor delete: queue the revocation now.
            PendingRevocation entry = co_await revocationFor(*tokens, config, keyStore, mark->notice);
            try {
                co_await service->enqueue(entry);
            } catch (...) {
                logDebugLine(QStringLiteral("서버 로그아웃 기록을 남기지 못했습니다: "), describeCurrent());
            }
            unfinished = entry;
        }

        if (unfinished) {
            bool cleared = false;
            try {
                co_await tokenStore->clear();
                cleared = true;
            } catch (...) {
                logDebugLine(QStringLiteral("로그인 정보를 지우지 못했습니다: "), describeCurrent());
            }
            if (cleared && mark) config.preferences->remove(kUnfinishedSignOutKey);
            setState(SessionSignedOut{unfinished->notice});
            std::vector<PendingRevocation> extra{*unfinished};
            runDetached(service->flush(std::move(extra)), QStringLiteral("로그아웃 대기열을 보내지 못했습니다"));
            co_return;
        }
        if (mark) config.preferences->remove(kUnfinishedSignOutKey);  // about tokens no longer stored

        runDetached(service->flush(), QStringLiteral("로그아웃 대기열을 보내지 못했습니다"));
        if (!tokens) {
            setState(SessionSignedOut{});
            co_return;
        }
        const UserProfile profile = co_await auth->fetchMe();
        co_await applySignIn(profile);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !std::holds_alternative<SessionRestoring>(state())) co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& e) {
        offlineRestore_ = e.isNetwork();
        setState(SessionSignedOut{e.isNetwork() ? std::optional<QString>(e.message()) : std::nullopt});
    } catch (...) {
        // A key store that failed or a profile that could not be read: the login screen, not
        // "/restoring" for ever.
        logError(QStringLiteral("저장된 로그인을 확인하지 못했습니다"), failure);
        setState(SessionSignedOut{kRestoreFailedMessage});
    }
}

QCoro::Task<void> SessionNotifier::applySignIn(UserProfile user) {
    auto self = shared_from_this();
    const Services s = servicesOf(container());
    DeviceIdStore ids(s.keyStore);
    try {
        co_await ids.migrateLegacyId(user.employeeNo);
    } catch (...) {
        logDebugLine(QStringLiteral("기기 id를 정리하지 못했습니다: "), describeCurrent());
    }
    bool mustChange = false;
    if (auto prefs = s.config.preferences)
        mustChange = prefs->getBool(mustChangePasswordKey(user.employeeNo)).value_or(false);
    setState(SessionSignedIn{user, mustChange});
}

bool SessionNotifier::canReconnect() const {
    return offlineRestore_ && std::holds_alternative<SessionSignedOut>(state());
}

QCoro::Task<void> SessionNotifier::retryStoredSession() {
    if (!canReconnect()) co_return;
    auto self = shared_from_this();
    std::function<QCoro::Task<void>()> work = [self] { return self->checkStoredSession(); };
    co_await reconnect_.run(work);
}

QCoro::Task<void> SessionNotifier::checkStoredSession() {
    auto self = shared_from_this();
    const Services s = servicesOf(container());
    std::shared_ptr<TokenStore> tokenStore = s.tokens;
    std::shared_ptr<AuthApi> auth = s.auth;
    const std::optional<TokenPair> tokens = co_await tokenStore->readTokens();
    if (!tokens) {
        offlineRestore_ = false;
        co_return;
    }
    std::optional<UserProfile> profile;
    try {
        profile = co_await auth->fetchMe();
    } catch (const ApiError& e) {
        if (!e.isNetwork()) offlineRestore_ = false;  // with "network" a reconnect stays possible
    }
    if (!profile) co_return;
    if (offlineRestore_ && std::holds_alternative<SessionSignedOut>(state())) {
        offlineRestore_ = false;
        co_await applySignIn(*profile);
    }
}

// ---- holders -------------------------------------------------------------------------------

const NotifierProvider<SessionNotifier> sessionProvider{"sessionProvider", [](Ref& ref) {
    auto session = std::make_shared<SessionNotifier>(&ref.container());
    std::weak_ptr<SessionNotifier> weak = session;
    // A credential the server refuses for good, met by any API client, ends this session.
    const std::shared_ptr<AuthFailureHook> hook = ref.read(authFailureHookProvider);
    auto onAuthFailure = std::make_shared<const AuthFailureHook::Handler>([weak] {
        if (auto s = weak.lock()) s->expireSession();
    });
    hook->install(onAuthFailure);
    ref.onDispose([weak, hook, onAuthFailure] {
        hook->clear(onAuthFailure);
        if (auto s = weak.lock()) s->detach();
    });
    // Not inside the creation step: the holder must exist before the restore reads others.
    QTimer::singleShot(0, [weak] {
        auto s = weak.lock();
        if (s && std::holds_alternative<SessionRestoring>(s->state()))
            runDetached(s->restore(), QStringLiteral("저장된 로그인을 확인하지 못했습니다"));
    });
    return session;
}};

const Provider<std::optional<QString>> currentUserIdProvider{"currentUserIdProvider", [](Ref& ref) {
    const auto* signedIn = std::get_if<SessionSignedIn>(&ref.watch(sessionProvider));
    return signedIn ? std::optional<QString>(signedIn->user.id) : std::nullopt;
}};

const Provider<bool> sessionReadyProvider{"sessionReadyProvider", [](Ref& ref) {
    const SessionState& session = ref.watch(sessionProvider);
    const AppLockState& lock = ref.watch(appLockProvider);
    const auto* signedIn = std::get_if<SessionSignedIn>(&session);
    if (!signedIn || signedIn->mustChangePassword) return false;
    if (!lock.supported) return true;
    return lock.userId == signedIn->user.id && !lock.locked && !lock.pending;
}};

}  // namespace kesto
