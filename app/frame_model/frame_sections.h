#pragma once

// Reading a location: the section it belongs to, the selected room, mail message, list entry
// and organisation focus. Pure functions of the location text as the router reports it.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/shell_section.h"
#include "core/router.h"
#include "mail/data/mail_api.h"

namespace kesto {

// A mail folder and a message number read from "/mail/<folder>/<number>".
struct MailLocation {
    MailFolderKind folder = MailFolderKind::inbox;
    std::int64_t number = 0;
    bool operator==(const MailLocation&) const = default;
};

// The first member whose path is "/" + the first segment, compared exactly; `dm` when none is.
ShellSection shellSectionOfPath(const QString& location);
// The same with dm and groups folded into talk: the rail marks one chat entry.
ShellSection railSectionOfPath(const QString& location);
// talk for the chat sections, the section itself for org, mail, calendar, approvals, notices,
// settings and more; none for home.
std::optional<ShellSection> sectionGroupOfPath(const QString& location);
// The second segment of "/dm/…", "/groups/…" or "/chats/…".
std::optional<QString> roomIdOfPath(const QString& location);
std::optional<MailLocation> mailLocationOfPath(const QStringList& segments);
// The second segment, when there is one.
std::optional<QString> listSelectionId(const QString& location);
// The organisation entry in focus: "/org/<id>" or "/talk/person/<id>".
std::optional<QString> orgFocusId(const QString& location);

}  // namespace kesto
