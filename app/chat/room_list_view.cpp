#include "chat/room_list_view.h"

#include <QContextMenuEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>
#include <set>

#include "ui/motion.h"
#include "ui/theme.h"
#include "ui/row_list.h"

namespace kesto {

namespace {
constexpr qint64 kPulseMs = 150;

// The painted row changed (rooms are shared: a room kept as it was is the same object).
bool roomRowChanged(const RoomListRow& a, const RoomListRow& b) {
    return !((a.room == b.room || *a.room == *b.room) && a.selected == b.selected && a.phone == b.phone && a.now == b.now &&
             a.myId == b.myId && a.partnerPresence == b.partnerPresence && a.previewLines == b.previewLines);
}
}  // namespace

RoomListModel::RoomListModel(QObject* parent)
    : KeyedListModel([](const RoomListRow& r) { return r.room->room.id; }, roomRowChanged, parent) {}

QVariant RoomListModel::data(const QModelIndex& index, int role) const {
    const RoomListRow* r = row(index.row());
    if (!r) return {};
    switch (role) {
    case Qt::DisplayRole: return r->title();
    case Qt::AccessibleTextRole: return r->accessibleLabel();
    case RoomIdRole: return r->room->room.id;
    case KeyRole: return QStringLiteral("room-") + r->room->room.id;
    default: return {};
    }
}

// ---- delegate ---------------------------------------------------------------------------------

RoomListDelegate::RoomListDelegate(RoomListView* view) : QStyledItemDelegate(view), view_(view) {}

void RoomListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const RoomListRow* r = view_->roomModel()->row(index.row());
    if (!r) return;
    r->paint(*painter, QRectF(option.rect), AppPalette::of(view_), themeOf(view_), view_->hovered(index.row()),
             view_->badgeScale(r->room->room.id), view_->paintingArea());
}

QSize RoomListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const RoomListRow* r = view_->roomModel()->row(index.row());
    return {200, r ? r->height() : RoomListRow::kDesktopHeight};
}

// ---- view -------------------------------------------------------------------------------------

RoomListView::RoomListView(Options options, QWidget* parent) : QListView(parent), o_(std::move(options)) {
    setObjectName(o_.key);
    model_ = new RoomListModel(this);
    setModel(model_);
    setItemDelegate(new RoomListDelegate(this));
    setUniformItemSizes(true);
    setUpRowList(this);
    if (!o_.scrolls) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, o_.spaceBelow);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& i) {
        if (const RoomListRow* r = model_->row(i.row())) activateRoom(r->room->room.id);
    });
    pulseClock_.start();
    pulseTick_ = new FrameTicker([this] {
        const qint64 now = pulseClock_.elapsed();
        for (auto it = pulses_.begin(); it != pulses_.end();) {
            updateBadge(it.key());  // an ended pulse too: its last frame shows the badge at rest
            if (now - it.value() > kPulseMs) it = pulses_.erase(it);
            else ++it;
        }
        if (pulses_.isEmpty()) pulseTick_->stop();
    }, this);
    repaintOnPaletteChange(this);
}

void RoomListView::setRows(std::vector<RoomListRow> rows) {
    // A count that grew pulses its badge (only for rooms already listed).
    if (o_.pulseEnabled && !isReducedMotion()) {
        for (const RoomListRow& r : rows) {
            const RoomListRow* before = model_->row(model_->positionOf(r.room->room.id));
            if (before && r.room->room.unreadCount > before->room->room.unreadCount) startPulse(r.room->room.id);
        }
    }
    if (o_.scrolls) {
        model_->setRows(std::move(rows));
        return;
    }
    // The layout around is asked again only when the list's height changed.
    const int before = sizeHint().height();
    model_->setRows(std::move(rows));
    if (sizeHint().height() != before) updateGeometry();
}

void RoomListView::startPulse(const QString& roomId) {
    pulses_.insert(roomId, pulseClock_.elapsed());
    pulseTick_->start();
}

void RoomListView::updateBadge(const QString& roomId) {
    // Only where the badge grows: the rest of the list stays as it was painted.
    const int pos = model_->positionOf(roomId);
    const RoomListRow* r = model_->row(pos);
    if (!r) return;
    // Rows are all one height and span the viewport (at least the delegate's width): the row's
    // place without asking the view's item layout on every frame.
    const int top = pos * r->height() - verticalOffset();
    for (const int w : {viewport()->width(), std::max(viewport()->width(), 200)}) {
        const QRect row(0, top, w, r->height());
        const QRectF badge = r->badgeRect(QRectF(row), themeOf(this));
        if (badge.isEmpty()) {
            viewport()->update(row);
            continue;
        }
        const double dx = badge.width() * 0.15 + 2, dy = badge.height() * 0.15 + 2;
        viewport()->update(badge.adjusted(-dx, -dy, dx, dy).toAlignedRect() & row);
    }
}

double RoomListView::badgeScale(const QString& roomId) const {
    const auto it = pulses_.find(roomId);
    if (it == pulses_.end()) return 1.0;
    const double t = std::clamp(double(pulseClock_.elapsed() - it.value()) / kPulseMs, 0.0, 1.0);
    return 1.0 + 0.25 * std::sin(t * M_PI);
}

QRect RoomListView::rowRect(const QString& roomId) const {
    const int pos = model_->positionOf(roomId);
    return pos < 0 ? QRect() : visualRect(model_->index(pos));
}

void RoomListView::activateRoom(const QString& roomId) {
    if (o_.onTap) o_.onTap(roomId, rowRect(roomId));
}

void RoomListView::openMenuAt(const QString& roomId, std::optional<QPoint> global) {
    if (!o_.onMenu) return;
    const QRect r = rowRect(roomId);
    o_.onMenu(roomId, global.value_or(viewport()->mapToGlobal(r.center())));
}

QSize RoomListView::sizeHint() const {
    if (o_.scrolls) return QListView::sizeHint();
    int h = 0;
    for (const RoomListRow& r : model_->rows()) h += r.height();
    return {QListView::sizeHint().width(), h + o_.spaceBelow};
}

void RoomListView::paintEvent(QPaintEvent* event) {
    // The rows draw only what the repaint touches (a pulsing badge repaints the badge alone).
    paintingArea_ = QRectF(event->region().boundingRect());
    QListView::paintEvent(event);
    paintingArea_ = QRectF();
}

void RoomListView::mouseMoveEvent(QMouseEvent* event) {
    const int at = indexAt(event->position().toPoint()).row();
    if (at != hovered_) {
        updateRow(hovered_);
        hovered_ = at;
        updateRow(hovered_);
    }
    QListView::mouseMoveEvent(event);
}

void RoomListView::updateRow(int position) {
    if (position >= 0 && position < model_->rowCount()) viewport()->update(visualRect(model_->index(position)));
}

void RoomListView::leaveEvent(QEvent* event) {
    updateRow(hovered_);
    hovered_ = -1;
    QListView::leaveEvent(event);
}

void RoomListView::contextMenuEvent(QContextMenuEvent* event) {
    const bool fromKey = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex at = fromKey ? currentIndex() : indexAt(event->pos());
    const RoomListRow* r = model_->row(at.row());
    if (!r) return;
    event->accept();
    // The menu key carries no position: the menu opens at the row's centre.
    openMenuAt(r->room->room.id, fromKey ? std::nullopt : std::optional<QPoint>(event->globalPos()));
}

void RoomListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (const RoomListRow* r = model_->row(currentIndex().row())) {
            activateRoom(r->room->room.id);
            return;
        }
    }
    QListView::keyPressEvent(event);
}

}  // namespace kesto
