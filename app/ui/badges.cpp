/*
 * Shows unread counts as pills, pulses them when something new arrives, and animates a plain
 * number between values. The pulsing badge nests the pill in a scaling wrapper and feeds that
 * wrapper a key; a changed key, not a changed count, starts the pulse. Because the arrival counter
 * and the unread count can change in separate rebuilds, an arrival is held for a short time until
 * there is an unread count to show it on. The animated label keeps start and target values and
 * derives what it paints from the animation's progress.
 */
#include "ui/badges.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "core/clock.h"
#include "ui/effects.h"
#include "ui/format.h"
#include "ui/motion.h"
#include "ui/paint_utils.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr double kHeight = 20, kMinWidth = 20, kPadding = 6;
constexpr qint64 kPendingLimitMs = 3000;

QFont badgeFont(const QWidget* w) { return themeOf(w).font(KitText::captionStrong); }
}  // namespace

CountBadge::CountBadge(qint64 count, QWidget* parent) : QWidget(parent), count_(count) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
    repaintOnPaletteChange(this);
}

QString CountBadge::text() const { return countBadgeText(count_); }

void CountBadge::setCount(qint64 count) {
    if (count == count_) return;
    // Measured before the count changes, because the size hint depends on the current text.
    const QSize before = sizeHint();
    count_ = count;
    setAccessibleName(text());
    // The layouts around are asked again only when the badge's size changed ("3" to "4" keeps it).
    if (sizeHint() != before) updateGeometry();
    update();
}

void CountBadge::setFill(QColor AppPalette::*fill) {
    if (fill == fill_) return;
    fill_ = fill;
    update();
}

QSize CountBadge::sizeHint() const {
    // Text 7 px wide needs 19 and is raised to 20, which makes a circle; text 18.3 px wide needs
    // 30.3 and is rounded up to 31 so that it is not cut.
    const double w = std::max(kMinWidth, tabularTextWidth(text(), badgeFont(this)) + 2 * kPadding);
    return {int(std::ceil(w)), int(kHeight)};
}

void paintCountBadge(QPainter& p, const QRectF& r, const QString& text, const QColor& fill, const QColor& ink, const QFont& font) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // One line at line height 1.2, centred in the pill.
    const double line = font.pixelSize() > 0 ? font.pixelSize() * 1.2 : 12 * 1.2;
    drawTabularText(p, QRectF(r.left(), r.center().y() - line / 2, r.width(), line), text, font, ink);
    p.restore();
}

void CountBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    // The fill is a pointer to a palette member, resolved here, so the badge follows a theme
    // change without being given a new colour.
    paintCountBadge(p, QRectF(rect()), text(), pal.*fill_, pal.onBadge, badgeFont(this));
}

RoomUnreadBadge::RoomUnreadBadge(qint64 count, bool muted, QWidget* parent) : CountBadge(count, parent) {
    setObjectName(QStringLiteral("room-unread-badge"));
    setMuted(muted);
    setFill(muted ? &AppPalette::unreadBadgeMuted : &AppPalette::unreadBadge);
}

void RoomUnreadBadge::setMuted(bool muted) {
    muted_ = muted;
    setFill(muted ? &AppPalette::unreadBadgeMuted : &AppPalette::unreadBadge);
}

ArrivalPulse::ArrivalPulse(QWidget* child, QWidget* parent)
    : QWidget(parent), animation_(new MotionController(std::chrono::milliseconds(150), this)),
      effect_(new SourceTransformEffect(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    setGraphicsEffect(effect_);
    connect(animation_, &MotionController::valueChanged, this, [this] { apply(); });
    // Status changes matter as well as values: the scale depends on whether the animation is
    // running, so the transform must be reset once it stops.
    connect(animation_, &MotionController::statusChanged, this, [this] { apply(); });
}

// The first call only records a baseline, even when its key is empty. An empty key is stored too,
// so the sequence 5, none, 5 pulses on the second 5.
void ArrivalPulse::setKey(std::optional<qint64> key) {
    const std::optional<qint64> old = key_;
    const bool first = !keyed_;
    keyed_ = true;
    key_ = key;
    // An empty key or the same key again changes nothing.
    if (first || !key || key == old) return;
    // The key has been stored by now, so an arrival that came while pulses were off is not
    // replayed when they are turned on.
    if (enabled_ && !isReducedMotion()) animation_->forward(0.0);
    else animation_->setValue(0);
}

// Grows to 1.25 in the first half and shrinks back in the second; both formulas give 1.25 at 0.5,
// so there is no jump. At rest the scale is 1 whatever value the controller holds.
double ArrivalPulse::scale() const {
    if (!animation_->isAnimating()) return 1.0;
    const double v = animation_->value();
    if (v <= 0.5) return 1.0 + 0.25 * easeOut().valueForProgress(v / 0.5);
    return 1.25 - 0.25 * easeIn().valueForProgress((v - 0.5) / 0.5);
}

void ArrivalPulse::apply() {
    const double s = scale();
    const QPointF c = QRectF(rect()).center();
    // At the 1.25 peak each side extends by 0.125 of the size. The 0.13 margin covers that: a 40
    // px wide badge overhangs by 5 px and has 5.2.
    effect_->setMargins(QMarginsF(width() * 0.13, height() * 0.13, width() * 0.13, height() * 0.13));
    // Moves the centre to the origin, scales, and moves it back, so the badge grows evenly on all
    // sides.
    effect_->setTransform(s == 1.0 ? QTransform() : QTransform::fromTranslate(c.x(), c.y()).scale(s, s).translate(-c.x(), -c.y()));
}

PulsingUnreadBadge::PulsingUnreadBadge(QWidget* parent, TimeFunction now)
    : QWidget(parent), now_(now ? std::move(now) : TimeFunction([] { return systemClock()->now().toMSecsSinceEpoch(); })) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 0, 0);
    badge_ = new RoomUnreadBadge(0, false);
    pulse_ = new ArrivalPulse(badge_);
    row->addWidget(pulse_);
    pulse_->hide();
}

