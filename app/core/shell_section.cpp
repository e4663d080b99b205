/*
 * Maps each shell section to its place in the branch order, its name, path, label and icons. The
 * path is built from the name and the selected icon from the plain one, so those pairs cannot
 * drift apart. All of it is fixed data without state that changes.
 */
#include "core/shell_section.h"

namespace kesto {

// The order must follow the enum, because a branch index is a position here: mail is 2 in both.
// When a section is added, the array size, this list and the switches below have to change
// together; a list shorter than the array would be filled up with dm, the enum's zero value.
const std::array<ShellSection, 11>& shellSections() {
    static const std::array<ShellSection, 11> all{ShellSection::dm,       ShellSection::groups,    ShellSection::mail,
                                                  ShellSection::calendar, ShellSection::approvals, ShellSection::notices,
                                                  ShellSection::org,      ShellSection::settings,  ShellSection::talk,
                                                  ShellSection::more,     ShellSection::home};
    return all;
}

// These names are also path segments. sectionOfPath() compares a location's first segment with the
// same spellings of mail, calendar, approvals and notices, so a rename here must be made there
// too.
QString shellSectionName(ShellSection section) {
    switch (section) {
    case ShellSection::dm: return QStringLiteral("dm");
    case ShellSection::groups: return QStringLiteral("groups");
    case ShellSection::mail: return QStringLiteral("mail");
    case ShellSection::calendar: return QStringLiteral("calendar");
    case ShellSection::approvals: return QStringLiteral("approvals");
    case ShellSection::notices: return QStringLiteral("notices");
    case ShellSection::org: return QStringLiteral("org");
    case ShellSection::settings: return QStringLiteral("settings");
    case ShellSection::talk: return QStringLiteral("talk");
    case ShellSection::more: return QStringLiteral("more");
    case ShellSection::home: return QStringLiteral("home");
    }
    // Reached just for a value outside the enum; shellSectionPath() would then give a bare "/".
    return {};
}

QString shellSectionPath(ShellSection section) { return QLatin1Char('/') + shellSectionName(section); }

// Display text alone: paths come from the name, so a label can change without affecting routes.
QString shellSectionLabel(ShellSection section) {
    switch (section) {
    case ShellSection::dm: return QStringLiteral("1:1 채팅");
    case ShellSection::groups: return QStringLiteral("그룹채팅");
    case ShellSection::mail: return QStringLiteral("메일");
    case ShellSection::calendar: return QStringLiteral("캘린더");
    case ShellSection::approvals: return QStringLiteral("결재");
    case ShellSection::notices: return QStringLiteral("공지");
    case ShellSection::org: return QStringLiteral("조직도");
    case ShellSection::settings: return QStringLiteral("설정");
    case ShellSection::talk: return QStringLiteral("사내대화");
    case ShellSection::more: return QStringLiteral("더보기");
    case ShellSection::home: return QStringLiteral("홈");
    }
    return {};
}

// Lucide code points.
SectionIcon shellSectionIcon(ShellSection section) {
    switch (section) {
    case ShellSection::dm:
    case ShellSection::talk: return {0xE565};  // message-circle-more
    case ShellSection::groups: return {0xE1A4};  // users
    case ShellSection::mail: return {0xE10F};  // mail
    case ShellSection::calendar: return {0xE2B9};  // calendar-days
    case ShellSection::approvals: return {0xE241};  // badge-check
    case ShellSection::notices: return {0xE235};  // megaphone
    case ShellSection::org: return {0xE46E};  // users-round
    case ShellSection::settings: return {0xE154};  // settings
    case ShellSection::more: return {0xE346};  // circle-ellipsis
    case ShellSection::home: return {0xE0F5};  // house
    }
    return {};
}

// For sections other than dm and home the result equals the plain icon, so the icon alone does not
// show that they are selected.
SectionIcon shellSectionSelectedIcon(ShellSection section) {
    SectionIcon icon = shellSectionIcon(section);
    if (section == ShellSection::dm || section == ShellSection::home) icon.bold = true;
    return icon;
}

}  // namespace kesto
