#include "mail/mail_routes.h"

#include "connections/sample_data_flags.h"
#include "mail/mail_pages.h"

namespace kesto {

void addMailRoutes(RouteRegistry& routes, Container& container) {
    routes.setBranchPage(ShellSection::mail, [](const RouteState&) { return makeMailSectionPage(); });
    routes.addBranchRoute(ShellSection::mail, {QStringLiteral("compose"), [&container](const RouteState& s) {
                                                   // An extra of any other kind counts as none.
                                                   std::optional<MailComposeDraft> args;
                                                   if (const auto* a = std::any_cast<MailComposeDraft>(&s.extra)) args = *a;
                                                   return mailComposePage(container, args);
                                               }, {}});
    routes.addBranchRoute(ShellSection::mail, {QStringLiteral(":folder/:uid"), [](const RouteState& s) {
                                                   return makeMailMessagePage(s.param(QStringLiteral("folder")), s.param(QStringLiteral("uid")));
                                               }, {}});
    // The mail block: the mail page, with the routes above over it for compose and a message.
    routes.setWorkspacePiece(ShellSection::mail,
                             {[](Container&, const SectionPartArgs&) -> QWidget* { return new MailPage; }, true,
                              [](Container& c, QWidget* pages) { return withSourceBanner(c, ConnectedSystem::mail, pages); }});
}

}  // namespace kesto
