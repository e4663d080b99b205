#include "account_routes.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include "dev_server.h"

namespace kesto::dev {

namespace {

using Status = QHttpServerResponse::StatusCode;

// At least 8 characters with letters and digits: the rule the client only hints at.
bool acceptablePassword(const QString& password) {
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    return password.size() >= 8 && password.contains(letter) && password.contains(digit);
}

}  // namespace

qint64 DevAccounts::lockedFor(const QString& employeeNo) const {
    auto it = locks_.find(employeeNo);
    if (it == locks_.end() || !it->second.until.isValid()) return 0;
    const qint64 ms = QDateTime::currentDateTimeUtc().msecsTo(it->second.until);
    return ms > 0 ? (ms + 999) / 1000 : 0;
}

bool DevAccounts::recordFailure(const QString& employeeNo, int attempts, int lockSeconds) {
    Lock& lock = locks_[employeeNo];
    if (lock.until.isValid() && lock.until <= QDateTime::currentDateTimeUtc()) lock = Lock{};  // the last lock ran out
    if (++lock.failures < attempts) return false;
    lock.failures = 0;
    lock.until = QDateTime::currentDateTimeUtc().addSecs(lockSeconds);
    return true;
}

void addAccountRoutes(DevServer& server) {
    // Photos of the demo people who have one ("photoUrl" points here), as PNG bytes.
    for (const DemoUser& user : server.data().users) {
        const QString url = user.profile.value(QStringLiteral("photoUrl")).toString();
        const QString file = QStringLiteral(":/devserver/photos/%1.png").arg(user.id());
        if (url != QStringLiteral("/api/users/%1/photo").arg(user.id()) || !QFile::exists(file)) continue;
        server.addAuthorizedRoute(url, QHttpServerRequest::Method::Get, [file](const QHttpServerRequest&, const AccessClaims&) {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return QHttpServerResponse("image/png", f.readAll());
        });
    }
    server.addAuthorizedRoute(QStringLiteral("/api/me"), QHttpServerRequest::Method::Get,
                              [&server](const QHttpServerRequest&, const AccessClaims& claims) {
                                  const DemoUser* user = server.data().userById(claims.userId);
                                  if (!user) return DevServer::invalidToken();
                                  return QHttpServerResponse(user->profile);
                              });

    // The status message and the do-not-disturb times; a null time clears it. Answers the profile.
    server.addAuthorizedRoute(
        QStringLiteral("/api/me"), QHttpServerRequest::Method::Patch,
        [&server](const QHttpServerRequest& request, const AccessClaims& claims) {
            DemoUser* user = server.data().userById(claims.userId);
            if (!user) return DevServer::invalidToken();
            const QJsonDocument doc = QJsonDocument::fromJson(request.body());
            if (!doc.isObject())
                return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"), QStringLiteral("잘못된 요청입니다"));
            const QJsonObject body = doc.object();
            static const QRegularExpression timeOfDay(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
            for (const char* key : {"dndStart", "dndEnd"}) {
                const QJsonValue v = body.value(QLatin1String(key));
                if (v.isUndefined() || v.isNull()) continue;
                if (!v.isString() || !timeOfDay.match(v.toString()).hasMatch())
                    return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"), QStringLiteral("시간 형식이 맞지 않습니다"));
            }
            const QJsonValue message = body.value(QStringLiteral("statusMessage"));
            if (!message.isUndefined() && !message.isString())
                return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"), QStringLiteral("잘못된 요청입니다"));
            if (message.isString()) user->profile.insert(QStringLiteral("statusMessage"), message.toString());
            for (const char* key : {"dndStart", "dndEnd"}) {
                const QJsonValue v = body.value(QLatin1String(key));
                if (v.isUndefined()) continue;
                if (v.isNull()) user->profile.remove(QLatin1String(key));
                else user->profile.insert(QLatin1String(key), v.toString());
            }
            return QHttpServerResponse(user->profile);
        });

    server.addAuthorizedRoute(
        QStringLiteral("/api/me/password"), QHttpServerRequest::Method::Post,
        [&server](const QHttpServerRequest& request, const AccessClaims& claims) {
            DemoUser* user = server.data().userById(claims.userId);
            if (!user) return DevServer::invalidToken();
            const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
            if (body.value(QStringLiteral("currentPassword")).toString() != user->password)
                return DevServer::error(Status::BadRequest, QStringLiteral("wrong_password"),
                                        QStringLiteral("현재 비밀번호가 맞지 않습니다"));
            const QString next = body.value(QStringLiteral("newPassword")).toString();
            if (!acceptablePassword(next))
                return DevServer::error(Status::BadRequest, QStringLiteral("weak_password"),
                                        QStringLiteral("8자 이상, 영문과 숫자를 함께 써 주세요"));
            user->password = next;
            user->mustChangePassword = false;
            // The other devices must sign in again with the new password.
            server.auth().endUserSessions(claims.userId, claims.sessionId);
            return QHttpServerResponse(Status::NoContent);
        });

    server.addRoute(QStringLiteral("/api/demo"), QHttpServerRequest::Method::Get, [&server](const QHttpServerRequest&) {
        return QHttpServerResponse(QJsonObject{{QStringLiteral("guest"), server.data().settings.guestTrial}});
    });

    server.addRoute(QStringLiteral("/api/demo/guest"), QHttpServerRequest::Method::Post,
                    [&server](const QHttpServerRequest& request) {
                        server.removeExpiredGuests();
                        const DemoSettings& settings = server.data().settings;
                        if (!settings.guestTrial)
                            return DevServer::error(Status::NotFound, QStringLiteral("not_found"),
                                                    QStringLiteral("게스트 체험을 열지 않았습니다"));
                        const QJsonObject device =
                            QJsonDocument::fromJson(request.body()).object().value(QStringLiteral("device")).toObject();
                        const QString deviceId = device.value(QStringLiteral("id")).toString();
                        if (deviceId.isEmpty())
                            return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"),
                                                    QStringLiteral("기기 정보가 필요합니다"));
                        const int n = server.accounts().nextGuestNumber();
                        DemoUser guest;
                        guest.guest = true;
                        guest.profile = QJsonObject{
                            {QStringLiteral("id"), QStringLiteral("guest-%1").arg(n)},
                            {QStringLiteral("employeeNo"), QStringLiteral("G%1").arg(n, 4, 10, QLatin1Char('0'))},
                            {QStringLiteral("name"), QStringLiteral("게스트 %1").arg(n)},
                            {QStringLiteral("departmentName"), QStringLiteral("체험")},
                            {QStringLiteral("presence"), QStringLiteral("offline")},
                            {QStringLiteral("active"), true},
                            {QStringLiteral("guestExpiresAt"),
                             QDateTime::currentDateTimeUtc().addSecs(qint64(settings.guestHours) * 3600).toString(Qt::ISODate)}};
                        server.data().users.push_back(guest);
                        const IssuedTokens tokens = server.auth().startSession(
                            DeviceSession{guest.id(), deviceId, device.value(QStringLiteral("kind")).toString(),
                                          device.value(QStringLiteral("name")).toString(),
                                          device.value(QStringLiteral("platform")).toString()});
                        return QHttpServerResponse(server.loginResult(guest, tokens));
                    });
}

}  // namespace kesto::dev
