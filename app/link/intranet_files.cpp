/*
 * Builds the server path of an intranet file from its id and recovers the id from a picture's
 * source. The way back is the strict one: intranetImageFileId rules out foreign addresses, checks
 * the prefix, decodes the rest with percentDecode and validates the result last.
 */
#include "link/intranet_files.h"

#include <QStringDecoder>
#include <QUrl>

#include "core/chat_records.h"
#include "link/file_names.h"

namespace kesto {

namespace {

const QString kIntranetPrefix = QStringLiteral("/api/intranet-files/");

int hexValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<QString> percentDecode(const QString& encoded) {
    QByteArray bytes;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded.at(i);
        if (c != QLatin1Char('%')) {
            if (c.unicode() > 0x7F) return std::nullopt;  // an encoded path holds ASCII only
            bytes += char(c.unicode());
            continue;
        }
        // A "%" too near the end gives -1 here instead of reading past the string.
        const int hi = i + 1 < encoded.size() ? hexValue(encoded.at(i + 1)) : -1;
        const int lo = i + 2 < encoded.size() ? hexValue(encoded.at(i + 2)) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes += char(hi * 16 + lo);
        i += 2;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The bytes are converted on assignment to QString, so hasError has to be asked afterwards.
    QString text = utf8(bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

QString intranetFilePath(const QString& id) { return kIntranetPrefix + encodePathSegment(id); }

std::optional<QString> intranetImageFileId(const QString& source) {
    const QUrl url(source, QUrl::StrictMode);
    if (source.isEmpty() || !url.isValid()) return std::nullopt;
    // A scheme or a host ("//host/...", even an empty one) is somebody else's address.
    if (!url.scheme().isEmpty() || !url.authority().isEmpty() || source.startsWith(QStringLiteral("//"))) return std::nullopt;
    // The path stays encoded so that percentDecode undoes exactly one layer: "%252F" becomes
    // "%2F", not a slash.
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith(kIntranetPrefix)) return std::nullopt;
    const std::optional<QString> id = percentDecode(path.mid(kIntranetPrefix.size()));
    // The check must see the decoded id, since "%2F" shows its slash only after decoding.
    if (!id || !isValidFileId(*id)) return std::nullopt;
    return id;
}

}  // namespace kesto
