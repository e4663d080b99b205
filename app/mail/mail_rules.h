#pragma once

// Pure rules of mail: the address test and the recipient separators, and the content of a reply
// or forward with the address and date texts the reader shows too.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

#include "mail/data/mail_api.h"
#include "mail/mail_compose_draft.h"

namespace kesto {

// At most 254 UTF-16 units, and the whole text an address of the one pattern (ASCII classes).
bool isValidMailAddress(const QString& text);
// ",", ";" and the web's white space (isSearchSpace).
bool isRecipientSeparator(QChar c);
bool holdsRecipientSeparator(const QString& text);

// A typed or pasted text cut at every separator: the pieces before the last separator, and the
// text after it, still being typed.
struct RecipientSplit {
    QStringList pieces;
    QString rest;
};
RecipientSplit splitRecipientText(const QString& text);

enum class MailComposeMode { reply, replyAll, forward };

// "RE" or "FW" and the subject, unless the trimmed subject already starts with it and ":".
QString withSubjectPrefix(const QString& prefix, const QString& subject);
// "name <address>", or the bare address when the name is empty.
QString formatMailAddress(const MailAddress& address);
// "오전 12:05", "오후 2:07": the 12-hour dial without a leading zero.
QString formatAmPmTime(const QTime& wallClock);
// A list row's date, by Korean calendar days whatever the machine's zone: the time today,
// "어제" exactly one day back, "3월 5일" this year, else "2024. 3. 5.". "" for none.
QString formatMailListDate(const std::optional<QDateTime>& date, const QDateTime& now);
// "2025년 3월 5일 오후 2:07" in Korean time; "" for none.
QString formatMailDateTime(const std::optional<QDateTime>& instant);
// The compose form's content for answering or forwarding a message read in `folder`; the own
// address (compared without case) is left out of the recipients.
MailComposeDraft buildMailReplyDraft(const MailMessage& message, MailComposeMode mode, MailFolderKind folder,
                                     const std::optional<QString>& ownAddress);

}  // namespace kesto
