#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace kesto {

// The settings sections; the member names are the route segments ("/settings/chat").
enum class SettingsSection { account, chat, mail, background, login, system };
const std::vector<SettingsSection>& settingsSections();
QString settingsSectionName(SettingsSection section);
QString settingsSectionLabel(SettingsSection section);
char32_t settingsSectionIcon(SettingsSection section);
// "/settings" is the account section; "/settings/<name>" that section; any other second segment
// ("/settings/profile") none.
std::optional<SettingsSection> settingsSectionOfLocation(const QString& location);

}  // namespace kesto
