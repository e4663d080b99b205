#include "ui/format.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace kesto {

QString formatFileSize(qint64 bytes) {
    if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 2) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', 1), QLatin1String(units[unit]));
}

QString countBadgeText(qint64 count) {
    return count > 999 ? QStringLiteral("999+") : QString::number(count);
}

QStringList graphemeClusters(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start) out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0, start = 0;
    while (finder.toNextBoundary() != -1) {
        if (finder.position() > start) ++count;
        start = finder.position();
    }
    return count;
}

qsizetype graphemePrefixEnd(const QString& text, qsizetype count) {
    if (text.size() <= count) return -1;
    // Grapheme boundaries before the end of a prefix are those of the whole text, so a prefix
    // of four code units a character, doubled as needed, is enough.
    for (qsizetype prefix = std::max<qsizetype>(count * 4, 1);; prefix *= 2) {
        const bool whole = prefix >= text.size();
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole ? text : text.left(prefix));
        qsizetype seen = 0, cut = 0;
        for (qsizetype at; (at = graphemes.toNextBoundary()) != -1;) {
            if (at == 0) continue;
            if (!whole && at >= prefix) break;  // the prefix's end is no boundary of the text
            if (++seen == count) cut = at;
            else if (seen > count) return cut;
        }
        if (whole) return -1;
    }
}

QString formatRailBadge(std::int64_t count) { return count < 100 ? QString::number(count) : QStringLiteral("99+"); }

}  // namespace kesto
