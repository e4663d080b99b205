#pragma once

// The chat list's rooms: a model of rows keyed by room id, a delegate that paints each row, and
// a list view that lays out only what it shows. An update that keeps the same rooms in a new
// order moves the rows (their identity stays); rooms coming or going reset the model.

#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "chat/room_list_row.h"
#include "ui/input_timers.h"
#include "ui/keyed_list_model.h"

namespace kesto {

class RoomListModel : public KeyedListModel<RoomListRow> {
    Q_OBJECT
public:
    enum Role { RoomIdRole = Qt::UserRole + 1, KeyRole };
    explicit RoomListModel(QObject* parent = nullptr);
    // Rows keyed by room id; positionOf(roomId) is -1 when the room is not listed.
    QVariant data(const QModelIndex& index, int role) const override;
};

class RoomListView;

class RoomListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RoomListDelegate(RoomListView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    RoomListView* view_;
};

class RoomListView : public QListView {
    Q_OBJECT
public:
    struct Options {
        QString key = QStringLiteral("talk-room-list");
        int spaceBelow = 12;
        bool scrolls = true;
        // The room and the row's rectangle in the view's viewport.
        std::function<void(const QString& roomId, const QRect& rowRect)> onTap;
        // The room and where the menu opens, in global coordinates.
        std::function<void(const QString& roomId, const QPoint& global)> onMenu;
        bool pulseEnabled = true;
    };
    explicit RoomListView(Options options, QWidget* parent = nullptr);

    RoomListModel* roomModel() const { return model_; }
    // New rows; unread counts that grew pulse their badge.
    void setRows(std::vector<RoomListRow> rows);
    void setPulseEnabled(bool on) { o_.pulseEnabled = on; }
    // The row's rectangle in the viewport; empty when the room is not listed.
    QRect rowRect(const QString& roomId) const;
    double badgeScale(const QString& roomId) const;
    bool hovered(int position) const { return hovered_ == position; }
    // What a tap or the menu key does (also what tests call).
    void activateRoom(const QString& roomId);
    void openMenuAt(const QString& roomId, std::optional<QPoint> global);
    QSize sizeHint() const override;
    // While the viewport paints: the bounds of what it repaints (viewport coordinates); else empty.
    QRectF paintingArea() const { return paintingArea_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startPulse(const QString& roomId);
    void updateBadge(const QString& roomId);
    void updateRow(int position);
    Options o_;
    RoomListModel* model_;
    int hovered_ = -1;
    QRectF paintingArea_;
    QHash<QString, qint64> pulses_;  // room id -> start on the view's timer
    QElapsedTimer pulseClock_;
    FrameTicker* pulseTick_;
};

}  // namespace kesto
