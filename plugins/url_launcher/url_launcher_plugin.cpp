/*
 * Sends each launch through launchAddress and picks only the opener by platform: the shell on
 * Windows, Qt's desktop services elsewhere.
 */
#include "url_launcher/url_launcher_plugin.h"
#include "engine/engine.h"
#include "url_launcher/shell_launch.h"
#include <QDesktopServices>

namespace kesto::plugins {

void registerUrlLauncherPlugin(kesto::engine::PluginRegistrar* registrar) {
    registrar->registerService(new UrlLauncherPlugin(&registrar->engine()));
}

bool UrlLauncherPlugin::launch(const QUrl& url) const {
#ifdef _WIN32
    return launchAddress(url, shellOpenAddress);
#else
    // The text arrives encoded, so StrictMode takes it as it stands, without the repairs of Qt's
    // tolerant parsing.
    return launchAddress(url, [](const QString& address) { return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode)); });
#endif
}

}  // namespace kesto::plugins
