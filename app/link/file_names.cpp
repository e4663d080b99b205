/*
 * Turns a file name given by the server into one that can be created in a local folder, and
 * creates the file. createUniqueFile sanitises the name, then fits it to the byte limit for each
 * counter and tries an exclusive open until one succeeds. The character tests work on single
 * UTF-16 units, while the length limit counts UTF-8 bytes. The order of the steps matters, since
 * dropping, trimming or cutting characters can uncover a device name.
 */
#include "link/file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kesto {

namespace {

// The joiners U+200C and U+200D are not in this set: they stay inside a name and are trimmed only
// at its ends, where isBlank counts them.
bool isDroppedFormat(char16_t c) {
    return c == 0x00AD || c == 0x061C || c == 0x180E || c == 0x200B || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// Both slashes and the colon are among these, so a name cannot turn into a path: "../../x" comes
// out as ".._.._x".
bool isForbidden(char16_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) return true;
    switch (c) {
    case u'"': case u'*': case u'/': case u':': case u'<': case u'>': case u'?': case u'\\': case u'|':
        return true;
    default:
        return false;
    }
}

bool isBlank(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x115F || c == 0x1160 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x200C || c == 0x200D || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x2800 || c == 0x3000 || c == 0x3164 || c == 0xFEFF || c == 0xFFA0;
}

const QString kFallbackName = QStringLiteral("파일");

QString withDevicePrefix(const QString& name) {
    return isReservedDeviceName(name) ? QStringLiteral("_") + name : name;
}

qsizetype utf8Length(const QString& s) { return s.toUtf8().size(); }

}  // namespace

bool isValidFileId(const QString& id) {
    // Anchored at both ends: a "$" would also match before a trailing line break.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]{1,100}")));
    return id != QLatin1String(".") && id != QLatin1String("..") && pattern.match(id).hasMatch();
}

// A device name counts only when a dot or the end follows it, with or without blanks between: "nul
// .txt" matches, "console.txt" and "com10" do not.
bool isReservedDeviceName(const QString& name) {
    // The console's input and output ("CONIN$", "CONOUT$") are device names as well.
    static const QRegularExpression pattern(QStringLiteral("^(con|prn|aux|nul|conin\\$|conout\\$|com[0-9¹²³]|lpt[0-9¹²³])\\s*(\\.|$)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(name).hasMatch();
}

QString sanitizeFileName(const QString& name) {
    QString kept;
    kept.reserve(name.size());
    // Dropped first, so an invisible character cannot hide a device name: "co", U+200B, "n"
    // becomes "con" and ends as "_con".
    for (QChar c : name)
        if (!isDroppedFormat(c.unicode())) kept.append(c);

    QString out;
    out.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const char16_t c = kept.at(i).unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < kept.size() && QChar::isLowSurrogate(kept.at(i + 1).unicode())) {
                out.append(kept.at(i));
                out.append(kept.at(++i));
            } else {
                // Half a surrogate pair has no valid UTF-8 form.
                out.append(u'_');
            }
        } else if (QChar::isLowSurrogate(c) || isForbidden(c)) {
            out.append(u'_');
        } else {
            out.append(QChar(c));
        }
    }

    // Dots go only from the end, so ".bashrc" keeps its dot, while "..." is emptied and gets the
    // fallback name.
    qsizetype end = out.size();
    while (end > 0 && (out.at(end - 1) == u'.' || isBlank(out.at(end - 1).unicode()))) --end;
    qsizetype begin = 0;
    while (begin < end && isBlank(out.at(begin).unicode())) ++begin;
    out = out.mid(begin, end - begin);
    if (out.isEmpty()) out = kFallbackName;
    return withDevicePrefix(out);
}

QString fitFileName(const QString& name, int n) {
    const qsizetype dot = name.lastIndexOf(u'.');
    QString ext = dot > 0 ? name.mid(dot) : QString();
    QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = n >= 1 ? QStringLiteral(" (%1)").arg(n) : QString();
    if (utf8Length(stem) + utf8Length(suffix) + utf8Length(ext) <= 255) return stem + suffix + ext;

    if (ext.size() > 20) {  // no real extension: the whole name is cut
        stem = name;
        ext.clear();
    }
    // 254, not 255: room for the "_" a device name may still need.
    const qsizetype budget = 254 - utf8Length(suffix) - utf8Length(ext);
    // For 300 letters "a", ".pdf" and n = 1 the budget is 254 - 4 - 4 = 246: 246 letters stay and
    // the result has 254 bytes. Surrogate pairs are taken whole or not at all.
    QString cut;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < stem.size();) {
        const qsizetype units = stem.at(i).isHighSurrogate() && i + 1 < stem.size() && stem.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString point = stem.mid(i, units);
        const qsizetype add = utf8Length(point);
        if (bytes + add > budget) break;
        cut += point;
        bytes += add;
        i += units;
    }
    if (suffix.isEmpty() && ext.isEmpty()) {
        qsizetype end = cut.size();
        while (end > 0 && (cut.at(end - 1) == u'.' || isBlank(cut.at(end - 1).unicode()))) --end;
        cut.truncate(end);
    }
    if (cut.isEmpty()) cut = kFallbackName;
    // Cutting can uncover a device name: "con", 300 spaces and "x" is cut and trimmed to "con",
    // and comes out as "_con".
    return withDevicePrefix(cut + suffix + ext);
}

// Unlike in fitFileName, a leading dot counts here: ".profile" gives "profile".
QString lowerExtensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1) return {};
    return name.mid(dot + 1).toLower();
}

std::unique_ptr<QFile> createUniqueFile(const QString& folder, const QString& name) {
    const QString safe = sanitizeFileName(name);
    const QDir dir(folder);
    // A bound on the counter: a folder that refuses every name must not loop for ever.
    for (int n = 0; n < 100000; ++n) {
        const QString path = dir.filePath(fitFileName(safe, n));
        auto file = std::make_unique<QFile>(path);
        // NewOnly is O_CREAT|O_EXCL: an existing file, or a link of any kind, refuses it.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) return file;
        // Only a taken path moves the counter on. A dangling link needs its own test, as exists()
        // follows links. Other refusals, such as a missing folder, would meet every counter and
        // are thrown at once.
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink()) continue;
        throw FileSystemError(file->errorString(), path);
    }
    throw FileSystemError(QStringLiteral("no free name"), dir.filePath(safe));
}

}  // namespace kesto
