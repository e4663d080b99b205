#pragma once

// Pictures a mail body takes from its own message: only "/api/mail/attachments/<folder>/<uid>/<part>"
// with a folder member, a uid and a part id of the strict forms; the path sent is rebuilt from
// the checked parts, nothing else of the source.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <stdexcept>

#include "mail/data/mail_api.h"

namespace kesto {

class FileService;

// 1 to 10 digits, no leading zero.
extern const QString mailUidPattern;
// 1 to 10 dot-separated numbers of 1 to 4 digits.
extern const QString mailPartIdPattern;

QString mailAttachmentPath(MailFolderKind folder, qint64 uid, const QString& partId);
// The checked path of a body's picture source, or none.
std::optional<QString> mailInlineImagePath(const QString& source);

// A source that is no picture of the message; nothing is asked.
class MailInlineImageRefused : public std::invalid_argument {
public:
    MailInlineImageRefused() : std::invalid_argument("메일 본문 그림이 아닙니다") {}
};

// The picture through the session's MailImageLoader; MailInlineImageRefused for any other source.
QCoro::Task<QByteArray> fetchMailInlineImage(std::shared_ptr<FileService> files, QString source);

}  // namespace kesto
