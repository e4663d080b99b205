#include "mail/mail_routes.h"

#include "frame/feature_pages.h"

namespace kesto {

void addMailRoutes(RouteRegistry& routes, Container&) {
    routes.setBranchPage(ShellSection::mail, [](const RouteState&) { return makeMailScreen(); });
    routes.addBranchRoute(ShellSection::mail, {QStringLiteral("compose"), [](const RouteState& s) {
                                                   // An extra of any other kind counts as none.
                                                   std::optional<MailComposeArgs> args;
                                                   if (const auto* a = std::any_cast<MailComposeArgs>(&s.extra)) args = *a;
                                                   return makeMailComposeForm(args);
                                               }, {}});
    routes.addBranchRoute(ShellSection::mail, {QStringLiteral(":folder/:uid"), [](const RouteState& s) {
                                                   return makeMailReader(s.param(QStringLiteral("folder")), s.param(QStringLiteral("uid")));
                                               }, {}});
}

}  // namespace kesto
