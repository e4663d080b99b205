#include "chat/room_list_row.h"

#include <QContextMenuEvent>
#include <QPainter>

#include "ui/avatar.h"
#include "ui/badges.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr int kAvatar = 40;
constexpr int kPadX = 12;
}  // namespace

QString roomListTimeLabel(const QDateTime& at, const QDateTime& now) {
    const QDateTime a = at.toLocalTime(), n = now.toLocalTime();
    if (a.date() == n.date()) return a.toString(QStringLiteral("HH:mm"));
    if (a.date() == n.date().addDays(-1)) return QStringLiteral("어제");
    if (a.date().year() == n.date().year()) return QStringLiteral("%1월 %2일").arg(a.date().month()).arg(a.date().day());
    return QStringLiteral("%1. %2. %3.").arg(a.date().year()).arg(a.date().month()).arg(a.date().day());
}

RoomListRow::RoomListRow(RoomWithMembers room, Options options, QWidget* parent)
    : QAbstractButton(parent), room_(std::move(room)), o_(std::move(options)) {
    if (!o_.key.isEmpty()) setObjectName(o_.key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QString spoken = title();
    if (room_.room.unreadCount > 0) spoken += QStringLiteral(", 안 읽은 메시지 %1개").arg(room_.room.unreadCount);
    if (!preview().isEmpty()) spoken += QStringLiteral(", ") + preview();
    setAccessibleName(spoken);
    if (room_.room.unreadCount > 0) badge_ = new RoomUnreadBadge(room_.room.unreadCount, room_.room.muted, this);
    if (o_.onTap) connect(this, &QAbstractButton::clicked, this, [this] { o_.onTap(); });
    repaintOnPaletteChange(this);
}

QString RoomListRow::title() const { return room_.title(o_.myId); }

QString RoomListRow::preview() const { return room_.room.lastMessagePreview.value_or(QString()).simplified(); }

QString RoomListRow::timeLabel() const {
    return room_.room.lastMessageAt ? roomListTimeLabel(*room_.room.lastMessageAt, o_.now) : QString();
}

QSize RoomListRow::sizeHint() const { return {280, o_.previewLines > 1 ? 72 : 60}; }

void RoomListRow::resizeEvent(QResizeEvent*) {
    if (badge_) badge_->move(width() - kPadX - badge_->sizeHint().width(), height() / 2 + 2);
}

void RoomListRow::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (o_.selected || hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(o_.selected ? pal.selectedFill : pal.hoverFill);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    const QRectF face(kPadX, (height() - kAvatar) / 2.0, kAvatar, kAvatar);
    paintAvatarFace(p, face, avatarInitials(title()), QImage(), pal, theme);

    const double left = face.right() + 12;
    const QFont timeFont = theme.font(11.5, 400);
    const QString time = timeLabel();
    const double timeWidth = time.isEmpty() ? 0 : QFontMetricsF(timeFont).horizontalAdvance(time) + 8;
    const double right = width() - kPadX;
    const QFont titleFont = theme.font(14, 700);
    const double top = height() / 2.0 - 20;
    p.setFont(titleFont);
    p.setPen(pal.textPrimary);
    const QRectF titleBox(left, top, right - left - timeWidth, 20);
    p.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(titleFont).elidedText(title(), Qt::ElideRight, titleBox.width()));
    if (!time.isEmpty()) {
        p.setFont(timeFont);
        p.setPen(pal.textTertiary);
        p.drawText(QRectF(right - timeWidth, top, timeWidth, 20), Qt::AlignVCenter | Qt::AlignRight, time);
    }
    const QFont previewFont = theme.font(13, 400);
    const double badgeWidth = badge_ ? badge_->sizeHint().width() + 8 : 0;
    const QRectF previewBox(left, top + 22, right - left - badgeWidth, 18.0 * std::max(1, o_.previewLines));
    p.setFont(previewFont);
    p.setPen(pal.textSecondary);
    const QString text = o_.previewLines > 1 ? preview()
                                             : QFontMetricsF(previewFont).elidedText(preview(), Qt::ElideRight, previewBox.width());
    p.drawText(previewBox, Qt::AlignTop | Qt::AlignLeft | (o_.previewLines > 1 ? Qt::TextWordWrap : 0), text);
}

void RoomListRow::enterEvent(QEnterEvent* e) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void RoomListRow::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void RoomListRow::contextMenuEvent(QContextMenuEvent* e) {
    if (o_.onSecondaryClick) {
        o_.onSecondaryClick(e->globalPos());
        e->accept();
        return;
    }
    QAbstractButton::contextMenuEvent(e);
}

// ---- the source of a room's opening ---------------------------------------------------------

RoomOpenSourceNotifier::RoomOpenSourceNotifier(std::shared_ptr<Clock> clock) : Notifier(std::nullopt), clock_(std::move(clock)) {}

void RoomOpenSourceNotifier::set(const QRect& windowRect, const QString& roomKey) {
    timer_.reset();
    setState(RoomOpenSource{windowRect, roomKey});
    timer_ = clock_->startTimer(kLife, [this] {
        timer_.reset();
        setState(std::nullopt);
    });
}

void RoomOpenSourceNotifier::clear() {
    timer_.reset();
    setState(std::nullopt);
}

const NotifierProvider<RoomOpenSourceNotifier> roomOpenSourceProvider{"roomOpenSourceProvider", [](Ref& ref) {
    return std::make_shared<RoomOpenSourceNotifier>(ref.watch(clockProvider));
}};

void recordRoomOpenSource(Container& container, const QWidget* row, const QString& roomId) {
    const QRect r(row->mapTo(row->window(), QPoint(0, 0)), row->size());
    container.read(roomOpenSourceProvider.notifier()).set(r, roomId);
}

}  // namespace kesto
