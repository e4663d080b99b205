#pragma once

// The signed-in user's status block: avatar with presence, name, rank and department, the
// presence menu and the status-message line that opens the profile settings. Empty (no size)
// while there is neither a signed-in profile nor a chat session's account.

#include <QWidget>

#include "core/person.h"

namespace kesto {

class Container;
class HoverButton;
class PersonAvatar;
class PresenceMenuButton;
class TextBlock;

// The subtitle: the position (the title only when there is no position at all), then the
// department, joined by " · "; empty parts are left out.
QString myStatusSubtitle(const UserProfile& profile);

class MyStatusCard : public QWidget {
    Q_OBJECT
public:
    // `compact`: the home's smaller face (40-pixel avatar, 14-pixel name). Keys start with `keyPrefix`.
    MyStatusCard(Container& container, bool compact, const QString& keyPrefix, QWidget* parent = nullptr);
    // Texts in the colour for the home's gradient.
    void setOnGradient(bool onGradient);
    bool isEmpty() const { return empty_; }
    PresenceMenuButton* presenceButton() const { return presence_; }

private:
    void refresh();
    Container& container_;
    bool compact_;
    bool empty_ = true;
    PersonAvatar* avatar_;
    TextBlock* name_;
    TextBlock* subtitle_;
    PresenceMenuButton* presence_;
    HoverButton* statusLine_;
    TextBlock* status_;
    QWidget* pencil_;
};

}  // namespace kesto
