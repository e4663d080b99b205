#pragma once

// One person's profile: the page of "/org/<id>" (and "/talk/person/<id>") and the 320-wide card
// `showPersonCard` opens. Both read the person's record, show the copyable fields and offer a
// direct chat and the favourite star; the page also the week, the mail and, for my own profile,
// my info and my status.

#include <QCoroTask>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/async.h"
#include "core/person.h"
#include "core/state_container.h"
#include "people/profile_rules.h"

namespace kesto {

class AppButton;

// The fields of a profile ("profile-field-" + member), or "등록된 연락처가 없어요"
// ("profile-no-contact") when contact fields were asked for and none has a value.
class ProfileFieldList : public QWidget {
    Q_OBJECT
public:
    ProfileFieldList(const UserProfile& profile, const std::vector<ProfileField>& fields,
                     const std::optional<QString>& departmentLabel, bool compact, QWidget* parent = nullptr);
};

// The direct chat both forms start: one at a time (`busy`), the room opened as the caller says.
class ProfileBody : public QWidget {
    Q_OBJECT
public:
    enum class Form { page, card };
    ProfileBody(Container& container, QString userId, Form form, QWidget* parent = nullptr);
    const QString& userId() const { return userId_; }
    bool isBusy() const { return busy_; }
    // What "대화하기" runs.
    QCoro::Task<void> startChat();
    // The profile shown now; none while loading or failed.
    const std::optional<UserProfile>& shownProfile() const { return shown_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* buildProfile(const UserProfile& profile);
    QWidget* buildHeader(const UserProfile& profile, bool isMe);
    QWidget* buildActions(const UserProfile& profile, bool isMe);
    QWidget* favouriteStar(const UserProfile& profile, const QString& key);
    void runAction(ProfileAction action, const UserProfile& profile);
    Container& container_;
    QString userId_;
    Form form_;
    bool busy_ = false;
    bool paneActive_ = true;
    std::optional<UserProfile> shown_;
    QWidget* content_ = nullptr;
    TaskScope scope_;
};

// The page of a person's profile ("profile-page"): the body at most 560 wide, scrolling.
QWidget* makeProfilePage(Container& container, const QString& userId);
// The card's content ("person-card-body").
QWidget* makePersonCardContent(Container& container, const QString& userId);
// Puts the people views that pages below the people screens place into the frame's registry:
// the favourites list and the person card.
void givePeopleViews(Container& container);

}  // namespace kesto
