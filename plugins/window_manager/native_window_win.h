#pragma once

// The window manager's calls on a native Windows window, by its handle (0 is no window).

#include <QString>
#include <cstdint>

namespace kesto::plugins {

using NativeWindow = std::uintptr_t;

// The host's main window, found by the host's window class and title; 0 when there is none.
NativeWindow findHostMainWindow();
// The window is the one the user works in now (GetForegroundWindow).
bool isForegroundWindow(NativeWindow window);
bool isMinimizedWindow(NativeWindow window);
// A minimised window is restored and so activated (ShowWindow with SW_RESTORE); a window that is
// not minimised keeps its size, maximised or not. True when it was restored. Never takes the
// foreground by force.
bool restoreIfMinimized(NativeWindow window);
// The title shown in the title bar and the task bar.
bool setNativeWindowTitle(NativeWindow window, const QString& title);

}  // namespace kesto::plugins
