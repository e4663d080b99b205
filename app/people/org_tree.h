#pragma once

// The organisation tree as the server sends it (GET "/api/org/tree"): units with their
// sub-units and members, in server order. Until the organisation screens load it the holder
// yields an empty tree; presence readers already look people up in it.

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
    bool operator==(const OrgUnit&) const = default;
};
using OrgTree = std::vector<OrgUnit>;

// The person's presence in the tree, searched depth first; none when absent.
std::optional<QString> orgTreePresenceOf(const OrgTree& tree, const QString& userId);

// Invalidated when the realtime link comes online again, so presence is read anew.
extern const AsyncProvider<OrgTree> orgTreeProvider;

}  // namespace kesto
