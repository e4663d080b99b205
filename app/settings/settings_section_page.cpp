#include "settings/settings_section_page.h"

#include "ui/surface_pages.h"

namespace kesto {

QWidget* makeSettingsSectionPage(SettingsPage page) {
    return new PlaceholderScreen(QStringLiteral("settings-page-") + settingsPageName(page), settingsPageLabel(page));
}

QWidget* makeMyInfoPage() { return new PlaceholderScreen(QStringLiteral("profile-editor"), QStringLiteral("프로필")); }

}  // namespace kesto
