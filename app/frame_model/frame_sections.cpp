/*
 * Turns a location's text into what the frame should mark or focus, keeping no state of its own.
 * The functions split the location into segments and decide by position: the first picks the
 * section, later ones carry ids. The rail and group forms build on the plain section lookup, so
 * its fallback to dm reaches them too. Text that does not fit gives an empty optional or that
 * fallback, not an error.
 */
#include "frame_model/frame_sections.h"

#include <QRegularExpression>
#include "core/router.h"

namespace kesto {

ShellSection shellSectionOfPath(const QString& location) {
    const QStringList segments = locationSegments(location);
    // "/mail/inbox/5" is looked up as "/mail"; a location without segments is looked up as "/".
    const QString path = QLatin1Char('/') + (segments.isEmpty() ? QString() : segments.first());
    for (ShellSection s : shellSections())
        if (shellSectionPath(s) == path) return s;
    return ShellSection::dm;
}

ShellSection railSectionOfPath(const QString& location) {
    const ShellSection s = shellSectionOfPath(location);
    // An unknown first segment has already become dm, so the rail marks talk for it.
    return s == ShellSection::dm || s == ShellSection::groups ? ShellSection::talk : s;
}

std::optional<ShellSection> sectionGroupOfPath(const QString& location) {
    const ShellSection s = railSectionOfPath(location);
    if (s == ShellSection::home) return std::nullopt;
    return s;
}

std::optional<QString> roomIdOfPath(const QString& location) {
    const QStringList segments = locationSegments(location);
    if (segments.size() < 2) return std::nullopt;
    const QString& first = segments.first();
    if (first == QLatin1String("dm") || first == QLatin1String("groups") || first == QLatin1String("chats")) return segments.at(1);
    return std::nullopt;
}

std::optional<MailLocation> mailLocationOfPath(const QStringList& segments) {
    if (segments.size() < 3) return std::nullopt;
    const auto folder = mailFolderIdByName(segments.at(1));
    if (!folder) return std::nullopt;
    // A decimal integer with an optional sign, within 64 bits: a longer number does not parse.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString& text = segments.at(2);
    // The pattern comes first because toLongLong alone would accept spaces around the digits.
    if (!decimal.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    // 9223372036854775807 still parses; one more overflows and gives none.
    if (!ok) return std::nullopt;
    return MailLocation{*folder, number};
}

std::optional<QString> listSelectionId(const QString& location) {
    const QStringList segments = locationSegments(location);
    if (segments.size() < 2) return std::nullopt;
    return segments.at(1);
}

std::optional<QString> orgFocusId(const QString& location) {
    const ShellSection s = shellSectionOfPath(location);
    if (s == ShellSection::org) return listSelectionId(location);
    const QStringList segments = locationSegments(location);
    // Exactly three segments are needed: "/talk/person/7" gives "7", while "/talk/person" gives
    // none. The unfolded section is tested, so dm and groups locations do not count as talk here.
    if (s == ShellSection::talk && segments.size() == 3 && segments.at(1) == QLatin1String("person")) return segments.at(2);
    return std::nullopt;
}

}  // namespace kesto
