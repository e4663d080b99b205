/*
 * Computes the rectangles of a room's chat and side panel, and paints rounded corners over a
 * card's children. The layout is a pure function of size and flags. The corner overlay follows its
 * parent through an event filter, staying at its size and on top while any corner is set.
 */
#include "chat/room_side_panel.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "store/chat_database.h"

namespace kesto {

RoomSideLayout roomSideLayout(QSize area, bool hasPanel, bool phone) {
    RoomSideLayout l;
    const int w = std::max(0, area.width()), h = std::max(0, area.height());
    l.narrow = w < kRoomNarrowWidth;
    l.chat = QRect(0, 0, w, h);
    if (!hasPanel || phone) return l;
    if (l.narrow) {
        // For 600x800 the scrim is (0, 56, 600, 744) and the panel (300, 56, 300, 744). The
        // minimums keep the sizes from going negative in an area lower than 56 or narrower than
        // the panel.
        const int top = std::min(h, 56);
        const int panel = std::min(w, kRoomSidePanelWidth);
        l.scrim = QRect(0, top, w, h - top);
        l.side = QRect(w - panel, top, panel, h - top);
        return l;
    }
    // At 1000 wide the chat gets 688, the gap starts at 688 and the panel at 700. At the limit of
    // 720 the chat still has 408.
    const int chat = w - kRoomSidePanelWidth - kRoomSideGap;
    l.chat = QRect(0, 0, chat, h);
    l.gap = QRect(chat, 0, kRoomSideGap, h);
    l.side = QRect(chat + kRoomSideGap, 0, kRoomSidePanelWidth, h);
    return l;
}

RoundedCorners::RoundedCorners(QWidget* parent, QColor AppPalette::*backdrop) : QWidget(parent), backdrop_(backdrop) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    parent->installEventFilter(this);
    hide();
}

void RoundedCorners::setCorners(unsigned corners) {
    corners_ = corners;
    setVisible(corners != 0);
    if (corners) {
        // Resizes are ignored while no corner is set, so the geometry is caught up here.
        setGeometry(parentWidget()->rect());
        raise();
        update();
    }
}

bool RoundedCorners::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && corners_) setGeometry(parentWidget()->rect());
    // Children added later would cover the corners.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && corners_) raise();
    // The filter only observes; the parent still handles its events.
    return false;
}

void RoundedCorners::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const double d = 2.0 * kRoomCardRadius;
    QPainterPath outside;
    auto corner = [&](Qt::Corner c, const QRectF& box, double startAngle) {
        if (!(corners_ & (1u << c))) return;
        QPainterPath square;
        square.addRect(box);
        QPainterPath round;
        const QRectF circle(c == Qt::TopLeftCorner || c == Qt::BottomLeftCorner ? box.left() : box.right() - d,
                            c == Qt::TopLeftCorner || c == Qt::TopRightCorner ? box.top() : box.bottom() - d, d, d);
        // Starting at the centre makes the arc a quarter pie. Taken from the corner's 20x20
        // square, it leaves just the sliver outside the curve. Qt's angles run counterclockwise
        // from three o'clock, so the top left starts at 90.
        round.moveTo(circle.center());
        round.arcTo(circle, startAngle, 90);
        round.closeSubpath();
        outside.addPath(square.subtracted(round));
    };
    const double k = kRoomCardRadius;
    corner(Qt::TopLeftCorner, QRectF(r.left(), r.top(), k, k), 90);
    corner(Qt::TopRightCorner, QRectF(r.right() - k, r.top(), k, k), 0);
    corner(Qt::BottomLeftCorner, QRectF(r.left(), r.bottom() - k, k, k), 180);
    corner(Qt::BottomRightCorner, QRectF(r.right() - k, r.bottom() - k, k, k), 270);
    p.fillPath(outside, AppPalette::of(this).*backdrop_);
}

}  // namespace kesto
