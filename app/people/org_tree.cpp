#include "people/org_tree.h"

namespace kesto {

std::optional<QString> orgTreePresenceOf(const OrgTree& tree, const QString& userId) {
    for (const OrgUnit& unit : tree) {
        for (const Person& p : unit.members)
            if (p.id == userId) return p.presence;
        if (auto inner = orgTreePresenceOf(unit.children, userId)) return inner;
    }
    return std::nullopt;
}

const AsyncProvider<OrgTree> orgTreeProvider{"orgTreeProvider", [](Ref&) -> QCoro::Task<OrgTree> { co_return OrgTree{}; }};

}  // namespace kesto
