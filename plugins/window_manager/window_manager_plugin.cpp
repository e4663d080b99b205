#include "window_manager/window_manager_plugin.h"

#include <QCloseEvent>
#include <QCursor>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <cstdio>
#include <stdexcept>

#include "engine/engine.h"

namespace kesto::plugins {

void registerWindowManagerPlugin(kesto::engine::PluginRegistrar* registrar) {
    registrar->registerService(new WindowManagerPlugin(&registrar->engine()));
}

const char* windowEventName(WindowEvent event) {
    switch (event) {
    case WindowEvent::close: return "close";
    case WindowEvent::focus: return "focus";
    case WindowEvent::blur: return "blur";
    case WindowEvent::maximize: return "maximize";
    case WindowEvent::unmaximize: return "unmaximize";
    case WindowEvent::minimize: return "minimize";
    case WindowEvent::restore: return "restore";
    case WindowEvent::resized: return "resized";
    case WindowEvent::moved: return "moved";
    }
    return "";
}

void WindowManagerPlugin::setWindow(QWidget* window) {
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (!window) return;
    lastState_ = window->windowState();
    window->installEventFilter(this);
}

QWidget& WindowManagerPlugin::checkedWindow() {
    if (!window_) throw std::runtime_error("no main window");
    return *window_;
}

void WindowManagerPlugin::report(WindowEvent event) {
    // The host's trace: what reached the application, for the tests that drive a real window.
    static const bool trace = qEnvironmentVariableIsSet("KESTO_HOST_TRACE");
    if (trace) std::printf("window: %s\n", windowEventName(event)), std::fflush(stdout);
    if (listener_) listener_(event);
}

std::vector<WindowEvent> WindowManagerPlugin::eventsFor(QEvent::Type type, Qt::WindowStates before, Qt::WindowStates now) {
    switch (type) {
    case QEvent::WindowActivate: return {WindowEvent::focus};
    case QEvent::WindowDeactivate: return {WindowEvent::blur};
    case QEvent::Resize: return {WindowEvent::resized};
    case QEvent::Move: return {WindowEvent::moved};
    case QEvent::Close: return {WindowEvent::close};
    case QEvent::WindowStateChange: {
        const bool wasMin = before & Qt::WindowMinimized, isMin = now & Qt::WindowMinimized;
        const bool wasMax = before & Qt::WindowMaximized, isMax = now & Qt::WindowMaximized;
        if (isMin && !wasMin) return {WindowEvent::minimize};
        // Out of the taskbar straight into the maximised state: the controller restores first.
        if (wasMin && !isMin) return {isMax ? WindowEvent::maximize : WindowEvent::restore};
        if (isMin) return {};
        if (isMax && !wasMax) return {WindowEvent::maximize};
        if (wasMax && !isMax) return {WindowEvent::unmaximize};
        return {};
    }
    default: return {};
    }
}

bool WindowManagerPlugin::eventFilter(QObject* watched, QEvent* event) {
    if (window_ && watched == window_->windowHandle() && event->type() == QEvent::Expose && minimizeOnExpose_ &&
        window_->windowHandle()->isExposed()) {
        minimizeOnExpose_ = false;
        watched->removeEventFilter(this);
        QPointer<QWidget> w = window_;
        // After the exposure is handled, so the window system has mapped the window.
        QMetaObject::invokeMethod(this, [w] {
            if (w && w->isVisible()) w->setWindowState(w->windowState() | Qt::WindowMinimized);
        }, Qt::QueuedConnection);
        return false;
    }
    if (watched != window_) return false;
    if (event->type() == QEvent::Close) {
        if (!preventClose_) return false;  // the host closes and quits
        event->ignore();
        report(WindowEvent::close);
        return true;
    }
    Qt::WindowStates before = lastState_;
    if (event->type() == QEvent::WindowStateChange) {
        before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        lastState_ = window_->windowState();
        // Phone-wide: no maximised state, whatever the window manager offers.
        if ((lastState_ & Qt::WindowMaximized) && !maximizable_) {
            window_->setWindowState(lastState_ & ~Qt::WindowMaximized);
            return false;
        }
    }
    for (WindowEvent e : eventsFor(event->type(), before, window_->windowState())) report(e);
    return false;
}

void WindowManagerPlugin::waitUntilReadyToShow() { checkedWindow().winId(); }
bool WindowManagerPlugin::isFullScreen() { return checkedWindow().isFullScreen(); }
void WindowManagerPlugin::leaveFullScreen() { QWidget& w = checkedWindow(); w.setWindowState(w.windowState() & ~Qt::WindowFullScreen); }
bool WindowManagerPlugin::isMaximized() { return checkedWindow().isMaximized(); }
void WindowManagerPlugin::maximize() {
    QWidget& w = checkedWindow();
    if (!maximizable_) return;
    w.setWindowState((w.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}
void WindowManagerPlugin::unmaximize() { QWidget& w = checkedWindow(); w.setWindowState(w.windowState() & ~Qt::WindowMaximized); }
bool WindowManagerPlugin::isMinimized() { return checkedWindow().isMinimized(); }
void WindowManagerPlugin::minimize() {
    QWidget& w = checkedWindow();
    QWindow* native = w.windowHandle();
    // Shown but not on screen yet: the window manager would take the iconify before the map and
    // the activation that follows it; the minimise waits for the window to be exposed.
    if (w.isVisible() && native && !native->isExposed()) {
        if (!minimizeOnExpose_) native->installEventFilter(this);
        minimizeOnExpose_ = true;
        return;
    }
    w.setWindowState(w.windowState() | Qt::WindowMinimized);
}
void WindowManagerPlugin::restore() {
    QWidget& w = checkedWindow();
    minimizeOnExpose_ = false;
    w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
}
bool WindowManagerPlugin::isVisible() { return checkedWindow().isVisible(); }
// The frame's corner (once the window system has told the frame) with the client area's size:
// what move() and resize() take, so a saved rectangle comes back where it was.
QRectF WindowManagerPlugin::bounds() {
    QWidget& w = checkedWindow();
    return QRectF(QPointF(w.pos()), QSizeF(w.size()));
}
void WindowManagerPlugin::setBounds(const QRectF& bounds) {
    QWidget& w = checkedWindow();
    w.move(bounds.topLeft().toPoint());
    w.resize(bounds.size().toSize());
}
void WindowManagerPlugin::setSize(const QSizeF& size) { checkedWindow().resize(size.toSize()); }
void WindowManagerPlugin::setMinimumSize(const QSizeF& size) { checkedWindow().setMinimumSize(size.toSize()); }
void WindowManagerPlugin::setMaximumSize(const QSizeF& size) { checkedWindow().setMaximumSize(size.toSize()); }
void WindowManagerPlugin::setMaximizable(bool on) {
    QWidget& w = checkedWindow();
    maximizable_ = on;
    // A flag change re-creates a shown window; only a hidden one takes it (shown, the state is
    // held back in the event filter).
    if (!w.isVisible()) w.setWindowFlag(Qt::WindowMaximizeButtonHint, on);
    if (!on && w.isMaximized()) w.setWindowState(w.windowState() & ~Qt::WindowMaximized);
}
void WindowManagerPlugin::setTitle(const QString& title) { checkedWindow().setWindowTitle(title); }
void WindowManagerPlugin::show() {
    QWidget& w = checkedWindow();
    minimizeOnExpose_ = false;
    if (w.isMinimized()) w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
    w.show();
}
void WindowManagerPlugin::hide() { checkedWindow().hide(); }
void WindowManagerPlugin::focus() {
    QWidget& w = checkedWindow();
    w.raise();
    w.activateWindow();
}
void WindowManagerPlugin::destroy() {
    QWidget& w = checkedWindow();
    preventClose_ = false;
    w.close();
}
NativeWindow WindowManagerPlugin::nativeHandle() { return window_ ? NativeWindow(window_->winId()) : 0; }
QPointF WindowManagerPlugin::cursorPosition() { return QCursor::pos(); }

}  // namespace kesto::plugins
