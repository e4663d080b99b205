/*
 * Gives the organisation section its empty pane, list page and workspace piece, and opens one
 * person page from two branches. The page builder reads only the userId parameter, so both route
 * patterns have to carry that name.
 */
#include "people/people_routes.h"

#include "people/people_pieces.h"
#include "ui/paint_utils.h"
#include "ui/scaffolding.h"

namespace kesto {

void addPeopleRoutes(RouteRegistry& routes, Container&) {
    const PageBuilder personPage = [](const RouteState& s) { return makeProfilePage(s.param(QStringLiteral("userId"))); };
    routes.setBranchPage(ShellSection::org, [](const RouteState&) -> QWidget* {
        return new EmptyPane(QStringLiteral("조직도"), QStringLiteral("직원을 골라 주세요"), glyph::users);
    });
    routes.addBranchRoute(ShellSection::org, {QStringLiteral(":userId"), personPage, {}});
    routes.addBranchRoute(ShellSection::talk, {QStringLiteral("person/:userId"), personPage, {}});
    routes.setPhoneListPage(ShellSection::org, {QStringLiteral("조직도"), true});
    routes.setWorkspacePiece(ShellSection::org, {[](Container& c, const SectionPartArgs& args) -> QWidget* {
                                 // The plain wrapper carries the object name while OrgView fills
                                 // it, and the container is the one passed in when the piece is
                                 // built.
                                 auto* piece = new QWidget;
                                 piece->setObjectName(QStringLiteral("piece-org"));
                                 fillWithChild(piece, new OrgView(c, args.focusId, false));
                                 return piece;
                             }});
}

}  // namespace kesto
