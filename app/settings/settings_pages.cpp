/*
 * Ties each settings section to its route name, Korean label and icon, and reads a section back
 * out of a location. The names do double duty: route registration uses them as path segments and
 * settingsSectionOfLocation() compares against them, so both follow a renamed section together. A
 * section left out of settingsSections() gets no route from that loop and is not recognised in a
 * location.
 */
#include "settings/settings_pages.h"

#include <QUrl>

#include "ui/paint_utils.h"

namespace kesto {

const std::vector<SettingsSection>& settingsSections() {
    static const std::vector<SettingsSection> all{SettingsSection::account,    SettingsSection::chat,  SettingsSection::mail,
                                                  SettingsSection::background, SettingsSection::login, SettingsSection::system};
    return all;
}

QString settingsSectionName(SettingsSection section) {
    switch (section) {
    case SettingsSection::account: return QStringLiteral("account");
    case SettingsSection::chat: return QStringLiteral("chat");
    case SettingsSection::mail: return QStringLiteral("mail");
    case SettingsSection::background: return QStringLiteral("background");
    case SettingsSection::login: return QStringLiteral("login");
    case SettingsSection::system: return QStringLiteral("system");
    }
    // Reached only by a value outside the enum. With no default label, a compiler that checks enum
    // switches can point out a section without a case.
    return {};
}

QString settingsSectionLabel(SettingsSection section) {
    switch (section) {
    case SettingsSection::account: return QStringLiteral("계정");
    case SettingsSection::chat: return QStringLiteral("대화");
    case SettingsSection::mail: return QStringLiteral("메일");
    case SettingsSection::background: return QStringLiteral("배경 변경");
    case SettingsSection::login: return QStringLiteral("로그인 설정");
    case SettingsSection::system: return QStringLiteral("시스템 정보");
    }
    return {};
}

char32_t settingsSectionIcon(SettingsSection section) {
    switch (section) {
    case SettingsSection::account: return glyph::user;
    case SettingsSection::chat: return glyph::messageCircleMore;
    case SettingsSection::mail: return glyph::mail;
    case SettingsSection::background: return glyph::image;
    case SettingsSection::login: return glyph::lock;
    case SettingsSection::system: return glyph::info;
    }
    return glyph::settings;
}

std::optional<SettingsSection> settingsSectionOfLocation(const QString& location) {
    // A query or empty part does not count: "/settings/chat?x=1" gives "settings" and "chat",
    // while "/settings/" gives one segment and so the account section.
    const QStringList segments = QUrl(location).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() < 2) return SettingsSection::account;
    for (SettingsSection s : settingsSections())
        if (settingsSectionName(s) == segments[1]) return s;
    return std::nullopt;
}

}  // namespace kesto
