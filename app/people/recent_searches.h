#pragma once

// The recent search queries kept in the synced chat preferences ("recentSearches": texts, newest
// first, at most 10, each normalised and all different).

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/json.h"
#include "core/state_container.h"

namespace kesto {

// The stored form of a query: outer whitespace removed, inner runs made one space, at most 50
// code points; none below 2 code points.
std::optional<QString> normalizeSearchQuery(const QString& text);
// Only the texts of a stored list, normalised, first copies kept, at most 10; anything that is
// not a list (or none) gives an empty list.
QStringList readRecentSearches(const Json* value);

// The list after recording a query: its normalised form first, an older copy dropped, at most
// 10; the list unchanged for a query that normalises to none.
QStringList withRecentSearch(const QStringList& list, const QString& query);

class RecentSearches {
public:
    static constexpr int kMax = 10;
    explicit RecentSearches(Container& container) : container_(container) {}
    // Writes the chat section back with the transformed list; its other keys stay.
    void update(const std::function<QStringList(const QStringList&)>& transform);
    // Records one query: its normalised form goes first, an older copy goes; nothing for a query
    // that normalises to none.
    void add(const QString& query);
    // Every copy of the query goes.
    void remove(const QString& query);
    void clear();

private:
    Container& container_;
};

// The stored list as read by readRecentSearches; follows every change of the preferences.
extern const Provider<QStringList> recentSearchesProvider;

}  // namespace kesto
