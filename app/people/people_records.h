#pragma once

// The people records read from server bodies and the pure queries over them: the organisation
// tree (GET "/api/org/tree") with its lookups, counts and search, and the favourite lists. No
// coroutine code here, so the fuzz target builds these alone.

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "core/json.h"
#include "core/person.h"

namespace kesto {

struct OrgUnit {
    QString id;
    QString name;
    std::vector<OrgUnit> children;
    std::vector<Person> members;
    // Strict: only FormatError for a unit of the wrong shape (no partial unit).
    static OrgUnit fromJson(const Json& json);
    bool operator==(const OrgUnit&) const = default;
};
using OrgTree = std::vector<OrgUnit>;
// A JSON list of units (absent or null: empty).
OrgTree readOrgTree(const Json* units);
// The whole answer of "/api/org/tree": a list, else FormatError.
OrgTree readOrgTreeReply(const Json& body);

// Every unit and its descendants, each before its children (pre-order).
std::vector<const OrgUnit*> flattenOrgUnits(const OrgTree& units);
// The first unit with the id in pre-order; null for none or no id.
const OrgUnit* findOrgUnit(const OrgTree& units, const std::optional<QString>& unitId);
// The names from the root down to the unit, joined by " > "; none when the id is not there.
std::optional<QString> departmentPath(const OrgTree& roots, const std::optional<QString>& departmentId);
// Members of the unit and of every sub-unit, one per listing.
int countUnitMembers(const OrgUnit& unit);
// People whose name, position, title or department (the listing unit's name when the person
// carries none) holds the trimmed, lower-cased query; each person once, at the first listing.
std::vector<Person> searchOrgMembers(const OrgTree& roots, const QString& query);

// The same search over keys built once per tree: each listing's fields case-folded ahead, so a
// keystroke compares plain text, folding and allocating nothing per candidate.
class OrgSearchIndex {
public:
    explicit OrgSearchIndex(const OrgTree& roots = {});
    std::vector<Person> search(const QString& query) const;

private:
    struct Listing {
        Person person;
        QString name, position, title, department;  // folded; a none is empty (it matches no query)
    };
    std::vector<Listing> listings_;
};

struct DepartmentPresence {
    int total = 0;
    int online = 0;  // everyone not exactly "offline"
    bool operator==(const DepartmentPresence&) const = default;
};
// Distinct people of the unit's subtree with their live presence (the map's, else the tree's).
DepartmentPresence countDepartmentPresence(const OrgUnit& unit, const std::map<QString, QString>& live);

// The presence of the first listing of the person (a unit's members before its children).
std::optional<QString> findMemberPresence(const OrgTree& tree, const QString& userId);

struct FavoriteLists {
    std::vector<Person> people;
    std::vector<Person> cooperators;
    bool operator==(const FavoriteLists&) const = default;
    // {"people": [...], "cooperators": [...]}; both optional (absent or null: empty), strict inside.
    static FavoriteLists fromJson(const Json& json);
    // Whether the person is a frequent contact (cooperators are not looked at).
    bool containsPerson(const QString& userId) const;
};

// The list without the person, and with the person at its end when `on`.
std::vector<Person> toggledPersonList(const std::vector<Person>& list, const Person& person, bool on);

// Cooperators by department name in the order of their first member; a none or empty name is
// "부서 없음".
struct CooperatorGroup {
    QString department;
    std::vector<Person> people;
    bool operator==(const CooperatorGroup&) const = default;
};
std::vector<CooperatorGroup> groupCooperatorsByDepartment(const std::vector<Person>& cooperators);

}  // namespace kesto
