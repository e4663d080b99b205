/*
 * Derives what a profile and a department row show from a loaded record, the organisation tree and
 * the cooperator list. The provider fetches the record; the functions after it only compute from
 * their arguments. The department label is worked out separately and passed into the field
 * functions, and the result of a cooperator change is only put into words here, not carried out.
 */
#include "people/profile_rules.h"

#include <QSet>

#include "core/api_client.h"
#include "core/chat_records.h"
#include "core/service_holders.h"
#include "link/chat_session.h"

namespace kesto {

bool isContactField(ProfileField field) {
    return field == ProfileField::extension || field == ProfileField::mobile || field == ProfileField::email;
}

QString userProfilePath(const QString& userId) { return QStringLiteral("/api/users/") + encodePathSegment(userId); }

const AsyncProviderFamily<UserProfile, QString> userProfileProvider{
    "userProfileProvider",
    [](Ref& ref, QString userId) -> QCoro::Task<UserProfile> {
        ref.watch(chatSessionProvider);  // read again for another session
        // Read, not watched: a change of the client provider alone does not load the record again.
        const std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
        std::function<UserProfile(Json)> read = [](Json body) { return UserProfile::fromJson(json::requireObject(body, "profile")); };
        ApiQuery none;
        co_return co_await api->getAs<UserProfile>(userProfilePath(userId), std::move(none), std::move(read));
    },
    [](const QString& id) { return id.toStdString(); }};

std::optional<QString> profileDepartmentLabel(const OrgTree& tree, const UserProfile& profile) {
    // With no department id, or one the tree does not hold, the record's own name is used, which
    // may itself be none.
    if (auto path = departmentPath(tree, profile.departmentId)) return path;
    return profile.departmentName;
}

std::optional<QString> profileSubLine(const Person& person) {
    QStringList parts;
    for (const std::optional<QString>* part : {&person.position, &person.title, &person.departmentName})
        if (*part && !(*part)->isEmpty()) parts << **part;
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

QString profileFieldValue(const UserProfile& profile, ProfileField field, const std::optional<QString>& departmentLabel) {
    switch (field) {
    case ProfileField::employeeNo: return profile.employeeNo;
    // A label that is present wins even when empty; the record's name is used only when the label
    // is none.
    case ProfileField::department: return departmentLabel.value_or(profile.departmentName.value_or(QString()));
    case ProfileField::extension: return profile.extension.value_or(QString());
    case ProfileField::mobile: return profile.mobile.value_or(QString());
    case ProfileField::email: return profile.email.value_or(QString());
    }
    return {};
}

ProfileFieldRows profileFieldRows(const UserProfile& profile, const std::vector<ProfileField>& fields,
                                  const std::optional<QString>& departmentLabel) {
    ProfileFieldRows out;
    // Two flags keep "no contact field asked for" apart from "asked for but all blank". Asking
    // only for employeeNo leaves noContact false; asking for a mobile that holds just spaces sets
    // it.
    bool askedContact = false;
    bool shownContact = false;
    for (ProfileField f : fields) {
        askedContact = askedContact || isContactField(f);
        const QString value = profileFieldValue(profile, f, departmentLabel).trimmed();
        if (value.isEmpty()) continue;
        shownContact = shownContact || isContactField(f);
        out.rows.push_back({f, value});
    }
    out.noContact = askedContact && !shownContact;
    return out;
}

std::vector<ProfileActionSpec> profileActions(bool isMe, const UserProfile& profile, PlatformKind platform) {
    if (isMe)
        return {{ProfileAction::edit, QStringLiteral("내 정보 수정"), QStringLiteral("profile-edit")},
                {ProfileAction::presence, QStringLiteral("상태 바꾸기"), QStringLiteral("profile-presence")}};
    std::vector<ProfileActionSpec> out{
        {ProfileAction::chat, QStringLiteral("대화하기"), QStringLiteral("profile-chat"), true},
        {ProfileAction::schedule, QStringLiteral("일정 보기"), QStringLiteral("profile-schedule")}};
    // A mobile of spaces counts as none, and the call also depends on the platform, while the mail
    // action depends on the address alone.
    if (!profile.mobile.value_or(QString()).trimmed().isEmpty() && platform == PlatformKind::android)
        out.push_back({ProfileAction::call, QStringLiteral("전화"), QStringLiteral("profile-call")});
    if (!profile.email.value_or(QString()).trimmed().isEmpty())
        out.push_back({ProfileAction::mail, QStringLiteral("메일"), QStringLiteral("profile-mail")});
    return out;
}

DepartmentStar departmentStar(const OrgUnit& unit, const QString& myId, const std::vector<Person>& cooperators) {
    DepartmentStar out;
    std::vector<Person> members;
    for (const Person& p : unit.members)
        if (p.id != myId) members.push_back(p);
    // Must come before all_of, which is true for an empty range and would show a department
    // without others as starred.
    if (members.empty()) return out;
    QSet<QString> coop;
    for (const Person& p : cooperators) coop.insert(p.id);
    out.shown = true;
    out.starred = std::all_of(members.begin(), members.end(), [&](const Person& p) { return coop.contains(p.id); });
    // Picks those a press has to change. With members A, B and C and only A a cooperator, starred
    // is false and the targets are B and C; with all three in, starred is true and all three are
    // targets.
    for (const Person& p : members)
        if (coop.contains(p.id) == out.starred) out.targets.push_back(p);
    return out;
}

std::optional<QString> cooperatorToggleMessage(const CooperatorToggleOutcome& o, bool adding) {
    if (o.targets == 1 && o.done == 1 && o.failed == 0) return std::nullopt;
    QString text = QString::number(o.targets) + QStringLiteral("명 중 ") + QString::number(o.done) +
                   (adding ? QStringLiteral("명을 협조 부서에 추가했어요.") : QStringLiteral("명을 협조 부서에서 뺐어요."));
    // With 3 targets, 2 done and 1 failed, the first sentence is followed by the failed count, the
    // first message if there is one, and the hint to press the star again. Without failures the
    // first sentence is the whole text.
    if (o.failed > 0) {
        text += QLatin1Char(' ') + QString::number(o.failed) + (adding ? QStringLiteral("명은 추가하지 못했어요") : QStringLiteral("명은 빼지 못했어요"));
        if (o.firstMessage) text += QStringLiteral(": ") + *o.firstMessage;
        text += adding ? QStringLiteral(". 별을 다시 누르면 빠진 사람만 다시 해요.") : QStringLiteral(". 별을 다시 누르면 남은 사람만 다시 해요.");
    }
    return text;
}

}  // namespace kesto
