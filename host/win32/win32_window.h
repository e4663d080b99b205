#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace kesto::host {

// A top-level window: class registration, DPI-scaled placement, title-bar theme and the
// messages every host window handles. Its whole client area is one child window.
class Win32Window {
public:
    struct Point {
        int x, y;
    };
    struct Size {
        int width, height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden, at an origin and size in logical pixels (96 DPI) scaled by
    // the DPI of the monitor nearest to the origin. False when no window could be made or
    // afterCreate refused.
    bool create(const std::wstring& title, const Point& origin, const Size& size);
    // SW_SHOWNORMAL; answers whether the window was visible before.
    bool show();
    void destroyWindow();
    void attachChild(HWND content);
    RECT clientRect() const;
    HWND handle() const { return window_; }
    void setQuitOnClose(bool quitOnClose) { quitOnClose_ = quitOnClose; }

    // Dark or light title bar: the window's "KestoTitleBar" property (1 light, 2 dark), else
    // the user's app theme. Answers what it set; none when it left the title bar alone.
    static std::optional<bool> applyTitleBarTheme(HWND window);

protected:
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool afterCreate() { return true; }
    virtual void beforeDestroy() {}

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    bool quitOnClose_ = false;
    HWND window_ = nullptr;
    HWND child_ = nullptr;
};

}  // namespace kesto::host
