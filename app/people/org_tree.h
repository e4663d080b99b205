#pragma once

// The organisation tree as the server sends it (GET "/api/org/tree"): units with their
// sub-units and members, in server order; presence readers look people up in it.

#include <QString>
#include <optional>
#include <vector>

#include "core/async_value.h"
#include "core/person.h"
#include "core/state_container.h"

namespace kesto {

struct OrgUnit {
    QString id;
    QString name;
    std::vector<OrgUnit> children;
    std::vector<Person> members;
    // Throws FormatError (or the JSON library's error) for a unit of the wrong shape.
    static OrgUnit fromJson(const Json& json);
    bool operator==(const OrgUnit&) const = default;
};
using OrgTree = std::vector<OrgUnit>;
// A JSON list of units (absent or null: empty).
OrgTree readOrgTree(const Json* units);

// The person's presence in the tree, searched depth first; none when absent.
std::optional<QString> orgTreePresenceOf(const OrgTree& tree, const QString& userId);

// Loaded with the chat session (empty without one); invalidated when the realtime link comes
// online again and by the chat list's start, so presence is read anew.
extern const AsyncProvider<OrgTree> orgTreeProvider;

}  // namespace kesto
