#include "session/session_service.h"

#include <QCoroSignal>

#include "core/errors.h"
#include "core/log.h"
#include "secure_storage/platform_secure_store.h"
#include "session/device_identity.h"
#include "core/clock.h"

namespace kesto {

namespace {

constexpr std::chrono::milliseconds kQueueTimeLimit = std::chrono::seconds(10);
constexpr std::chrono::milliseconds kDeviceIdTimeLimit = std::chrono::seconds(5);
constexpr qint64 kMaxAgeMs = 30LL * 24 * 3600 * 1000;
// Far enough for any real moment, near enough for QDateTime.
constexpr std::int64_t kMsRange = 8'000'000'000'000'000LL;

const QString kLogoutPath = QStringLiteral("/api/auth/logout");

QString trimmedSlashes(QString text) {
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    return text;
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

RevocationOutcome logoutOutcome(int status, bool afterRefresh) {
    if (isSuccess(status)) return RevocationOutcome::revoked;
    if (status == 403 || status == 404 || (afterRefresh && status == 401)) return RevocationOutcome::invalid;
    return RevocationOutcome::failed;
}

QString describeCurrent() { return describeException(std::current_exception()); }

}  // namespace

// ---- entries -------------------------------------------------------------------------------

Json PendingRevocation::toJson() const {
    Json j = Json::object();
    j["access"] = json::sstr(tokens.accessToken);
    j["refresh"] = json::sstr(tokens.refreshToken);
    j["server"] = json::sstr(server.toString());
    if (deviceId) j["deviceId"] = json::sstr(*deviceId);
    if (notice) j["notice"] = json::sstr(*notice);
    j["createdAt"] = std::int64_t(createdAt.toMSecsSinceEpoch());
    return j;
}

PendingRevocation PendingRevocation::fromJson(const Json& j) {
    json::requireObject(j, "pending revocation");
    PendingRevocation e;
    e.tokens.accessToken = json::requireString(j, "access");
    e.tokens.refreshToken = json::requireString(j, "refresh");
    const QString server = json::requireString(j, "server");
    e.server = QUrl(server, QUrl::StrictMode);
    if (!e.server.isValid()) throw FormatError("pending revocation: the server is no address");
    e.deviceId = json::optString(j, "deviceId");
    e.notice = json::optString(j, "notice");
    const Json* created = json::field(j, "createdAt");
    const std::optional<std::int64_t> ms = created ? json::asInt(*created, -kMsRange, kMsRange) : std::nullopt;
    e.createdAt = ms ? QDateTime::fromMSecsSinceEpoch(*ms) : systemClock()->now();
    return e;
}

std::optional<QString> PendingRevocation::effectiveDeviceId() const {
    if (deviceId) return deviceId;
    return deviceIdFromToken(tokens.accessToken);
}

bool sameServer(const QUrl& a, const QUrl& b) { return trimmedSlashes(a.toString()) == trimmedSlashes(b.toString()); }

std::optional<QString> deviceIdFromToken(const QString& accessToken) {
    const QStringList parts = accessToken.split(QLatin1Char('.'));
    if (parts.size() != 3) return std::nullopt;
    QByteArray payload = parts[1].toLatin1();
    while (payload.size() % 4 != 0) payload.append('=');
    auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    try {
        const Json claims = json::parse(*decoded);
        const Json* did = json::field(claims, "did");
        if (did && did->is_string()) return json::qstr(did->get<std::string>());
    } catch (const FormatError&) {
    }
    return std::nullopt;
}

// ---- sign-out hooks ------------------------------------------------------------------------

int SignOutHooks::add(Hook hook) {
    const int id = next_++;
    hooks_[id] = std::move(hook);
    return id;
}

std::vector<SignOutHooks::Hook> SignOutHooks::all() const {
    std::vector<Hook> out;
    for (const auto& [id, hook] : hooks_) out.push_back(hook);
    return out;
}

const Provider<std::shared_ptr<SignOutHooks>> signOutHooksProvider{
    "signOutHooksProvider", [](Ref&) { return std::make_shared<SignOutHooks>(); }};
const Provider<std::shared_ptr<SignOutHooks>> quitHooksProvider{
    "quitHooksProvider", [](Ref&) { return std::make_shared<SignOutHooks>(); }};

namespace {
QCoro::Task<void> runOneHook(SignOutHooks::Hook hook, std::chrono::milliseconds limit, std::shared_ptr<Clock> clock) {
    try {
        co_await withTimeout(hook(), limit, nullptr, std::move(clock));
    } catch (...) {
        // A hook that fails or hangs must not hold up the sign-out.
    }
}
}  // namespace

QCoro::Task<void> runSignOutHooks(std::shared_ptr<SignOutHooks> hooks, std::chrono::milliseconds limit,
                                  std::shared_ptr<Clock> clock) {
    std::vector<QCoro::Task<void>> running;
    for (const auto& hook : hooks->all()) running.push_back(runOneHook(hook, limit, clock));  // all start now
    for (auto& task : running) co_await std::move(task);
}

// ---- one revocation ------------------------------------------------------------------------

QCoro::Task<RevocationOutcome> revokeEntry(std::shared_ptr<ApiClient> client, TokenPair tokens,
                                           std::function<bool()> signingIn,
                                           std::function<void(TokenPair)> onNewTokens, QUrl server) {
    try {
        if (signingIn()) co_return RevocationOutcome::failed;
        ApiRequest logout;
        logout.method = "POST";
        logout.path = kLogoutPath;
        logout.baseUri = server;
        const HttpResponse first = co_await client->sendOnce(logout, tokens.accessToken);
        if (first.status != 401) co_return logoutOutcome(first.status, false);

        // The access token has expired: one refresh, then the logout again.
        if (signingIn()) co_return RevocationOutcome::failed;
        ApiRequest refresh;
        refresh.method = "POST";
        refresh.path = kRefreshPath;
        refresh.baseUri = server;
        refresh.json = Json{{"refreshToken", json::sstr(tokens.refreshToken)}};
        const HttpResponse renewed = co_await client->sendOnce(refresh, std::nullopt);
        if (!isSuccess(renewed.status)) {
            const int s = renewed.status;
            co_return (s == 401 || s == 403 || s == 404) ? RevocationOutcome::invalid : RevocationOutcome::failed;
        }
        const Json body = ApiClient::decodeBody(renewed.text());
        const Json* access = json::field(body, "accessToken");
        if (!access || !access->is_string()) co_return RevocationOutcome::failed;
        const QString newAccess = json::qstr(access->get<std::string>());
        const Json* nextRefresh = json::field(body, "refreshToken");
        if (nextRefresh && nextRefresh->is_string() && onNewTokens)
            onNewTokens(TokenPair{newAccess, json::qstr(nextRefresh->get<std::string>())});
        if (signingIn()) co_return RevocationOutcome::failed;
        const HttpResponse second = co_await client->sendOnce(logout, newAccess);
        co_return logoutOutcome(second.status, true);
    } catch (const InsecureServerError&) {
        co_return RevocationOutcome::invalid;  // can never be sent from this build
    } catch (...) {
        co_return RevocationOutcome::failed;  // unreachable, refused pin, undecodable answer
    }
}

// ---- the queue -----------------------------------------------------------------------------

SessionService::SessionService(std::shared_ptr<SecureStore> store, ApiClientFactory makeClient, IdentitySource identity)
    : store_(std::move(store)), makeClient_(std::move(makeClient)), identity_(std::move(identity)) {}

QCoro::Task<std::vector<PendingRevocation>> SessionService::readQueue() {
    auto store = store_;
    const std::optional<QString> text = co_await withTimeout(store->read(kQueueKey), kQueueTimeLimit);
    std::vector<PendingRevocation> entries;
    if (!text || text->isEmpty()) co_return entries;
    Json doc;
    try {
        doc = json::parse(text->toUtf8());
    } catch (const FormatError&) {
        // The parser quotes what it read, and that holds tokens: keep them out of the logs.
        throw FormatError("pendingRevokes: not valid JSON");
    }
    if (!doc.is_array()) throw FormatError("pendingRevokes: expected a JSON list");
    for (const Json& item : doc) entries.push_back(PendingRevocation::fromJson(item));
    co_return entries;
}

QCoro::Task<void> SessionService::writeQueue(std::vector<PendingRevocation> entries) {
    auto store = store_;
    if (entries.empty()) {
        co_await withTimeout(store->remove(kQueueKey), kQueueTimeLimit);
        co_return;
    }
    Json list = Json::array();
    for (const auto& e : entries) list.push_back(e.toJson());
    const QString text = QString::fromUtf8(json::dump(list));
    co_await withTimeout(store->write(kQueueKey, text), kQueueTimeLimit);
}

// The edits are named locals: g++ 12 destroys the captures of a lambda written directly inside
// a co_await expression twice (and any temporary converted there).

QCoro::Task<void> SessionService::enqueue(PendingRevocation entry) {
    auto self = shared_from_this();
    auto edit = [this, entry]() -> QCoro::Task<void> {
        std::vector<PendingRevocation> list = co_await readQueue();
        std::erase_if(list, [&](const PendingRevocation& e) { return e.tokens.refreshToken == entry.tokens.refreshToken; });
        list.push_back(entry);
        co_await writeQueue(std::move(list));
    };
    co_await runExclusive(edit);
}

QCoro::Task<void> SessionService::remove(QString refreshToken) {
    auto self = shared_from_this();
    auto edit = [this, refreshToken]() -> QCoro::Task<void> {
        std::vector<PendingRevocation> list = co_await readQueue();
        const auto removed =
            std::erase_if(list, [&](const PendingRevocation& e) { return e.tokens.refreshToken == refreshToken; });
        if (removed > 0) co_await writeQueue(std::move(list));
    };
    co_await runExclusive(edit);
}

QCoro::Task<void> SessionService::replace(QString oldRefreshToken, PendingRevocation entry) {
    auto self = shared_from_this();
    auto edit = [this, oldRefreshToken, entry]() -> QCoro::Task<void> {
        std::vector<PendingRevocation> list = co_await readQueue();
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const PendingRevocation& e) { return e.tokens.refreshToken == oldRefreshToken; });
        if (it == list.end()) co_return;
        *it = entry;
        co_await writeQueue(std::move(list));
    };
    co_await runExclusive(edit);
}

