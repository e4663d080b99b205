#pragma once

// The bar at the top of a room (key "chat-header", 56 high): back, the room's avatar and title,
// the muted mark, the partner's presence or the participants chip, and the room's actions, wide
// or folded into the menu when compact. It only shows and dispatches: every action is the room
// view's.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/async.h"
#include "store/chat_database.h"
#include "ui/content_header.h"

class QHBoxLayout;

namespace kesto {

class AppIconButton;
class Container;
class TextBlock;

// What the room view hands the header; an action left empty is not offered.
struct RoomHeaderActions {
    std::function<void()> onBack;    // phone width outside pop-out windows
    std::function<void()> onPopOut;  // pop-out windows exist and the view is not in one
    std::function<void()> onDock;    // inside a pop-out window, for a real room
    std::function<void()> onSearch;
    std::function<void()> onRoomInfo;
    std::function<void()> onFiles;
    std::function<void()> onInvite;  // none for department rooms
    std::function<void()> onLeave;   // none for department rooms
};

inline constexpr int kRoomHeaderHeight = 56;
inline constexpr double kRoomHeaderCompactWidth = 360;

// Compact: a back action, the phone width, or a header narrower than 360 (NaN counts as wide).
bool isRoomHeaderCompact(bool hasBack, bool phone, double width);
// The first member of a direct room who is not me; none for group rooms or when there is none.
std::optional<UserRow> roomPartner(const RoomWithMembers& room, const QString& myId);
// The menu's entries, in order, wide or compact.
std::vector<ContentMenuEntry> roomHeaderMenuEntries(const RoomHeaderActions& actions, bool compact);

// "참여 " + the member count (key "room-participants"); a tap opens the participants popover,
// where a member opens the person card and the invite row runs the invite action.
class ParticipantsChip : public QAbstractButton {
    Q_OBJECT
public:
    ParticipantsChip(Container& container, QWidget* parent = nullptr);
    void setRoom(const RoomWithMembers& room, const QString& myId, std::function<void()> onInvite);
    QString text() const;
    // Shows the popover; what was chosen follows once it has closed.
    void open();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> runPopover();
    Container& container_;
    RoomWithMembers room_;
    QString myId_;
    std::function<void()> onInvite_;
    TaskScope scope_;
};

class RoomHeader : public QWidget {
    Q_OBJECT
public:
    explicit RoomHeader(Container& container, QWidget* parent = nullptr);
    // Called with every build of the room view; the bar is laid out again only when what it shows changes.
    void setRoom(const RoomWithMembers& room, const QString& myId, bool phone, RoomHeaderActions actions);
    bool compact() const { return compact_; }
    // The presence line shown under the title; empty when there is none.
    QString partnerPresence() const;
    ParticipantsChip* participantsChip() const { return chip_; }
    ContentMenuButton* menuButton() const { return menu_; }
    // The action buttons in the bar now, by key.
    std::vector<QString> barActionKeys() const;
    QSize sizeHint() const override { return {600, kRoomHeaderHeight}; }
    QSize minimumSizeHint() const override { return {0, kRoomHeaderHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildActions();
    void refreshPresence();
    unsigned shape() const;

    Container& container_;
    RoomWithMembers room_;
    QString myId_;
    bool phone_ = false;
    bool compact_ = false;
    bool built_ = false;
    unsigned builtShape_ = 0;
    RoomHeaderActions actions_;
    std::optional<UserRow> partner_;
    QHBoxLayout* row_;
    AppIconButton* back_;
    QWidget* avatar_;  // the room list's avatar: the partner's photo or name, else the group tile
    TextBlock* title_;
    QWidget* muted_;
    TextBlock* presence_;
    ParticipantsChip* chip_;
    QWidget* actionsBox_;
    QHBoxLayout* actionsRow_;
    ContentMenuButton* menu_ = nullptr;
};

}  // namespace kesto
