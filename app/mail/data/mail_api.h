#pragma once

// Mail's records as the server sends them, the calls under "/api/mail/" and "/api/me/mail-account",
// and the failure texts every mail screen shows. The client keeps no mail of its own.
// The readers are strict: a key of the wrong JSON type fails the whole reply.

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "core/json.h"

namespace kesto {

class ApiClient;

enum class MailFolderKind { inbox, sent, flagged, trash };
QString mailFolderKindName(MailFolderKind kind);
// "받은메일", "보낸메일", "중요", "휴지통".
QString mailFolderLabel(MailFolderKind kind);
// The member whose name equals the text exactly (inbox, sent, flagged, trash in that order).
std::optional<MailFolderKind> mailFolderIdByName(const QString& text);

struct MailAccount {
    std::optional<QString> address;  // none: no account linked
    bool verified = false;           // false with an address: the stored password was refused
    bool operator==(const MailAccount&) const = default;
};

struct MailFolder {
    MailFolderKind kind = MailFolderKind::inbox;
    std::int64_t unseen = 0;
    bool operator==(const MailFolder&) const = default;
};

struct MailAddress {
    QString name;
    QString address;
    QString displayName() const { return name.isEmpty() ? address : name; }
    bool operator==(const MailAddress&) const = default;
};

struct MailSummary {
    std::int64_t uid = 0;
    QString subject;
    std::optional<MailAddress> from;
    std::vector<MailAddress> to;
    std::optional<QDateTime> date;  // UTC
    bool seen = true;
    bool flagged = false;
    bool hasAttachments = false;
    bool operator==(const MailSummary&) const = default;
};

struct MailListPage {
    std::vector<MailSummary> items;
    bool hasMore = false;
    bool operator==(const MailListPage&) const = default;
};

struct MailAttachment {
    QString partId;
    QString name = QStringLiteral("파일");
    std::int64_t size = 0;
    bool isInline = false;  // `inline`: a picture of the HTML body, not offered as an attachment
    bool operator==(const MailAttachment&) const = default;
};

struct MailMessage {
    MailSummary summary;
    std::vector<MailAddress> cc;
    QString html;
    QString text;
    std::vector<MailAttachment> attachments;
    std::optional<QString> messageId;
    // The text when it is not blank, else the HTML body's text when that is not blank, else "".
    QString plainText() const;
    bool operator==(const MailMessage&) const = default;
};

// The readers; each throws FormatError for a reply of the wrong shape.
MailAddress readMailAddress(const Json& json);
MailSummary readMailSummary(const Json& json);
MailListPage readMailListPage(const Json& json);
MailAttachment readMailAttachment(const Json& json);
MailMessage readMailMessage(const Json& json);
MailAccount readMailAccount(const Json& json);
// A list of folder objects; entries whose `id` names no folder are skipped.
std::vector<MailFolder> readMailFolders(const Json& json);

// One people suggestion of the compose form's recipient fields.
struct RecipientSuggestion {
    QString name;
    QString email;
    std::optional<QString> departmentName;
    bool operator==(const RecipientSuggestion&) const = default;
};
// A list of user objects; those without a non-empty text `email` are skipped.
std::vector<RecipientSuggestion> readRecipientSuggestions(const Json& json);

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

// What a mail failure shows: "메일 서버에 연결할 수 없습니다" for "mail_unavailable" and for any
// failure that is no ApiError, else the ApiError's own message.
QString mailErrorText(std::exception_ptr error);
// The mail server refused the stored password ("mail_auth").
bool isMailAuthError(std::exception_ptr error);
// No mail account is linked ("mail_account_required").
bool isMailAccountRequired(std::exception_ptr error);

}  // namespace kesto
