/*
 * Keeps the fake server's signed-in devices in memory and answers login, refresh and logout
 * requests from them. A login checks the account, then the device, and opens an entry in
 * sessions_; issueFor turns that entry's id into an access token and a refresh token recorded in
 * refreshTokens_. Later requests go through verify, which wants a matching signature and a session
 * that still exists, so erasing the session is what signs a device out. Secret, sessions and
 * counters live in the DevAuth object, so tokens do not outlast it.
 */
#include "auth_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <algorithm>

#include "account_routes.h"
#include "dev_server.h"

namespace kesto::dev {

namespace {

using Status = QHttpServerResponse::StatusCode;

// URL-safe base64 without padding: 32 bytes become 43 characters. The alphabet has no dot, so the
// dots joining the parts of a token stay unambiguous for payloadOf and verify.
QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The generator fills whole 32-bit words, so n has to be a multiple of 4; the 32 bytes used for
// the secret and for refresh tokens are eight words.
QByteArray randomBytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(out.data()),
                                         reinterpret_cast<quint32*>(out.data() + (n / 4) * 4));
    return out;
}

}  // namespace

DevAuth::DevAuth() : secret_(randomBytes(32)) {}

// The time is converted to UTC first, so its text ends in Z and carries whole seconds.
QJsonObject deviceJson(const DeviceSession& d) {
    return QJsonObject{{QStringLiteral("id"), d.deviceId},
                       {QStringLiteral("kind"), d.kind},
                       {QStringLiteral("name"), d.name},
                       {QStringLiteral("platform"), d.platform},
                       {QStringLiteral("lastSeenAt"), d.lastSeenAt.toUTC().toString(Qt::ISODate)},
                       {QStringLiteral("current"), false}};
}

// startSession stamps the current time over whatever it is given, so a past time has to be set
// here, after the session exists.
void DevAuth::setLastSeen(const QString& userId, const QString& deviceId, const QDateTime& when) {
    for (auto& [id, s] : sessions_)
        if (s.userId == userId && s.deviceId == deviceId) s.lastSeenAt = when;
}

// HMAC-SHA256 over the encoded header and payload exactly as they stand in the token. verify runs
// it on the received text, so the JSON is never serialized again and key order cannot matter.
QByteArray DevAuth::sign(const QByteArray& signingInput) const {
    return base64Url(QMessageAuthenticationCode::hash(signingInput, secret_, QCryptographicHash::Sha256));
}

IssuedTokens DevAuth::startSession(DeviceSession session) {
    const qint64 id = nextSession_++;
    session.lastSeenAt = QDateTime::currentDateTimeUtc();
    // Copied before the move below, which may leave session.userId empty while the callback still
    // needs it.
    const QString userId = session.userId;
    sessions_[id] = std::move(session);
    IssuedTokens tokens = issueFor(id);
    // Runs after the session and its tokens are stored, so the callback finds the state complete.
    // rotate does not pass here, so a refresh is not reported as a sign-in.
    if (onSessionStarted) onSessionStarted(userId);
    return tokens;
}

// The session must already be in sessions_, because at() throws for an unknown id; both callers
// make sure of that first.
IssuedTokens DevAuth::issueFor(qint64 sessionId) {
    const DeviceSession& session = sessions_.at(sessionId);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")}};
    // exp is iat plus the lifetime in force now, 900 seconds by default, so setAccessLifetime
    // affects tokens issued after it. jti comes from one counter shared by all sessions, which
    // lets invalidateAccessTokens cut off everything older with a single number.
    const QJsonObject payload{{QStringLiteral("sub"), session.userId},
                              {QStringLiteral("did"), session.deviceId},
                              {QStringLiteral("sid"), sessionId},
                              {QStringLiteral("iat"), now},
                              {QStringLiteral("exp"), now + qint64(accessLifetime_.count())},
                              {QStringLiteral("jti"), nextSerial_++}};
    const QByteArray input = base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
                             base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    IssuedTokens tokens{QString::fromLatin1(input + '.' + sign(input)), QString::fromLatin1(base64Url(randomBytes(32)))};
    // Just the session id is kept; user and device are read from sessions_ again when the token is
    // exchanged.
    refreshTokens_[tokens.refreshToken] = sessionId;
    return tokens;
}

std::optional<QJsonObject> DevAuth::payloadOf(const QString& jwt) {
    const QStringList parts = jwt.split(QLatin1Char('.'));
    if (parts.size() != 3) return std::nullopt;
    // Without the abort flag Qt skips characters outside the alphabet and would return bytes for a
    // damaged part; with it the result is false.
    auto decoded = QByteArray::fromBase64Encoding(parts[1].toLatin1(),
                                                  QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded);
    if (!doc.isObject()) return std::nullopt;
    return doc.object();
}

