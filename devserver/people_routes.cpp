#include "people_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "chat_routes.h"
#include "dev_server.h"

namespace kesto::dev {

namespace {
using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// "/api/favorites/people/<id>" matched on the encoded path, so an id may hold "/".
const QRegularExpression kFavoritePath(QStringLiteral("^/api/favorites/people/([^/]+)$"));

class FavoritePathRule : public QHttpServerRouterRule {
public:
    FavoritePathRule(const QString& pattern, RouterHandler handler) : QHttpServerRouterRule(pattern, std::move(handler)) {}

protected:
    bool matches(const QHttpServerRequest& request, QRegularExpressionMatch* match) const override {
        if (!kFavoritePath.match(request.url().path(QUrl::FullyEncoded)).hasMatch()) return false;
        return QHttpServerRouterRule::matches(request, match);
    }
};
}  // namespace

DevPeople::DevPeople(DevServer& server) : server_(server) { addRoutes(); }

DevPeople::Favorites& DevPeople::favorites(const QString& userId) {
    auto it = favorites_.find(userId);
    if (it != favorites_.end()) return it->second;
    Favorites demo;
    for (const DemoUser& u : server_.data().users) {
        if (u.id() == userId || u.guest) continue;
        if (demo.people.size() < 3) demo.people << u.id();
        else if (demo.cooperators.size() < 2) demo.cooperators << u.id();
    }
    return favorites_[userId] = demo;
}

QJsonObject DevPeople::memberJson(const QString& userId) {
    QJsonObject person = server_.chat().personJson(userId);
    // A user who has reported a presence shows it, a connected one is online, the others keep
    // their stored one.
    if (server_.chat().hasPresence(userId)) person.insert(QStringLiteral("presence"), server_.chat().presenceOf(userId).shown());
    else if (server_.chat().hub().connectionCount(userId) > 0) person.insert(QStringLiteral("presence"), QStringLiteral("online"));
    return person;
}

QJsonArray DevPeople::orgUnits(const QString& parentId) {
    QJsonArray units;
    for (const DemoDepartment& d : server_.data().departments) {
        if (d.parentId != parentId) continue;
        QJsonArray members;
        for (const DemoUser& u : server_.data().users)
            if (!u.guest && u.profile.value(QStringLiteral("departmentId")).toString() == d.id) members.append(memberJson(u.id()));
        units.append(QJsonObject{{QStringLiteral("id"), d.id},
                                 {QStringLiteral("name"), d.name},
                                 {QStringLiteral("children"), orgUnits(d.id)},
                                 {QStringLiteral("members"), members}});
    }
    return units;
}

QJsonArray DevPeople::searchUsers(const QString& query) {
    QJsonArray out;
    const QString q = query.trimmed();
    if (q.isEmpty()) return out;
    // Plain text comparison: the query is never part of anything that is evaluated.
    for (const DemoUser& u : server_.data().users) {
        if (u.guest) continue;
        const QString name = u.profile.value(QStringLiteral("name")).toString();
        const QString dept = u.profile.value(QStringLiteral("departmentName")).toString();
        if (name.contains(q, Qt::CaseInsensitive) || dept.contains(q, Qt::CaseInsensitive)) out.append(memberJson(u.id()));
    }
    return out;
}

void DevPeople::addRoutes() {
    server_.addAuthorizedRoute(QStringLiteral("/api/org/tree"), Method::Get,
                               [this](const QHttpServerRequest&, const AccessClaims&) {
                                   ++orgTreeReads_;
                                   return QHttpServerResponse(orgUnits(QString()));
                               });
    server_.addAuthorizedRoute(QStringLiteral("/api/users"), Method::Get,
                               [this](const QHttpServerRequest& request, const AccessClaims&) {
                                   const QString q = QUrlQuery(request.url()).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
                                   searches_ << q;
                                   return QHttpServerResponse(searchUsers(q));
                               });
    server_.addAuthorizedRoute(QStringLiteral("/api/favorites"), Method::Get,
                               [this](const QHttpServerRequest&, const AccessClaims& claims) {
                                   const Favorites& f = favorites(claims.userId);
                                   auto people = [this](const QStringList& ids) {
                                       QJsonArray out;
                                       for (const QString& id : ids) out.append(server_.chat().personJson(id));
                                       return out;
                                   };
                                   return QHttpServerResponse(QJsonObject{{QStringLiteral("people"), people(f.people)},
                                                                          {QStringLiteral("cooperators"), people(f.cooperators)}});
                               });
    server_.http().route<FavoritePathRule>(QStringLiteral(".*"), [this](const QHttpServerRequest& request,
                                                                       QHttpServerResponder&& responder) {
        const auto match = kFavoritePath.match(request.url().path(QUrl::FullyEncoded));
        const QString id = QUrl::fromPercentEncoding(match.captured(1).toLatin1());
        QHttpServerResponse response = [&]() -> QHttpServerResponse {
            const auto claims = server_.auth().verify(request.value("Authorization"));
            if (!claims) return DevServer::invalidToken();
            if (!server_.data().userById(id))
                return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("직원을 찾을 수 없습니다"));
            QStringList& people = favorites(claims->userId).people;
            if (request.method() == Method::Put) {
                if (!people.contains(id)) people << id;
            } else if (request.method() == Method::Delete) {
                people.removeAll(id);
            } else {
                return DevServer::error(Status::MethodNotAllowed, QStringLiteral("method_not_allowed"),
                                        QStringLiteral("허용되지 않는 요청입니다"));
            }
            return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}});
        }();
        response.write(std::move(responder));
    });
}

}  // namespace kesto::dev
