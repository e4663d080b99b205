/*
 * Paints the frame on the wrapper and watches the inner field's events, because the focus that
 * decides the outline belongs to the field.
 */
#include "ui/field_box.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

FieldBox::FieldBox(QWidget* field, QWidget* trailing, QWidget* parent) : QWidget(parent), field_(field) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(field, 1);
    if (trailing) row->addWidget(trailing);
    field->installEventFilter(this);
    repaintOnPaletteChange(this);
}

bool FieldBox::eventFilter(QObject* watched, QEvent* event) {
    // A focus change in the field does not by itself repaint this parent widget.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
    return QWidget::eventFilter(watched, event);
}

void FieldBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppPalette& pal = AppPalette::of(this);
    const bool focused = field_->hasFocus();
    p.setPen(QPen(focused ? pal.accent : pal.border, focused ? 2 : 1));
    p.setBrush(pal.fieldFill);
    // The pen is centred on the path, so the inset of 1 keeps the 2 pixel outline inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
}

}  // namespace kesto
