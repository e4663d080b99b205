#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include "tray_icon/tray_icon_export.h"
#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>

namespace kesto::plugins {

// The notification-area icon.
class KESTO_TRAY_ICON_API TrayIconPlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "tray_icon";
    using QObject::QObject;
    bool available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }
    QSystemTrayIcon* icon();

private:
    QPointer<QSystemTrayIcon> icon_;
};

KESTO_TRAY_ICON_API void registerTrayIconPlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