QCoro::Task<std::optional<PendingRevocation>> SessionService::findByRefreshToken(QString refreshToken) {
    auto self = shared_from_this();
    auto find = [this, refreshToken]() -> QCoro::Task<std::optional<PendingRevocation>> {
        const std::vector<PendingRevocation> list = co_await readQueue();
        for (const auto& e : list)
            if (e.tokens.refreshToken == refreshToken) co_return e;
        co_return std::nullopt;
    };
    std::optional<PendingRevocation> found;
    try {
        found = co_await runExclusive(find);
    } catch (...) {
        logDebugLine(QStringLiteral("로그아웃 대기열을 읽지 못했습니다: "), describeCurrent());
    }
    co_return found;
}

// ---- flush ---------------------------------------------------------------------------------

QCoro::Task<void> SessionService::flush(std::vector<PendingRevocation> extra) {
    auto self = shared_from_this();
    if (signingIn_) co_return;
    const bool joins = extra.empty();
    // The flight keeps the service; a failure is logged and never reaches the callers.
    std::function<QCoro::Task<void>()> work = [self, extra = std::move(extra)]() -> QCoro::Task<void> {
        try {
            co_await self->runFlush(extra);
        } catch (...) {
            logError(QStringLiteral("로그아웃 대기열을 보내지 못했습니다"), std::current_exception());
        }
    };
    if (joins) co_await flushes_.run(std::move(work));
    else co_await flushes_.runNext(std::move(work));  // new entries wait for the running flush
}

