/*
 * Decides whether a picture source in a mail body names an attachment path of the mail API, and
 * loads it if so. mailInlineImagePath splits the source, checks the parts and builds a new path
 * from the parsed values with mailAttachmentPath; fetchMailInlineImage passes only that result to
 * the loader.
 */
#include "mail/mail_inline_image.h"

#include <QRegularExpression>
#include <QUrl>

#include "core/chat_records.h"
#include "link/intranet_files.h"
#include "mail/html/mail_image_loader.h"

namespace kesto {

const QString mailUidPattern = QStringLiteral("^[1-9]\\d{0,9}$");
const QString mailPartIdPattern = QStringLiteral("^\\d{1,4}(?:\\.\\d{1,4}){0,9}$");

namespace {

// Matched against the whole text: a "$" alone would also match before a final line break.
bool matchesWhole(const QString& pattern, const QString& text) {
    // The pattern's own anchors come off because anchoredPattern supplies stricter ones.
    QString inner = pattern;
    if (inner.startsWith(QLatin1Char('^'))) inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char('$'))) inner.chop(1);
    const QRegularExpression re(QRegularExpression::anchoredPattern(inner));
    return re.match(text).hasMatch();
}

// True for empty text as well; the callers match a pattern that requires a digit first.
bool isAsciiDigits(const QString& text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

QString mailAttachmentPath(MailFolderKind folder, qint64 uid, const QString& partId) {
    return QStringLiteral("/api/mail/attachments/") + mailFolderKindName(folder) + QLatin1Char('/') + QString::number(uid) +
           QLatin1Char('/') + encodePathSegment(partId);
}

std::optional<QString> mailInlineImagePath(const QString& source) {
    const QUrl url(source, QUrl::StrictMode);
    if (source.isEmpty() || !url.isValid()) return std::nullopt;
    if (!url.scheme().isEmpty() || !url.authority().isEmpty() || source.startsWith(QStringLiteral("//")) || url.hasQuery() ||
        url.hasFragment())
        return std::nullopt;
    // Kept encoded, so an escaped slash (%2F) stays inside its segment instead of adding one; the
    // part is decoded only after the split.
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
    // mid(1) drops the leading slash, which would otherwise yield an empty first segment. A
    // trailing slash makes a seventh segment and is refused.
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    if (segments.size() != 6 || segments[0] != QLatin1String("api") || segments[1] != QLatin1String("mail") ||
        segments[2] != QLatin1String("attachments"))
        return std::nullopt;
    const std::optional<MailFolderKind> folder = mailFolderIdByName(segments[3]);
    if (!folder) return std::nullopt;
    // \d of the pattern also takes other scripts' digits: only ASCII ones make a uid.
    if (!matchesWhole(mailUidPattern, segments[4]) || !isAsciiDigits(segments[4])) return std::nullopt;
    // Ten digits at most, up to 9999999999, which fits a qint64.
    const qint64 uid = segments[4].toLongLong();
    if (uid <= 0) return std::nullopt;
    const std::optional<QString> part = percentDecode(segments[5]);
    if (!part || !matchesWhole(mailPartIdPattern, *part) || !isAsciiDigits(QString(*part).remove(QLatin1Char('.'))))
        return std::nullopt;
    return mailAttachmentPath(*folder, uid, *part);
}

// Both parameters are values because the coroutine frame must own them while the load is
// suspended.
QCoro::Task<QByteArray> fetchMailInlineImage(std::shared_ptr<FileService> files, QString source) {
    const std::optional<QString> path = mailInlineImagePath(source);
    // Thrown inside the coroutine, so the caller meets it on co_await, not at the call.
    if (!path) throw MailInlineImageRefused();
    co_return co_await MailImageLoader::load(std::move(files), *path);
}

}  // namespace kesto
