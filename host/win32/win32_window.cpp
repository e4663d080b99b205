#include "win32_window.h"

#include <dwmapi.h>

#include <utility>

#include "command_line.h"
#include "engine/host_names.h"
#include "host_rules.h"
#include "resources/resource.h"
#include "test_log.h"
#include "toolkit/engine.h"

namespace kesto::host {

namespace {

// Not in every SDK's headers: DWMWA_USE_IMMERSIVE_DARK_MODE.
constexpr DWORD kDarkModeAttribute = 20;

const std::wstring& className() {
    static const std::wstring name = wideFromAscii(kHostWindowClassName);
    return name;
}

const std::wstring& titleBarProperty() {
    static const std::wstring name = wideFromAscii(kTitleBarProperty);
    return name;
}

// Process-wide: live window objects and whether the class is registered.
int g_liveWindows = 0;
bool g_classRegistered = false;

bool registerWindowClass(WNDPROC proc) {
    if (g_classRegistered) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = className().c_str();
    g_classRegistered = RegisterClassExW(&wc) != 0;
    return g_classRegistered;
}

void unregisterWindowClassWhenUnused() {
    if (g_liveWindows != 0 || !g_classRegistered) return;
    // Refused while a window of the class still exists (inside its WM_DESTROY); the object's
    // destruction tries again.
    if (UnregisterClassW(className().c_str(), GetModuleHandleW(nullptr))) {
        g_classRegistered = false;
        testLog("class unregistered");
    }
}

void enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32) return;
    using Fn = BOOL(WINAPI*)(HWND);
    if (auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        fn(window);
    FreeLibrary(user32);
}

std::optional<unsigned long> appsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof value;
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
}

}  // namespace

Win32Window::Win32Window() { ++g_liveWindows; }

Win32Window::~Win32Window() {
    --g_liveWindows;
    destroyWindow();
}

bool Win32Window::create(const std::wstring& title, const Point& origin, const Size& size) {
    destroyWindow();
    if (!registerWindowClass(&Win32Window::windowProc)) return false;

    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    const UINT dpi = toolkit::dpiForMonitor(monitor);
    const PixelRect r = scaleToDpi(origin.x, origin.y, size.width, size.height, dpi);
    testLog("window " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
            std::to_string(r.height) + " dpi " + std::to_string(dpi));

    HWND window = CreateWindowExW(0, className().c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, r.x, r.y, r.width,
                                  r.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;
    applyTitleBarTheme(window);
    return afterCreate();
}

bool Win32Window::show() {
    testLog("show");
    return ShowWindow(window_, SW_SHOWNORMAL) != 0;
}

void Win32Window::destroyWindow() {
    beforeDestroy();
    if (window_) {
        // WM_DESTROY forgets the handle as well.
        DestroyWindow(std::exchange(window_, nullptr));
    }
    child_ = nullptr;
    unregisterWindowClassWhenUnused();
}

void Win32Window::attachChild(HWND content) {
    child_ = content;
    SetParent(content, window_);
    const RECT frame = clientRect();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::clientRect() const {
    RECT r{};
    GetClientRect(window_, &r);
    return r;
}

std::optional<bool> Win32Window::applyTitleBarTheme(HWND window) {
    const long property = static_cast<long>(reinterpret_cast<INT_PTR>(GetPropW(window, titleBarProperty().c_str())));
    // The property decides alone when it says light or dark; only then is the registry skipped.
    std::optional<bool> dark = titleBarDark(property, std::nullopt);
    if (!dark) dark = titleBarDark(property, appsUseLightTheme());
    if (!dark) {
        testLog("title-bar unchanged");
        return std::nullopt;
    }
    const BOOL value = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kDarkModeAttribute, &value, sizeof value);
    testLog(*dark ? "title-bar dark" : "title-bar light");
    return dark;
}

LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->window_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->handleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        RemovePropW(window, titleBarProperty().c_str());
        window_ = nullptr;
        child_ = nullptr;
        beforeDestroy();
        unregisterWindowClassWhenUnused();
        if (quitOnClose_) PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (child_) {
            const RECT frame = clientRect();
            MoveWindow(child_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (child_) SetFocus(child_);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window);
        return 0;
    default:
        // The handle of this message: after WM_DESTROY the stored one is gone, and
        // WM_NCDESTROY still needs the default handling for this window.
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace kesto::host
