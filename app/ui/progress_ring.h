#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <optional>

class QPainter;

namespace kesto {

// A ring: a full track and an arc from the 12 o'clock position turned by `rotation` turns,
// running clockwise with round caps. The circle is the box shrunk by `inset` (half the stroke
// when none). Painted again only when a field changed (==).
struct RingPainter {
    double progress = 0;  // 0 to 1
    double rotation = 0;  // in turns
    QColor progressColor{}, trackColor{};
    double stroke = 7;
    std::optional<double> inset{};
    void paint(QPainter& painter, const QRectF& box) const;
    bool operator==(const RingPainter&) const = default;
};

// The kit's indeterminate progress ring: the track and a dot going round (still under reduced
// motion). Sized by its owner; the ring fills the smaller side.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 20, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {diameter_, diameter_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    double spin() const { return spin_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    double spin_ = 0;
    QTimer timer_;
};

}  // namespace kesto
