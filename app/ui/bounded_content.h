#pragma once

#include <QSizeF>
#include <QWidget>

namespace kesto {

// The painter of the kit's bounded layouts. It carries the factor 0.4, paints nothing of its own
// and never asks to repaint when a new one of its kind replaces it.
struct BoundedContentPainter {
    double factor = 0.4;
    void paint(QPainter&, const QSizeF&) const {}
    bool shouldRepaint(const BoundedContentPainter&) const { return false; }
};

// The painted layer around vertical content with finite bounds.
class BoundedContentLayer : public QWidget {
    Q_OBJECT
public:
    explicit BoundedContentLayer(QWidget* content, QWidget* parent = nullptr);
    const BoundedContentPainter& painter() const { return painter_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoundedContentPainter painter_;
};

// Wraps content in the layer when both bounds are finite (QWIDGETSIZE_MAX or infinity counts as
// unbounded); otherwise returns the content itself.
QWidget* wrapBoundedContent(QWidget* content, const QSizeF& bounds);

}  // namespace kesto
