#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include "window_manager/window_manager_export.h"
#include <QPointer>
#include <QWidget>

namespace kesto::plugins {

// Shows, hides and titles the main window.
class KESTO_WINDOW_MANAGER_API WindowManagerPlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "window_manager";
    using QObject::QObject;
    void setWindow(QWidget* window) { window_ = window; }
    QWidget* window() const { return window_; }
    void show();
    void hide();
    void focus();
    void setTitle(const QString& title);
    void setMinimumSize(QSize size);

private:
    QPointer<QWidget> window_;
};

KESTO_WINDOW_MANAGER_API void registerWindowManagerPlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
