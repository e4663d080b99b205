#include "toolkit/engine.h"

#include <QApplication>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <iostream>
#include <utility>

#include "command_line.h"
#include "engine/engine.h"
#include "engine/view_controller.h"
#include "test_log.h"

namespace kesto::toolkit {

namespace {

constexpr wchar_t kViewClassName[] = L"KestoEngineView";
std::wstring executableFolder() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

bool exists(const std::wstring& path, bool folder) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

// The engine refuses to start without its asset folder, ICU data and application library.
std::optional<std::wstring> missingProjectFile(const Project& project) {
    const std::wstring base = executableFolder() + L"\\";
    if (!exists(base + project.assetsPath, true)) return project.assetsPath;
    if (!exists(base + project.icuDataPath, false)) return project.icuDataPath;
    if (!exists(base + project.aotLibraryPath, false)) return project.aotLibraryPath;
    return std::nullopt;
}

std::string narrow(const std::wstring& s) { return host::utf8FromUtf16(s.c_str()); }

QString qtString(const std::wstring& s) { return QString::fromWCharArray(s.c_str(), qsizetype(s.size())); }

// The engine runs the application in this process's one application object, made with the
// first view and kept until the process ends. Its events arrive through the host's message loop.
void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "kesto_v2";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kesto_v2"));
    QApplication::setQuitOnLastWindowClosed(false);
}

const wchar_t* viewClass(WNDPROC proc) {
    static const bool registered = [proc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kViewClassName;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered ? kViewClassName : nullptr;
}

}  // namespace

Project Project::fromDataFolder(const std::wstring& folder, std::vector<std::string> arguments) {
    return {folder + L"\\assets", folder + L"\\icudtl.dat", folder + L"\\app.so", std::move(arguments)};
}

void PluginRegistrar::addTopLevelMessageHook(TopLevelMessageHook hook) {
    engine_.engine().addNativeMessageHook(
        [hook = std::move(hook)](void* window, unsigned message, quintptr wparam, qintptr lparam) -> std::optional<qintptr> {
            if (auto answer = hook(static_cast<HWND>(window), message, wparam, lparam)) return qintptr(*answer);
            return std::nullopt;
        });
}

Engine::Engine(engine::Engine& engine) : engine_(engine) {
    // Every frame the engine draws, the first one included, before its next-frame callback.
    frameDrawn_ = QObject::connect(&engine_, &engine::Engine::frameDrawn, &engine_, [this] {
        ++frames_;
        host::testLog("frame");
    });
}

Engine::~Engine() { QObject::disconnect(frameDrawn_); }

PluginRegistrar* Engine::registrarForPlugin(const std::string& name) {
    auto& slot = registrars_[name];
    if (!slot) slot = std::make_unique<PluginRegistrar>(*this, engine_.registrarForPlugin(QString::fromStdString(name)), name);
    return slot.get();
}

std::vector<std::string> Engine::registeredPlugins() const {
    std::vector<std::string> names;
    for (const QString& name : engine_.registeredPlugins()) names.push_back(name.toStdString());
    return names;
}

void Engine::setNextFrameCallback(std::function<void()> callback) { engine_.setNextFrameCallback(std::move(callback)); }

void Engine::reloadSystemFonts() {
    ++fontReloads_;
    engine_.reloadSystemFonts();
}

std::optional<LRESULT> Engine::handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (auto answer = engine_.handleNativeMessage(window, message, wparam, lparam)) return LRESULT(*answer);
    return std::nullopt;
}

ViewController::ViewController(int width, int height, const Project& project) {
    if (auto missing = missingProjectFile(project)) {
        std::fprintf(stderr, "engine: missing %s\n", narrow(*missing).c_str());
        host::testLog("engine missing " + narrow(*missing));
        return;
    }
    host::testLog("arguments " + host::quotedList(project.entrypointArguments));
    const wchar_t* cls = viewClass(&ViewController::viewProc);
    if (!cls) return;
    ensureApplication();
    engine::Project qtProject;
    qtProject.assetsPath = qtString(project.assetsPath);
    qtProject.icuDataPath = qtString(project.icuDataPath);
    qtProject.aotLibraryPath = qtString(project.aotLibraryPath);
    for (const std::string& a : project.entrypointArguments) qtProject.entrypointArguments << QString::fromStdString(a);
    auto controller = std::make_unique<engine::ViewController>(width, height, qtProject, qtString(executableFolder()));
    if (!controller->engine() || !controller->view()) {
        host::testLog("engine not started");
        return;
    }
    // Made under the message-only parent; the host moves it into its window.
    HWND window = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                                  HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) {
        delete controller->view();  // the engine's view is ours once the engine runs
        return;
    }
    // The Qt view is a child of that window, and Qt knows it: its geometry, focus and the
    // owner of its pop-ups follow the host window wherever the host puts ours.
    QWidget* widget = controller->view();
    // Frameless from the start: Qt keeps the frame margins it measured when the window was made,
    // and a child with a top-level's margins would be laid out smaller than its window.
    widget->setWindowFlag(Qt::FramelessWindowHint);
    widget->setAttribute(Qt::WA_NativeWindow);
    widget->winId();
    host_ = QWindow::fromWinId(reinterpret_cast<WId>(window));
    widget->windowHandle()->setParent(host_);
    controller_ = std::move(controller);
    engine_ = std::make_unique<Engine>(*controller_->engine());
    view_ = std::make_unique<View>(window, widget);
    fitView();
    widget->show();
}

ViewController::~ViewController() {
    if (!view_) return;
    HWND window = view_->nativeWindow();
    QWidget* widget = view_->widget();
    engine_.reset();
    // The engine goes first, so no frame reaches a dead window; the application's screens go
    // with the view.
    controller_.reset();
    delete widget;
    delete host_;
    view_.reset();
    if (IsWindow(window)) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

void ViewController::forceRedraw() {
    if (controller_) controller_->forceRedraw();
}

void ViewController::fitView() {
    if (!view_) return;
    RECT r{};
    GetClientRect(view_->nativeWindow(), &r);
    // Minimised, the host window has no client area: the view keeps its size until it has one.
    if (r.right <= r.left || r.bottom <= r.top) return;
    // In the window's own pixels: Qt takes the new size from the native window.
    MoveWindow(reinterpret_cast<HWND>(view_->widget()->winId()), 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
}

std::optional<LRESULT> ViewController::handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                               LPARAM lparam) {
    return engine_ ? engine_->handleTopLevelMessage(window, message, wparam, lparam) : std::nullopt;
}

LRESULT CALLBACK ViewController::viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
        if (self) self->fitView();
        return 0;
    case WM_SETFOCUS:
        // The keyboard belongs to the Qt view inside.
        if (self && self->view_) SetFocus(reinterpret_cast<HWND>(self->view_->widget()->winId()));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

UINT dpiForMonitor(HMONITOR monitor) {
    // Shcore is loaded on demand: older systems have no per-monitor DPI.
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
        auto fn = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0, y = 0;
        const bool ok = fn && SUCCEEDED(fn(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x > 0;
        FreeLibrary(shcore);
        if (ok) return x;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void resyncOutputStreams() {
    std::cout.clear();
    std::cerr.clear();
    std::ios::sync_with_stdio(true);
}

}  // namespace kesto::toolkit
