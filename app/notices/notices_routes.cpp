#include "notices/notices_routes.h"

#include "connections/sample_data_flags.h"
#include "notices/notice_views.h"

namespace kesto {

void addNoticesRoutes(RouteRegistry& routes, Container&) {
    routes.setBranchPage(ShellSection::notices, [](const RouteState&) { return makeNoticesSectionPage(); });
    routes.addBranchRoute(ShellSection::notices,
                          {QStringLiteral(":id"), [](const RouteState& s) { return makeNoticePage(s.param(QStringLiteral("id"))); }, {}});
    routes.setPhoneListPage(ShellSection::notices, {QStringLiteral("공지"), true});
    // The block keeps the list with its search open under a notice it opens.
    routes.setWorkspacePiece(
        ShellSection::notices,
        {[](Container&, const SectionPartArgs&) -> QWidget* { return new NoticeListPane(std::nullopt, false, true); }, true,
         [](Container& c, QWidget* pages) { return withSourceBanner(c, ConnectedSystem::intranet, pages); }});
}

}  // namespace kesto
