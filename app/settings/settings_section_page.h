#pragma once

// The settings pages in their least form until the settings cards are built: one settings page
// and the page "내 정보".

#include <QWidget>

#include "settings/settings_pages.h"

namespace kesto {

QWidget* makeSettingsSectionPage(SettingsPage page);
QWidget* makeMyInfoPage();

}  // namespace kesto
