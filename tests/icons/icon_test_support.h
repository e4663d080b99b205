#pragma once

#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <functional>

namespace kesto::test {

// A transparent square image painted by `paint` (antialiased).
inline QImage renderSquare(int side, const std::function<void(QPainter&)>& paint) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    paint(p);
    return image;
}

inline int alphaAt(const QImage& image, double x, double y) {
    return qAlpha(image.pixel(int(std::floor(x)), int(std::floor(y))));
}

// Sum of alpha over the image, in whole-pixel units.
inline double coverage(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y)) / 255.0;
    }
    return sum;
}

// Sum of |alpha difference| over two same-sized images, in whole-pixel units.
inline double alphaDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) sum += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) / 255.0;
    }
    return sum;
}

// Shows a window away from the pointer, so that showing sends it no hover.
inline bool showAwayFromPointer(QWidget& window) {
    QCursor::setPos(0, 0);
    window.move(300, 300);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

inline QPointF pointOf(const QPainterPath& path, int i) { return path.elementAt(i); }

}  // namespace kesto::test
