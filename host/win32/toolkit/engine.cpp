#include "toolkit/engine.h"

#include <cstdio>
#include <iostream>
#include <utility>

#include "command_line.h"
#include "test_log.h"

namespace kesto::toolkit {

namespace {

constexpr wchar_t kViewClassName[] = L"KestoEngineView";
constexpr UINT kFrameMessage = WM_APP + 0x4B;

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

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) { engine_.addPlugin(name_, std::move(plugin)); }

void PluginRegistrar::addTopLevelMessageHook(TopLevelMessageHook hook) { engine_.addHook(std::move(hook)); }

Engine::Engine(Project project) : project_(std::move(project)) {
    // Where the real engine would start the application's main with these.
    host::testLog("arguments " + host::quotedList(project_.entrypointArguments));
}

Engine::~Engine() = default;

PluginRegistrar* Engine::registrarForPlugin(const std::string& name) {
    auto& slot = registrars_[name];
    if (!slot) slot = std::make_unique<PluginRegistrar>(*this, name);
    return slot.get();
}

void Engine::addPlugin(const std::string& name, std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    pluginOrder_.push_back(name);
    host::testLog("plugin " + name);
}

void Engine::setNextFrameCallback(std::function<void()> callback) { nextFrame_ = std::move(callback); }

void Engine::reloadSystemFonts() { ++fontReloads_; }

std::optional<LRESULT> Engine::handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    for (auto& hook : hooks_) {
        if (auto answer = hook(window, message, wparam, lparam)) return answer;
    }
    return std::nullopt;
}

void Engine::frameDrawn() {
    ++frames_;
    host::testLog("frame");
    if (auto callback = std::exchange(nextFrame_, nullptr)) callback();
}

ViewController::ViewController(int width, int height, const Project& project) {
    if (auto missing = missingProjectFile(project)) {
        std::fprintf(stderr, "engine: missing %s\n", narrow(*missing).c_str());
        host::testLog("engine missing " + narrow(*missing));
        return;
    }
    const wchar_t* cls = viewClass(&ViewController::viewProc);
    if (!cls) return;
    // Made under the message-only parent; the host moves it into its window.
    HWND window = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), this);
    if (!window) return;
    engine_ = std::make_unique<Engine>(project);
    view_ = std::make_unique<View>(window);
    scheduleFrame();  // the engine draws its first frame once it runs
}

ViewController::~ViewController() {
    engine_.reset();  // no frame reaches the host after this
    if (view_ && IsWindow(view_->nativeWindow())) {
        SetWindowLongPtrW(view_->nativeWindow(), GWLP_USERDATA, 0);
        DestroyWindow(view_->nativeWindow());
    }
}

void ViewController::forceRedraw() {
    if (!view_) return;
    InvalidateRect(view_->nativeWindow(), nullptr, FALSE);
    scheduleFrame();
}

void ViewController::scheduleFrame() {
    if (framePending_ || !view_) return;
    framePending_ = PostMessageW(view_->nativeWindow(), kFrameMessage, 0, 0) != 0;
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
    case kFrameMessage:
        if (self) {
            self->framePending_ = false;
            if (self->engine_) self->engine_->frameDrawn();
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
        EndPaint(window, &ps);
        return 0;
    }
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
