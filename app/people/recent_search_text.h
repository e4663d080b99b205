#pragma once

// The text rules of the recent searches, with no state behind them (the fuzz targets build
// them alone): the stored form of a query, the reader of a stored list and the list after one
// more query.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/json.h"

namespace kesto {

// At most this many recent searches are kept.
inline constexpr int kRecentSearchesMax = 10;

// The stored form of a query: outer whitespace removed, inner runs made one space, at most 50
// code points; none below 2 code points.
std::optional<QString> normalizeSearchQuery(const QString& text);
// Only the texts of a stored list, normalised, first copies kept, at most 10; anything that is
// not a list (or none) gives an empty list.
QStringList readRecentSearches(const Json* value);
// The list after recording a query: its normalised form first, an older copy dropped, at most
// 10; the list unchanged for a query that normalises to none.
QStringList withRecentSearch(const QStringList& list, const QString& query);

}  // namespace kesto