std::optional<AccessClaims> DevAuth::verify(const QByteArray& authorization) const {
    if (!authorization.startsWith("Bearer ")) return std::nullopt;
    const QByteArray token = authorization.mid(7).trimmed();
    const int lastDot = token.lastIndexOf('.');
    // The signature covers everything before the last dot. It is compared before the payload is
    // decoded, so the claims below come from text signed with this secret.
    if (lastDot < 0 || sign(token.left(lastDot)) != token.mid(lastDot + 1)) return std::nullopt;
    const auto payload = payloadOf(QString::fromLatin1(token));
    if (!payload) return std::nullopt;
    // A missing or mistyped field gives an empty string or 0, so a payload without exp counts as
    // expired.
    AccessClaims claims{payload->value(QStringLiteral("sub")).toString(), payload->value(QStringLiteral("did")).toString(),
                        payload->value(QStringLiteral("sid")).toInteger(), payload->value(QStringLiteral("exp")).toInteger(),
                        payload->value(QStringLiteral("jti")).toInteger()};
    // A token is already refused in the very second named by exp. If serials 1 to 4 were issued
    // when invalidateAccessTokens ran, invalidBelow_ is 5: those four fail and the next token,
    // serial 5, passes.
    if (claims.expiresAt <= QDateTime::currentSecsSinceEpoch() || claims.serial < invalidBelow_) return std::nullopt;
    if (!sessions_.count(claims.sessionId)) return std::nullopt;  // signed out
    return claims;
}

std::optional<IssuedTokens> DevAuth::rotate(const QString& refreshToken) {
    auto it = refreshTokens_.find(refreshToken);
    if (it == refreshTokens_.end()) return std::nullopt;
    const qint64 sessionId = it->second;
    // Erased before anything else can fail, which is what makes a refresh token work once. The id
    // was copied out above because the iterator is dead from here on.
    refreshTokens_.erase(it);
    auto session = sessions_.find(sessionId);
    if (session == sessions_.end()) return std::nullopt;
    session->second.lastSeenAt = QDateTime::currentDateTimeUtc();
    return issueFor(sessionId);
}

// An unknown id erases nothing, but the callback is still told.
void DevAuth::endSession(qint64 sessionId) {
    sessions_.erase(sessionId);
    std::erase_if(refreshTokens_, [sessionId](const auto& entry) { return entry.second == sessionId; });
    // Called last, so verify and rotate already refuse the session's tokens while the callback
    // runs.
    if (onSessionEnded) onSessionEnded(sessionId);
}

void DevAuth::endDeviceSessions(const QString& userId, const QString& deviceId) {
    // The ids are collected first because endSession erases from sessions_, which would invalidate
    // the iterator of a loop still running over it.
    std::vector<qint64> ended;
    for (const auto& [id, s] : sessions_)
        if (s.userId == userId && s.deviceId == deviceId) ended.push_back(id);
    for (qint64 id : ended) endSession(id);
}

// Session ids start at 1, so the default keep of 0 matches none and every session of the user
// ends.
void DevAuth::endUserSessions(const QString& userId, qint64 keep) {
    std::vector<qint64> ended;
    for (const auto& [id, s] : sessions_)
        if (s.userId == userId && id != keep) ended.push_back(id);
    for (qint64 id : ended) endSession(id);
}

// Keeps the newest session per device, then restores sign-in order. With sessions 1 on A, 2 on B
// and 3 on A, the map holds A with 3 and B with 2, and the answer is B, A.
std::vector<DeviceSession> DevAuth::devicesOf(const QString& userId) const {
    std::map<QString, std::pair<qint64, DeviceSession>> latest;
    for (const auto& [id, s] : sessions_) {  // ascending ids: later sessions replace earlier ones
        if (s.userId == userId) latest[s.deviceId] = {id, s};
    }
    std::vector<std::pair<qint64, DeviceSession>> ordered(latest.size());
    std::transform(latest.begin(), latest.end(), ordered.begin(), [](const auto& e) { return e.second; });
    // The map was ordered by device id text, so the session ids kept beside the entries are needed
    // to sort by sign-in.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DeviceSession> out;
    for (const auto& [id, s] : ordered) out.push_back(s);
    return out;
}

bool DevAuth::deviceUsedByOther(const QString& deviceId, const QString& userId) const {
    for (const auto& [id, s] : sessions_)
        if (s.deviceId == deviceId && s.userId != userId) return true;
    return false;
}

