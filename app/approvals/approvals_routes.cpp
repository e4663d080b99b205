/*
 * Registers what the approvals section shows: its main page, the page of one document, the side
 * list pane, the phone list page and the workspace block. Each registration hands over a factory
 * that builds its widget when called, so no page is made here. The list pane and the workspace
 * block both pass their content through withSourceBanner for the intranet.
 */
#include "approvals/approvals_routes.h"

#include "approvals/approval_draft.h"
#include "approvals/approval_pages.h"
#include "connections/sample_data_flags.h"

namespace kesto {

void addApprovalsRoutes(RouteRegistry& routes, Container& container) {
    // This factory and the document one capture the container by reference, so it has to outlive
    // the registered routes; the others receive a container as an argument.
    routes.setBranchPage(ShellSection::approvals, [&container](const RouteState&) { return makeApprovalsPage(container); });
    routes.addBranchRoute(ShellSection::approvals, {QStringLiteral(":id"), [&container](const RouteState& s) {
                                                        return makeApprovalDocumentPage(container, s.param(QStringLiteral("id")));
                                                    }, {}});
    // The list pane beside the document, and on phones the body of the section's list page.
    routes.setListPane(ShellSection::approvals, [](Container& c, const SectionPartArgs&) -> QWidget* {
        return withSourceBanner(c, ConnectedSystem::intranet, new ApprovalBoxesPage(c, std::nullopt));
    });
    routes.setPhoneListPage(ShellSection::approvals, {QStringLiteral("결재"), true, [](Container& c) -> QWidget* {
                                                          return new DraftButton(c, true);
                                                      }});
    routes.setWorkspacePiece(
        ShellSection::approvals,
        {[](Container& c, const SectionPartArgs&) -> QWidget* { return new ApprovalBoxesPage(c, false); }, true,
         [](Container& c, QWidget* pages) { return withSourceBanner(c, ConnectedSystem::intranet, pages); }});
}

}  // namespace kesto
