/*
 * Passes a local path to the desktop as a file URL, and registers the service with the engine as
 * its parent.
 */
#include "share/share_plugin.h"
#include "engine/engine.h"
#include <QDesktopServices>
#include <QUrl>

namespace kesto::plugins {

void registerSharePlugin(kesto::engine::PluginRegistrar* registrar) {
    registrar->registerService(new SharePlugin(&registrar->engine()));
}

bool SharePlugin::shareFile(const QString& path) const {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace kesto::plugins
