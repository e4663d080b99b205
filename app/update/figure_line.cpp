/*
 * Paints one line of text in tabular figures and takes its size from the same text and font. The
 * colour is a pointer to a palette member, looked up at each paint, so a palette change needs only
 * a repaint.
 */
#include "update/figure_line.h"

#include <QPainter>
#include <cmath>

#include "ui/paint_utils.h"
#include "ui/theme.h"

namespace kesto {

FigureLine::FigureLine(const QString& text, const QFont& font, QColor AppPalette::*color, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color) {
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnPaletteChange(this);
}

void FigureLine::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize FigureLine::sizeHint() const {
    // Rounded up, plus one spare pixel: a text 41.2 wide asks for 43.
    return {int(std::ceil(tabularTextWidth(text_, font_))) + 1, int(std::ceil(QFontMetricsF(font_).height()))};
}

QSize FigureLine::minimumSizeHint() const { return {0, sizeHint().height()}; }

void FigureLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawTabularText(p, QRectF(rect()), text_, font_, AppPalette::of(this).*color_, Qt::AlignLeft);
}

}  // namespace kesto
