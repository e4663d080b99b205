#include "people/recent_searches.h"

#include "core/search_space.h"
#include "settings_model/user_prefs.h"

namespace kesto {

namespace {

std::u32string trimmed(const std::u32string& s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && isSearchSpace(s[begin])) ++begin;
    while (end > begin && isSearchSpace(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

const NotifierProvider<PrefsSelectionNotifier> storedRecentSearchesProvider{
    "storedRecentSearchesProvider", [](Ref& ref) { return selectUserPrefs(ref, PreferenceSection::chat, "recentSearches"); }};

}  // namespace

std::optional<QString> normalizeSearchQuery(const QString& text) {
    const std::u32string in = trimmed(text.toStdU32String());
    std::u32string out;
    bool inSpace = false;
    for (char32_t c : in) {
        if (isSearchSpace(c)) {
            if (!inSpace) out.push_back(U' ');
            inSpace = true;
        } else {
            out.push_back(c);
            inSpace = false;
        }
    }
    if (out.size() > 50) out = trimmed(out.substr(0, 50));
    if (out.size() < 2) return std::nullopt;
    return QString::fromStdU32String(out);
}

QStringList readRecentSearches(const Json* value) {
    QStringList out;
    if (!value || !value->is_array()) return out;
    for (const Json& item : *value) {
        if (!item.is_string()) continue;
        const std::optional<QString> n = normalizeSearchQuery(QString::fromStdString(item.get<std::string>()));
        if (!n || out.contains(*n)) continue;
        out << *n;
        if (out.size() == RecentSearches::kMax) break;
    }
    return out;
}

void RecentSearches::update(const std::function<QStringList(const QStringList&)>& transform) {
    container_.read(userPrefsProvider.notifier()).update(PreferenceSection::chat, [transform](const std::optional<Json>& current) {
        Json map = current && current->is_object() ? *current : Json::object();
        const auto stored = map.find("recentSearches");
        const QStringList next = transform(readRecentSearches(stored == map.end() ? nullptr : &*stored));
        Json list = Json::array();
        for (const QString& q : next) list.push_back(q.toStdString());
        map["recentSearches"] = std::move(list);
        return map;
    });
}

QStringList withRecentSearch(const QStringList& list, const QString& query) {
    const std::optional<QString> n = normalizeSearchQuery(query);
    if (!n) return list;
    QStringList next{*n};
    for (const QString& old : list)
        if (old != *n && next.size() < RecentSearches::kMax) next << old;
    return next;
}

void RecentSearches::add(const QString& query) {
    if (!normalizeSearchQuery(query)) return;
    update([query](const QStringList& list) { return withRecentSearch(list, query); });
}

void RecentSearches::remove(const QString& query) {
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
