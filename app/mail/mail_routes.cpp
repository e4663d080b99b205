#include "mail/mail_routes.h"

#include "connections/sample_data_flags.h"
#include "mail/mail_list_pane.h"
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
         [&container](const RouteState& s) {
             return mailMessagePage(container, s.param(QStringLiteral("folder")), s.param(QStringLiteral("uid")));
         },
         {}},
    };
    for (const RouteDef& page : pages) routes.addBranchRoute(ShellSection::mail, page);
    // The routed section is one page that shows the routes above itself, so that it can ask
    // before a change of location drops an unsent mail.
    const RouteDef branch{shellSectionPath(ShellSection::mail), [&container](const RouteState&) { return mailSectionPage(container); },
                          pages};
    routes.setBranchPage(
        ShellSection::mail, [&container, branch](const RouteState& s) -> QWidget* { return new MailSectionHost(container, branch, s); },
        followMailSection);
    // The list beside the routed pages; on phones the body of the section's list page.
    routes.setListPane(ShellSection::mail, [](Container& c, const SectionPartArgs&) -> QWidget* {
        QWidget* pane = withSourceBanner(c, ConnectedSystem::mail, new MailListPane(c, std::nullopt));
        pane->setObjectName(QStringLiteral("list-mail"));
        return pane;
    });
    routes.setPhoneListPage(ShellSection::mail, {QStringLiteral("메일"), true, nullptr,
                                                 [](Container& c) -> QWidget* { return new MailComposeButton(c); }});
    // The mail block: the list, with the routes above over it for compose and a message.
    routes.setWorkspacePiece(ShellSection::mail,
                             {[](Container& c, const SectionPartArgs&) -> QWidget* { return new MailListPane(c, false); }, true,
                              [](Container& c, QWidget* pages) { return withSourceBanner(c, ConnectedSystem::mail, pages); }});
}

}  // namespace kesto
