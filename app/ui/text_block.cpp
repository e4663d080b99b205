#include "ui/text_block.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "ui/theme.h"

namespace kesto {

TextBlock::TextBlock(const QString& text, const QFont& font, QColor AppPalette::*color, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color) {
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setAccessibleName(text);
    repaintOnPaletteChange(this);
}

void TextBlock::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void TextBlock::setColor(QColor AppPalette::*color) {
    color_ = color;
    update();
}

void TextBlock::setLineHeight(std::optional<double> factor) {
    lineHeight_ = factor;
    updateGeometry();
    update();
}

void TextBlock::setMaximumLines(int lines) {
    maxLines_ = std::max(0, lines);
    updateGeometry();
    update();
}

void TextBlock::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void TextBlock::setTextFont(const QFont& font) {
    font_ = font;
    updateGeometry();
    update();
}

void TextBlock::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

double TextBlock::lineAdvance() const {
    const QFontMetricsF fm(font_);
    return lineHeight_ ? std::max(1.0, *lineHeight_ * font_.pixelSize()) : fm.height();
}

std::vector<TextBlock::Line> TextBlock::layoutLines(double width) const {
    std::vector<Line> lines;
    const QFontMetricsF fm(font_);
    width = std::max(1.0, width);
    const QStringList paragraphs = text_.split(QLatin1Char('\n'));
    for (int pi = 0; pi < paragraphs.size(); ++pi) {
        const QString& para = paragraphs[pi];
        QTextLayout layout(para, font_);
        QTextOption opt;
        opt.setWrapMode(maxLines_ == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (QTextLine tl = layout.createLine(); tl.isValid(); tl = layout.createLine()) {
            tl.setLineWidth(width);
            const bool last = maxLines_ > 0 && int(lines.size()) + 1 == maxLines_;
            if (last) {
                // Everything left goes into the final line, cut with an ellipsis.
                QString rest = para.mid(tl.textStart());
                for (int pj = pi + 1; pj < paragraphs.size(); ++pj) rest += QLatin1Char(' ') + paragraphs[pj];
                const QString cut = fm.elidedText(rest, Qt::ElideRight, width);
                lines.push_back({cut, fm.horizontalAdvance(cut)});
                layout.endLayout();
                return lines;
            }
            lines.push_back({para.mid(tl.textStart(), tl.textLength()), tl.naturalTextWidth()});
        }
        layout.endLayout();
        if (para.isEmpty() && layout.lineCount() == 0) lines.push_back({QString(), 0});
    }
    return lines;
}

QSize TextBlock::sizeHint() const {
    const QFontMetricsF fm(font_);
    double w = 0;
    for (const QString& para : text_.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(para));
    const int width = int(std::ceil(w)) + 1;
    return {width, heightForWidth(width)};
}

QSize TextBlock::minimumSizeHint() const {
    const QFontMetricsF fm(font_);
    return {maxLines_ == 1 ? int(std::ceil(fm.horizontalAdvance(QStringLiteral("…")))) : 0, int(std::ceil(lineAdvance()))};
}

int TextBlock::heightForWidth(int width) const {
    return int(std::ceil(double(layoutLines(width).size()) * lineAdvance()));
}

void TextBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(opacity_);
    p.setFont(font_);
    p.setPen(AppPalette::of(this).*color_);
    const auto lines = layoutLines(width());
    const double advance = lineAdvance();
    const double total = advance * double(lines.size());
    double y = 0;
    if (alignment_ & Qt::AlignVCenter) y = (height() - total) / 2;
    else if (alignment_ & Qt::AlignBottom) y = height() - total;
    const Qt::Alignment h = alignment_ & Qt::AlignHorizontal_Mask;
    for (const Line& line : lines) {
        p.drawText(QRectF(0, y, width(), advance), int(h | Qt::AlignVCenter) | Qt::TextSingleLine, line.text);
        y += advance;
    }
}

}  // namespace kesto
