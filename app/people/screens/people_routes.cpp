/*
 * Fills the route registry with factories; no widget is made until one of them runs. The two
 * person routes share one builder, so both must name their parameter `userId`, which that builder
 * looks up. The list pane and the workspace block make separate OrgPage widgets, passing on the
 * focus id from their arguments.
 */
#include "people/screens/people_routes.h"

#include "people/screens/org_page.h"
#include "people/screens/profile_views.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"

namespace kesto {

void addPeopleRoutes(RouteRegistry& routes, Container& container) {
    Container* c = &container;
    // The builder keeps a pointer to the container and runs after this call has returned, so the
    // container must outlive the registered routes.
    const PageBuilder personPage = [c](const RouteState& s) { return makeProfilePage(*c, s.param(QStringLiteral("userId"))); };
    routes.setBranchPage(ShellSection::org, [](const RouteState&) -> QWidget* {
        return new EmptyPane(QStringLiteral("조직도"), QStringLiteral("직원을 골라 주세요"), glyph::users);
    });
    routes.addBranchRoute(ShellSection::org, {QStringLiteral(":userId"), personPage, {}});
    routes.addBranchRoute(ShellSection::talk, {QStringLiteral("person/:userId"), personPage, {}});
    routes.setListPane(ShellSection::org, [](Container& pc, const SectionPartArgs& args) -> QWidget* {
        return new OrgPage(pc, args.focusId, true);
    });
    routes.setPhoneListPage(ShellSection::org, {QStringLiteral("조직도"), true});
    routes.setWorkspacePiece(ShellSection::org, {[](Container& pc, const SectionPartArgs& args) -> QWidget* {
                                 auto* piece = new QWidget;
                                 piece->setObjectName(QStringLiteral("piece-org"));
                                 fillWithChild(piece, new OrgPage(pc, args.focusId, false));
                                 return piece;
                             }});
}

}  // namespace kesto
