#include "mail/mail_routes.h"

#include "connections/sample_data_flags.h"
#include "mail/mail_pages.h"
#include "mail/mail_section_host.h"

namespace kesto {

void addMailRoutes(RouteRegistry& routes, Container& container) {
    const std::vector<RouteDef> pages{
        {QStringLiteral("compose"),
         [&container](const RouteState& s) {
             // An extra of any other kind counts as none.
             std::optional<MailComposeDraft> args;
             if (const auto* a = std::any_cast<MailComposeDraft>(&s.extra)) args = *a;
             return mailComposePage(container, args);
         },
         {}},
        {QStringLiteral(":folder/:uid"),
         [](const RouteState& s) { return makeMailMessagePage(s.param(QStringLiteral("folder")), s.param(QStringLiteral("uid"))); },
         {}},
    };
    for (const RouteDef& page : pages) routes.addBranchRoute(ShellSection::mail, page);
    // The routed section is one page that shows the routes above itself, so that it can ask
    // before a change of location drops an unsent mail.
    const RouteDef branch{shellSectionPath(ShellSection::mail), [](const RouteState&) { return makeMailSectionPage(); }, pages};
    routes.setBranchPage(
        ShellSection::mail, [&container, branch](const RouteState& s) -> QWidget* { return new MailSectionHost(container, branch, s); },
        followMailSection);
    // The mail block: the mail page, with the routes above over it for compose and a message.
    routes.setWorkspacePiece(ShellSection::mail,
                             {[](Container&, const SectionPartArgs&) -> QWidget* { return new MailPage; }, true,
                              [](Container& c, QWidget* pages) { return withSourceBanner(c, ConnectedSystem::mail, pages); }});
}

}  // namespace kesto
