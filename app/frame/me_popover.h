#pragma once

// The signed-in user's own things: the button with their picture at the foot of the rail, the
// popover it opens (name, position and department, presence with its menu, status message,
// sign-out and the quit actions) and the profile block at the top of the phone menu.

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/person.h"
#include "core/state_container.h"
#include "ui/buttons.h"

namespace kesto {

class PersonAvatar;
class PresenceLabel;
class PresenceMenuButton;
class TextBlock;
class GuestBadge;
class AppIconButton;
class PopoverActionRow;

// The user shown: the signed-in session's profile, else the chat session's account; none
// with neither.
std::optional<UserProfile> meProfile(Container& container);
// The name, a space and the first of title and position that is not blank (홍길동 과장).
QString meNameLine(const Person& person);
// The position (the title only when there is no position at all), then the department, joined
// with " · "; empty parts are left out.
QString meSubLine(const UserProfile& profile);

// The rows the popover offers, in order: "me-logout", "me-update-restart", "me-quit".
std::vector<QString> mePopoverActionKeys(bool windows, bool updateOffered);

// The pill that opens the presence menu: the presence's dot and word and a chevron.
class PresenceChipFace : public QWidget {
    Q_OBJECT
public:
    // `phone`: a 7-pixel dot, 12-pixel text; else the presence label's 8 and 13.
    PresenceChipFace(const QString& presence, bool phone, QWidget* parent = nullptr);
    void setPresence(const QString& presence);
    PresenceLabel* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PresenceLabel* label_;
};

// The own button (44 by 44, "me-avatar"): the avatar with my presence dot ("my-presence");
// a press opens the me popover. Empty without a chat session.
class MeButton : public HoverButton {
    Q_OBJECT
public:
    explicit MeButton(Container& container, QWidget* parent = nullptr);
    QWidget* presenceDot() const { return dot_; }
    const QString& presence() const { return presence_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Opens the popover anchored here.
    void openPopover();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    Container& container_;
    PersonAvatar* avatar_;
    QWidget* dot_;
    QString presence_;
    bool empty_ = true;
};

// The popover's content. `onEdit` goes to the profile editor; every action closes the popover
// first.
class MePopover : public QScrollArea {
    Q_OBJECT
public:
    MePopover(Container& container, std::function<void(QString path)> go, QWidget* parent = nullptr);
    // The rows shown now, in order (their keys).
    QStringList actionKeys() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void refresh();
    void act(const std::function<void()>& action);
    Container& container_;
    std::function<void(QString)> go_;
    QWidget* body_;
    PersonAvatar* avatar_;
    TextBlock* name_;
    TextBlock* sub_;
    GuestBadge* guest_;
    QWidget* guestGap_;
    PresenceMenuButton* chip_;
    PresenceChipFace* face_;
    TextBlock* status_;
    QWidget* statusButton_;
    PopoverActionRow* restart_;
    PopoverActionRow* quit_;
};

// The phone menu's profile block ("menu-profile"): avatar with presence, name, the presence chip
// and the edit button that calls `onEdit`.
class PhoneMenuProfile : public QWidget {
    Q_OBJECT
public:
    PhoneMenuProfile(Container& container, std::function<void()> onEdit, QWidget* parent = nullptr);

private:
    void refresh();
    Container& container_;
    PersonAvatar* avatar_;
    TextBlock* name_;
    PresenceMenuButton* chip_;
    PresenceChipFace* face_;
};

}  // namespace kesto
