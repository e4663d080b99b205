#pragma once

// The organisation tree as the server sends it (GET "/api/org/tree"): units with their
// sub-units and members, in server order; the queries the organisation screens and the presence
// readers walk it with.

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "core/async_value.h"
#include "core/person.h"
#include "core/state_container.h"

class QWidget;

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

struct DepartmentPresence {
    int total = 0;
    int online = 0;  // everyone not exactly "offline"
    bool operator==(const DepartmentPresence&) const = default;
};
// Distinct people of the unit's subtree with their live presence (the map's, else the tree's).
DepartmentPresence countDepartmentPresence(const OrgUnit& unit, const std::map<QString, QString>& live);

// The presence of the first listing of the person (a unit's members before its children).
std::optional<QString> findMemberPresence(const OrgTree& tree, const QString& userId);

// Loaded with the chat session (empty without one); invalidated when the realtime link comes
// online again and by the screens that open on a tree read before, so presence is read anew.
extern const AsyncProvider<OrgTree> orgTreeProvider;

// When the container already holds a tree, reads it again after the view's next frame (if the
// view still lives then): a screen opens on the cached tree and then shows a fresh one.
void refreshOrgTreeAfterFrame(QWidget* view, Container& container);

}  // namespace kesto
