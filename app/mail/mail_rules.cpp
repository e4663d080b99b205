/*
 * Turns mail records and typed text into values for the compose form and the reader, without
 * keeping state between calls. Recipient text is cut by one separator test, and a single address
 * is judged by length and then by pattern. buildMailReplyDraft is the centre: it picks recipients,
 * prefixes the subject, quotes the original under a header block, and ends with either a reply
 * reference or the names of attachments left behind. The header block uses the same address and
 * date formatters that are offered to other callers.
 */
#include "mail/mail_rules.h"

#include <QRegularExpression>

#include "calendar/kst_time.h"
#include "core/search_space.h"

namespace kesto {

namespace {

// \A and \z, not ^ and $: "$" would let a trailing line break through.
const QRegularExpression kAddress{QStringLiteral(
    R"(\A(?!\.)(?!.*\.\.)([A-Za-z0-9_'+\-\.]*)[A-Za-z0-9_+-]@([A-Za-z0-9][A-Za-z0-9\-]*\.)+[A-Za-z]{2,}\z)")};

// "<", 1 to 500 units of no angle bracket and no white space (the web's), ">".
bool isSendableMessageId(const QString& id) {
    // The bounds count both angle brackets: 3 is one unit between them, 502 is 500 units between
    // them. With the ends checked here, the loop below looks only at the inside.
    if (id.size() < 3 || id.size() > 502 || !id.startsWith(QLatin1Char('<')) || !id.endsWith(QLatin1Char('>'))) return false;
    for (qsizetype i = 1; i + 1 < id.size(); ++i) {
        const QChar c = id.at(i);
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || isSearchSpace(char32_t(c.unicode()))) return false;
    }
    return true;
}

// Kept in order, empty texts and repeats (without case) left out.
QStringList merged(const QStringList& list) {
    QStringList out;
    for (const QString& a : list) {
        // The first spelling of a repeated entry wins and keeps its place: "Kim", "", "kim", "Lee"
        // becomes "Kim", "Lee".
        if (a.isEmpty()) continue;
        bool seen = false;
        for (const QString& k : out) seen = seen || k.compare(a, Qt::CaseInsensitive) == 0;
        if (!seen) out << a;
    }
    return out;
}

// `self` must already be in lower case, because only the list's side is lowered here;
// buildMailReplyDraft does that once for its calls. Without `self` the whole list is returned.
QStringList addressesOf(const std::vector<MailAddress>& list, const std::optional<QString>& self) {
    QStringList out;
    for (const MailAddress& a : list)
        if (!self || a.address.toLower() != *self) out << a.address;
    return out;
}

QString joinedForms(const std::vector<MailAddress>& list) {
    QStringList out;
    for (const MailAddress& a : list) out << formatMailAddress(a);
    return out.join(QStringLiteral(", "));
}

}  // namespace

// The length is tested first, so the pattern, with its lookahead over the whole text, never runs
// on more than 254 units.
bool isValidMailAddress(const QString& text) { return text.size() <= 254 && kAddress.match(text).hasMatch(); }

bool isRecipientSeparator(QChar c) {
    return c == QLatin1Char(',') || c == QLatin1Char(';') || isSearchSpace(char32_t(c.unicode()));
}

bool holdsRecipientSeparator(const QString& text) {
    for (QChar c : text)
        if (isRecipientSeparator(c)) return true;
    return false;
}

