/*
 * Wraps a child page and, when the recorded origin belongs to the room being opened, animates a
 * mask on itself and an opacity effect on the child. The constructor takes the origin and starts
 * the controller. Its value and status signals, and resizes while it runs, all lead to apply(),
 * which draws the current step or removes both effects. Without a matching origin no controller
 * exists and the child shows plainly.
 */
#include "chat/room_open_transition.h"

#include <QGraphicsOpacityEffect>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "chat/chat_state.h"
#include "core/state_container.h"
#include "ui/motion.h"

namespace kesto {

RoomOpenTransition::RoomOpenTransition(Container& container, const QString& roomId, QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child) {
    setObjectName(QStringLiteral("room-open-clip"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(child);

    const std::optional<RoomOpenOrigin>& source = container.read(roomOpenOriginProvider);
    if (!source || source->roomId != roomId) return;
    // Used once: cleared after the next frame so that no other page takes it.
    QTimer::singleShot(0, this, [c = &container, life = container.lifetime()] {
        if (life.alive()) c->read(roomOpenOriginProvider.notifier()).clear();
    });
    // Comes after the clear is scheduled, so the origin is used up even without motion.
    // controller_ stays null, which makes active() false and value() 1.
    if (isReducedMotion()) return;
    source_ = source->rect;
    controller_ = new MotionController(std::chrono::milliseconds(kDurationMs), this);
    controller_->setValue(0);
    auto* fade = new QGraphicsOpacityEffect(child_);
    fade->setOpacity(0.35);
    child_->setGraphicsEffect(fade);
    connect(controller_, &MotionController::valueChanged, this, [this] { apply(); });
    connect(controller_, &MotionController::statusChanged, this, [this](MotionController::Status s) {
        if (s == MotionController::Status::completed || s == MotionController::Status::dismissed) apply();
    });
    controller_->animateTo(1.0, std::chrono::milliseconds(kDurationMs), easeOutCubic());
    apply();
}

bool RoomOpenTransition::active() const { return controller_ && controller_->isAnimating(); }

double RoomOpenTransition::value() const { return controller_ ? controller_->value() : 1.0; }

QRectF RoomOpenTransition::roomOpenSourceRect() const {
    if (!source_) return {};
    // The origin is in window coordinates, so the page's own offset is subtracted: a row at y 200
    // in a page at y 50 gives 150.
    if (!size().isEmpty() && window() && isVisible()) return QRectF(source_->translated(-mapTo(window(), QPoint(0, 0))));
    return QRectF(*source_);
}

// Each edge moves on its own. From a 300x60 row at (0, 100) to an 800x600 page, a = 0.5 gives left
// 0, top 50, right 550, bottom 380.
QRect RoomOpenTransition::clipFor(double a) const {
    const QRectF from = roomOpenSourceRect();
    const QRectF to(QPointF(0, 0), QSizeF(size()));
    auto mix = [a](double x, double y) { return x + (y - x) * a; };
    return QRectF(QPointF(mix(from.left(), to.left()), mix(from.top(), to.top())),
                  QPointF(mix(from.right(), to.right()), mix(from.bottom(), to.bottom())))
        .toAlignedRect();
}

void RoomOpenTransition::apply() {
    if (active()) {
        const double a = controller_->value();
        setMask(QRegion(clipFor(a)));
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(child_->graphicsEffect()))
            fade->setOpacity(std::clamp(0.35 + 0.65 * a, 0.0, 1.0));
        return;
    }
    clearMask();
    // Passing nullptr makes Qt delete the installed effect, so later paints of the child skip the
    // offscreen opacity pass.
    if (qobject_cast<QGraphicsOpacityEffect*>(child_->graphicsEffect())) child_->setGraphicsEffect(nullptr);
}

void RoomOpenTransition::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (active()) apply();
}

}  // namespace kesto
