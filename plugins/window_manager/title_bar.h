#pragma once

// The native title bar's light or dark look. X11: the window's _GTK_THEME_VARIANT, which the window
// manager reads; Windows: the immersive dark-mode attribute with a frame refresh. The main window
// also carries the "KestoTitleBar" property (1 light, 2 dark) the host re-applies by itself.

#include <cstdint>

#include "window_manager/window_manager_export.h"

class QWidget;

namespace kesto::plugins {

using NativeWindow = std::uintptr_t;

// Asks the window system for a dark or light title bar. False when the call failed; a platform
// without such a switch (offscreen) answers true and does nothing.
KESTO_WINDOW_MANAGER_API bool setTitleBarDark(NativeWindow window, bool dark, bool redraw = true);
KESTO_WINDOW_MANAGER_API void setTitleBarDark(QWidget* window, bool dark);

// "KestoTitleBar" = value on the window. False when the window system refused it.
KESTO_WINDOW_MANAGER_API bool writeTitleBarProperty(NativeWindow window, int value);

}  // namespace kesto::plugins
