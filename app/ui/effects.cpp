/*
 * Moves, blurs or fades a widget through a graphics effect set on a wrapper around it. The
 * wrappers hold the child in a layout without margins and can switch their effect off, after which
 * the child paints directly. The setters store state that the effect reads when Qt calls its draw.
 * The animated wrappers listen to a controller's valueChanged and pass each new value on to their
 * effect.
 */
#include "ui/effects.h"

#include "ui/icons/icon_motion_trigger_region.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QVBoxLayout>
#include <cmath>

#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

namespace {
// Adding the child to the layout also makes the host its parent. Without margins the wrapper's
// rectangle equals the child's, so effect coordinates are the child's own. A null child leaves an
// empty layout.
QVBoxLayout* holdChild(QWidget* host, QWidget* child) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
    return layout;
}
}  // namespace

SourceTransformEffect::SourceTransformEffect(QObject* parent) : QGraphicsEffect(parent) {}

void SourceTransformEffect::setTransform(const QTransform& t) {
    if (t == transform_) return;
    transform_ = t;
    // The bounds are computed from the transform, so Qt must learn of the change as well as
    // repaint.
    updateBoundingRect();
    update();
}

void SourceTransformEffect::setMargins(const QMarginsF& m) {
    if (m == margins_) return;
    margins_ = m;
    updateBoundingRect();
}

void SourceTransformEffect::setBackground(const QColor& c) {
    if (c == background_) return;
    background_ = c;
    update();
}

void SourceTransformEffect::setUnderlay(Painter p) {
    // Functions cannot be compared, so unlike the value setters this one repaints on each call.
    underlay_ = std::move(p);
    update();
}

void SourceTransformEffect::setOverlay(Painter p) {
    overlay_ = std::move(p);
    update();
}

QRectF SourceTransformEffect::boundingRectFor(const QRectF& rect) const {
    // Covers both the resting and the moved place. A 100 x 50 widget moved up by 4 with margins of
    // 30 gives x from -30 to 130 and y from -34 to 80.
    return rect.united(transform_.mapRect(rect)).marginsAdded(margins_);
}

void SourceTransformEffect::draw(QPainter* p) {
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    // Underlay and overlay are called outside the transform: they get the resting rectangle, and a
    // painter that should follow the moved widget has to shift it itself.
    if (underlay_) underlay_(*p, source);
    if (transform_.isIdentity() && background_.alpha() == 0) {
        drawSource(p);
    } else {
        QPoint offset;
        const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        p->save();
        // Combined with the painter's present transform instead of replacing it, so the widget's
        // position in the window is kept. The background is filled after this and so moves along
        // with the pixmap.
        p->setTransform(transform_, true);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        if (background_.alpha() > 0) p->fillRect(source, background_);
        p->drawPixmap(offset, pm);
        p->restore();
    }
    if (overlay_) overlay_(*p, source);
}

BlurFadeEffect::BlurFadeEffect(QObject* parent) : QGraphicsEffect(parent) {}

// Rounding decides what counts as opaque or invisible: 0.999 gives 254.7, so 255 and no layer,
// while 0.001 gives 0.3, so 0 and nothing is drawn.
int BlurFadeEffect::alpha() const { return int(std::lround(std::clamp(opacity_, 0.0, 1.0) * 255.0)); }
bool BlurFadeEffect::blurActive() const { return blur_ >= 0.05 && alpha() > 0; }
bool BlurFadeEffect::needsLayers() const { return blurActive() || alpha() < 255; }

void BlurFadeEffect::setBlur(double blur) {
    if (blur == blur_) return;
    const bool before = needsLayers();
    blur_ = blur;
    updateBoundingRect();
    update();
    // Emitted only when the need flips. At full opacity, going from blur 3 to 2 is silent, and
    // going from 2 to 0 reports false.
    if (before != needsLayers()) emit layersNeedChanged(needsLayers());
}

void BlurFadeEffect::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    const bool before = needsLayers();
    opacity_ = opacity;
    update();
    if (before != needsLayers()) emit layersNeedChanged(needsLayers());
}

QRectF BlurFadeEffect::boundingRectFor(const QRectF& rect) const {
    if (!blurActive()) return rect;
    // Three sigmas on each side hold nearly all of a Gaussian's spread: a blur of 2.5 reaches 7.5,
    // rounded up to 8 pixels.
    const double reach = std::ceil(3 * blur_);
    return rect.adjusted(-reach, -reach, reach, reach);
}

