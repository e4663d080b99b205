/*
 * Reads the organisation tree and the favourites from JSON and answers questions about them. Tree
 * walks are recursive and take a unit before its children, so the first match means the first in
 * that order. flattenOrgUnits turns the tree into a list of pointers, on which the search index
 * and the presence count are built. Those pointers, like the result of findOrgUnit, lead into the
 * caller's tree and hold only while it lives unchanged.
 */
#include "people/people_records.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>

#include "core/errors.h"
#include "core/helpers.h"

namespace kesto {

// A unit's own members are checked before its child units, and someone listed in several units
// gets the first presence found. An empty result means not in the tree, which differs from being
// "offline".
std::optional<QString> findMemberPresence(const OrgTree& tree, const QString& userId) {
    for (const OrgUnit& unit : tree) {
        for (const Person& p : unit.members)
            if (p.id == userId) return p.presence;
        if (auto inner = findMemberPresence(unit.children, userId)) return inner;
    }
    return std::nullopt;
}

OrgUnit OrgUnit::fromJson(const Json& json) {
    json::requireObject(json, "org unit");
    OrgUnit unit;
    unit.id = json::requireString(json, "id");
    unit.name = json::requireString(json, "name");
    // Recursive: readOrgTree calls back into fromJson for the child units, so the depth follows
    // the nesting of the JSON.
    unit.children = readOrgTree(json::field(json, "children"));
    unit.members = readJsonList<Person>(json::field(json, "members"), [](const Json& item) { return Person::fromJson(item); });
    return unit;
}

OrgTree readOrgTree(const Json* units) {
    return readJsonList<OrgUnit>(units, [](const Json& item) { return OrgUnit::fromJson(item); });
}

OrgTree readOrgTreeReply(const Json& body) {
    // Only the outermost value is checked here; an object wrapped around the list is refused.
    if (!body.is_array()) throw FormatError(QStringLiteral("org tree: expected a JSON list"));
    return readOrgTree(&body);
}

namespace {
void flattenInto(const OrgTree& units, std::vector<const OrgUnit*>& out) {
    for (const OrgUnit& u : units) {
        out.push_back(&u);
        flattenInto(u.children, out);
    }
}

// Uses names as a stack: a unit's name is pushed before its subtree is searched and popped if the
// id is not there. On success the names from root to unit remain; on failure the list is as it was
// passed in.
bool pathTo(const OrgTree& units, const QString& id, QStringList& names) {
    for (const OrgUnit& u : units) {
        names << u.name;
        if (u.id == id || pathTo(u.children, id, names)) return true;
        names.removeLast();
    }
    return false;
}

// Each code point folded as a case-insensitive comparison folds it, so plain comparisons of
// folded texts find what case-insensitive ones would.
QString folded(const QString& text) {
    QString out = text;
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < out.size(); ++i) {
        // A surrogate pair must be folded as one code point: D801 DC00 (U+10400) becomes D801 DC28
        // (U+10428). The text keeps its length, and the extra step of i skips the low half. A lone
        // surrogate falls to the branch for single units.
        if (QChar::isHighSurrogate(d[i]) && i + 1 < out.size() && QChar::isLowSurrogate(d[i + 1])) {
            const char32_t c = QChar::toCaseFolded(QChar::surrogateToUcs4(d[i], d[i + 1]));
            d[i] = QChar::highSurrogate(c);
            d[i + 1] = QChar::lowSurrogate(c);
            ++i;
        } else {
            d[i] = char16_t(QChar::toCaseFolded(char32_t(d[i])));
        }
    }
    return out;
}
}  // namespace

std::vector<const OrgUnit*> flattenOrgUnits(const OrgTree& units) {
    std::vector<const OrgUnit*> out;
    flattenInto(units, out);
    return out;
}

const OrgUnit* findOrgUnit(const OrgTree& units, const std::optional<QString>& unitId) {
    if (!unitId) return nullptr;
    for (const OrgUnit& u : units) {
        if (u.id == *unitId) return &u;
        if (const OrgUnit* inner = findOrgUnit(u.children, unitId)) return inner;
    }
    return nullptr;
}

// For a unit Web inside Dev inside HQ the result is "HQ > Dev > Web". An unknown id gives no value
// rather than an empty text.
std::optional<QString> departmentPath(const OrgTree& roots, const std::optional<QString>& departmentId) {
    if (!departmentId) return std::nullopt;
    QStringList names;
    if (!pathTo(roots, *departmentId, names)) return std::nullopt;
    return names.join(QStringLiteral(" > "));
}