QCoro::Task<void> SessionService::removeForFlush(QString refreshToken) {
    try {
        co_await remove(refreshToken);
    } catch (...) {
        logDebugLine(QStringLiteral("로그아웃 대기열을 지우지 못했습니다: "), describeCurrent());
    }
}

QCoro::Task<void> SessionService::replaceForFlush(QString oldRefreshToken, PendingRevocation entry) {
    auto self = shared_from_this();
    try {
        co_await replace(oldRefreshToken, std::move(entry));
    } catch (...) {
        logDebugLine(QStringLiteral("로그아웃 기록을 바꾸지 못했습니다: "), describeCurrent());
    }
}

QCoro::Task<void> SessionService::runFlush(std::vector<PendingRevocation> extra) {
    auto self = shared_from_this();
    if (signingIn_) co_return;
    std::vector<PendingRevocation> list;
    try {
        auto read = [this]() { return readQueue(); };
        list = co_await runExclusive(read);
    } catch (...) {
        logDebugLine(QStringLiteral("로그아웃 대기열을 읽지 못했습니다: "), describeCurrent());
        list.clear();
    }
    for (const auto& e : extra) {
        const bool known = std::any_of(list.begin(), list.end(), [&](const PendingRevocation& q) {
            return q.tokens.refreshToken == e.tokens.refreshToken;
        });
        if (!known) list.push_back(e);
    }
    if (list.empty()) co_return;

    std::shared_ptr<ApiClient> client = makeClient_();
    flushClient_ = client;
    std::exception_ptr failure;
    try {
        const QDateTime now = systemClock()->now();
        for (const PendingRevocation& entry : list) {
            if (signingIn_) break;
            if (entry.createdAt.msecsTo(now) > kMaxAgeMs) {
                co_await removeForFlush(entry.tokens.refreshToken);
                continue;
            }
            std::optional<SessionIdentity> identity;
            try {
                identity = co_await identity_();
            } catch (...) {
            }
            if (signingIn_) break;
            // Tokens that a failed sign-out left behind are the entry's own, not a new session.
            const bool ownTokens = identity && identity->refreshToken == entry.tokens.refreshToken;
            if (identity && !ownTokens && sameServer(identity->server, entry.server) &&
                entry.effectiveDeviceId() == identity->deviceId) {
                // The device signed in on that server now: revoking would end the new session.
                co_await removeForFlush(entry.tokens.refreshToken);
                continue;
            }
            auto current = std::make_shared<PendingRevocation>(entry);
            std::function<void(TokenPair)> onNewTokens = [self, current, entry](TokenPair next) {
                PendingRevocation renewed{std::move(next), entry.server, entry.effectiveDeviceId(), entry.notice,
                                          entry.createdAt};
                const QString old = current->tokens.refreshToken;
                *current = renewed;
                runDetached(self->replaceForFlush(old, renewed), QStringLiteral("로그아웃 기록을 바꾸지 못했습니다"));
            };
            std::function<bool()> signingIn = [self] { return self->signingIn_; };
            const RevocationOutcome outcome =
                co_await revokeEntry(client, entry.tokens, signingIn, onNewTokens, entry.server);
            if (outcome == RevocationOutcome::failed) continue;  // stays for the next flush
            const QString latest = current->tokens.refreshToken;
            co_await removeForFlush(latest);
            if (latest != entry.tokens.refreshToken) co_await removeForFlush(entry.tokens.refreshToken);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    client->close();
    if (flushClient_ == client) flushClient_.reset();
    if (failure) std::rethrow_exception(failure);
}

// ---- around a sign-in ----------------------------------------------------------------------

QCoro::Task<void> SessionService::pauseForSignIn() {
    auto self = shared_from_this();
    signingIn_ = true;
    if (!flushes_.running()) co_return;
    bool late = false;
    try {
        co_await withTimeout(flushes_.join(), signInWait_);
    } catch (const TimeoutError&) {
        late = true;
    }
    if (late) {
        logDebugLine(QStringLiteral("서버 로그아웃이 끝나지 않아 끊고 로그인합니다"), QString());
        if (flushClient_) flushClient_->close();  // its entries stay queued
    }
}

QCoro::Task<void> SessionService::resumeAfterSignIn(std::optional<SessionIdentity> signedIn) {
    auto self = shared_from_this();
    if (signedIn) {
        const SessionIdentity identity = *signedIn;
        auto tidy = [this, identity]() -> QCoro::Task<void> {
            std::vector<PendingRevocation> list = co_await readQueue();
            const auto removed = std::erase_if(list, [&](const PendingRevocation& e) {
                return sameServer(e.server, identity.server) && e.effectiveDeviceId() == identity.deviceId;
            });
            if (removed > 0) co_await writeQueue(std::move(list));
        };
        try {
            co_await runExclusive(tidy);
        } catch (...) {
            logDebugLine(QStringLiteral("로그아웃 대기열을 정리하지 못했습니다: "), describeCurrent());
        }
    }
    signingIn_ = false;
}

// ---- the holder ----------------------------------------------------------------------------

QCoro::Task<std::optional<SessionIdentity>> currentSessionIdentity(std::shared_ptr<TokenStore> tokens,
                                                                   std::shared_ptr<SecureStore> store, AppConfig config) {
    const std::optional<TokenPair> pair = co_await tokens->readTokens();
    if (!pair) co_return std::nullopt;
    std::optional<QString> deviceId = deviceIdFromToken(pair->accessToken);
    if (!deviceId) {
        DeviceIdStore ids(store);
        try {
            deviceId = co_await withTimeout(ids.readSessionDeviceId(), kDeviceIdTimeLimit);
        } catch (...) {
            deviceId.reset();
        }
    }
    if (!deviceId) co_return std::nullopt;
    co_return SessionIdentity{*deviceId, storedServerUrl(config), pair->refreshToken};
}

const Provider<std::shared_ptr<SessionService>> sessionServiceProvider{"sessionServiceProvider", [](Ref& ref) {
    std::shared_ptr<SecureStore> store = ref.watch(secureStoreProvider);
    if (!store) store = makePlatformSecureStore();
    std::shared_ptr<TokenStore> tokens = ref.watch(tokenStoreProvider);
    const AppConfig config = ref.watch(appConfigProvider);
    IdentitySource identity = [tokens, store, config] { return currentSessionIdentity(tokens, store, config); };
    return std::make_shared<SessionService>(store, ref.watch(apiClientFactoryProvider), std::move(identity));
}};

}  // namespace kesto
