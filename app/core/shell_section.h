#pragma once

// The shell's sections: the route table's branches, which the frame and the features name too.

#include <QString>
#include <array>

namespace kesto {

// The shell's branches, in branch order; a branch's index is its position here.
enum class ShellSection { dm, groups, mail, calendar, approvals, notices, org, settings, talk, more, home };
const std::array<ShellSection, 11>& shellSections();
QString shellSectionName(ShellSection section);
QString shellSectionPath(ShellSection section);
QString shellSectionLabel(ShellSection section);
// A line icon of the icon font: its code point, drawn bold for a selected dm or home entry.
struct SectionIcon {
    char32_t glyph = 0;
    bool bold = false;
    bool operator==(const SectionIcon&) const = default;
};
SectionIcon shellSectionIcon(ShellSection section);
SectionIcon shellSectionSelectedIcon(ShellSection section);

}  // namespace kesto
