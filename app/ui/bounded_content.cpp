#include "ui/bounded_content.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace kesto {

BoundedContentLayer::BoundedContentLayer(QWidget* content, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bounded-content"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) layout->addWidget(content);
}

void BoundedContentLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    painter_.paint(p, QSizeF(size()));
}

QWidget* wrapBoundedContent(QWidget* content, const QSizeF& bounds) {
    auto bounded = [](double v) { return std::isfinite(v) && v < QWIDGETSIZE_MAX; };
    if (bounded(bounds.width()) && bounded(bounds.height())) return new BoundedContentLayer(content);
    return content;
}

}  // namespace kesto
