/*
 * Computes and paints the progress ring, the sparkline and the glow spot. The geometry sits in
 * functions that depend only on their inputs, while the widgets hold the data and an animation
 * value and build a painter from them on each paint. Colours are looked up in the palette at that
 * moment, so a repaint after a palette change picks up the new ones. The ring's dots are child
 * widgets, so they are moved by place() rather than painted.
 */
#include "home/home_charts.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/motion.h"
#include "ui/theme.h"

namespace kesto {

// For example 2, -1, NaN, 4 becomes 0.5, 0, 0, 1. When no value is above 0 the maximum stays 0 and
// the division is skipped, so the result is all zeros instead of NaN.
std::vector<double> normalizeSparkValues(const std::vector<double>& values) {
    std::vector<double> out;
    out.reserve(values.size());
    double m = 0;
    for (double v : values) {
        const double c = std::isfinite(v) && v > 0 ? v : 0;
        out.push_back(c);
        m = std::max(m, c);
    }
    for (double& v : out) v = m > 0 ? v / m : 0;
    return out;
}

// Leaves 3 pixels free on each side, enough for the end dot's radius of 2.8. In a 106 x 28 box,
// point 1 of 3 with value 0.5 lies at x = 3 + 100 / 2 = 53 and y = 3 + 22 * 0.5 = 14. A single
// value is centred, which also avoids dividing by n - 1 = 0.
QPointF SparklinePainter::point(int i, const QSizeF& size) const {
    const int n = int(values.size());
    const double w = std::max(size.width() - 6, 0.0);
    const double h = std::max(size.height() - 6, 0.0);
    const double x = n == 1 ? size.width() / 2 : 3 + w * i / (n - 1);
    return {x, 3 + h * (1 - values[std::size_t(i)])};
}

std::optional<QPointF> SparklinePainter::endPoint(const QSizeF& size) const {
    const double t = std::clamp(progress, 0.0, 1.0);
    const int n = int(values.size());
    if (n == 0 || t <= 0 || size.width() <= 0 || size.height() <= 0) return std::nullopt;
    if (n == 1) return point(0, size);
    // Progress counts in segments: three points at 0.75 give r = 1.5, so the end lies halfway
    // between points 1 and 2.
    const double r = (n - 1) * t;
    const int k = int(std::floor(r));
    // At full progress k is the last index, and point k + 1 would be past the end of the values.
    if (k >= n - 1) return point(n - 1, size);
    const QPointF a = point(k, size), b = point(k + 1, size);
    return a + (b - a) * (r - k);
}

void SparklinePainter::paint(QPainter& painter, const QSizeF& size) const {
    const std::optional<QPointF> end = endPoint(size);
    if (!end) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const int n = int(values.size());
    if (n > 1) {
        // Has to be the same k as in endPoint. The path runs through the whole points 0 to k and
        // then along the partial segment to the end; at full progress the loop has already reached
        // the last point. With a single value only the dot is drawn.
        const int k = std::min(int(std::floor((n - 1) * std::clamp(progress, 0.0, 1.0))), n - 1);
        QPainterPath path(point(0, size));
        for (int i = 1; i <= k; ++i) path.lineTo(point(i, size));
        if (k < n - 1) path.lineTo(*end);
        QPen pen(color, strokeWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(*end, kDotRadius, kDotRadius);
    painter.restore();
}

RingDot ringDotPlacement(int j, int n, double a) {
    double s = 1;
    // Staggers the dots: each takes 0.65 of the animation and the last starts at 0.35, so that it
    // ends exactly at 1. With four dots at a = 0.5, dot 0 is at 0.77 and dot 3 at 0.23 before
    // easing.
    if (n >= 1) s = std::clamp((a - j * 0.35 / std::max(n - 1, 1)) / 0.65, 0.0, 1.0);
    s = easeOutCubic().valueForProgress(s);
    // Dot 0 ends at the top and the others follow clockwise, as y grows downwards. Each starts a
    // quarter turn behind its final place: dot 0 moves from the left of the ring to its top.
    const double theta = 2 * std::numbers::pi * j / std::max(n, 1) - std::numbers::pi / 2 - (1 - s) * std::numbers::pi / 2;
    const double c = HomeProgressRing::kBox / 2.0;
    return {QPointF(c + 44.5 * std::cos(theta), c + 44.5 * std::sin(theta)), s};
}

// ---- HomeProgressRing ---------------------------------------------------------------------------

HomeProgressRing::HomeProgressRing(double fraction, std::vector<QWidget*> dots, QWidget* centre, const QString& spokenLabel,
                           QWidget* parent)
    : QWidget(parent), fraction_(std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0), dots_(std::move(dots)),
      centre_(centre) {
    setFixedSize(kBox, kBox);
    setAccessibleName(spokenLabel);
    // The centre and the dots become children of the ring, so Qt deletes them with it. The centre
    // passes mouse events through to the ring.
    if (centre_) {
        centre_->setParent(this);
        centre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (QWidget* d : dots_) d->setParent(this);
    repaintOnPaletteChange(this);
    place();
}

void HomeProgressRing::setAnimationValue(double a) {
    if (a == value_) return;
    value_ = a;
    // place() moves the dot widgets, while update() repaints the ring itself; a new value needs
    // both.
    place();
    update();
}

RingPainter HomeProgressRing::ringPainter() const {
    const AppPalette& pal = AppPalette::of(this);
    // The filled part and its offset share one eased value: for a fraction of 0.8 and e = 0.5 they
    // are 0.4 and -0.125, and at the end 0.8 and 0.
    const double e = easeOutCubic().valueForProgress(std::clamp(value_, 0.0, 1.0));
    QColor track = pal.onGradient;
    track.setAlphaF(0.22);
    return RingPainter{fraction_ * e, (1 - e) * -0.25, pal.onGradient, track};
}

void HomeProgressRing::place() {
    const int off = (kBox - kDiameter) / 2;
    if (centre_) centre_->setGeometry(off, off, kDiameter, kDiameter);
    const int n = int(dots_.size());
    for (int j = 0; j < n; ++j) {
        // Turns a centre into the top left corner of a 24 pixel box. Dot 0 at rest has its centre
        // at (60, 15.5), so its box starts at (48, 4) after rounding. A dot that has hardly begun
        // stays hidden.
        const RingDot d = ringDotPlacement(j, n, value_);
        dots_[std::size_t(j)]->setGeometry(int(std::lround(d.centre.x() - kDotSize / 2.0)),
                                           int(std::lround(d.centre.y() - kDotSize / 2.0)), kDotSize, kDotSize);
        dots_[std::size_t(j)]->setVisible(d.opacity > 0.01);
    }
}

void HomeProgressRing::resizeEvent(QResizeEvent*) { place(); }

void HomeProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int off = (kBox - kDiameter) / 2;
    ringPainter().paint(p, QRectF(off, off, kDiameter, kDiameter));
}

// ---- Sparkline ------------------------------------------------------------------------------

Sparkline::Sparkline(std::vector<double> values, QColor AppPalette::*color, QWidget* parent)
    : QWidget(parent), values_(std::move(values)), color_(color) {
    setFixedHeight(28);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnPaletteChange(this);
}

void Sparkline::setProgress(double t) {
    if (t == progress_) return;
    progress_ = t;
    update();
}

SparklinePainter Sparkline::sparkPainter() const {
    // The raw values are kept and scaled here, so SparklinePainter gets the 0 to 1 range that
    // point() expects.
    return SparklinePainter{normalizeSparkValues(values_), AppPalette::of(this).*color_, 2, progress_};
}

void Sparkline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    sparkPainter().paint(p, QSizeF(size()));
}

// ---- GlowSpot -------------------------------------------------------------------------------

GlowSpot::GlowSpot(QColor AppPalette::*color, int diameter, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnPaletteChange(this);
}

void GlowSpot::paintSpot(QPainter& painter, const QRectF& box, const QColor& color) {
    QRadialGradient g(box.center(), box.width() / 2);
    // The same colour with alpha 0, so just the opacity fades. At a diameter of 100 the spot is
    // even up to 22.5 pixels from the centre and clear at 50. The order of the setColorAt calls
    // does not matter, as Qt sorts stops by position.
    QColor clear = color;
    clear.setAlpha(0);
    g.setColorAt(0.45, color);
    g.setColorAt(1.0, clear);
    g.setColorAt(0.0, color);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawEllipse(box);
    painter.restore();
}

void GlowSpot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSpot(p, QRectF(rect()), AppPalette::of(this).*color_);
}

}  // namespace kesto
