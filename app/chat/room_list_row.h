#pragma once

// A room row of the chat list and the home dashboard: its texts and its painting (the list
// view's delegate paints it, no widget per row), the group rooms' tile, and the record of the
// row a room was opened from, which the opened room's page grows out of.

#include <QDateTime>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/clock.h"
#include "core/state_container.h"
#include "store/chat_database.h"

class QPainter;

namespace kesto {

struct AppPalette;
struct AppTheme;

// Whole calendar days from the message's date to today's.
qint64 calendarDaysBetween(const QDate& from, const QDate& to);
// "오후 3:05" today, "M.d" earlier this year, the year too before that (both in local time).
QString roomRowTimeLabel(const QDateTime& at, const QDateTime& now);
// The number itself below 100, "99+" from 100 on.
QString formatUnreadBadgeCount(qint64 count);

// One or two leading ASCII letters or digits in upper case, else the first character of the
// trimmed name; empty for a blank name.
QString groupInitials(const QString& name);
// The group rooms' square tile: the initials (or a people icon when there are none).
void paintGroupRoomTile(QPainter& p, const QRectF& square, const QString& name, const AppPalette& palette,
                        const AppTheme& theme);
class GroupRoomTile : public QWidget {
    Q_OBJECT
public:
    GroupRoomTile(const QString& name, int size, QWidget* parent = nullptr);
    QString initials() const { return groupInitials(name_); }
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    int size_;
};

// What one row shows and how it is painted.
struct RoomListRow {
    // The room list's own shared row: a row is made without copying its room.
    RoomList::Row room = noRoom();
    QString myId;
    QDateTime now;
    bool selected = false;  // the room open in the main pane
    bool phone = false;
    std::optional<int> previewLines;  // default: 2 at phone width, else 1
    std::optional<QString> partnerPresence;  // a direct room's live presence

    static constexpr int kDesktopHeight = 64;
    static constexpr int kPhoneHeight = 76;
    int height() const { return phone ? kPhoneHeight : kDesktopHeight; }
    int lines() const { return previewLines.value_or(phone ? 2 : 1); }
    bool isGroup() const { return room->room.type != QLatin1String("direct"); }
    int avatarSize() const { return phone ? 48 : 28; }

    QString title() const { return room->title(myId); }
    // Plain text: markup in a preview is shown as written.
    QString preview() const { return room->room.lastMessagePreview.value_or(QString()); }
    QString timeLabel() const;
    QString badgeText() const { return room->room.unreadCount >= 1 ? formatUnreadBadgeCount(room->room.unreadCount) : QString(); }
    QString accessibleLabel() const;
    // The direct room's partner: the first member who is not me, else the first member.
    const UserRow* partner() const;

    // An empty room, until one is given.
    static const RoomList::Row& noRoom();

    // The row with its badge at rest.
    void paint(QPainter& p, const QRectF& rect, const AppPalette& palette, const AppTheme& theme, bool hovered) const;
    // The badge alone, `scale` times its size about its centre (> 1 while it pulses: it covers the
    // badge at rest).
    void paintBadge(QPainter& p, const QRectF& rect, const AppPalette& palette, const AppTheme& theme, double scale = 1.0) const;
    // Where the badge sits in a row of that rectangle (empty without one).
    QRectF badgeRect(const QRectF& rect, const AppTheme& theme) const;
};

// Records a row's rectangle (in the widget's coordinates) as the origin of the room it opens.
void recordRoomOpenOrigin(Container& container, const QWidget* view, const QRect& rowRect, const QString& roomId);

}  // namespace kesto
