#pragma once

// The home page's small charts: the progress ring with person dots, the sparkline of a summary
// card, and the soft glow spots behind the status panel.

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "ui/palette.h"
#include "ui/progress_ring.h"

class QPainter;

namespace kesto {

struct AppPalette;

// Values below or at 0 and non-finite ones count as 0; the largest becomes 1.
std::vector<double> normalizeSparkValues(const std::vector<double>& values);

struct SparklinePainter {
    std::vector<double> values;  // normalised
    QColor color;
    double strokeWidth = 2;
    double progress = 1;
    static constexpr double kDotRadius = 2.8;
    // Point i of the values in a box of that size.
    QPointF point(int i, const QSizeF& size) const;
    // Where the drawn line ends for the progress; none when nothing is drawn.
    std::optional<QPointF> endPoint(const QSizeF& size) const;
    void paint(QPainter& painter, const QSizeF& size) const;
};

// Where dot j of n sits in the ring's 120 square at animation value a (its centre), and its
// opacity.
struct RingDot {
    QPointF centre;
    double opacity = 1;
};
RingDot ringDotPlacement(int j, int n, double a);

// A 120 x 120 ring of 96 with its centre view and up to four dots; one accessible node.
class HomeProgressRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBox = 120;
    static constexpr int kDiameter = 96;
    static constexpr int kDotSize = 24;
    HomeProgressRing(double fraction, std::vector<QWidget*> dots, QWidget* centre, const QString& spokenLabel,
                 QWidget* parent = nullptr);
    double fraction() const { return fraction_; }
    // 1 (complete) unless an opening drives it.
    void setAnimationValue(double a);
    double animationValue() const { return value_; }
    const std::vector<QWidget*>& dots() const { return dots_; }
    RingPainter ringPainter() const;
    QSize sizeHint() const override { return {kBox, kBox}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    double fraction_;
    std::vector<QWidget*> dots_;
    QWidget* centre_;
    double value_ = 1;
};

// The sparkline of a summary card: full width, 28 high, drawn up to its animation's value.
class Sparkline : public QWidget {
    Q_OBJECT
public:
    Sparkline(std::vector<double> values, QColor AppPalette::*color, QWidget* parent = nullptr);
    void setProgress(double t);
    SparklinePainter sparkPainter() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> values_;
    QColor AppPalette::*color_;
    double progress_ = 1;
};

// A circle filled with a radial gradient from the colour at 45 % of the radius to clear; no input.
class GlowSpot : public QWidget {
    Q_OBJECT
public:
    GlowSpot(QColor AppPalette::*color, int diameter, QWidget* parent = nullptr);
    static void paintSpot(QPainter& painter, const QRectF& box, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor AppPalette::*color_;
};

}  // namespace kesto
