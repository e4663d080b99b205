#include "frame/logo_tile.h"

#include <QPainter>

#include "ui/icons/line_icon_glyph.h"
#include "ui/paint_utils.h"
#include "ui/theme.h"

namespace kesto {

namespace {
}  // namespace

LogoTile::LogoTile(const QString& key, int side, double radius, double glyphSize, QWidget* parent)
    : QWidget(parent), radius_(radius), glyphSize_(glyphSize) {
    setObjectName(key);
    setFixedSize(side, side);
    repaintOnPaletteChange(this);
}

void LogoTile::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.logoFill);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    const double inset = (width() - glyphSize_) / 2;
    paintIconGlyph(p, QRectF(inset, inset, glyphSize_, glyphSize_), lineIcon(glyph::messageSquare, QString::fromLatin1(kLucide500)),
                   pal.onAccent, devicePixelRatioF());
}

}  // namespace kesto
