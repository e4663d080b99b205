#pragma once

// The window manager's calls on a native Windows window, by its handle (0 is no window).

#include <QString>
#include <cstdint>

#include "window_manager/window_manager_export.h"

namespace kesto::plugins {

using NativeWindow = std::uintptr_t;

// The host's main window, found by the host's window class and title; 0 when there is none.
KESTO_WINDOW_MANAGER_API NativeWindow findHostMainWindow();
// The window is the one the user works in now (GetForegroundWindow).
KESTO_WINDOW_MANAGER_API bool isForegroundWindow(NativeWindow window);
KESTO_WINDOW_MANAGER_API bool isMinimizedWindow(NativeWindow window);
// A minimised window is restored and so activated (ShowWindow with SW_RESTORE); a window that is
// not minimised keeps its size, maximised or not. True when it was restored. Never takes the
// foreground by force.
KESTO_WINDOW_MANAGER_API bool restoreIfMinimized(NativeWindow window);
// The title shown in the title bar and the task bar.
KESTO_WINDOW_MANAGER_API bool setNativeWindowTitle(NativeWindow window, const QString& title);

}  // namespace kesto::plugins
