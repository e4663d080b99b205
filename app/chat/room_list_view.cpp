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
constexpr double kPulseLargest = 1.25;  // the badge's size at the pulse's height

// What a row shows of its room (and what its accessible text reads). The cache advances a room's
// sync marks after each arrival; those alone repaint nothing.
bool sameOnScreen(const RoomWithMembers& a, const RoomWithMembers& b) {
    const RoomRow &x = a.room, &y = b.room;
    return x.id == y.id && x.type == y.type && x.name == y.name && x.unreadCount == y.unreadCount && x.pinned == y.pinned &&
           x.muted == y.muted && x.lastMessageAt == y.lastMessageAt && x.lastMessagePreview == y.lastMessagePreview &&
           a.members == b.members;
}

// The painted row changed (rooms are shared: a room kept as it was is the same object). Every
// update of the list carries the clock's time: a row changes with it only when its label does.
bool roomRowChanged(const RoomListRow& a, const RoomListRow& b) {
    return !((a.room == b.room || sameOnScreen(*a.room, *b.room)) && a.selected == b.selected && a.phone == b.phone &&
             a.myId == b.myId && a.partnerPresence == b.partnerPresence && a.previewLines == b.previewLines &&
             (a.now == b.now || a.timeLabel() == b.timeLabel()));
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
    const AppPalette& pal = AppPalette::of(view_);
    const AppTheme& theme = themeOf(view_);
    const bool hovered = view_->hovered(index.row());
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : view_->devicePixelRatioF();
    // A theme scope may change its text sizes in place: the sizes are part of what was painted with.
    const std::pair<double, double> textSizes(theme.style(TextRole::titleSmall).size, theme.style(KitText::secondary).size);
    if (&theme != keptTheme_ || textSizes != keptTextSizes_ || ratio != keptRatio_ || !keptPalette_ || !(*keptPalette_ == pal)) {
        kept_.clear();
        keptTheme_ = &theme;
        keptTextSizes_ = textSizes;
        keptRatio_ = ratio;
        keptPalette_ = pal;
    }
    Kept& k = kept_[r->room->room.id];
    const QSize size = option.rect.size();
    if (k.picture.isNull() || k.picture.deviceIndependentSize().toSize() != size || k.hovered != hovered ||
        roomRowChanged(k.row, *r)) {
        k.row = *r;
        k.hovered = hovered;
        k.picture = QPixmap((QSizeF(size) * ratio).toSize());
        k.picture.setDevicePixelRatio(ratio);
        k.picture.fill(view_->backdrop());
        k.pulse = QPixmap();
        k.badge = r->badgeRect(QRectF(QPointF(0, 0), QSizeF(size)), theme);
        QPainter p(&k.picture);
        r->paint(p, QRectF(QPointF(0, 0), QSizeF(size)), pal, theme, hovered);
    }
    // Only the part of the picture the paint may change (a pulse repaints the badge alone).
    const QRect painted = painter->hasClipping() ? painter->clipBoundingRect().toAlignedRect() & option.rect : option.rect;
    if (painted == option.rect) {
        painter->drawPixmap(option.rect.topLeft(), k.picture);
    } else if (!painted.isEmpty()) {
        const QRect from = painted.translated(-option.rect.topLeft());
        painter->drawPixmap(QPointF(painted.topLeft()), k.picture, QRectF(QPointF(from.topLeft()) * ratio, QSizeF(from.size()) * ratio));
    }
    const double scale = view_->badgeScale(r->room->room.id);
    if (scale == 1.0) return;
    // A pulsing badge grows over the one at rest in the picture. Each frame draws the badge at
    // its largest, painted once per pulse, brought down to the frame's size.
    const QRectF rest = k.badge;
    if (rest.isEmpty()) return;
    const QRectF largest(QPointF(0, 0), rest.size() * kPulseLargest + QSizeF(2, 2));
    if (k.pulse.isNull()) {
        k.pulse = QPixmap((largest.size() * ratio).toSize());
        k.pulse.setDevicePixelRatio(ratio);
        k.pulse.fill(Qt::transparent);
        QPainter p(&k.pulse);
        // paintBadge scales about the badge's centre: a row rectangle that puts it in the middle.
        const QPointF shift = largest.center() - rest.center();
        r->paintBadge(p, QRectF(QPointF(0, 0), QSizeF(size)).translated(shift), pal, theme, kPulseLargest);
    }
    QRectF shown(QPointF(0, 0), largest.size() * (scale / kPulseLargest));
    shown.moveCenter(rest.center() + QPointF(option.rect.topLeft()));
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(shown, k.pulse, QRectF(k.pulse.rect()));
    painter->restore();
}

