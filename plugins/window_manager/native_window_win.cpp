// The window manager's native calls on Windows.
#include "window_manager/native_window_win.h"

#include <windows.h>

#include "engine/host_names.h"

namespace kesto::plugins {

namespace {
HWND hwnd(NativeWindow window) { return reinterpret_cast<HWND>(window); }
// IsWindow turns down a handle whose window has been destroyed, so the calls below answer false
// for it as they do for 0.
bool alive(NativeWindow window) { return window != 0 && IsWindow(hwnd(window)); }
}  // namespace

NativeWindow findHostMainWindow() {
    const std::wstring className = QString::fromLatin1(kHostWindowClassName).toStdWString();
    const std::wstring title = QString::fromLatin1(kMainWindowTitle).toStdWString();
    // Class and title must both match, so a window that has been given another title is no longer
    // found here.
    return reinterpret_cast<NativeWindow>(FindWindowW(className.c_str(), title.c_str()));
}

bool isForegroundWindow(NativeWindow window) { return window != 0 && GetForegroundWindow() == hwnd(window); }

bool isMinimizedWindow(NativeWindow window) { return alive(window) && IsIconic(hwnd(window)); }

bool restoreIfMinimized(NativeWindow window) {
    // Stops here for a window that is not minimised, because SW_RESTORE would also bring a
    // maximised one back to its normal size.
    if (!isMinimizedWindow(window)) return false;
    ShowWindow(hwnd(window), SW_RESTORE);
    return true;
}

bool setNativeWindowTitle(NativeWindow window, const QString& title) {
    if (!alive(window)) return false;
    const std::wstring text = title.toStdWString();
    return SetWindowTextW(hwnd(window), text.c_str()) != 0;
}

}  // namespace kesto::plugins
