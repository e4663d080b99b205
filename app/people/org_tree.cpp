#include "people/org_tree.h"

#include "core/helpers.h"
#include "core/service_holders.h"
#include "link/chat_session.h"

namespace kesto {

std::optional<QString> orgTreePresenceOf(const OrgTree& tree, const QString& userId) {
    for (const OrgUnit& unit : tree) {
        for (const Person& p : unit.members)
            if (p.id == userId) return p.presence;
        if (auto inner = orgTreePresenceOf(unit.children, userId)) return inner;
    }
    return std::nullopt;
}

OrgUnit OrgUnit::fromJson(const Json& json) {
    OrgUnit unit;
    unit.id = json::qstr(json.at("id").get<std::string>());
    unit.name = json::qstr(json.at("name").get<std::string>());
    unit.children = readOrgTree(json.contains("children") ? &json.at("children") : nullptr);
    unit.members = readJsonList<Person>(json.contains("members") ? &json.at("members") : nullptr,
                                        [](const Json& item) { return Person::fromJson(item); });
    return unit;
}

OrgTree readOrgTree(const Json* units) {
    return readJsonList<OrgUnit>(units, [](const Json& item) { return OrgUnit::fromJson(item); });
}

namespace {

OrgTree treeFrom(const Json& body) { return readOrgTree(&body); }

}  // namespace

const AsyncProvider<OrgTree> orgTreeProvider{"orgTreeProvider", [](Ref& ref) -> QCoro::Task<OrgTree> {
    const std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    if (!session) co_return OrgTree{};
    const std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
    const Json body = co_await api->get(QStringLiteral("/api/org/tree"));
    co_return treeFrom(body);
}};

}  // namespace kesto
