#include "settings/settings_routes.h"

#include "frame/feature_pages.h"
#include "settings/settings_pages.h"

namespace kesto {

void addSettingsRoutes(RouteRegistry& routes, Container&) {
    routes.setBranchPage(ShellSection::settings, [](const RouteState&) { return makeSettingsPageView(SettingsPage::account); });
    routes.addBranchRoute(ShellSection::settings, {QStringLiteral("profile"), [](const RouteState&) { return makeProfileEditor(); }, {}});
    for (SettingsPage p : settingsPages())
        routes.addBranchRoute(ShellSection::settings,
                              {settingsPageName(p), [p](const RouteState&) { return makeSettingsPageView(p); }, {}});
}

}  // namespace kesto
