#pragma once

#include "ui/icons/path_measure.h"

#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kesto {

// The kinds of drawable element of a line icon, in the order of the icon sources.
enum class LucideShapeKind { path, circle, ellipse, rect, line, polyline };

// One drawable element of a 24 x 24 line icon. Immutable; derived outlines and measures are
// computed on first use and live as long as the shape.
class LucideShape {
public:
    LucideShape(LucideShapeKind kind, QString pathData, std::vector<double> arguments);

    static LucideShape path(QString data);
    static LucideShape circle(double cx, double cy, double r);
    static LucideShape ellipse(double cx, double cy, double rx, double ry);
    static LucideShape rect(double x, double y, double width, double height, double rx, double ry);
    static LucideShape line(double x1, double y1, double x2, double y2);
    static LucideShape polyline(std::vector<double> points);

    LucideShapeKind kind() const { return kind_; }
    const QString& pathData() const { return pathData_; }
    const std::vector<double>& arguments() const { return arguments_; }

private:
    friend struct LucideShapeCache;
    LucideShapeKind kind_;
    QString pathData_;
    std::vector<double> arguments_;
    mutable std::shared_ptr<struct LucideShapeCache> cache_;
};

// Outlines are measured and cut at this multiple of their size, so short strokes cut precisely.
inline constexpr double kOutlineMeasureScale = 64;

// The outline of a shape in icon units.
const QPainterPath& outlinePath(const LucideShape& shape);
// The tight bounds of the outline (sampled along it; control points and stroke width excluded).
QRectF shapeBounds(const LucideShape& shape);
// The outline scaled by kOutlineMeasureScale, and its measured contours.
const QPainterPath& scaledOutline(const LucideShape& shape);
const std::vector<PathContour>& scaledContours(const LucideShape& shape);

// The joined bounds of several shapes (smallest left and top, largest right and bottom), or
// nothing when there are none.
std::optional<QRectF> joinedBounds(const std::vector<const LucideShape*>& shapes);

// The vertical shift that centres shapes at y = 12, where the line-icon font places its glyphs.
QPointF centringShift(const std::vector<const LucideShape*>& shapes);

}  // namespace kesto
