#pragma once

// Tokens and sessions of the fake server. Every sign-in opens a session for one device; its
// access tokens are shaped as JWTs (HS256 with a secret made at start) carrying `sub` (user id),
// `did` (device id), `sid` (session), `iat`, `exp` and a serial `jti`; its refresh tokens are
// random and rotate: each one works exactly once. Ending a session ends both kinds of token.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kesto::dev {

class DevServer;

struct IssuedTokens {
    QString accessToken;
    QString refreshToken;
};

struct AccessClaims {
    QString userId;
    QString deviceId;
    qint64 sessionId = 0;
    qint64 expiresAt = 0;  // seconds since 1970
    qint64 serial = 0;
};

// One signed-in device of a user.
struct DeviceSession {
    QString userId;
    QString deviceId;
    QString kind = QStringLiteral("pc");
    QString name = QStringLiteral("dev");
    QString platform = QStringLiteral("windows");
    QDateTime lastSeenAt = QDateTime::currentDateTimeUtc();
};

// A device as the server lists it: {id, kind, name, platform, lastSeenAt, current: false}.
QJsonObject deviceJson(const DeviceSession& device);

class DevAuth {
public:
    DevAuth();

    // A new session for the device, with its first token pair.
    IssuedTokens startSession(DeviceSession session);
    IssuedTokens issue(const QString& userId, const QString& deviceId) { return startSession({userId, deviceId}); }
    // The claims of a valid, unexpired, not invalidated "Bearer <jwt>" header value of a live session.
    std::optional<AccessClaims> verify(const QByteArray& authorization) const;
    // A new pair for a known, unused refresh token; the old one stops working.
    std::optional<IssuedTokens> rotate(const QString& refreshToken);

    void endSession(qint64 sessionId);
    // Told of every session that ends (the realtime side tells its sockets).
    std::function<void(qint64 sessionId)> onSessionEnded;
    // Told of every session that starts (the demo's arrivals after a sign-in).
    std::function<void(const QString& userId)> onSessionStarted;
    // Every session of the user on that device.
    void endDeviceSessions(const QString& userId, const QString& deviceId);
    // Every session of the user but the one kept (0: all).
    void endUserSessions(const QString& userId, qint64 keep = 0);
    // The device's sessions were last used then (demo devices signed in before the server started).
    void setLastSeen(const QString& userId, const QString& deviceId, const QDateTime& when);
    // The user's signed-in devices, one entry per device id (its latest session), in sign-in order.
    std::vector<DeviceSession> devicesOf(const QString& userId) const;
    // Whether another user than `userId` is signed in with that device id.
    bool deviceUsedByOther(const QString& deviceId, const QString& userId) const;
    std::size_t sessionCount() const { return sessions_.size(); }

    // Every access token issued so far answers 401 "invalid_token" from now on.
    void invalidateAccessTokens() { invalidBelow_ = nextSerial_; }
    // Every refresh token issued so far is refused.
    void revokeRefreshTokens() { refreshTokens_.clear(); }
    void setAccessLifetime(std::chrono::seconds lifetime) { accessLifetime_ = lifetime; }

    // The payload of a JWT without checking it (tests read `exp`, `did`, `sub`).
    static std::optional<QJsonObject> payloadOf(const QString& jwt);

private:
    IssuedTokens issueFor(qint64 sessionId);
    QByteArray sign(const QByteArray& signingInput) const;

    QByteArray secret_;
    qint64 nextSerial_ = 1;
    qint64 nextSession_ = 1;
    qint64 invalidBelow_ = 0;
    std::chrono::seconds accessLifetime_{15 * 60};
    std::map<qint64, DeviceSession> sessions_;
    std::map<QString, qint64> refreshTokens_;  // token -> session
};

// POST "/api/auth/login", "/api/auth/refresh" and "/api/auth/logout".
void addAuthRoutes(DevServer& server);

}  // namespace kesto::dev
