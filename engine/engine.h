#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/plugin_registrar.h"
#include "engine/engine_export.h"

#include <QWidget>

namespace kesto::engine {

// What the host hands the engine: three paths relative to the executable's folder
// ("data\<name>") and the program's arguments without the program path.
struct KESTO_ENGINE_API Project {
    QString assetsPath;
    QString icuDataPath;
    QString aotLibraryPath;
    QStringList entrypointArguments;

    static Project fromDataFolder(QStringList arguments);
    // Resolves one of the relative paths against a base folder (backslashes become '/').
    static QString resolve(const QString& base, const QString& relative);
};

using AppEntry = int (*)(int argc, const char* const* argv);
using MessageHook = std::function<std::optional<bool>(QObject* target, QEvent* event)>;
// A message of the host's top-level window as the window system gives it (on Windows: HWND,
// UINT, WPARAM, LPARAM); an answer means the message is handled with that result.
using NativeMessageHook = std::function<std::optional<qintptr>(void* window, unsigned message, quintptr wparam, qintptr lparam)>;

// Runs the application library and carries what it shows.
class KESTO_ENGINE_API Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(Project project, QString baseFolder, QObject* parent = nullptr);
    ~Engine() override;

    // The engine the application runs in, or none (tests run the application without one).
    static Engine* current();

    // Loads the library and calls its entry with the arguments. False when either fails.
    bool run();
    const Project& project() const { return project_; }
    QString loadError() const { return loadError_; }

    PluginRegistrar* registrarForPlugin(const QString& name);
    void addPluginService(const QString& name, QObject* service);
    QObject* pluginService(const QString& name) const;
    template <class T>
    T* plugin(const QString& name) const { return qobject_cast<T*>(pluginService(name)); }
    QStringList registeredPlugins() const { return pluginOrder_; }

    // The application's root view; the next frame follows.
    void setRootWidget(QWidget* root);
    QWidget* rootWidget() const { return root_; }
    void setView(QWidget* view) { view_ = view; }

    // Called once, at the first frame after it is set.
    void setNextFrameCallback(std::function<void()> callback);
    // Holds the first frame back while the application prepares its first screen; every
    // deferral is matched by one allowance. Later frames are never held.
    void deferFirstFrame();
    void allowFirstFrame();
    bool firstFrameDrawn() const { return firstFrameDrawn_; }
    void scheduleFrame();
    void forceRedraw();
    void reloadSystemFonts();
    // Top-level window messages reach the plug-ins first; the first that answers wins.
    void addMessageHook(MessageHook hook) { hooks_.push_back(std::move(hook)); }
    std::optional<bool> handleTopLevelMessage(QObject* target, QEvent* event);
    // The same for the native messages of a host that owns its window (the Windows host).
    void addNativeMessageHook(NativeMessageHook hook) { nativeHooks_.push_back(std::move(hook)); }
    std::optional<qintptr> handleNativeMessage(void* window, unsigned message, quintptr wparam, qintptr lparam);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawFirstFrame();

signals:
    void rootWidgetChanged(QWidget* root);
    void frameDrawn();
    void systemFontsReloaded();

private:
    Project project_;
    QString baseFolder_;
    QString loadError_;
    std::map<QString, std::unique_ptr<PluginRegistrar>> registrars_;
    std::map<QString, QPointer<QObject>> services_;
    QStringList pluginOrder_;
    QPointer<QWidget> root_;
    QPointer<QWidget> view_;
    std::function<void()> nextFrame_;
    bool framePending_ = false;
    bool firstFrameDrawn_ = false;
    int firstFrameDeferrals_ = 0;
    std::vector<MessageHook> hooks_;
    std::vector<NativeMessageHook> nativeHooks_;
};

}  // namespace kesto::engine
