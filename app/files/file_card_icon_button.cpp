/*
 * Builds and paints a bordered icon button whose stored action decides both whether it can be
 * clicked and how it is drawn.
 */
#include "files/file_card_icon_button.h"

#include <QPainter>

#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

FileCardIconButton::FileCardIconButton(const QString& key, const QString& tooltip, char32_t glyph, std::function<void()> action,
                                       QWidget* parent)
    : HoverButton(parent), glyph_(glyph) {
    setObjectName(key);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    // Goes through the setter so that a button built with an empty function starts disabled.
    setAction(std::move(action));
    repaintOnPaletteChange(this);
}

void FileCardIconButton::setAction(std::function<void()> action) {
    action_ = std::move(action);
    setEnabled(bool(action_));
    update();
}

void FileCardIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    // The half-pixel inset keeps the one-pixel pen within the widget: at 32 wide the box runs from
    // 0.5 to 31.5, so the stroke covers 0 to 1 and 31 to 32.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.surface);
    p.drawRoundedRect(box, 8, 8);
    if (action_ && (isHovered() || isDown())) {
        QColor layer = pal.textPrimary;
        layer.setAlphaF(isDown() ? 0.12 : 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(layer);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    }
    paintGlyph(p, QRectF(rect()), glyph_, action_ ? pal.textPrimary : pal.faint, 16);
}

}  // namespace kesto
