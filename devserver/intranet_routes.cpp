/*
 * Serves stored bytes by id to a caller with a valid token, at once or after the delay set for
 * that id. Bytes and delays are looked up per request, so both can be set after construction.
 */
#include "intranet_routes.h"

#include <QHttpServer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "encoded_path_rule.h"

namespace kesto::dev {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

const QRegularExpression kIntranetFilePath{QStringLiteral("^/api/intranet-files/([^/]+)$")};

}  // namespace

DevIntranetFiles::DevIntranetFiles(DevServer& server) : server_(server) {
    server_.http().route<EncodedPathRule<kIntranetFilePath>>(
        QStringLiteral(".*"), Method::Get, [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            if (!server_.auth().verify(request.value("Authorization")))
                return DevServer::invalidToken().write(std::move(responder));
            const QString id = encodedPathPart(kIntranetFilePath, request, 1);
            // Counted after the token check but before the lookup, so a 404 counts as well.
            ++requests_[id];
            auto it = files_.find(id);
            if (it == files_.end())
                return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("파일을 찾을 수 없습니다"))
                    .write(std::move(responder));
            // The responder can only be moved, and it has to outlive this handler when the answer
            // is late; the shared pair keeps it together with the bytes as they were at the
            // request.
            auto later = std::make_shared<std::pair<QHttpServerResponder, QHttpServerResponse>>(
                std::move(responder), QHttpServerResponse("application/octet-stream", it->second));
            auto d = delays_.find(id);
            if (d == delays_.end()) return later->second.write(std::move(later->first));
            // The client may hang up during the delay. The QPointer turns null once the socket is
            // deleted.
            QPointer<QTcpSocket> socket = later->first.socket();
            QTimer::singleShot(d->second, &server_, [socket, later] {
                if (socket && socket->state() == QAbstractSocket::ConnectedState) later->second.write(std::move(later->first));
            });
        });
}

Fault DevIntranetFiles::grantMissing() {
    return Fault{.status = 403,
                 .body = R"({"error":"file_grant_missing","message":"첨부 파일을 볼 권한이 만료되었습니다. 문서를 다시 불러와 주세요"})"};
}

Fault DevIntranetFiles::unavailable() { return Fault::intranetUnavailable(); }

}  // namespace kesto::dev
