#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include <QString>

namespace kesto::plugins {

// Hands a file or a text to the desktop's own handler.
class SharePlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "share";
    using QObject::QObject;
    bool shareFile(const QString& path) const;
};

void registerSharePlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
