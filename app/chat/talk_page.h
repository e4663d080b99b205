#pragma once

// The chat list page at "/talk" (the list pane of the talk, dm and groups sections): header with
// new chat, chips, sort and search, the offline band, and the rooms (or the favourite people on
// the personal tab). The row menu's actions and the dm/groups redirect live here too.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "chat/talk_state.h"

class QLabel;
class QStackedLayout;

namespace kesto {

class EmptyState;
class FavoritesView;
class FilterChipBar;
class ListHeader;
class RoomListView;

// One item of the row menu: its value ("window", "pin", "mute", "leave") and label.
struct RoomRowMenuItem {
    QString value;
    QString label;
    bool operator==(const RoomRowMenuItem&) const = default;
};
std::vector<RoomRowMenuItem> roomRowMenuItems(const RoomRow& room, bool canPopOut);

// The sort control of the chip bar ("talk-sort"): its menu stores the sort.
class TalkSortButton : public QAbstractButton {
    Q_OBJECT
public:
    TalkSortButton(Container& container, QWidget* parent = nullptr);
    void setState(TalkSort sort, bool enabled, bool phone);
    TalkSort sort() const { return sort_; }
    bool showsMarker() const { return sort_ != TalkSort::recent; }
    void showMenu();
    QSize sizeHint() const override { return phone_ ? QSize(48, 48) : QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Container& container_;
    TalkSort sort_ = TalkSort::recent;
    bool phone_ = false;
};

class TalkPage : public QWidget {
    Q_OBJECT
public:
    explicit TalkPage(Container& container, QWidget* parent = nullptr);

    RoomListView* roomList() const { return list_; }
    ListHeader* header() const { return header_; }
    TalkSortButton* sortButton() const { return sort_; }
    QWidget* offlineBand() const { return band_; }
    // The body shown now (the list, an empty state, the favourites or a blank page).
    QWidget* currentBody() const;
    QString searchText() const { return search_; }
    void setSearchText(const QString& text);
    // The row menu at a point (global); the menu is "room-row-menu".
    void showRoomRowMenu(const QString& roomId, const QPoint& global);
    // What a choice of the menu does.
    QCoro::Task<void> runRoomRowChoice(QString roomId, QString value);
    void openRoom(const QString& roomId, const QRect& rowRect);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildHeader();
    void refresh();
    void syncSearchOpen();
    std::optional<QString> openRoomId() const;
    QString myId() const;

    Container& container_;
    LifeGuard life_;  // a change queued before the container went is dropped
    bool phone_ = false;
    bool personalHeader_ = false;
    QString search_;
    ListHeader* header_ = nullptr;
    FilterChipBar* chips_ = nullptr;
    TalkSortButton* sort_ = nullptr;
    QAbstractButton* newChat_ = nullptr;
    QWidget* band_ = nullptr;
    QStackedLayout* body_ = nullptr;
    QWidget* blank_ = nullptr;
    RoomListView* list_ = nullptr;
    QPointer<QWidget> empty_;
    QPointer<FavoritesView> favorites_;
    QString emptyKey_;
};

// "/dm" and "/groups": selects the chats or meeting tab and goes to "/talk" after the frame in
// which the router is exactly at the page's own path.
class TalkSectionRedirect : public QWidget {
    Q_OBJECT
public:
    TalkSectionRedirect(Container& container, QString path, QWidget* parent = nullptr);

private:
    void check(const QString& location);
    Container& container_;
    LifeGuard life_;
    QString path_;
};

// The chat list page's own controls on phones, where its header shows no title row: the search
// toggle of the page header ("room-search-toggle", flipping roomSearchOpenProvider; off on the
// personal tab) and the floating "새 대화" ("talk-new"), whose press does nothing without a chat
// session.
QWidget* makeRoomSearchToggle(Container& container);
QWidget* makeNewChatFloatingButton(Container& container);

// "/talk/person/" with the encoded person id.
QString talkPersonPath(const QString& personId);
void openPersonInTalk(QWidget* context, Container& container, const QString& personId);

}  // namespace kesto
