#include "ui/reporters.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kesto {

namespace {
void holdChild(QWidget* host, QWidget* child) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
}

// Moves of any ancestor move the reporter in the window without repainting it.
void rewatch(QWidget* self, std::vector<QPointer<QWidget>>& watched) {
    for (auto& w : watched)
        if (w) w->removeEventFilter(self);
    watched.clear();
    for (QWidget* w = self->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        w->installEventFilter(self);
        watched.emplace_back(w);
    }
}

bool isPlacementEvent(QEvent* e) { return e->type() == QEvent::Move || e->type() == QEvent::Resize; }

template <class T>
void clearLater(const std::shared_ptr<Observable<std::optional<T>>>& o) {
    if (!o) return;
    QTimer::singleShot(0, o.get(), [o] { o->set(std::nullopt); });
}
}  // namespace

OffsetReporter::OffsetReporter(QWidget* child, std::shared_ptr<OptionalOffset> observable, QWidget* parent)
    : QWidget(parent), observable_(std::move(observable)) {
    holdChild(this, child);
    watchAncestors();
}

OffsetReporter::~OffsetReporter() { clearLater(observable_); }

void OffsetReporter::setObservable(std::shared_ptr<OptionalOffset> observable) {
    if (observable == observable_) return;
    observable_ = std::move(observable);
    report();
}

void OffsetReporter::watchAncestors() { rewatch(this, watched_); }

void OffsetReporter::paintEvent(QPaintEvent*) { report(); }

bool OffsetReporter::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange) watchAncestors();
    if (isPlacementEvent(e)) report();
    return QWidget::event(e);
}

bool OffsetReporter::eventFilter(QObject*, QEvent* e) {
    if (isPlacementEvent(e)) report();
    return false;
}

void OffsetReporter::report() {
    if (!observable_ || !isVisible()) return;
    const double y = mapTo(window(), QPoint(0, 0)).y();
    if (observable_->value() == y) return;
    QPointer<OffsetReporter> self(this);
    QTimer::singleShot(0, this, [self, y] {
        if (self && self->observable_) self->observable_->set(y);
    });
}

RectReporter::RectReporter(QWidget* child, std::shared_ptr<OptionalRect> observable, QWidget* parent)
    : QWidget(parent), observable_(std::move(observable)) {
    holdChild(this, child);
    watchAncestors();
}

RectReporter::~RectReporter() { clearLater(observable_); }

void RectReporter::setObservable(std::shared_ptr<OptionalRect> observable) {
    if (observable == observable_) return;
    observable_ = std::move(observable);
    last_.reset();
    report();
}

void RectReporter::watchAncestors() { rewatch(this, watched_); }

void RectReporter::paintEvent(QPaintEvent*) { report(); }

bool RectReporter::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange) watchAncestors();
    if (isPlacementEvent(e)) report();
    return QWidget::event(e);
}

bool RectReporter::eventFilter(QObject*, QEvent* e) {
    if (isPlacementEvent(e)) report();
    return false;
}

void RectReporter::report() {
    if (!observable_ || !isVisible()) return;
    const QRectF r(QPointF(mapTo(window(), QPoint(0, 0))), QSizeF(size()));
    if (observable_->value() == r) return;
    last_ = r;
    QPointer<RectReporter> self(this);
    QTimer::singleShot(0, this, [self, r] {
        if (self && self->observable_) self->observable_->set(r);
    });
}

}  // namespace kesto