void RoomListDelegate::keepOnly(const QSet<QString>& roomIds) {
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (roomIds.contains(it.key())) ++it;
        else it = kept_.erase(it);
    }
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
    delegate_ = new RoomListDelegate(this);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setUpRowList(this);
    // The viewport paints its backdrop itself: no style sheet needed for a see-through one.
    setStyleSheet({});
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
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
            if (now - it.value() > kPulseMs) {
                pulseAreas_.remove(it.key());
                it = pulses_.erase(it);
            } else {
                ++it;
            }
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
    pulseAreas_.remove(roomId);  // the count, and so the badge's width, changed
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
    const int width = viewport()->width();
    if (top >= viewport()->height() || top + r->height() <= 0) return;  // scrolled away
    // The badge's place in its row is found once per pulse (and width), not on every frame.
    PulseArea& kept = pulseAreas_[roomId];
    if (kept.width != width) {
        const AppTheme& theme = themeOf(this);
        QRect area;
        for (const int w : {width, std::max(width, 200)}) {
            const QRect row(0, 0, w, r->height());
            const QRectF badge = r->badgeRect(QRectF(row), theme);
            if (badge.isEmpty()) {
                area |= row;
            } else {
                const double dx = badge.width() * 0.15 + 2, dy = badge.height() * 0.15 + 2;
                area |= badge.adjusted(-dx, -dy, dx, dy).toAlignedRect() & row;
            }
            if (w == std::max(width, 200)) break;  // one width when the viewport is wide enough
        }
        kept = PulseArea{width, area};
    }
    viewport()->update(kept.area.translated(0, top));
}

double RoomListView::badgeScale(const QString& roomId) const {
    const auto it = pulses_.find(roomId);
    if (it == pulses_.end()) return 1.0;
    const double t = std::clamp(double(pulseClock_.elapsed() - it.value()) / kPulseMs, 0.0, 1.0);
    return 1.0 + (kPulseLargest - 1.0) * std::sin(t * M_PI);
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
    // Only where no row lies: every row's picture covers its whole rectangle (rows are one height).
    const RoomListRow* top = model_->row(0);
    const int rowsHeight = top ? model_->rowCount() * top->height() : 0;
    const QRegion bare = event->region() - QRect(0, -verticalOffset(), std::max(viewport()->width(), 200), rowsHeight);
    if (!bare.isEmpty()) {
        QPainter p(viewport());
        for (const QRect& r : bare) p.fillRect(r, backdrop());
    }
    QListView::paintEvent(event);
    // Pictures of rows scrolled away are let go once there are more than the viewport holds.
    const int first = std::max(0, indexAt(QPoint(0, 0)).row());
    const QModelIndex lastShown = indexAt(QPoint(0, viewport()->height() - 1));
    const int last = lastShown.isValid() ? lastShown.row() : model_->rowCount() - 1;
    if (delegate_->keptCount() <= 2 * (last - first + 1) + 4) return;
    QSet<QString> shown;
    for (int i = first; i <= last; ++i)
        if (const RoomListRow* r = model_->row(i)) shown.insert(r->room->room.id);
    delegate_->keepOnly(shown);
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
