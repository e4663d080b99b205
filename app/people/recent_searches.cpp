/*
 * Keeps the recent-search list inside the chat section of the user preferences. Edits go through
 * update, which reads the stored list, hands it to a transform and writes the result back.
 * recentSearchesProvider watches the same stored value and passes it through the same reader, so
 * editing and display start from the same cleaned list.
 */
#include "people/recent_searches.h"

#include "settings_model/user_prefs.h"

namespace kesto {

namespace {

const NotifierProvider<PrefsSelectionNotifier> storedRecentSearchesProvider{
    "storedRecentSearchesProvider", [](Ref& ref) { return selectUserPrefs(ref, PreferenceSection::chat, "recentSearches"); }};

}  // namespace

void RecentSearches::update(const std::function<QStringList(const QStringList&)>& transform) {
    container_.read(userPrefsProvider.notifier()).update(PreferenceSection::chat, [transform](const std::optional<Json>& current) {
        // A chat section that is absent or not an object is replaced by an empty object, so the
        // write below has somewhere to put the list.
        Json map = current && current->is_object() ? *current : Json::object();
        const auto stored = map.find("recentSearches");
        const QStringList next = transform(readRecentSearches(stored == map.end() ? nullptr : &*stored));
        Json list = Json::array();
        for (const QString& q : next) list.push_back(q.toStdString());
        map["recentSearches"] = std::move(list);
        return map;
    });
}

void RecentSearches::add(const QString& query) {
    // withRecentSearch would hand back the same list for such a query, so leaving here spares a
    // write of the preferences.
    if (!normalizeSearchQuery(query)) return;
    update([query](const QStringList& list) { return withRecentSearch(list, query); });
}

void RecentSearches::remove(const QString& query) {
    // The comparison is exact, so the caller passes the stored form: "a  b" with two spaces does
    // not remove "a b".
    update([query](const QStringList& list) {
        QStringList kept;
        for (const QString& q : list)
            if (q != query) kept << q;
        return kept;
    });
}

void RecentSearches::clear() {
    update([](const QStringList&) { return QStringList{}; });
}

const Provider<QStringList> recentSearchesProvider{"recentSearchesProvider", [](Ref& ref) {
    const Json stored = ref.watch(storedRecentSearchesProvider);
    return readRecentSearches(&stored);
}};

}  // namespace kesto
