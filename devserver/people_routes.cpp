#include "people_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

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

void DevPeople::addRoutes() {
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
