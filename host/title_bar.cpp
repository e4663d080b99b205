#include "title_bar.h"

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

namespace kesto::host {

void setTitleBarDark(QWidget* window, bool dark) {
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return;  // the title bar keeps its look
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    static const char kName[] = "_GTK_THEME_VARIANT";
    auto cookie = xcb_intern_atom(c, 0, sizeof(kName) - 1, kName);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return;
    auto utf8 = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "UTF8_STRING"), nullptr);
    const char* value = dark ? "dark" : "light";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), reply->atom,
                        utf8 ? utf8->atom : XCB_ATOM_STRING, 8, uint32_t(qstrlen(value)), value);
    xcb_flush(c);
    free(utf8);
    free(reply);
}

}  // namespace kesto::host