// Adjacent separators give empty pieces, which the caller has to expect: "a, b" yields the pieces
// "a" and "" and the rest "b". A text that ends in a separator has an empty rest.
RecipientSplit splitRecipientText(const QString& text) {
    RecipientSplit out;
    QString piece;
    for (QChar c : text) {
        if (isRecipientSeparator(c)) {
            out.pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    out.rest = piece;
    return out;
}

// The comparison ignores case and keeps the spelling found: with "RE", " re: plan " becomes "re:
// plan", while "plan" becomes "RE: plan". The colon must follow directly, so "RE : plan" gets a
// second prefix.
QString withSubjectPrefix(const QString& prefix, const QString& subject) {
    const QString trimmed = subject.trimmed();
    if (trimmed.toLower().startsWith(prefix.toLower() + QLatin1Char(':'))) return trimmed;
    return prefix + QStringLiteral(": ") + trimmed;
}

QString formatMailAddress(const MailAddress& address) {
    if (address.name.isEmpty()) return address.address;
    return address.name + QStringLiteral(" <") + address.address + QLatin1Char('>');
}

QString formatAmPmTime(const QTime& t) {
    // Hours 0 and 12 both leave remainder 0 and read as 12, so 12:30 gives "오후 12:30"; 23:09 gives
    // 23 % 12 = 11 and "오후 11:09".
    const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return (t.hour() < 12 ? QStringLiteral("오전 ") : QStringLiteral("오후 ")) + QString::number(h) + QLatin1Char(':') +
           QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QString formatMailListDate(const std::optional<QDateTime>& date, const QDateTime& now) {
    if (!date || !date->isValid()) return {};
    const QDateTime wall = kstWallClock(*date);
    const QDate day = kstDateOnly(wall).date();
    const QDate today = kstDateOnly(kstWallClock(now)).date();
    if (day == today) return formatAmPmTime(wall.time());
    // Tested before the year, so 31 December still reads "어제" on 1 January. A date after today
    // gives a negative difference and falls through to the plain date forms.
    if (day.daysTo(today) == 1) return QStringLiteral("어제");
    if (day.year() == today.year()) return QStringLiteral("%1월 %2일").arg(day.month()).arg(day.day());
    return QStringLiteral("%1. %2. %3.").arg(day.year()).arg(day.month()).arg(day.day());
}

QString formatMailDateTime(const std::optional<QDateTime>& instant) {
    if (!instant || !instant->isValid()) return {};
    const QDateTime w = kstWallClock(*instant);
    const QDate d = w.date();
    return QStringLiteral("%1년 %2월 %3일 ").arg(d.year()).arg(d.month()).arg(d.day()) + formatAmPmTime(w.time());
}

MailComposeDraft buildMailReplyDraft(const MailMessage& message, MailComposeMode mode, MailFolderKind folder,
                                     const std::optional<QString>& ownAddress) {
    const MailSummary& s = message.summary;
    const std::optional<QString> self = ownAddress ? std::optional(ownAddress->toLower()) : std::nullopt;
    MailComposeDraft d;
    const bool answer = mode != MailComposeMode::forward;
    if (mode != MailComposeMode::forward) {
        // For a mail read in the sent folder the sender is the user, so an answer goes to the
        // mail's own recipients, the same for reply and replyAll.
        if (folder == MailFolderKind::sent) {
            d.to = merged(addressesOf(s.to, self));
        } else if (mode == MailComposeMode::reply) {
            if (s.from) d.to = QStringList{s.from->address};
        } else {
            QStringList all;
            // The sender is added without the own-address filter, and first, so merged keeps it in
            // front when the recipients name it again.
            if (s.from) all << s.from->address;
            all << addressesOf(s.to, self);
            d.to = merged(all);
        }
    }
    if (mode == MailComposeMode::replyAll) {
        // The copies are matched against the finished `to` list, so this has to run after it is
        // filled; an address already there is not repeated in `cc`.
        for (const QString& c : merged(addressesOf(message.cc, self))) {
            bool inTo = false;
            for (const QString& t : d.to) inTo = inTo || t.compare(c, Qt::CaseInsensitive) == 0;
            if (!inTo) d.cc << c;
        }
    }
    d.subject = withSubjectPrefix(answer ? QStringLiteral("RE") : QStringLiteral("FW"), s.subject);

    // Two empty entries at the front put two line breaks before the quotation, which leaves room
    // above it for the new text.
    QStringList lines{QString(), QString()};
    lines << QStringLiteral("----- ") + (answer ? QStringLiteral("원본 메일") : QStringLiteral("전달된 메일")) +
                 QStringLiteral(" -----");
    lines << QStringLiteral("보낸 사람: ") + (s.from ? formatMailAddress(*s.from) : QString());
    if (s.date) lines << QStringLiteral("보낸 시각: ") + formatMailDateTime(s.date);
    lines << QStringLiteral("받는 사람: ") + joinedForms(s.to);
    if (!message.cc.empty()) lines << QStringLiteral("참조: ") + joinedForms(message.cc);
    lines << QStringLiteral("제목: ") + s.subject;
    lines << QString();
    QString quoted = message.plainText();
    // Done before the split, which cuts at "\n" alone; otherwise each line of a CRLF text would
    // keep a carriage return at its end.
    quoted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList quotedLines;
    for (const QString& line : quoted.split(QLatin1Char('\n')))
        quotedLines << (line.isEmpty() ? QStringLiteral(">") : QStringLiteral("> ") + line);
    lines << quotedLines.join(QLatin1Char('\n'));
    d.body = lines.join(QLatin1Char('\n'));

    if (answer) {
        QString id = message.messageId.value_or(QString()).trimmed();
        // A missing id becomes "<>", two units long, which isSendableMessageId refuses, so
        // inReplyTo stays unset. An id that came without brackets gets them here.
        if (!id.startsWith(QLatin1Char('<'))) id = QLatin1Char('<') + id + QLatin1Char('>');
        if (isSendableMessageId(id)) d.inReplyTo = id;
    } else {
        // Inline parts are passed over; the other names are recorded because the draft carries no
        // files of a forwarded mail.
        for (const MailAttachment& a : message.attachments)
            if (!a.isInline) d.droppedAttachmentNames << a.name;
    }
    return d;
}

}  // namespace kesto
