#include "notices/notices_routes.h"

#include "connections/sample_data_flags.h"
#include "notices/notice_views.h"

namespace kesto {

void addNoticesRoutes(RouteRegistry& routes, Container& container) {
    // The section's page is its own phone page (the list side); wider it is the empty pane.
    routes.setBranchPage(ShellSection::notices, [&container](const RouteState&) { return new NoticesSectionPage(container); });
    routes.addBranchRoute(ShellSection::notices, {QStringLiteral(":id"), [&container](const RouteState& s) {
                                                      return new NoticeDetailPage(container, s.param(QStringLiteral("id")));
                                                  }, {}});
    // The list column of the wide frame, with the open notice highlighted.
    routes.setListPane(ShellSection::notices, [](Container& c, const SectionPartArgs& args) -> QWidget* {
        return withSourceBanner(c, ConnectedSystem::intranet, new NoticeList(c, args.selectedId, false, true));
    });
    // The block keeps the list with its search under a notice it opens.
    routes.setWorkspacePiece(
        ShellSection::notices,
        {[](Container& c, const SectionPartArgs& args) -> QWidget* { return new NoticeList(c, args.selectedId, false, true); }, true,
         [](Container& c, QWidget* pages) { return withSourceBanner(c, ConnectedSystem::intranet, pages); }});
}

}  // namespace kesto
