#pragma once

#include <QString>
#include <vector>

namespace kesto {

// The settings pages; the member names are the route segments.
enum class SettingsPage { account, chat, mail, background, login, system };
const std::vector<SettingsPage>& settingsPages();
QString settingsPageName(SettingsPage page);
QString settingsPageLabel(SettingsPage page);

}  // namespace kesto
