/*
 * Normalises search texts and keeps the recent ones as a short list without duplicates. Stored and
 * newly entered queries pass through the same normalisation, so a plain string comparison is
 * enough to find repeats.
 */
#include "people/recent_search_text.h"

#include "core/search_space.h"

namespace kesto {

namespace {

std::u32string trimmed(const std::u32string& s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && isSearchSpace(s[begin])) ++begin;
    while (end > begin && isSearchSpace(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

}  // namespace

std::optional<QString> normalizeSearchQuery(const QString& text) {
    // UTF-32 counts whole code points, so the cut at 50 cannot split a surrogate pair.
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
    // The cut can end on a space, hence the second trim: 49 letters, a space and more text leave
    // 49.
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
        if (out.size() == kRecentSearchesMax) break;
    }
    return out;
}

QStringList withRecentSearch(const QStringList& list, const QString& query) {
    const std::optional<QString> n = normalizeSearchQuery(query);
    if (!n) return list;
    // The new query leads and its older copy is skipped, so repeating a search moves it to the
    // front.
    QStringList next{*n};
    for (const QString& old : list)
        if (old != *n && next.size() < kRecentSearchesMax) next << old;
    return next;
}

}  // namespace kesto
