#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include "url_launcher/url_launcher_export.h"
#include <QUrl>

namespace kesto::plugins {

// Opens an address with the desktop's default handler.
class KESTO_URL_LAUNCHER_API UrlLauncherPlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "url_launcher";
    using QObject::QObject;
    bool launch(const QUrl& url) const;
};

KESTO_URL_LAUNCHER_API void registerUrlLauncherPlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
