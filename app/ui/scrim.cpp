/*
 * Draws a layer that can dim the area beneath it and carry the shadow of a sibling panel. The
 * options passed to the constructor decide whether it takes clicks and whether an event filter
 * keeps it the size of its parent. The panel's geometry is read afresh in each paint, so only a
 * pointer and a radius are held.
 */
#include "ui/scrim.h"

#include <QEvent>
#include <QPainter>

#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace kesto {

Scrim::Scrim(ScrimOptions options, QWidget* parent) : QAbstractButton(parent), options_(std::move(options)) {
    if (!options_.key.isEmpty()) setObjectName(options_.key);
    if (!options_.label.isEmpty()) setAccessibleName(options_.label);
    setFocusPolicy(Qt::NoFocus);
    if (options_.passThrough) setAttribute(Qt::WA_TransparentForMouseEvents);
    if (options_.coverParent && parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    repaintOnPaletteChange(this);
}

void Scrim::setShadowOf(QWidget* panel, double radius) {
    shadowOf_ = panel;
    shadowRadius_ = radius;
    update();
}

void Scrim::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (options_.dim) p.fillRect(rect(), AppPalette::of(this).scrim);
    // The guarded pointer turns null once the panel is deleted. The shared parent is required
    // because the shift by -pos() only holds between siblings: a panel at x 300 over a layer at x
    // 100 gets its shadow at x 200.
    if (!shadowOf_ || !shadowOf_->isVisible() || shadowOf_->parentWidget() != parentWidget()) return;
    p.setRenderHint(QPainter::Antialiasing);
    // Both lie on the same parent: the panel's box in the layer's coordinates.
    const QRect r = shadowOf_->geometry().translated(-pos());
    paintBoxShadows(p, QRectF(r), shadowRadius_, AppPalette::of(this).shadowPopover);
}

bool Scrim::eventFilter(QObject* watched, QEvent* event) {
    // The parent already has its new size when this event arrives, so rect() is current.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QAbstractButton::eventFilter(watched, event);
}

}  // namespace kesto
