#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kesto {

// "0 B" .. "1023 B", then one decimal in KB, MB or GB (never larger: 5 TiB reads "5120.0 GB").
QString formatFileSize(qint64 bytes);

// The text of a count badge: counts above 999 read "999+".
QString countBadgeText(qint64 count);
// The rail's badge text: the count below 100, else "99+".
QString formatRailBadge(std::int64_t count);

// The user-perceived characters (grapheme clusters) of a text, in order.
QStringList graphemeClusters(const QString& text);
// How many user-perceived characters a text has (no copies made).
qsizetype graphemeCount(const QString& text);
// Where the first `count` user-perceived characters of a text end, or -1 when it has no more
// than that. Only a prefix is examined, so a text of millions of characters costs little.
qsizetype graphemePrefixEnd(const QString& text, qsizetype count);

}  // namespace kesto
