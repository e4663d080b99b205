#pragma once

// The chat list's rooms: a model of rows keyed by room id, a delegate that paints each row, and
// a list view that lays out only what it shows. An update that keeps the same rooms in a new
// order moves the rows (their identity stays); rooms coming or going reset the model.

#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <vector>

#include "chat/room_list_row.h"
#include "ui/input_timers.h"
#include "ui/keyed_list_model.h"
#include "ui/palette.h"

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
    // The rows whose pictures are kept, and letting go of all others.
    int keptCount() const { return int(kept_.size()); }
    void keepOnly(const QSet<QString>& roomIds);

private:
    // A row as last painted: a list that moves its rows (an arrival puts its room on top) draws
    // the picture again instead of shaping and drawing its texts.
    struct Kept {
        RoomListRow row;
        bool hovered = false;
        QPixmap picture;
        QPixmap pulse;  // the badge at the pulse's largest, while it pulses
        QRectF badge;   // the badge at rest in the picture (empty: none)
    };
    RoomListView* view_;
    mutable QHash<QString, Kept> kept_;
    // What every kept picture was painted with; another one lets them all go.
    mutable const AppTheme* keptTheme_ = nullptr;
    mutable std::pair<double, double> keptTextSizes_;
    mutable std::optional<AppPalette> keptPalette_;
    mutable qreal keptRatio_ = 0;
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
        // The colour the list lies on: the rows and the space around them are painted opaque
        // with it, so a repaint of the list leaves what lies beneath alone.
        QColor AppPalette::*backdrop = &AppPalette::surface;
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
    QColor backdrop() const { return AppPalette::of(this).*(o_.backdrop); }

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
    RoomListDelegate* delegate_;
    int hovered_ = -1;
    QHash<QString, qint64> pulses_;  // room id -> start on the view's timer
    // Where a pulsing badge repaints, in its row's coordinates, for the viewport width it was found at.
    struct PulseArea {
        int width = -1;
        QRect area;
    };
    QHash<QString, PulseArea> pulseAreas_;
    QElapsedTimer pulseClock_;
    FrameTicker* pulseTick_;
};

}  // namespace kesto
