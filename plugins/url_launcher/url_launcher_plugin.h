#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include <QUrl>

namespace kesto::plugins {

// Opens an address with the desktop's default handler.
class UrlLauncherPlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "url_launcher";
    using QObject::QObject;
    bool launch(const QUrl& url) const;
};

void registerUrlLauncherPlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
