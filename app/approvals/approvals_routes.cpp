#include "approvals/approvals_routes.h"

#include "approvals/approval_pages.h"
#include "connections/sample_data_flags.h"

namespace kesto {

void addApprovalsRoutes(RouteRegistry& routes, Container& container) {
    routes.setBranchPage(ShellSection::approvals, [](const RouteState&) { return makeApprovalsPage(); });
    routes.addBranchRoute(ShellSection::approvals, {QStringLiteral(":id"), [&container](const RouteState& s) {
                                                        return makeApprovalDocumentPage(container, s.param(QStringLiteral("id")));
                                                    }, {}});
    routes.setPhoneListPage(ShellSection::approvals, {QStringLiteral("결재"), true});
    routes.setWorkspacePiece(
        ShellSection::approvals,
        {[](Container&, const SectionPartArgs&) -> QWidget* { return new ApprovalBoxesPage; }, true,
         [](Container& c, QWidget* pages) { return withSourceBanner(c, ConnectedSystem::intranet, pages); }});
}

}  // namespace kesto
