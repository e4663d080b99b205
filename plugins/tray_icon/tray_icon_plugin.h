#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>

namespace kesto::plugins {

// The notification-area icon.
class TrayIconPlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "tray_icon";
    using QObject::QObject;
    bool available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }
    QSystemTrayIcon* icon();

private:
    QPointer<QSystemTrayIcon> icon_;
};

void registerTrayIconPlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
