/*
 * Runs a drag as one heap-allocated session held in `running`, with targets that enter and leave a
 * shared list in their constructor and destructor. A source's mouse events come through
 * handleSourceMouse, which starts, moves or releases the session; moveTo does the hit test and the
 * wash, and both release and cancel end in finish. The shared state has no lock, so all of this
 * belongs on the GUI thread.
 */
#include "frame/layout_drag.h"

#include <QMouseEvent>
#include <QPainter>
#include <vector>

namespace kesto {

namespace {
std::vector<DropTarget*>& liveTargets() {
    static std::vector<DropTarget*> targets;
    return targets;
}
DragSession* running = nullptr;

// The dragged copy over the window; it never takes the pointer.
class DragFeedback : public QWidget {
public:
    DragFeedback(const QPixmap& image, QWidget* window) : QWidget(window), image_(image) {
        setObjectName(QStringLiteral("drag-feedback"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        resize(image.deviceIndependentSize().toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(0, 0, image_);
    }

private:
    QPixmap image_;
};
}  // namespace

DropTarget::DropTarget(QWidget* parent) : QWidget(parent) { liveTargets().push_back(this); }

DropTarget::~DropTarget() { std::erase(liveTargets(), this); }

void DropTarget::setWashed(bool washed) {
    if (washed == washed_) return;
    washed_ = washed;
    update();
}

DragSession::DragSession(QWidget* source, DragPayload payload) : source_(source), payload_(std::move(payload)) {}

DragSession::~DragSession() {
    // A cancelled session is deleted later, when `running` may already hold its successor, so only
    // its own entry is cleared.
    if (running == this) running = nullptr;
}

DragSession* DragSession::current() { return running; }

DragSession* DragSession::start(QWidget* source, DragPayload payload, const QPixmap& image, QPoint globalPos, QPoint hotspot) {
    if (running) running->cancel();
    auto* session = new DragSession(source, std::move(payload));
    running = session;
    session->hotspot_ = hotspot;
    // The feedback is a child of the window, so it would outlive a destroyed source if the drag
    // were not cancelled.
    connect(source, &QObject::destroyed, session, &DragSession::cancel);
    QWidget* window = source->window();
    session->feedback_ = new DragFeedback(image, window);
    session->feedback_->show();
    session->moveTo(globalPos);
    return session;
}

DropTarget* DragSession::hitTest(QPoint globalPos) const {
    if (!source_) return nullptr;
    const QWidget* window = source_->window();
    for (DropTarget* t : liveTargets()) {
        if (t->window() != window || !t->isVisible()) continue;
        const QPoint local = t->mapFromGlobal(globalPos);
        // Only the part not clipped away by the panes around it counts.
        if (!t->rect().contains(local) || !t->visibleRegion().contains(local)) continue;
        // The first visible target under the point decides: if it refuses, the search ends and
        // later ones in the list are not asked.
        return t->acceptsDrop(payload_) ? t : nullptr;
    }
    return nullptr;
}

void DragSession::moveTo(QPoint globalPos) {
    if (feedback_) {
        QWidget* window = feedback_->parentWidget();
        // With the pointer at (300, 200) in the window and a hotspot of (40, 20), the copy goes to
        // (260, 180).
        feedback_->move(window->mapFromGlobal(globalPos) - hotspot_);
        feedback_->raise();
    }
    DropTarget* next = hitTest(globalPos);
    if (next == target_) return;
    if (target_) target_->setWashed(false);
    target_ = next;
    if (target_) target_->setWashed(true);
}

void DragSession::release(QPoint globalPos) {
    moveTo(globalPos);
    // Both are copied first because finish() clears target_ and runs the ended() listeners; the
    // QPointer turns null if one of them deletes the target.
    QPointer<DropTarget> target = target_;
    const DragPayload payload = payload_;
    finish();
    if (target) target->dropPayload(payload);
}

void DragSession::cancel() { finish(); }

void DragSession::finish() {
    if (target_) target_->setWashed(false);
    target_ = nullptr;
    if (feedback_) {
        feedback_->hide();
        feedback_->deleteLater();
    }
    // Cleared before ended(), so listeners find this drag no longer running; deleteLater() keeps
    // the object valid for callers still on the stack.
    if (running == this) running = nullptr;
    emit ended();
    deleteLater();
}

bool DragSession::handleSourceMouse(QWidget* source, QMouseEvent* event, const std::function<std::optional<Start>()>& starter) {
    const QPoint global = event->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton) return false;
        if (std::optional<Start> s = starter()) {
            start(source, std::move(s->payload), s->image, global, s->hotspot);
            return true;
        }
        return false;
    case QEvent::MouseMove:
        // Moves and the release never call the starter, so callers may pass an empty one for them.
        if (running && running->source() == source) {
            running->moveTo(global);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (running && running->source() == source && event->button() == Qt::LeftButton) {
            running->release(global);
            return true;
        }
        return false;
    default:
        return false;
    }
}

}  // namespace kesto
