/*
 * Registers two authorized GET routes whose handlers read the stored bodies at request time, so a
 * replaced body shows in the next answer; the lambdas capture `this`, so the object must outlive
 * the routes.
 */
#include "connection_routes.h"

#include "dev_server.h"

namespace kesto::dev {

DevConnections::DevConnections(DevServer& server) {
    using Method = QHttpServerRequest::Method;
    server.addAuthorizedRoute(QStringLiteral("/api/connections/sample"), Method::Get,
                              [this](const QHttpServerRequest&, const AccessClaims&) { return QHttpServerResponse(sample_); });
    server.addAuthorizedRoute(QStringLiteral("/api/connections/portal"), Method::Get,
                              [this](const QHttpServerRequest&, const AccessClaims&) { return QHttpServerResponse(portal_); });
}

}  // namespace kesto::dev