void BlurFadeEffect::draw(QPainter* p) {
    if (!needsLayers()) {
        drawSource(p);
        return;
    }
    if (alpha() == 0) return;  // a fully transparent layer shows nothing
    QPoint offset;
    p->save();
    p->setOpacity(alpha() / 255.0);
    if (blurActive()) {
        // The padded pixmap includes the transparent border from boundingRectFor; without it the
        // blur would be cut off at the widget's edge.
        const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        const double ratio = pm.devicePixelRatio() > 0 ? pm.devicePixelRatio() : 1;
        // The pixmap is in device pixels, so the blur is scaled to match. A blur of 4 at ratio 2
        // gives sigma 8, which picks shrink 4 and blurs the quarter-size copy with sigma 2.
        const double sigma = blur_ * ratio;
        // A wide blur loses nothing at a lower resolution: blur a smaller copy and draw it scaled up.
        const int shrink = sigma >= 6 ? 4 : sigma >= 2 ? 2 : 1;
        QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (shrink > 1)
            img = img.scaled(std::max(1, img.width() / shrink), std::max(1, img.height() / shrink), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
        blurImage(img, sigma / shrink);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        // The target is the pixmap's logical size, not the image's, which stretches a shrunken
        // copy back to full size.
        p->drawImage(QRectF(QPointF(offset), QSizeF(pm.size()) / ratio), img);
    } else {
        const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        p->drawPixmap(offset, pm);
    }
    p->restore();
}

BlurFadeBox::BlurFadeBox(QWidget* child, double blur, double opacity, QWidget* parent)
    : QWidget(parent), child_(child), effect_(new BlurFadeEffect(this)) {
    holdChild(this, child);
    effect_->setBlur(blur);
    effect_->setOpacity(opacity);
    setGraphicsEffect(effect_);
    // Connected after the first values are set, so their signals go unheard; the direct call below
    // brings the effect into line with them.
    connect(effect_, &BlurFadeEffect::layersNeedChanged, this, [this] { updateCompositing(); });
    updateCompositing();
}

void BlurFadeBox::setBlur(double blur) { effect_->setBlur(blur); }
void BlurFadeBox::setOpacity(double opacity) { effect_->setOpacity(opacity); }
double BlurFadeBox::blur() const { return effect_->blur(); }
double BlurFadeBox::opacity() const { return effect_->opacity(); }
bool BlurFadeBox::compositing() const { return effect_->isEnabled(); }

void BlurFadeBox::updateCompositing() {
    // A null or destroyed child keeps the effect off whatever the blur and opacity are.
    const bool on = child_ && effect_->needsLayers();
    const bool was = effect_->isEnabled();
    effect_->setEnabled(on);
    // Leaving the layer: every widget inside paints itself again, or parts of the window keep
    // the last composed frame on screen until something else repaints them.
    if (was && !on) {
        update();
        for (QWidget* w : findChildren<QWidget*>()) w->update();
    }
}

OptionalFade::OptionalFade(QWidget* child, QWidget* parent)
    : QWidget(parent), effect_(new QGraphicsOpacityEffect(this)) {
    holdChild(this, child);
    effect_->setEnabled(false);
    setGraphicsEffect(effect_);
}

void OptionalFade::setAnimation(MotionController* animation) {
    // Drops both connections made below, so a replaced controller no longer drives the fade and
    // setting the same one twice does not connect it twice.
    if (animation_) disconnect(animation_, nullptr, this, nullptr);
    animation_ = animation;
    effect_->setEnabled(animation != nullptr);
    if (!animation) return;
    effect_->setOpacity(animation->value());
    connect(animation, &MotionController::valueChanged, this, [this](double v) { effect_->setOpacity(v); });
    // If the controller dies first, the child shows plainly instead of staying at the last
    // opacity.
    connect(animation, &QObject::destroyed, this, [this] { effect_->setEnabled(false); });
}

HoverLift::HoverLift(QWidget* card, QWidget* parent)
    : QWidget(parent), animation_(new MotionController(std::chrono::milliseconds(150), this)),
      effect_(new SourceTransformEffect(this)) {
    holdChild(this, card);
    // Composed only while lifted: a resting card paints directly, so effects around it (an
    // entrance fading the whole card) do not nest.
    effect_->setEnabled(false);
    setGraphicsEffect(effect_);
    // Room for the shadow outside the card, since the effect's painting is confined to its
    // bounding rectangle.
    effect_->setMargins(QMarginsF(30, 30, 30, 30));
    effect_->setUnderlay([this](QPainter& p, const QRectF& source) {
        const double t = lift();
        if (t <= 0) return;
        const ShadowList shadows = lerpShadowList({}, AppPalette::of(this).shadowRaised, t);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        // The underlay is not transformed, so the shadow is shifted here by the same amount as the
        // card in apply(); change the 4 in both places or they drift apart.
        paintBoxShadows(p, source.translated(0, -4 * t), 20, shadows);
        p.restore();
    });
    connect(animation_, &MotionController::valueChanged, this, [this] { apply(); });
}

double HoverLift::lift() const { return easeOutCubic().valueForProgress(animation_->value()); }

void HoverLift::apply() {
    // Runs on each animation step: the effect goes on with the first lift above 0 and off again
    // once the card is back at rest.
    effect_->setEnabled(lift() > 0);
    effect_->setTransform(QTransform::fromTranslate(0, -4 * lift()));
}

void HoverLift::enterEvent(QEnterEvent* event) {
    if (isMousePointer(event) && !isReducedMotion()) animation_->forward();
    QWidget::enterEvent(event);
}

void HoverLift::leaveEvent(QEvent* event) {
    // Reverses without the checks made on entering, so a lifted card still comes down if reduced
    // motion was switched on meanwhile.
    animation_->reverse();
    QWidget::leaveEvent(event);
}

}  // namespace kesto
