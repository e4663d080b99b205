#pragma once

#include <QEasingCurve>
#include <chrono>
#include <optional>

namespace kesto {

// True when the desktop asks for reduced motion (or KESTO_REDUCED_MOTION=1, or a test override).
// Every animated view then jumps to its end state.
bool isReducedMotion();
void setReducedMotionOverride(std::optional<bool> reduced);

// The standard animation length: 0 under reduced motion, else 200 ms.
std::chrono::milliseconds motionDuration();

// The four cubic curves every animation uses.
QEasingCurve cubicCurve(double x1, double y1, double x2, double y2);
QEasingCurve easeOutCubic();   // (0.215, 0.61, 0.355, 1)
QEasingCurve easeInOutCubic(); // (0.645, 0.045, 0.355, 1)
QEasingCurve easeOut();        // (0, 0, 0.58, 1)
QEasingCurve easeIn();         // (0.42, 0, 1, 1)

}  // namespace kesto
