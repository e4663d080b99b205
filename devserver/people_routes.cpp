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
    // Before the room routes: "/api/rooms/direct" is not a room id.
    server_.addAuthorizedRoute(QStringLiteral("/api/rooms/direct"), Method::Post,
                               [this](const QHttpServerRequest& request, const AccessClaims& claims) {
                                   ++directPosts_;
                                   const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
                                   const QString other = body.value(QStringLiteral("userId")).toString();
                                   if (other.isEmpty() || other == claims.userId || !server_.data().userById(other))
                                       return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"),
                                                               QStringLiteral("대화 상대를 찾을 수 없습니다"));
                                   DevChat& chat = server_.chat();
                                   for (const auto& [id, room] : chat.rooms())
                                       if (room.type == QLatin1String("direct") && room.members.size() == 2 &&
                                           room.members.contains(claims.userId) && room.members.contains(other))
                                           return QHttpServerResponse(chat.roomJson(room));
                                   QStringList pair{claims.userId, other};
                                   pair.sort();
                                   DevRoom& room = chat.createRoom(QStringLiteral("dm-") + pair.join(QLatin1Char('-')),
                                                                   QStringLiteral("direct"), {claims.userId, other});
                                   return QHttpServerResponse(chat.roomJson(room));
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
