#pragma once

// Tokens of the fake server: access tokens shaped as JWTs (HS256 with a secret made at start)
// carrying `sub` (user id), `did` (device id), `iat`, `exp` and a serial `jti`; refresh
// tokens are random and rotate: each one works exactly once.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <map>
#include <optional>

namespace kesto::dev {

class DevServer;

struct IssuedTokens {
    QString accessToken;
    QString refreshToken;
};

struct AccessClaims {
    QString userId;
    QString deviceId;
    qint64 expiresAt = 0;  // seconds since 1970
    qint64 serial = 0;
};

class DevAuth {
public:
    DevAuth();

    IssuedTokens issue(const QString& userId, const QString& deviceId);
    // The claims of a valid, unexpired, not invalidated "Bearer <jwt>" header value.
    std::optional<AccessClaims> verify(const QByteArray& authorization) const;
    // A new pair for a known, unused refresh token; the old one stops working.
    std::optional<IssuedTokens> rotate(const QString& refreshToken);

    // Every access token issued so far answers 401 "invalid_token" from now on.
    void invalidateAccessTokens() { invalidBelow_ = nextSerial_; }
    // Every refresh token issued so far is refused.
    void revokeRefreshTokens() { refreshTokens_.clear(); }
    void setAccessLifetime(std::chrono::seconds lifetime) { accessLifetime_ = lifetime; }

    // The payload of a JWT without checking it (tests read `exp`, `did`, `sub`).
    static std::optional<QJsonObject> payloadOf(const QString& jwt);

private:
    struct Session {
        QString userId;
        QString deviceId;
    };
    QByteArray sign(const QByteArray& signingInput) const;

    QByteArray secret_;
    qint64 nextSerial_ = 1;
    qint64 invalidBelow_ = 0;
    std::chrono::seconds accessLifetime_{15 * 60};
    std::map<QString, Session> refreshTokens_;
};

// POST "/api/auth/refresh" {refreshToken} -> {accessToken, refreshToken}, or 401 "invalid_token".
void addAuthRoutes(DevServer& server);

}  // namespace kesto::dev
