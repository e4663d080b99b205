#pragma once

// The recent search queries kept in the synced chat preferences ("recentSearches": texts, newest
// first, at most 10, each normalised and all different).

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/json.h"
#include "core/state_container.h"
#include "people/recent_search_text.h"

namespace kesto {

class RecentSearches {
public:
    static constexpr int kMax = kRecentSearchesMax;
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