// The first rebuild takes the counter as already seen, so an existing state does not pulse. Later,
// if the counter goes from 4 to 5 at 1000 ms with nothing unread, 5 waits; an unread count
// arriving at 2500 ms makes it the shown key and starts the pulse.
void PulsingUnreadBadge::rebuild(std::optional<qint64> counter, qint64 unread, bool muted, bool pulseEnabled) {
    const qint64 now = now_();
    if (!built_) {
        built_ = true;
        seen_ = shown_ = counter;
    } else if (counter != seen_) {
        seen_ = counter;
        if (counter) {
            pending_ = counter;
            pendingAt_ = now;
        }
    }
    // Runs before the match below, so an expired arrival cannot be used. An arrival from 1000 ms
    // still counts at 4000 and is dropped at 4001.
    if (pending_ && now - pendingAt_ > kPendingLimitMs) pending_.reset();
    if (pending_ && unread > 0) {
        shown_ = pending_;
        pending_.reset();
    }
    // The pulse keeps its key while hidden, so a badge that appears for a fresh arrival pulses too.
    pulse_->setPulseEnabled(pulseEnabled);
    if (unread < 1) {
        // Also gives the wrapper its baseline while hidden; without it the first key set on a
        // visible badge would be swallowed as the first call.
        pulse_->setKey(shown_);
        pulse_->hide();
        return;
    }
    badge_->setCount(unread);
    badge_->setMuted(muted);
    pulse_->show();
    pulse_->setKey(shown_);
}

AnimatedCountLabel::AnimatedCountLabel(QWidget* parent)
    : QWidget(parent), animation_(new MotionController(kDuration, this)) {
    // Progress 1 is the resting state, in which the label stands at its target values.
    animation_->setValue(1);
    connect(animation_, &MotionController::valueChanged, this, [this] { update(); });
    repaintOnPaletteChange(this);
}

double AnimatedCountLabel::progress() const { return animation_->value(); }

double AnimatedCountLabel::shownNumber() const {
    // The number eases out while the visibility runs linearly over the same progress.
    return from_ + (to_ - from_) * easeOutCubic().valueForProgress(progress());
}

double AnimatedCountLabel::shownVisibility() const {
    return std::clamp(fromVisibility_ + (targetVisibility_ - fromVisibility_) * progress(), 0.0, 1.0);
}

QString AnimatedCountLabel::shownText() const { return QString::number(std::llround(shownNumber())); }

void AnimatedCountLabel::setCount(std::optional<qint64> count) {
    if (count == count_) return;
    count_ = count;
    // Both start values are read before the targets change, so a count that interrupts a running
    // animation continues from what is on screen: stopped at 7.4 on the way to 10, it goes on from
    // 7.4.
    from_ = shownNumber();
    fromVisibility_ = shownVisibility();
    if (!count) {
        to_ = from_;  // the number stays while it fades out
        targetVisibility_ = 0;
    } else {
        to_ = double(*count);
        if (fromVisibility_ <= 0) from_ = to_;  // a hidden label shows the number without counting
        targetVisibility_ = 1;
    }
    if (isReducedMotion()) {
        animation_->setValue(1);
    } else {
        animation_->forward(0.0);
    }
    update();
}

void AnimatedCountLabel::setColorRole(QColor AppPalette::*role) {
    role_ = role;
    update();
}

QSize AnimatedCountLabel::sizeHint() const {
    const QFont f = themeOf(this).font(KitText::captionStrong);
    // Sized for the larger end of the run, so counting from 100 down to 9 keeps room for three
    // digits throughout.
    return {int(std::ceil(tabularTextWidth(QString::number(std::llround(std::max(from_, to_))), f))) + 2,
            int(std::ceil(QFontMetricsF(f).height()))};
}

void AnimatedCountLabel::paintEvent(QPaintEvent*) {
    const double visibility = shownVisibility();
    if (visibility <= 0) return;
    QPainter p(this);
    p.setOpacity(visibility);
    drawTabularText(p, QRectF(rect()), shownText(), themeOf(this).font(KitText::captionStrong), AppPalette::of(this).*role_);
}

}  // namespace kesto
