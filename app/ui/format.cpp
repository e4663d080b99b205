#include "ui/format.h"

#include <QTextBoundaryFinder>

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

QString formatRailBadge(std::int64_t count) { return count < 100 ? QString::number(count) : QStringLiteral("99+"); }

}  // namespace kesto
