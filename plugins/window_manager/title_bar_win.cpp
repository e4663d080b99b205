/*
 * Switches the title bar's look on Windows through DWM and stores the KestoTitleBar value as a
 * window property. The DWM function is looked up at run time, and without it the switch answers
 * false. The attribute is set before the frame is refreshed, so a false from the refresh leaves
 * the new attribute in place.
 */
#include "window_manager/title_bar.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <windows.h>

#include "engine/host_names.h"

namespace kesto::plugins {

namespace {
using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
// Loaded once on first use, so the plug-in links nothing of DWM.
DwmSetWindowAttributeFn dwmSetWindowAttribute() {
    // The initialiser runs once, so a failed look-up also stays null for the life of the process.
    // The library is kept loaded because the pointer leads into it.
    static DwmSetWindowAttributeFn fn = [] {
        HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
        return dwm ? reinterpret_cast<DwmSetWindowAttributeFn>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")))
                   : nullptr;
    }();
    return fn;
}
constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr UINT kFrameRefreshFlags = 0x237;  // no size, move, z-order, activation; frame changed; owner z-order kept
}  // namespace

bool setTitleBarDark(NativeWindow window, bool dark, bool redraw) {
    auto set = dwmSetWindowAttribute();
    if (!set || !window) return false;
    const HWND hwnd = reinterpret_cast<HWND>(window);
    const BOOL value = dark ? 1 : 0;
    if (FAILED(set(hwnd, kImmersiveDarkModeAttribute, &value, sizeof(value)))) return false;
    if (redraw && !SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, kFrameRefreshFlags)) return false;
    return true;
}

bool writeTitleBarProperty(NativeWindow window, int value) {
    if (!window) return false;
    std::wstring name = QString::fromLatin1(kTitleBarProperty).toStdWString();
    // The number itself is stored in the handle's place, so 2 becomes the handle value 2 and
    // nothing has to be freed.
    return SetPropW(reinterpret_cast<HWND>(window), name.c_str(), reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(value))) != 0;
}

void setTitleBarDark(QWidget* window, bool dark) {
    if (window) setTitleBarDark(NativeWindow(window->winId()), dark, true);
}

}  // namespace kesto::plugins
