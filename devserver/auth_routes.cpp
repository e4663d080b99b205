#include "auth_routes.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include "dev_server.h"

namespace kesto::dev {

namespace {

QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray randomBytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(out.data()),
                                         reinterpret_cast<quint32*>(out.data() + (n / 4) * 4));
    return out;
}

}  // namespace

DevAuth::DevAuth() : secret_(randomBytes(32)) {}

QByteArray DevAuth::sign(const QByteArray& signingInput) const {
    return base64Url(QMessageAuthenticationCode::hash(signingInput, secret_, QCryptographicHash::Sha256));
}

IssuedTokens DevAuth::issue(const QString& userId, const QString& deviceId) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QJsonObject payload{{QStringLiteral("sub"), userId},
                              {QStringLiteral("did"), deviceId},
                              {QStringLiteral("iat"), now},
                              {QStringLiteral("exp"), now + qint64(accessLifetime_.count())},
                              {QStringLiteral("jti"), nextSerial_++}};
    const QByteArray input = base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
                             base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    IssuedTokens tokens{QString::fromLatin1(input + '.' + sign(input)), QString::fromLatin1(base64Url(randomBytes(32)))};
    refreshTokens_[tokens.refreshToken] = Session{userId, deviceId};
    return tokens;
}

std::optional<QJsonObject> DevAuth::payloadOf(const QString& jwt) {
    const QStringList parts = jwt.split(QLatin1Char('.'));
    if (parts.size() != 3) return std::nullopt;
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
    if (lastDot < 0 || sign(token.left(lastDot)) != token.mid(lastDot + 1)) return std::nullopt;
    const auto payload = payloadOf(QString::fromLatin1(token));
    if (!payload) return std::nullopt;
    AccessClaims claims{payload->value(QStringLiteral("sub")).toString(), payload->value(QStringLiteral("did")).toString(),
                        payload->value(QStringLiteral("exp")).toInteger(), payload->value(QStringLiteral("jti")).toInteger()};
    if (claims.expiresAt <= QDateTime::currentSecsSinceEpoch() || claims.serial < invalidBelow_) return std::nullopt;
    return claims;
}

std::optional<IssuedTokens> DevAuth::rotate(const QString& refreshToken) {
    auto it = refreshTokens_.find(refreshToken);
    if (it == refreshTokens_.end()) return std::nullopt;
    const Session session = it->second;
    refreshTokens_.erase(it);
    return issue(session.userId, session.deviceId);
}

void addAuthRoutes(DevServer& server) {
    server.addRoute(QStringLiteral("/api/auth/refresh"), QHttpServerRequest::Method::Post,
                    [&server](const QHttpServerRequest& request) {
                        const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
                        const QString refreshToken = body.value(QStringLiteral("refreshToken")).toString();
                        if (refreshToken.isEmpty())
                            return DevServer::error(QHttpServerResponse::StatusCode::BadRequest, QStringLiteral("bad_request"),
                                                    QStringLiteral("refreshToken이 필요합니다"));
                        const auto next = server.auth().rotate(refreshToken);
                        if (!next) return DevServer::invalidToken();
                        return QHttpServerResponse(QJsonObject{{QStringLiteral("accessToken"), next->accessToken},
                                                               {QStringLiteral("refreshToken"), next->refreshToken}});
                    });
}

}  // namespace kesto::dev
