#include "ui/progress_ring.h"

#include <QPainter>

#include "ui/morph_button.h"
#include "ui/motion.h"
#include "ui/palette.h"

namespace kesto {

ProgressRing::ProgressRing(int diameter, QWidget* parent) : QWidget(parent), diameter_(diameter) {
    setObjectName(QStringLiteral("progress-ring"));
    setFixedSize(diameter, diameter);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        spin_ += 16.0 / 1000.0;  // one turn a second
        if (spin_ >= 1) spin_ -= 1;
        update();
    });
}

void ProgressRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!isReducedMotion()) timer_.start();
}

void ProgressRing::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const AppPalette& palette = AppPalette::of(this);
    ProgressRingPainter ring;
    ring.spin = spin_;
    ring.collapse = 1;
    ring.track = palette.divider;
    ring.ring = palette.accent;
    const double side = std::min(width(), height());
    ring.paint(p, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

}  // namespace kesto
