#pragma once

// One person's full record (GET "/api/users/" + the id as one segment) and what the profile page
// and card derive from it without widgets: the fields shown, the sub line, the actions, and the
// cooperator star of a department with its closing message.

#include <QString>
#include <optional>
#include <vector>

#include "core/async_value.h"
#include "core/person.h"
#include "core/platform_kind.h"
#include "people/org_tree.h"
#include "ui/rows.h"

namespace kesto {

// The profile's fields; the kit's copyable row shows each with its label and icon.
using ProfileField = ContactFieldKind;
bool isContactField(ProfileField field);

// Loaded per user id with the chat session (loaded again when it changes).
extern const AsyncProviderFamily<UserProfile, QString> userProfileProvider;
// The path of one person's record: the id percent-encoded as one segment, so an id holding "/"
// or "?" never reaches another endpoint.
QString userProfilePath(const QString& userId);

// The department from the root down (" > "), else the record's departmentName.
std::optional<QString> profileDepartmentLabel(const OrgTree& tree, const UserProfile& profile);
// Position, title and departmentName, those present and not empty, joined with " · ".
std::optional<QString> profileSubLine(const Person& person);
// The untrimmed value of a field (the department label for `department`).
QString profileFieldValue(const UserProfile& profile, ProfileField field, const std::optional<QString>& departmentLabel);

struct ProfileFieldRow {
    ProfileField field;
    QString value;  // trimmed, never empty
    bool operator==(const ProfileFieldRow&) const = default;
};
struct ProfileFieldRows {
    std::vector<ProfileFieldRow> rows;
    // Contact fields were asked for but none had a value: "등록된 연락처가 없어요".
    bool noContact = false;
    bool operator==(const ProfileFieldRows&) const = default;
};
ProfileFieldRows profileFieldRows(const UserProfile& profile, const std::vector<ProfileField>& fields,
                                  const std::optional<QString>& departmentLabel);

enum class ProfileAction { edit, presence, chat, schedule, call, mail };
struct ProfileActionSpec {
    ProfileAction action;
    QString label;
    QString key;
    bool primary = false;
    bool operator==(const ProfileActionSpec&) const = default;
};
// The page's actions in order: my own profile edits and sets my status; another's chats, shows
// the week, calls (phone build, with a mobile) and mails (with an e-mail).
std::vector<ProfileActionSpec> profileActions(bool isMe, const UserProfile& profile, PlatformKind platform);

// The cooperator star of a department row: its own members but me; starred when all of them
// are cooperators; a press changes those whose state equals starred.
struct DepartmentStar {
    bool shown = false;
    bool starred = false;
    std::vector<Person> targets;
};
DepartmentStar departmentStar(const OrgUnit& unit, const QString& myId, const std::vector<Person>& cooperators);

struct CooperatorToggleOutcome {
    int targets = 0;
    int done = 0;
    int failed = 0;
    std::optional<QString> firstMessage;
};
// What a press reports; none when exactly one target changed without failure.
std::optional<QString> cooperatorToggleMessage(const CooperatorToggleOutcome& outcome, bool adding);

}  // namespace kesto
