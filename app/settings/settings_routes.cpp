#include "settings/settings_routes.h"

#include "frame_model/phone_pages.h"
#include "settings/settings_frame.h"
#include "settings/settings_section_page.h"
#include "ui/page_forms.h"

namespace kesto {

void addSettingsRoutes(RouteRegistry& routes, Container& container) {
    Container* c = &container;
    // Phones have no list pane beside the page: "/settings" lists the sections there.
    routes.setBranchPage(ShellSection::settings, [c](const RouteState&) -> QWidget* {
        PhoneListPageOptions o;
        o.title = QStringLiteral("설정");
        o.backToChat = true;
        o.card = false;
        o.body = new SettingsHome(*c);
        return new PhoneOrDesktop(new PhoneListPage(*c, std::move(o)), new SettingsSectionPage(*c, SettingsSection::account));
    });
    routes.addBranchRoute(ShellSection::settings, {QStringLiteral("profile"), [c](const RouteState&) -> QWidget* { return new MyInfoPage(*c); }, {}});
    for (SettingsSection s : settingsSections())
        routes.addBranchRoute(ShellSection::settings,
                              {settingsSectionName(s), [s, c](const RouteState&) -> QWidget* { return new SettingsSectionPage(*c, s); }, {}});
    // The section list follows the location the frame hands it as its "location" property.
    routes.setListPane(ShellSection::settings, [](Container& pc, const SectionPartArgs& args) -> QWidget* {
        return new SettingsPane(pc, args.location);
    });
}

}  // namespace kesto
