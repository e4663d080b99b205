#pragma once

#include "ui/icons/lucide_shape.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <vector>

namespace kesto {

// The line-icon font's families, one per stroke weight. Only the regular weight exists as a
// font file; the others are drawn from the icons' shapes at their stroke width.
inline constexpr char kLucideRegular[] = "lucide";
inline constexpr char kLucide100[] = "Lucide100";
inline constexpr char kLucide200[] = "Lucide200";
inline constexpr char kLucide300[] = "Lucide300";  // ordinary icons
inline constexpr char kLucide500[] = "Lucide500";  // selected or emphasised icons
inline constexpr char kLucide600[] = "Lucide600";
inline constexpr char kLineIconPackage[] = "lucide";

// A glyph of an icon font: code point, font family and the package that ships the font.
struct IconGlyph {
    char32_t codePoint = 0;
    QString fontFamily;
    QString fontPackage;
    bool operator==(const IconGlyph&) const = default;
};

// A glyph of the line-icon font.
IconGlyph lineIcon(char32_t codePoint, const QString& family = QString::fromLatin1(kLucide300));
bool isLineIconGlyph(const IconGlyph& glyph);

// Stroke width in icon units of a family: 0.5, 1.0, 1.55, 2.5, 3.0 for the weights 100 to 600
// and 2.0 for any other family (the regular weight).
double strokeWeight(const QString& family);

// The shapes of a line-icon glyph from the icon set's sources. A few small dots are filled as
// well as stroked.
struct LineIconSource {
    std::vector<LucideShape> shapes;
    std::vector<bool> filled;
};

// Null for glyphs that exist only in the font.
const LineIconSource* lineIconSource(char32_t codePoint);

// The font glyph's filled outline in icon units (the 24 x 24 box), not yet centred.
const QPainterPath& lineIconGlyphOutline(char32_t codePoint);

// The shift that centres a glyph vertically in its box, as the line-icon font places glyphs.
QPointF restGlyphShift(char32_t codePoint);

// Paints a glyph at rest in `box` (its top-left and size; the glyph fills the square).
void paintIconGlyph(QPainter& painter, const QRectF& box, const IconGlyph& glyph, const QColor& colour,
                    double devicePixelRatio);

// The same, rendered once into a cached pixmap of the box size.
QPixmap iconGlyphPixmap(const IconGlyph& glyph, double size, const QColor& colour, double devicePixelRatio);

}  // namespace kesto
