#include "people/people_routes.h"

#include "frame/feature_pages.h"

namespace kesto {

void addPeopleRoutes(RouteRegistry& routes, Container&) {
    const PageBuilder personPage = [](const RouteState& s) { return makePersonPage(s.param(QStringLiteral("userId"))); };
    routes.setBranchPage(ShellSection::org, [](const RouteState&) { return makeOrgEmptyPane(); });
    routes.addBranchRoute(ShellSection::org, {QStringLiteral(":userId"), personPage, {}});
    routes.addBranchRoute(ShellSection::talk, {QStringLiteral("person/:userId"), personPage, {}});

    routes.setBranchPage(ShellSection::notices, [](const RouteState&) { return makeNoticesScreen(); });
    routes.addBranchRoute(ShellSection::notices,
                          {QStringLiteral(":id"), [](const RouteState& s) { return makeNoticePage(s.param(QStringLiteral("id"))); }, {}});
}

}  // namespace kesto
