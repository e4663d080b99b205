#pragma once

// Parts that only draw under one spoken label of their parent (a bar's segments, a track's
// cells): assistive technology is told they are not there.

class QWidget;

namespace kesto {

// The widget's accessible node reports itself invisible and without a name; it takes no focus.
// Mark it before anything asks for its accessible node.
void silenceForAccessibility(QWidget* widget);
bool isSilencedForAccessibility(const QWidget* widget);

}  // namespace kesto
