/*
 * Draws a row with a glyph and a label, and runs the given action when the button is clicked.
 * Measuring and painting share the same padding constants, so the label starts where the size hint
 * assumed it; a change to the layout has to be made in both.
 */
#include "people/popover_action_row.h"

#include <QPainter>

#include "ui/icons/line_icon_glyph.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

namespace {
constexpr int kPadX = 16;
constexpr int kPadY = 11;
constexpr int kGlyph = 18;
constexpr int kGap = 10;
}  // namespace

PopoverActionRow::PopoverActionRow(char32_t glyph, const QString& label, std::function<void()> action, QWidget* parent)
    : HoverButton(parent), glyph_(glyph), label_(label) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
    bindTheme(this, [this] { update(); });
}

QSize PopoverActionRow::sizeHint() const {
    const QFontMetrics fm(themeOf(this).font(TextRole::bodyLarge));
    // The taller of glyph and text sets the height: a font 20 pixels high gives 11 + 20 + 11 = 42,
    // and a smaller one never less than 40.
    return {kPadX + kGlyph + kGap + fm.horizontalAdvance(label_) + kPadX, kPadY + std::max(kGlyph, fm.height()) + kPadY};
}

// Room for the glyph and its padding alone, 16 + 18 + 16 = 50, as the label can be elided.
QSize PopoverActionRow::minimumSizeHint() const { return {kPadX + kGlyph + kPadX, sizeHint().height()}; }

void PopoverActionRow::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A press wins over hover, and keyboard focus looks the same as hover.
    if (isDown()) p.fillRect(rect(), pal.selectedFill);
    else if (isHovered() || hasFocus()) p.fillRect(rect(), pal.hoverFill);
    const QRectF glyphBox(kPadX, (height() - kGlyph) / 2.0, kGlyph, kGlyph);
    paintIconGlyph(p, glyphBox, lineIcon(glyph_), pal.textSecondary, devicePixelRatioF());
    const QFont f = themeOf(this).font(TextRole::bodyLarge);
    p.setFont(f);
    p.setPen(pal.textPrimary);
    // Below 60 pixels of width nothing is left for the label, and the clamp keeps its width from
    // going negative.
    const QRect textRect(kPadX + kGlyph + kGap, 0, std::max(0, width() - kPadX - kGlyph - kGap - kPadX), height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(f).elidedText(label_, Qt::ElideRight, textRect.width()));
}

}  // namespace kesto
