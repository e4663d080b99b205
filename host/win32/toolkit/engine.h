#pragma once

// Our stand-in for the Windows toolkit engine: the interface the host relies on, with a
// child window for a view and frames delivered through the message loop. It runs no
// application; docs/windows.md says what takes its place in a full Windows build.

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A native plug-in's object, kept by the engine for its life.
class Plugin {
public:
    virtual ~Plugin() = default;
};

// One per plug-in name.
class PluginRegistrar {
public:
    PluginRegistrar(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}
    const std::string& pluginName() const { return name_; }
    void addPlugin(std::unique_ptr<Plugin> plugin);
    void addTopLevelMessageHook(TopLevelMessageHook hook);

private:
    Engine& engine_;
    std::string name_;
};

class Engine {
public:
    explicit Engine(Project project);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    PluginRegistrar* registrarForPlugin(const std::string& name);
    // Runs once, at the first frame drawn after it is set, on the thread of the message loop.
    void setNextFrameCallback(std::function<void()> callback);
    void reloadSystemFonts();

    const Project& project() const { return project_; }
    // Plug-in names in the order they registered.
    const std::vector<std::string>& registeredPlugins() const { return pluginOrder_; }
    int framesDrawn() const { return frames_; }
    int systemFontReloads() const { return fontReloads_; }

private:
    friend class PluginRegistrar;
    friend class ViewController;
    void addPlugin(const std::string& name, std::unique_ptr<Plugin> plugin);
    void addHook(TopLevelMessageHook hook) { hooks_.push_back(std::move(hook)); }
    std::optional<LRESULT> handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void frameDrawn();

    Project project_;
    std::map<std::string, std::unique_ptr<PluginRegistrar>> registrars_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::vector<std::string> pluginOrder_;
    std::vector<TopLevelMessageHook> hooks_;
    std::function<void()> nextFrame_;
    int frames_ = 0;
    int fontReloads_ = 0;
};

// The engine's view: a child window, parented by the host.
class View {
public:
    explicit View(HWND window) : window_(window) {}
    HWND nativeWindow() const { return window_; }

private:
    HWND window_;
};

// Made from the client area's size and the project. Without the project's files (an
// installation without "data\app.so", say) there is no engine and no view.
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
    void scheduleFrame();

    std::unique_ptr<Engine> engine_;
    std::unique_ptr<View> view_;
    bool framePending_ = false;
};

// The DPI of a monitor (the system DPI where per-monitor DPI is unavailable).
UINT dpiForMonitor(HMONITOR monitor);
// After the host reopened standard output and error: the engine's streams follow them.
void resyncOutputStreams();

}  // namespace kesto::toolkit
