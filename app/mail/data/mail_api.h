#pragma once

// The mail calls under "/api/mail/" and "/api/me/mail-account". The client keeps no mail of its own.

#include <QCoroTask>
#include <memory>

#include "mail/data/mail_records.h"

namespace kesto {

class ApiClient;

// "/api/mail/messages/<folder>/<uid>".
QString mailMessagePath(MailFolderKind folder, std::int64_t uid);

class MailApi {
public:
    explicit MailApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    // GET "/api/me/mail-account".
    QCoro::Task<MailAccount> account();
    // PUT "/api/me/mail-account" with `address` and `password`.
    QCoro::Task<MailAccount> linkAccount(QString address, QString password);
    // DELETE "/api/me/mail-account".
    QCoro::Task<void> disconnectAccount();
    // GET "/api/mail/folders"; entries of other ids are skipped, in the server's order.
    QCoro::Task<std::vector<MailFolder>> folders();
    // GET "/api/mail/messages" with `folder`, `page` (from 1) and `q` only when the query is not empty.
    QCoro::Task<MailListPage> messages(MailFolderKind folder, int page, QString query);
    QCoro::Task<MailMessage> message(MailFolderKind folder, std::int64_t uid);
    // PATCH with only the flags given.
    QCoro::Task<void> setFlags(MailFolderKind folder, std::int64_t uid, std::optional<bool> seen, std::optional<bool> flagged);
    // DELETE: the server moves the message to the trash.
    QCoro::Task<void> moveToTrash(MailFolderKind folder, std::int64_t uid);
    // A browser download of the attachment; this build has no browser, so it fails before any
    // request with "브라우저에서만 받을 수 있습니다".
    QCoro::Task<void> attachmentLink(MailFolderKind folder, std::int64_t uid, MailAttachment attachment);
    // POST "/api/mail/send": `to`, `cc`, `subject`, `text`, `attachments` (file ids) and
    // `inReplyTo` only when given, in that order.
    QCoro::Task<void> send(QStringList to, QStringList cc, QString subject, QString text, QStringList attachments,
                           std::optional<QString> inReplyTo);
    // GET "/api/users" with `q`: the people who have a mail address.
    QCoro::Task<std::vector<RecipientSuggestion>> searchMailRecipients(QString query);

    // The body POST "/api/mail/send" carries.
    static Json sendBody(const QStringList& to, const QStringList& cc, const QString& subject, const QString& text,
                         const QStringList& attachments, const std::optional<QString>& inReplyTo);

private:
    std::shared_ptr<ApiClient> client_;
};

}  // namespace kesto
