#include "mail_routes.h"

#include <QFile>
#include <QHttpServer>

#include "encoded_path_rule.h"

namespace kesto::dev {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

const QRegularExpression kAttachmentPath{QStringLiteral("^/api/mail/attachments/([^/]+)/([^/]+)/([^/]+)$")};

}  // namespace

DevMailAttachments::DevMailAttachments(DevServer& server) : server_(server) {
    // The demo bodies' server pictures: the notice's chart and the newsletter's attachments.
    QFile picture(QStringLiteral(":/devserver/files/photo_thumb.png"));
    if (picture.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = picture.readAll();
        add(QStringLiteral("inbox"), 1003, QStringLiteral("2"), bytes);
        for (int part = 2; part <= 5; ++part) add(QStringLiteral("inbox"), 1001, QString::number(part), bytes);
    }
    server_.http().route<EncodedPathRule<kAttachmentPath>>(
        QStringLiteral(".*"), Method::Get, [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            if (!server_.auth().verify(request.value("Authorization")))
                return DevServer::invalidToken().write(std::move(responder));
            const QString k = key(encodedPathPart(kAttachmentPath, request, 1), encodedPathPart(kAttachmentPath, request, 2),
                                  encodedPathPart(kAttachmentPath, request, 3));
            ++requests_[k];
            auto it = parts_.find(k);
            if (it == parts_.end())
                return DevServer::error(Status::NotFound, QStringLiteral("not_found"), QStringLiteral("첨부 파일을 찾을 수 없습니다"))
                    .write(std::move(responder));
            QHttpServerResponse("application/octet-stream", it->second).write(std::move(responder));
        });
}

QString DevMailAttachments::demoBody(const QString& name) {
    QFile f(QStringLiteral(":/devserver/mail/") + name + QStringLiteral(".html"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace kesto::dev
