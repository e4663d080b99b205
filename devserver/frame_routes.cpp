/*
 * Answers the preference and intranet badge requests from maps held in memory and pushes the
 * matching events through the chat hub. A stored section goes out again with the next GET, while
 * the user's other sessions are told just its name. Badge counts come from a body set by a test
 * or, without one, from the approvals and notices. The push methods send what they are given and
 * leave the stored answers as they are.
 */
#include "frame_routes.h"

#include <QJsonDocument>

#include "approval_routes.h"
#include "chat_routes.h"
#include "dev_server.h"
#include "notice_routes.h"

namespace kesto::dev {

namespace {
using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

// A missing count goes out as JSON null, so "unknown" stays distinct from zero.
QJsonValue count(std::optional<qint64> n) { return n ? QJsonValue(double(*n)) : QJsonValue(QJsonValue::Null); }
}  // namespace

// The handlers keep `this`, so the object has to outlive the routes.
DevFrameData::DevFrameData(DevServer& server) : server_(server) { addRoutes(); }

const QStringList& DevFrameData::sectionNames() {
    static const QStringList names{QStringLiteral("window"), QStringLiteral("shape"), QStringLiteral("rail"),
                                   QStringLiteral("layouts"), QStringLiteral("chat")};
    return names;
}

// Counts stored bodies across users; a refused PUT adds nothing.
int DevFrameData::preferencePuts(const QString& section) const {
    auto it = puts_.find(section);
    return it == puts_.end() ? 0 : it->second;
}

void DevFrameData::pushBadges(const QString& userId, std::optional<qint64> approvalsTodo, std::optional<qint64> newNotices) {
    server_.chat().hub().push(userId, QStringLiteral("intranet.badges"),
                              QJsonObject{{QStringLiteral("approvalsTodo"), count(approvalsTodo)},
                                          {QStringLiteral("newNotices"), count(newNotices)}});
}

void DevFrameData::pushMailUnseen(const QString& userId, qint64 unseen) {
    server_.chat().hub().push(userId, QStringLiteral("mail.badge"), QJsonObject{{QStringLiteral("unseen"), double(unseen)}});
}

void DevFrameData::addRoutes() {
    server_.addAuthorizedRoute(QStringLiteral("/api/preferences"), Method::Get,
                               [this](const QHttpServerRequest&, const AccessClaims& claims) {
                                   return QHttpServerResponse(preferences(claims.userId));
                               });
    // One route per section, so that a test can delay one; any other name is unknown.
    for (const QString& section : sectionNames()) {
        // `section` is captured by value, because the handler runs long after the loop.
        server_.addAuthorizedRoute(
            QStringLiteral("/api/preferences/") + section, Method::Put,
            [this, section](const QHttpServerRequest& request, const AccessClaims& claims) {
                // Checked before parsing: 65536 bytes still pass, 65537 get the 413.
                if (request.body().size() > kMaxSectionBytes)
                    return DevServer::error(Status::PayloadTooLarge, QStringLiteral("too_large"),
                                            QStringLiteral("설정이 너무 큽니다"));
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &error);
                if (error.error != QJsonParseError::NoError || !doc.isObject())
                    return DevServer::error(Status::BadRequest, QStringLiteral("bad_request"),
                                            QStringLiteral("설정은 JSON 객체여야 합니다"));
                // The section is replaced, not merged: {"a":1,"b":2} followed by a PUT of {"a":3}
                // leaves {"a":3}.
                preferences(claims.userId)[section] = doc.object();
                ++puts_[section];
                // The event carries no content, so a receiver has to GET the section to see the
                // change.
                server_.chat().hub().pushToOtherSessions(claims.userId, claims.sessionId, QStringLiteral("prefs.updated"),
                                                         QJsonObject{{QStringLiteral("section"), section}});
                return QHttpServerResponse(doc.object());
            });
    }
    // Registered after the named sections, since routes are tried in the order they were added and
    // this pattern matches those too.
    server_.http().route(QStringLiteral("/api/preferences/<arg>"), Method::Put,
                         [](const QString&, const QHttpServerRequest&) {
                             return DevServer::error(Status::NotFound, QStringLiteral("unknown_section"),
                                                     QStringLiteral("알 수 없는 설정 구역입니다"));
                         });

    server_.addAuthorizedRoute(QStringLiteral("/api/intranet/badges"), Method::Get,
                               [this](const QHttpServerRequest&, const AccessClaims& claims) {
                                   // A set body replaces the whole answer; otherwise the counts
                                   // are taken anew for the request.
                                   auto it = badges_.find(claims.userId);
                                   if (it != badges_.end()) return QHttpServerResponse(it->second);
                                   // What the user's boxes and notices hold.
                                   return QHttpServerResponse(QJsonObject{
                                       {QStringLiteral("approvalsTodo"), server_.approvals().todoCount(claims.userId)},
                                       {QStringLiteral("newNotices"), server_.notices().newCount(claims.userId)}});
                               });
}

}  // namespace kesto::dev
