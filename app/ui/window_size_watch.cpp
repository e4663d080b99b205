/*
 * Listens to the events of a host widget and of the window around it, and reports the window's
 * size when it differs from the last one seen.
 */
#include "ui/window_size_watch.h"

#include <QEvent>

namespace kesto {

WindowSizeWatch::WindowSizeWatch(QWidget* host, std::function<void(QSize)> changed)
    : QObject(host), host_(host), changed_(std::move(changed)) {
    host->installEventFilter(this);
    window_ = host->window();
    if (window_ != host) window_->installEventFilter(this);
    // The starting size is recorded without a callback.
    last_ = windowSize();
}

QSize WindowSizeWatch::windowSize() const { return host_->window()->size(); }

void WindowSizeWatch::follow() {
    QWidget* w = host_->window();
    if (w != window_) {
        // The host keeps its filter even when it was its own window, since its ParentChange and
        // Show events reveal the next move.
        if (window_ && window_ != host_) window_->removeEventFilter(this);
        window_ = w;
        if (w != host_) w->installEventFilter(this);
    }
    const QSize size = windowSize();
    if (size == last_) return;
    last_ = size;
    if (changed_) changed_(size);
}

bool WindowSizeWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (watched == host_ && (t == QEvent::ParentChange || t == QEvent::Show)) follow();
    if (watched == window_ && t == QEvent::Resize) follow();
    return false;
}

bool isNarrowWidth(const QWidget* context) {
    const QWidget* w = context ? context->window() : nullptr;
    return w && isNarrowWidth(double(w->width()));
}

}  // namespace kesto
