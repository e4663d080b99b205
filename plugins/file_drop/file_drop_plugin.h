#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include <QStringList>

namespace kesto::plugins {

// Files dropped on the main window, handed to whoever listens.
class FileDropPlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "file_drop";
    using QObject::QObject;
signals:
    void filesDropped(const QStringList& paths);
};

void registerFileDropPlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
