#include "settings/settings_pages.h"

namespace kesto {

const std::vector<SettingsPage>& settingsPages() {
    static const std::vector<SettingsPage> all{SettingsPage::account, SettingsPage::chat,  SettingsPage::mail,
                                               SettingsPage::background, SettingsPage::login, SettingsPage::system};
    return all;
}

QString settingsPageName(SettingsPage page) {
    switch (page) {
    case SettingsPage::account: return QStringLiteral("account");
    case SettingsPage::chat: return QStringLiteral("chat");
    case SettingsPage::mail: return QStringLiteral("mail");
    case SettingsPage::background: return QStringLiteral("background");
    case SettingsPage::login: return QStringLiteral("login");
    case SettingsPage::system: return QStringLiteral("system");
    }
    return {};
}

QString settingsPageLabel(SettingsPage page) {
    switch (page) {
    case SettingsPage::account: return QStringLiteral("계정");
    case SettingsPage::chat: return QStringLiteral("대화");
    case SettingsPage::mail: return QStringLiteral("메일");
    case SettingsPage::background: return QStringLiteral("배경 변경");
    case SettingsPage::login: return QStringLiteral("로그인 설정");
    case SettingsPage::system: return QStringLiteral("시스템 정보");
    }
    return {};
}

}  // namespace kesto