// Counts entries, not people: someone listed in two units below counts twice here, but once in
// countDepartmentPresence.
int countUnitMembers(const OrgUnit& unit) {
    int n = int(unit.members.size());
    for (const OrgUnit& child : unit.children) n += countUnitMembers(child);
    return n;
}

// Builds a whole index for one query; a caller with many queries on the same tree should keep an
// OrgSearchIndex.
std::vector<Person> searchOrgMembers(const OrgTree& roots, const QString& query) { return OrgSearchIndex(roots).search(query); }

OrgSearchIndex::OrgSearchIndex(const OrgTree& roots) {
    const auto fold = [](const std::optional<QString>& text) { return text ? folded(*text) : QString(); };
    // Texts are folded once here, so a search is left with plain contains checks. A member without
    // a departmentName is found by the name of the unit listing them.
    for (const OrgUnit* unit : flattenOrgUnits(roots))
        for (const Person& p : unit->members)
            listings_.push_back({p, folded(p.name), fold(p.position), fold(p.title), folded(p.departmentName.value_or(unit->name))});
}

std::vector<Person> OrgSearchIndex::search(const QString& query) const {
    const QString needle = folded(query.trimmed().toLower());
    std::vector<Person> out;
    // Every text contains the empty string, so without this a blank query would return the whole
    // organisation.
    if (needle.isEmpty()) return out;
    QSet<QString> taken;
    for (const Listing& l : listings_) {
        if (!l.name.contains(needle) && !l.position.contains(needle) && !l.title.contains(needle) && !l.department.contains(needle))
            continue;
        if (taken.contains(l.person.id)) continue;  // listed before, at its first match
        // Marked on a match, not on sight: someone whose first listing does not match can still be
        // found through a later one, for example under another unit's name.
        taken.insert(l.person.id);
        out.push_back(l.person);
    }
    return out;
}

DepartmentPresence countDepartmentPresence(const OrgUnit& unit, const std::map<QString, QString>& live) {
    QHash<QString, QString> presence;
    // A named copy, because the flattened pointers lead into it and must stay valid through the
    // loop.
    const OrgTree alone{unit};
    for (const OrgUnit* u : flattenOrgUnits(alone))
        for (const Person& p : u->members) {
            const auto it = live.find(p.id);
            // Keyed by id, so a person in several units counts once. A live value wins over the
            // one stored in the tree.
            presence.insert(p.id, it != live.end() ? it->second : p.presence);
        }
    DepartmentPresence out;
    out.total = int(presence.size());
    // Any value other than "offline" counts as online: "online", "away" and "offline" give a total
    // of 3 with 2 online.
    for (const QString& value : std::as_const(presence))
        if (value != QLatin1String("offline")) ++out.online;
    return out;
}

namespace {
std::vector<Person> peopleOf(const Json& json, const char* key) {
    return readJsonList<Person>(json::field(json, key), [](const Json& item) { return Person::fromJson(item); });
}

}  // namespace

FavoriteLists FavoriteLists::fromJson(const Json& json) {
    json::requireObject(json, "favorites");
    return {peopleOf(json, "people"), peopleOf(json, "cooperators")};
}

bool FavoriteLists::containsPerson(const QString& userId) const {
    return std::any_of(people.begin(), people.end(), [&](const Person& p) { return p.id == userId; });
}

// The old entry is dropped before the new one is appended, so switching on A in A, B gives B, A
// with the newer record and no duplicate.
std::vector<Person> toggledPersonList(const std::vector<Person>& list, const Person& person, bool on) {
    std::vector<Person> out;
    out.reserve(list.size() + 1);
    for (const Person& p : list)
        if (p.id != person.id) out.push_back(p);
    if (on) out.push_back(person);
    return out;
}

std::vector<CooperatorGroup> groupCooperatorsByDepartment(const std::vector<Person>& cooperators) {
    std::vector<CooperatorGroup> groups;
    for (const Person& p : cooperators) {
        // A missing and an empty department name share one fallback group.
        const QString name = p.departmentName && !p.departmentName->isEmpty() ? *p.departmentName : QStringLiteral("부서 없음");
        // Groups keep the order in which departments first appear: members of X, Y, X give X with
        // two people, then Y with one.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const CooperatorGroup& g) { return g.department == name; });
        if (it == groups.end()) groups.push_back({name, {p}});
        else it->people.push_back(p);
    }
    return groups;
}

}  // namespace kesto
