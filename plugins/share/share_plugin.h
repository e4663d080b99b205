#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include "share/share_export.h"
#include <QString>

namespace kesto::plugins {

// Hands a file or a text to the desktop's own handler.
class KESTO_SHARE_API SharePlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "share";
    using QObject::QObject;
    bool shareFile(const QString& path) const;
};

KESTO_SHARE_API void registerSharePlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
