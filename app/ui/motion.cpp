#include "ui/motion.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace kesto {

namespace {
std::optional<bool>& reducedOverride() {
    static std::optional<bool> o;
    return o;
}
}  // namespace

bool isReducedMotion() {
    if (reducedOverride()) return *reducedOverride();
    const QByteArray env = qgetenv("KESTO_REDUCED_MOTION");
    if (!env.isEmpty()) return env != "0";
    // GNOME's "enable-animations" reaches Qt only through the theme; Qt 6.4 has no direct hint.
    return false;
}

void setReducedMotionOverride(std::optional<bool> reduced) { reducedOverride() = reduced; }

std::chrono::milliseconds motionDuration() {
    return isReducedMotion() ? std::chrono::milliseconds(0) : std::chrono::milliseconds(200);
}

QEasingCurve cubicCurve(double x1, double y1, double x2, double y2) {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return c;
}

QEasingCurve easeOutCubic() { return cubicCurve(0.215, 0.61, 0.355, 1); }
QEasingCurve easeInOutCubic() { return cubicCurve(0.645, 0.045, 0.355, 1); }
QEasingCurve easeOut() { return cubicCurve(0, 0, 0.58, 1); }
QEasingCurve easeIn() { return cubicCurve(0.42, 0, 1, 1); }

}  // namespace kesto
