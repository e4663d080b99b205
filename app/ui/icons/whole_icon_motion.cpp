/*
 * Moves and fades a widget by an icon motion, as a graphics effect over its normal painting. The
 * wrapper creates one playback and the effect reads that same object: each tick asks for a
 * repaint, and draw works out the pose anew from the elapsed time, so no frame is stored. Playback
 * and effect each hold the definition, so a change has to reach both.
 */
#include "ui/icons/whole_icon_motion.h"

#include "ui/motion.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kesto {

WholeIconFrame wholeIconFrame(const IconMotion& definition, bool playing, double elapsed, double size) {
    WholeIconFrame frame;
    // The size divides below, so zero or less has to leave here with the resting frame.
    if (!playing || size <= 0) return frame;
    const IconMotionPose pose = evaluateGroup(definition.root(), elapsed);
    frame.opacity = std::clamp(pose.opacity, 0.0, 1.0);
    if (pose.isIdentity()) return frame;
    const QPointF pivot = definition.root().pivot.value_or(QPointF(12, 12)) + glyphShift(definition);
    // In painter order: to pixels, the pose in icon units, from pixels.
    const QTransform toUnits = QTransform::fromScale(24 / size, 24 / size);
    const QTransform toPixels = QTransform::fromScale(size / 24, size / 24);
    // Qt's points are row vectors, so the leftmost factor applies first. At size 48, pixel 24
    // becomes unit 12, and a pose shift of 1 unit comes out as 2 pixels.
    frame.matrix = toUnits * poseTransform(pose, pivot) * toPixels;
    return frame;
}

WholeIconMotionView::WholeIconMotionView(IconPlayback* source, IconMotionRef definition, double size, QObject* parent)
    : QGraphicsEffect(parent), source_(source), definition_(std::move(definition)), size_(size) {
    setEnabled(false);
    connect(source, &IconPlayback::ticked, this, [this] { update(); });
    connect(source, &IconPlayback::playingChanged, this, [this](bool playing) {
        setEnabled(playing);
        update();
    });
}

WholeIconFrame WholeIconMotionView::currentFrame() const {
    if (!source_ || !definition_) return {};
    return wholeIconFrame(*definition_, source_->isPlaying(), source_->elapsedSeconds(), size_);
}

QRectF WholeIconMotionView::boundingRectFor(const QRectF& rect) const {
    // Motions may carry the glyph half a box beyond its place.
    const double m = std::max(rect.width(), rect.height()) / 2;
    // A 24 by 24 rect grows by 12 on each side, to 48 by 48.
    return rect.adjusted(-m, -m, m, m);
}

void WholeIconMotionView::draw(QPainter* painter) {
    const WholeIconFrame frame = currentFrame();
    if (frame.matrix.isIdentity() && frame.opacity >= 1) {
        drawSource(painter);
        return;
    }
    if (frame.opacity <= 0) return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->save();
    painter->setOpacity(painter->opacity() * frame.opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Combining applies the frame's matrix before the painter's own transform, so it works in the
    // child's coordinates and keeps the place the child is painted at.
    painter->setWorldTransform(frame.matrix, true);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

LineIconMotionWrapper::LineIconMotionWrapper(IconMotionRef definition, QWidget* child, double size, QWidget* parent)
    : QWidget(parent), state_(new IconPlayback(this)), child_(child), size_(size) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    state_->setDefinition(definition);
    child_->setParent(this);
    view_ = new WholeIconMotionView(state_, std::move(definition), size, this);
    child_->setGraphicsEffect(view_);
    state_->updateRegistration();
}

void LineIconMotionWrapper::setDefinition(IconMotionRef definition) {
    if (definition == state_->definition()) return;
    state_->setDefinition(definition);
    view_->setDefinition(definition);
    // Running covers more than playing: under a new definition a playing motion restarts, while
    // one that runs without playing is only retimed.
    if (!state_->isRunning()) return;
    if (!definition || isReducedMotion()) {
        state_->stopAndReset();
    } else if (state_->isPlaying()) {
        state_->restart();
    } else {
        state_->retime();
    }
}

QSize LineIconMotionWrapper::sizeHint() const {
    const int side = int(std::ceil(size_));
    return {side, side};
}

void LineIconMotionWrapper::resizeEvent(QResizeEvent*) {
    const int side = int(std::ceil(size_));
    // With less room than the side the offset turns negative and the child spills over evenly:
    // width 20 and side 24 give -2.
    child_->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
}

bool LineIconMotionWrapper::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) state_->updateRegistration();
    return QWidget::event(event);
}

}  // namespace kesto
