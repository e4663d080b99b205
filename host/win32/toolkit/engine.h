#pragma once

// The host's view of the toolkit engine: a thin adapter over engine/ (the Qt engine that runs
// the application library) with the names the host uses. The engine's view is a Qt window
// inside a plain child window of ours, which is the native window the host re-parents into
// its client area.

#include <windows.h>

#include <QMetaObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class QWindow;

namespace kesto::engine {
class Engine;
class PluginRegistrar;
class ViewController;
}  // namespace kesto::engine

namespace kesto::toolkit {

// What the host hands the engine: paths relative to the executable's folder and the
// application's entry-point arguments (UTF-8, without the program path).
struct Project {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring aotLibraryPath;
    std::vector<std::string> entrypointArguments;

    // "<folder>\assets", "<folder>\icudtl.dat", "<folder>\app.so".
    static Project fromDataFolder(const std::wstring& folder, std::vector<std::string> arguments);
};

// A top-level window message hook: an answer means the message is handled.
using TopLevelMessageHook = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class Engine;

// One per plug-in name: the engine's own registrar, which the plug-in libraries take. Hooks on
// the host window's messages go to the engine's, where the plug-ins add theirs.
class PluginRegistrar {
public:
    PluginRegistrar(Engine& engine, engine::PluginRegistrar* registrar, std::string name)
        : engine_(engine), registrar_(registrar), name_(std::move(name)) {}
    const std::string& pluginName() const { return name_; }
    engine::PluginRegistrar* engineRegistrar() const { return registrar_; }
    void addTopLevelMessageHook(TopLevelMessageHook hook);

private:
    Engine& engine_;
    engine::PluginRegistrar* registrar_;
    std::string name_;
};

class Engine {
public:
    explicit Engine(engine::Engine& engine);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    PluginRegistrar* registrarForPlugin(const std::string& name);
    // Runs once, at the first frame drawn after it is set, on the thread of the message loop.
    void setNextFrameCallback(std::function<void()> callback);
    void reloadSystemFonts();

    engine::Engine& engine() const { return engine_; }
    // Plug-in names in the order they registered.
    std::vector<std::string> registeredPlugins() const;
    int framesDrawn() const { return frames_; }
    int systemFontReloads() const { return fontReloads_; }

private:
    friend class PluginRegistrar;
    friend class ViewController;
    std::optional<LRESULT> handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    engine::Engine& engine_;
    std::map<std::string, std::unique_ptr<PluginRegistrar>> registrars_;
    QMetaObject::Connection frameDrawn_;
    int frames_ = 0;
    int fontReloads_ = 0;
};

// The engine's view: its native window, parented by the host.
class View {
public:
    View(HWND window, QWidget* widget) : window_(window), widget_(widget) {}
    HWND nativeWindow() const { return window_; }
    // The Qt view inside the native window.
    QWidget* widget() const { return widget_; }

private:
    HWND window_;
    QWidget* widget_;
};

// Made from the client area's size and the project: makes the application object when the
// process has none, starts the engine with the application library and gives its view.
// Without the project's files, or when the library does not load, there is no engine and no
// view.
class ViewController {
public:
    ViewController(int width, int height, const Project& project);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    Engine* engine() const { return engine_.get(); }
    View* view() const { return view_.get(); }
    // Draws a frame soon (through the message loop), whatever changed.
    void forceRedraw();
    // The host's top-level messages, seen by the plug-ins' hooks first.
    std::optional<LRESULT> handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    static LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void fitView();

    std::unique_ptr<engine::ViewController> controller_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<View> view_;
    QWindow* host_ = nullptr;  // Qt's handle on our native window, the view's parent
};

// The DPI of a monitor (the system DPI where per-monitor DPI is unavailable).
UINT dpiForMonitor(HMONITOR monitor);
// After the host reopened standard output and error: the engine's streams follow them.
void resyncOutputStreams();

}  // namespace kesto::toolkit
