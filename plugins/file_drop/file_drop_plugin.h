#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include "file_drop/file_drop_export.h"
#include <QStringList>

namespace kesto::plugins {

// Files dropped on the main window, handed to whoever listens.
class KESTO_FILE_DROP_API FileDropPlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "file_drop";
    using QObject::QObject;
signals:
    void filesDropped(const QStringList& paths);
};

KESTO_FILE_DROP_API void registerFileDropPlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
