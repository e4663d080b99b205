#pragma once

// Mail's records as the server sends them, their readers and the failure texts every mail screen
// shows. The readers are strict: a key of the wrong JSON type fails the whole reply.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <vector>

#include "core/json.h"

namespace kesto {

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

// What a mail failure shows: "메일 서버에 연결할 수 없습니다" for "mail_unavailable" and for any
// failure that is no ApiError, else the ApiError's own message.
QString mailErrorText(std::exception_ptr error);
// The mail server refused the stored password ("mail_auth").
bool isMailAuthError(std::exception_ptr error);
// No mail account is linked ("mail_account_required").
bool isMailAccountRequired(std::exception_ptr error);

}  // namespace kesto
