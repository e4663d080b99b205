/*
 * Sets the title bar's look on X11 by writing a text property on the native window over Qt's own
 * xcb connection. The KestoTitleBar value goes a separate way, as a Qt property on the widget
 * behind the handle. Neither function writes the other's property.
 */
#include "window_manager/title_bar.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include "engine/host_names.h"

namespace kesto::plugins {

bool setTitleBarDark(NativeWindow window, bool dark, bool redraw) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;  // the title bar keeps its look
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window) return false;
    static const char kName[] = "_GTK_THEME_VARIANT";
    // The inner call only queues the request; the reply call waits and returns an allocated block,
    // which is why both replies are freed below.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(kName) - 1, kName), nullptr);
    if (!reply) return false;
    auto utf8 = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "UTF8_STRING"), nullptr);
    const char* value = dark ? "dark" : "light";
    // Without the UTF8_STRING atom the type falls back to STRING; both values are ASCII, so the
    // bytes are the same.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window), reply->atom, utf8 ? utf8->atom : XCB_ATOM_STRING, 8,
                        uint32_t(qstrlen(value)), value);
    // Without redraw the change waits in xcb's output buffer for a later flush.
    if (redraw) xcb_flush(c);
    free(utf8);
    free(reply);
    return true;
}

// The host turns the property into the title bar's look whenever it changes.
bool writeTitleBarProperty(NativeWindow window, int value) {
    QWidget* w = QWidget::find(WId(window));
    if (!w) return false;
    w->setProperty(kTitleBarProperty, value);
    return true;
}


void setTitleBarDark(QWidget* window, bool dark) {
    if (window) setTitleBarDark(NativeWindow(window->winId()), dark, true);
}

}  // namespace kesto::plugins
