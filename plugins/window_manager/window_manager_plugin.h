#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <vector>

#include "engine/plugin_registrar.h"
#include "window_manager/window_manager_export.h"
#include "window_manager/title_bar.h"

namespace kesto::plugins {

// What the main window reports, by the names the application's controller knows them.
enum class WindowEvent { close, focus, blur, maximize, unmaximize, minimize, restore, resized, moved };
KESTO_WINDOW_MANAGER_API const char* windowEventName(WindowEvent event);

// The operations on the main window the application uses. Any of them may throw where the window
// system refuses; sizes and positions are logical pixels.
class WindowManager {
public:
    using Listener = std::function<void(WindowEvent)>;
    virtual ~WindowManager() = default;

    virtual void setListener(Listener listener) = 0;
    // On: the close button only reports "close" and the window stays.
    virtual void setPreventClose(bool on) = 0;
    // The native window exists (it may still be hidden).
    virtual void waitUntilReadyToShow() = 0;

    virtual bool isFullScreen() = 0;
    virtual void leaveFullScreen() = 0;
    virtual bool isMaximized() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    virtual bool isVisible() = 0;

    // The frame's top-left corner and the client area's size.
    virtual QRectF bounds() = 0;
    virtual void setBounds(const QRectF& bounds) = 0;
    virtual void setSize(const QSizeF& size) = 0;
    virtual void setMinimumSize(const QSizeF& size) = 0;
    virtual void setMaximumSize(const QSizeF& size) = 0;
    virtual void setMaximizable(bool on) = 0;
    virtual void setTitle(const QString& title) = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    // Closes the window for good (close prevention is lifted first by the caller).
    virtual void destroy() = 0;

    // The native handle; 0 while there is none.
    virtual NativeWindow nativeHandle() = 0;
    // Where the pointer is, in logical pixels of the virtual desktop.
    virtual QPointF cursorPosition() = 0;
};

// The main window of the host, as a Qt widget (X11, offscreen). The close prevention and the
// events come from an event filter on the window, so the host's own close handling only runs once
// the prevention is off.
class KESTO_WINDOW_MANAGER_API WindowManagerPlugin : public QObject, public WindowManager {
    Q_OBJECT
public:
    static constexpr const char* kName = "window_manager";
    using QObject::QObject;
    void setWindow(QWidget* window);
    QWidget* window() const { return window_; }

    void setListener(Listener listener) override { listener_ = std::move(listener); }
    void setPreventClose(bool on) override { preventClose_ = on; }
    bool preventsClose() const { return preventClose_; }
    void waitUntilReadyToShow() override;
    bool isFullScreen() override;
    void leaveFullScreen() override;
    bool isMaximized() override;
    void maximize() override;
    void unmaximize() override;
    bool isMinimized() override;
    void minimize() override;
    void restore() override;
    bool isVisible() override;
    QRectF bounds() override;
    void setBounds(const QRectF& bounds) override;
    void setSize(const QSizeF& size) override;
    void setMinimumSize(const QSizeF& size) override;
    void setMaximumSize(const QSizeF& size) override;
    void setMaximizable(bool on) override;
    void setTitle(const QString& title) override;
    void show() override;
    void hide() override;
    void focus() override;
    void destroy() override;
    NativeWindow nativeHandle() override;
    QPointF cursorPosition() override;

    // The events a Qt event on the window stands for (a state change may stand for two).
    static std::vector<WindowEvent> eventsFor(QEvent::Type type, Qt::WindowStates before, Qt::WindowStates now);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& checkedWindow();
    void report(WindowEvent event);

    QPointer<QWidget> window_;
    Listener listener_;
    bool preventClose_ = false;
    bool maximizable_ = true;
    Qt::WindowStates lastState_;
    bool minimizeOnExpose_ = false;
};

KESTO_WINDOW_MANAGER_API void registerWindowManagerPlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
