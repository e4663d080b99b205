#pragma once

#include "ui/icons/icon_motion.h"

#include <QColor>
#include <QPainter>

namespace kesto {

// Seconds since a motion started; read at every paint. Compared by identity.
class ElapsedTimeSource {
public:
    virtual ~ElapsedTimeSource() = default;
    virtual double elapsedSeconds() const = 0;
};

// The stroke width (icon units) that makes painted strokes of weight w match the font's
// rendering in a box `boxWidth` device-independent pixels wide: 0.12 device pixel thinner,
// never below 60 % of the weight.
double paintedStrokeWidth(double weight, double boxWidth, double devicePixelRatio);

// Strokes one path in icon units with the line-icon pen (round caps and joins).
void strokeLineIconPath(QPainter& painter, const QPainterPath& path, const QColor& colour, double width);

// Draws a definition's parts at the moment its time source gives.
class LineIconMotionPainter {
public:
    LineIconMotionPainter(IconMotionRef definition, const ElapsedTimeSource* time, QColor colour, double weight,
                          QPointF glyphShift, double devicePixelRatio);

    // Paints into the box (0, 0, size) of the painter's current coordinates.
    void paint(QPainter& painter, QSizeF size);
    // The same at a given moment instead of the time source's.
    void paintAt(QPainter& painter, QSizeF size, double seconds);
    // What a paint into a box of this size would stroke with (and notes it as the last).
    double strokeWidthFor(QSizeF size);
    // Names the look (everything but the moment) for keeping painted frames.
    QByteArray lookKey() const;
    const IconMotionRef& definition() const { return definition_; }

    // A replacement painter repaints only when one of its inputs differs.
    bool shouldRepaint(const LineIconMotionPainter& old) const;

    double lastStrokeWidth() const { return lastStrokeWidth_; }

private:
    void drawGroup(QPainter& painter, const IconMotionGroup& group, double t, double parentOpacity,
                   const std::vector<int>& extra);

    IconMotionRef definition_;
    const ElapsedTimeSource* time_;
    QColor colour_;
    double weight_;
    QPointF glyphShift_;
    double devicePixelRatio_;
    double lastStrokeWidth_ = 0;
};

}  // namespace kesto
