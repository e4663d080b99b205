#include "url_launcher/url_launcher_plugin.h"
#include "engine/engine.h"
#include <QDesktopServices>

namespace kesto::plugins {

void registerUrlLauncherPlugin(kesto::engine::PluginRegistrar* registrar) {
    registrar->registerService(new UrlLauncherPlugin(&registrar->engine()));
}

bool UrlLauncherPlugin::launch(const QUrl& url) const { return QDesktopServices::openUrl(url); }

}  // namespace kesto::plugins
