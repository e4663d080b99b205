#pragma once

#include "core/errors.h"

#include <QPainterPath>
#include <QString>

namespace kesto {

// Bad SVG path data: the reason, the whole text and the offset where reading stopped.
class PathDataError : public FormatError {
public:
    PathDataError(QString message, QString text, qsizetype offset);
    const QString& message() const { return message_; }
    const QString& text() const { return text_; }
    qsizetype offset() const { return offset_; }

private:
    QString message_;
    QString text_;
    qsizetype offset_;
};

// SVG path data (all commands, absolute and relative, implicit repeats, arcs) as a path.
QPainterPath parsePathData(const QString& text);

// Appends an SVG elliptic arc from the path's current point to `to` as cubic curves.
// Zero radii draw a line; an arc ending where it starts draws nothing.
void appendSvgArc(QPainterPath& path, double rx, double ry, double rotationDegrees, bool largeArc, bool sweep,
                  QPointF to);

}  // namespace kesto
