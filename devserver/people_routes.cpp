/*
 * Answers for the organisation tree, the people search, single profiles and each user's two
 * favourite lists, all drawn from the server's demo data. Wherever a person is returned, the
 * presence comes through one function, so the tree, the search, the favourites and the profile
 * agree on who is online. Favourites are filled with demo entries the first time a user's lists
 * are needed, then changed in place. A change is announced to the user's other sessions and
 * answered with both complete lists. Reads and searches are also recorded as they arrive.
 */
#include "people_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "chat_routes.h"
#include "dev_server.h"
#include "encoded_path_rule.h"

namespace kesto::dev {

namespace {
using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// Matched on the encoded path, so an id may hold "/".
const QRegularExpression kFavoritePath(QStringLiteral("^/api/favorites/(people|cooperators)/([^/]+)$"));
// Here too the id is a single encoded segment: an id "a/b" arrives as "a%2Fb" and still matches,
// while a plain "/" would not.
const QRegularExpression kUserPath(QStringLiteral("^/api/users/([^/]+)$"));
// What one list takes; more is "too_many_favorites".
constexpr int kMaxFavorites = 30;
}  // namespace

DevPeople::DevPeople(DevServer& server) : server_(server) { addRoutes(); }

// Returns the stored lists, creating them on first use from the data's order: the first three
// employees other than the user become people, the next two cooperators. With employees A to F,
// user B gets A, C, D and E, F. Once stored they are not filled again, so a user who removes
// everybody keeps empty lists.
DevPeople::Favorites& DevPeople::favorites(const QString& userId) {
    auto it = favorites_.find(userId);
    if (it != favorites_.end()) return it->second;
    Favorites demo;
    for (const DemoUser& u : server_.data().users) {
        // Neither the user nor guests are picked as demo favourites.
        if (u.id() == userId || u.guest) continue;
        if (demo.people.size() < 3) demo.people << u.id();
        else if (demo.cooperators.size() < 2) demo.cooperators << u.id();
    }
    return favorites_[userId] = demo;
}

// The presence is decided in order: one the user reported wins even over an open connection, then
// a connection means "online", and otherwise the value from personJson stays.
QJsonObject DevPeople::memberJson(const QString& userId) {
    QJsonObject person = server_.chat().personJson(userId);
    // A user who has reported a presence shows it, a connected one is online, the others keep
    // their stored one.
    if (server_.chat().hasPresence(userId)) person.insert(QStringLiteral("presence"), server_.chat().presenceOf(userId).shown());
    else if (server_.chat().hub().connectionCount(userId) > 0) person.insert(QStringLiteral("presence"), QStringLiteral("online"));
    return person;
}

// Even a plain read goes through favorites(), so it can be what creates the user's lists. People
// appear in the order the ids are stored, with their presence looked up anew on each call.
QJsonObject DevPeople::favoritesJson(const QString& userId) {
    const Favorites& f = favorites(userId);
    auto people = [this](const QStringList& ids) {
        QJsonArray out;
        for (const QString& id : ids) out.append(memberJson(id));
        return out;
    };
    return QJsonObject{{QStringLiteral("people"), people(f.people)}, {QStringLiteral("cooperators"), people(f.cooperators)}};
}

// Returns the departments directly under parentId, each with its own subtree, by calling itself
// with the department's id. The top call passes an empty string and so gets those without a
// parent. A department whose parentId names none that exists is not reached and does not appear.
QJsonArray DevPeople::orgUnits(const QString& parentId) {
    QJsonArray units;
    for (const DemoDepartment& d : server_.data().departments) {
        if (d.parentId != parentId) continue;
        QJsonArray members;
        // Someone is a member through the main department or through alsoIn, so the same person
        // can appear in several units. The single condition keeps them from appearing twice in one
        // unit, even if alsoIn repeats the main department.
        for (const DemoUser& u : server_.data().users)
            if (!u.guest && (u.profile.value(QStringLiteral("departmentId")).toString() == d.id || u.alsoIn.contains(d.id)))
                members.append(memberJson(u.id()));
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
    // Every string contains the empty one, so without this a blank query would return all
    // employees.
    if (q.isEmpty()) return out;
    // Plain text comparison: the query is never part of anything that is evaluated.
    for (const DemoUser& u : server_.data().users) {
        if (u.guest) continue;
        const QString name = u.profile.value(QStringLiteral("name")).toString();
        const QString dept = u.profile.value(QStringLiteral("departmentName")).toString();
        // Either the name or the main department's name may match, in any letter case. Departments
        // listed only in alsoIn are not searched.
        if (name.contains(q, Qt::CaseInsensitive) || dept.contains(q, Qt::CaseInsensitive)) out.append(memberJson(u.id()));
    }
    return out;
}

void DevPeople::addRoutes() {
    server_.addAuthorizedRoute(QStringLiteral("/api/org/tree"), Method::Get,
                               [this](const QHttpServerRequest&, const AccessClaims&) {
                                   // Counted on every read of the tree; the tree itself is rebuilt
                                   // each time, so presence in it is current.
                                   ++orgTreeReads_;
                                   return QHttpServerResponse(orgUnits(QString()));
                               });
    server_.addAuthorizedRoute(QStringLiteral("/api/users"), Method::Get,
                               [this](const QHttpServerRequest& request, const AccessClaims&) {
                                   const QString q = QUrlQuery(request.url()).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
                                   // Keeps the query as it was received, before trimming, and
                                   // blank ones too.
                                   searches_ << q;
                                   return QHttpServerResponse(searchUsers(q));
                               });
    server_.addAuthorizedRoute(QStringLiteral("/api/favorites"), Method::Get,
                               [this](const QHttpServerRequest&, const AccessClaims& claims) {
                                   return QHttpServerResponse(favoritesJson(claims.userId));
                               });
    server_.http().route<EncodedPathRule<kUserPath>>(QStringLiteral(".*"), Method::Get, [this](const QHttpServerRequest& request,
                                                                                          QHttpServerResponder&& responder) {
        const QString id = encodedPathPart(kUserPath, request, 1);
        // Calling the lambda on the spot lets every check return early with its own response while
        // the responder is written in one place, after it.
        QHttpServerResponse response = [&]() -> QHttpServerResponse {
            if (!server_.auth().verify(request.value("Authorization"))) return DevServer::invalidToken();
            // Recorded after the token check but before the lookup: refused requests leave no
            // entry, unknown ids do.
            userReads_ << id;
            const DemoUser* user = server_.data().userById(id);
            if (!user) return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("직원을 찾을 수 없습니다"));
            // Works on a copy, so the presence put in for this answer does not end up in the demo
            // data.
            QJsonObject profile = user->profile;
            profile.insert(QStringLiteral("presence"), memberJson(id).value(QStringLiteral("presence")));
            return QHttpServerResponse(profile);
        }();
        response.write(std::move(responder));
    });
    // No method is given, so every method on this path arrives here and the handler sorts them out
    // itself. The checks run in order: a bad token is 401, an unknown person 404, and only then an
    // unsupported method 405.
    server_.http().route<EncodedPathRule<kFavoritePath>>(QStringLiteral(".*"), [this](const QHttpServerRequest& request,
                                                                                   QHttpServerResponder&& responder) {
        // The pattern allows just two words here, so anything that is not "cooperators" is
        // "people".
        const bool cooperators = encodedPathPart(kFavoritePath, request, 1) == QLatin1String("cooperators");
        const QString id = encodedPathPart(kFavoritePath, request, 2);
        QHttpServerResponse response = [&]() -> QHttpServerResponse {
            const auto claims = server_.auth().verify(request.value("Authorization"));
            if (!claims) return DevServer::invalidToken();
            if (!server_.data().userById(id))
                return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("직원을 찾을 수 없습니다"));
            // The lists are created before the change is applied: a user whose first request is a
            // PUT gets the demo entries plus the new one. Both names are references, so the edits
            // below go straight into the stored lists.
            Favorites& mine = favorites(claims->userId);
            QStringList& list = cooperators ? mine.cooperators : mine.people;
            if (request.method() == Method::Put) {
                // Looked up before the limit, so repeating a PUT for someone already listed
                // succeeds even when the list is full. The 30th person is accepted, the 31st
                // refused with 409. The limit applies to each list separately.
                if (!list.contains(id)) {
                    if (list.size() >= kMaxFavorites)
                        return DevServer::error(Status::Conflict, QStringLiteral("too_many_favorites"),
                                                QStringLiteral("즐겨찾기는 %1명까지 둘 수 있습니다").arg(kMaxFavorites));
                    list << id;
                }
            } else if (request.method() == Method::Delete) {
                // Removing someone who isn't in the list changes nothing and still succeeds, so a
                // repeated DELETE gets the same answer.
                list.removeAll(id);
            } else {
                return DevServer::error(Status::MethodNotAllowed, QStringLiteral("method_not_allowed"),
                                        QStringLiteral("허용되지 않는 요청입니다"));
            }
            // The user's other devices read the lists again.
            server_.chat().hub().pushToOtherSessions(claims->userId, claims->sessionId, QStringLiteral("favorites.updated"));
            // Reached by every accepted PUT or DELETE, even one that changed nothing. The caller's
            // own session gets no push, so this answer is how it learns the new lists.
            return QHttpServerResponse(favoritesJson(claims->userId));
        }();
        response.write(std::move(responder));
    });
}

}  // namespace kesto::dev
