#include "tray_icon/tray_icon_plugin.h"
#include "engine/engine.h"


namespace kesto::plugins {

void registerTrayIconPlugin(kesto::engine::PluginRegistrar* registrar) {
    registrar->registerService(new TrayIconPlugin(&registrar->engine()));
}

QSystemTrayIcon* TrayIconPlugin::icon() {
    if (!icon_) icon_ = new QSystemTrayIcon(this);
    return icon_;
}

}  // namespace kesto::plugins
