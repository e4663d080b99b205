#include "app_window.h"

#include "toolkit/native_plugins.h"

namespace kesto::host {

AppWindow::AppWindow(toolkit::Project project) : project_(std::move(project)) {}

AppWindow::~AppWindow() {
    // reset() clears the pointer before the controller goes, so messages sent while its view
    // is destroyed never reach a half-destroyed controller.
    controller_.reset();
}

bool AppWindow::afterCreate() {
    if (!Win32Window::afterCreate()) return false;
    const RECT frame = clientRect();
    controller_.reset();
    controller_ = std::make_unique<toolkit::ViewController>(frame.right - frame.left, frame.bottom - frame.top, project_);
    if (!controller_->engine() || !controller_->view()) return false;
    registerNativePlugins(*controller_->engine());
    attachChild(controller_->view()->nativeWindow());
    controller_->engine()->setNextFrameCallback([this, minimized = minimized_] {
        if (!minimized) show();
    });
    controller_->forceRedraw();
    return true;
}

LRESULT AppWindow::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (controller_) {
        if (auto result = controller_->handleTopLevelWindowProc(window, message, wparam, lparam)) return *result;
    }
    if (message == WM_FONTCHANGE && controller_) controller_->engine()->reloadSystemFonts();
    return Win32Window::handleMessage(window, message, wparam, lparam);
}

void AppWindow::beforeDestroy() { controller_.reset(); }

void AppWindow::registerNativePlugins(toolkit::Engine& engine) {
    for (const auto& plugin : toolkit::kNativePlugins) plugin.registerWithRegistrar(engine.registrarForPlugin(plugin.name));
}

}  // namespace kesto::host
