#pragma once

#include <memory>

#include "toolkit/engine.h"
#include "win32_window.h"

namespace kesto::host {

// The main window: the engine's view fills it, the eight native plug-ins are registered,
// top-level messages reach the engine first, and it is shown at the engine's first frame
// unless the program started minimised.
class AppWindow : public Win32Window {
public:
    explicit AppWindow(toolkit::Project project);
    ~AppWindow() override;

    void setMinimized(bool minimized) { minimized_ = minimized; }
    toolkit::ViewController* controller() const { return controller_.get(); }

protected:
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool afterCreate() override;
    void beforeDestroy() override;

private:
    void registerNativePlugins(toolkit::Engine& engine);

    toolkit::Project project_;
    bool minimized_ = false;
    std::unique_ptr<toolkit::ViewController> controller_;
};

}  // namespace kesto::host