void addAuthRoutes(DevServer& server) {
    server.addRoute(QStringLiteral("/api/auth/login"), QHttpServerRequest::Method::Post,
                    [&server](const QHttpServerRequest& request) {
                        server.removeExpiredGuests();
                        const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
                        const QString employeeNo = body.value(QStringLiteral("employeeNo")).toString();
                        const QString password = body.value(QStringLiteral("password")).toString();
                        const QJsonObject device = body.value(QStringLiteral("device")).toObject();
                        const QString deviceId = device.value(QStringLiteral("id")).toString();
                        const QString replaceId = body.value(QStringLiteral("replaceDeviceId")).toString();
                        if (employeeNo.isEmpty() || deviceId.isEmpty())
                            return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"),
                                                    QStringLiteral("사번과 기기 정보가 필요합니다"));

                        DevAccounts& accounts = server.accounts();
                        const DemoSettings& settings = server.data().settings;
                        // Checked before the password, so during a lock even the right one is
                        // refused.
                        if (const qint64 left = accounts.lockedFor(employeeNo); left > 0)
                            return DevServer::error(Status::Locked, QStringLiteral("account_locked"),
                                                    QStringLiteral("비밀번호를 여러 번 틀려 잠시 로그인할 수 없습니다"),
                                                    QJsonObject{{QStringLiteral("retryAfterSec"), left}});
                        const DemoUser* user = server.data().userByEmployeeNo(employeeNo);
                        // An unknown number, a guest and a wrong password all count as a failure
                        // and get the same answer, so the reply does not tell which it was.
                        if (!user || user->guest || user->password != password) {
                            if (accounts.recordFailure(employeeNo, settings.lockoutAttempts, settings.lockoutSeconds))
                                return DevServer::error(Status::Locked, QStringLiteral("account_locked"),
                                                        QStringLiteral("비밀번호를 여러 번 틀려 잠시 로그인할 수 없습니다"),
                                                        QJsonObject{{QStringLiteral("retryAfterSec"), settings.lockoutSeconds}});
                            return DevServer::error(Status::Unauthorized, QStringLiteral("invalid_credentials"),
                                                    QStringLiteral("사번 또는 비밀번호가 맞지 않습니다"));
                        }
                        // The password was right, so this is recorded before the device checks: a
                        // conflict answer below is not a failed attempt.
                        accounts.recordSuccess(employeeNo);

                        DevAuth& auth = server.auth();
                        const QString userId = user->id();
                        if (auth.deviceUsedByOther(deviceId, userId))
                            return DevServer::error(Status::Conflict, QStringLiteral("device_conflict"),
                                                    QStringLiteral("이 기기 id는 다른 계정이 쓰고 있습니다"));
                        // Ends the device the client chose to give up, before the count below, so
                        // its place is free for this login.
                        if (!replaceId.isEmpty()) auth.endDeviceSessions(userId, replaceId);
                        // A sign-in from a device replaces that device's older sessions.
                        auth.endDeviceSessions(userId, deviceId);
                        const std::vector<DeviceSession> others = auth.devicesOf(userId);
                        // This device's own sessions have ended above, so the list holds other
                        // devices. With a limit of 2, one other device lets the login through and
                        // two give the conflict, with the list from which a client can pick a
                        // replaceDeviceId.
                        if (int(others.size()) >= server.data().deviceLimitOf(*user)) {
                            QJsonArray list;
                            for (const DeviceSession& d : others) list.append(deviceJson(d));
                            return DevServer::error(Status::Conflict, QStringLiteral("device_limit"),
                                                    QStringLiteral("로그인할 수 있는 기기 수를 넘었습니다"),
                                                    QJsonObject{{QStringLiteral("devices"), list}});
                        }
                        // kind, name and platform are passed explicitly, so a field absent from
                        // the request becomes an empty string and not the struct's default.
                        const IssuedTokens tokens = auth.startSession(
                            DeviceSession{userId, deviceId, device.value(QStringLiteral("kind")).toString(),
                                          device.value(QStringLiteral("name")).toString(),
                                          device.value(QStringLiteral("platform")).toString()});
                        return QHttpServerResponse(server.loginResult(*user, tokens));
                    });

    server.addRoute(QStringLiteral("/api/auth/refresh"), QHttpServerRequest::Method::Post,
                    [&server](const QHttpServerRequest& request) {
                        server.removeExpiredGuests();
                        const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
                        const QString refreshToken = body.value(QStringLiteral("refreshToken")).toString();
                        if (refreshToken.isEmpty())
                            return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"),
                                                    QStringLiteral("refreshToken이 필요합니다"));
                        // The token sent is used up by this call, so the client has to store the
                        // new refresh token from the answer.
                        const auto next = server.auth().rotate(refreshToken);
                        if (!next) return DevServer::invalidToken();
                        return QHttpServerResponse(QJsonObject{{QStringLiteral("accessToken"), next->accessToken},
                                                               {QStringLiteral("refreshToken"), next->refreshToken}});
                    });

    server.addAuthorizedRoute(QStringLiteral("/api/auth/logout"), QHttpServerRequest::Method::Post,
                              [&server](const QHttpServerRequest&, const AccessClaims& claims) {
                                  // Ends the session named in the token alone; the user's other
                                  // devices stay signed in.
                                  server.auth().endSession(claims.sessionId);
                                  return QHttpServerResponse(Status::NoContent);
                              });
}

}  // namespace kesto::dev
