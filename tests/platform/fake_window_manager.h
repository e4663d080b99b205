/*
 * These two test doubles let the controller run without a desktop. The window manager keeps its
 * state in public fields that setters write and getters read, and some calls also add a word to
 * one ordered list. Changing a field raises no event: a test sets the fields it needs, then sends
 * the event to the stored listener. The title bar writer replaces just the two protected native
 * calls, so the base class's own logic still runs above them.
 */
#pragma once

// A window manager without a window: it keeps the state a real one would and records the calls,
// so the main window's controller runs its whole table against it.

#include <QStringList>
#include <stdexcept>

#include "platform/main_window_controller.h"
#include "window_manager/window_manager_plugin.h"

namespace kesto::test {

class FakeWindowManager : public plugins::WindowManager {
public:
    Listener listener;
    bool preventClose = false, visible = true, minimized = false, maximized = false, fullScreen = false;
    bool maximizable = true, destroyed = false, focused = false;
    QRectF rect{10, 10, 1280, 720};
    QSizeF minimum, maximum;
    QString title;
    plugins::NativeWindow handle = 0x4242;
    QPointF pointer{100, 100};
    QStringList calls;
    bool failMinimize = false;

    void setListener(Listener l) override { listener = std::move(l); }
    void setPreventClose(bool on) override { preventClose = on; }
    void waitUntilReadyToShow() override {}
    bool isFullScreen() override { return fullScreen; }
    void leaveFullScreen() override { fullScreen = false; }
    bool isMaximized() override { return maximized; }
    // Recorded even when maximising is off, so a refused request (the word in calls, maximized
    // still false) can be told from one that was not made.
    void maximize() override { calls << "maximize"; if (maximizable) maximized = true; }
    void unmaximize() override { calls << "unmaximize"; maximized = false; }
    bool isMinimized() override { return minimized; }
    void minimize() override {
        calls << "minimize";
        // Thrown after the record and before the flag changes: the attempt shows in calls while
        // minimized keeps its value.
        if (failMinimize) throw std::runtime_error("refused");
        minimized = true;
    }
    void restore() override { calls << "restore"; minimized = false; }
    bool isVisible() override { return visible; }
    QRectF bounds() override { return rect; }
    void setBounds(const QRectF& b) override { rect = b; }
    void setSize(const QSizeF& s) override { rect.setSize(s); }
    void setMinimumSize(const QSizeF& s) override { minimum = s; }
    void setMaximumSize(const QSizeF& s) override { maximum = s; }
    void setMaximizable(bool on) override { maximizable = on; }
    void setTitle(const QString& t) override { title = t; }
    void show() override { calls << "show"; visible = true; minimized = false; }
    void hide() override { calls << "hide"; visible = false; }
    // Nothing here sets focused back to false, so it tells that focus was asked for at some time,
    // not that the window still holds it.
    void focus() override { calls << "focus"; focused = true; }
    void destroy() override { calls << "destroy"; destroyed = true; }
    plugins::NativeWindow nativeHandle() override { return handle; }
    QPointF cursorPosition() override { return pointer; }

    // As the window system would report it.
    void send(plugins::WindowEvent e) { if (listener) listener(e); }
};

// Records what reaches the window system; the native calls may be told to fail.
class RecordingTitleBarWriter : public TitleBarWriter {
public:
    struct Call {
        NativeWindowHandle window;
        QString what;  // "property 1/2" or "dark"/"light", with " redraw" when redrawn
    };
    std::vector<Call> calls;
    bool throwOnDark = false;

protected:
    bool nativeWriteProperty(NativeWindowHandle window, int value) override {
        calls.push_back({window, QStringLiteral("property %1").arg(value)});
        return true;
    }
    bool nativeSetDark(NativeWindowHandle window, bool dark, bool redraw) override {
        // Thrown before the record, so a failed call leaves no entry and an earlier property write
        // stays the last one.
        if (throwOnDark) throw std::runtime_error("no DWM");
        calls.push_back({window, QString::fromLatin1(dark ? "dark" : "light") + (redraw ? " redraw" : "")});
        return true;
    }
};

}  // namespace kesto::test
