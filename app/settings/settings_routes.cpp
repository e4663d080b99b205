#include "settings/settings_routes.h"

#include <QVBoxLayout>

#include "core/bind.h"
#include "frame_model/layout_edit.h"
#include "mail/mail_account_section.h"
#include "settings/layout_edit_entry.h"
#include "settings/settings_section_page.h"

namespace kesto {

namespace {

// The chat settings page until its own cards exist: the title and the layout-editing section,
// shown while layout editing is available.
QWidget* makeChatSettingsPage(Container& container) {
    auto* page = makeSettingsSectionPage(SettingsPage::chat);
    auto* entry = new LayoutEditEntrySection(container, page);
    if (auto* col = qobject_cast<QVBoxLayout*>(page->layout())) {
        col->insertSpacing(1, 20);
        col->insertWidget(2, entry);
    }
    bindView(entry, container, layoutEditAvailableProvider, [entry](bool available) { entry->setVisible(available); });
    return page;
}

// The mail settings page until its own frame exists: the title and the mail account section alone.
QWidget* makeMailSettingsPage(Container& container) {
    auto* page = makeSettingsSectionPage(SettingsPage::mail);
    if (auto* col = qobject_cast<QVBoxLayout*>(page->layout())) {
        col->insertSpacing(1, 20);
        col->insertWidget(2, new MailAccountSection(container, page));
    }
    return page;
}

}  // namespace

void addSettingsRoutes(RouteRegistry& routes, Container& container) {
    routes.setBranchPage(ShellSection::settings, [](const RouteState&) { return makeSettingsSectionPage(SettingsPage::account); });
    routes.addBranchRoute(ShellSection::settings, {QStringLiteral("profile"), [](const RouteState&) { return makeMyInfoPage(); }, {}});
    Container* c = &container;
    for (SettingsPage p : settingsPages())
        routes.addBranchRoute(ShellSection::settings,
                              {settingsPageName(p),
                               [p, c](const RouteState&) {
                                   if (p == SettingsPage::chat) return makeChatSettingsPage(*c);
                                   if (p == SettingsPage::mail) return makeMailSettingsPage(*c);
                                   return makeSettingsSectionPage(p);
                               },
                               {}});
}

}  // namespace kesto
