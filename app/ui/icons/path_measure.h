#pragma once

#include <QPainterPath>
#include <vector>

namespace kesto {

// One contour of a path, measured along its length: lines and cubic curves (Qt turns arcs and
// quadratic curves into cubics), with the distance covered at each sampled point.
class PathContour {
public:
    double length() const { return length_; }
    bool isClosed() const { return closed_; }

    // The point at a distance from the contour's start, clamped to [0, length].
    QPointF pointAt(double distance) const;

    // Appends the stretch [from, to] of the contour as a new contour of `out` (exact sub-curves).
    void appendSegment(double from, double to, QPainterPath& out) const;

private:
    friend std::vector<PathContour> measureContours(const QPainterPath& path);

    struct Segment {
        bool cubic = false;
        QPointF p[4];
        double start = 0;  // distance at the segment's start
        double length = 0;
        std::vector<double> ts;         // curve parameters of the samples, from 0 to 1
        std::vector<double> distances;  // distance from the segment's start at each sample
    };

    const Segment* segmentAt(double distance, double& local) const;
    double parameterAt(const Segment& s, double local) const;

    std::vector<Segment> segments_;
    double length_ = 0;
    bool closed_ = false;
};

// The contours of a path that have a length, in order.
std::vector<PathContour> measureContours(const QPainterPath& path);

}  // namespace kesto
