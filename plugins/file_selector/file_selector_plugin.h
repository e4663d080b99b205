#pragma once

#include <QObject>

#include "engine/plugin_registrar.h"
#include "file_selector/file_selector_export.h"
#include <QStringList>

namespace kesto::plugins {

// Native open and save dialogs.
class KESTO_FILE_SELECTOR_API FileSelectorPlugin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "file_selector";
    using QObject::QObject;
    QStringList openFiles(const QString& title, bool multiple) const;
    QString saveFile(const QString& title, const QString& suggestedName) const;
};

KESTO_FILE_SELECTOR_API void registerFileSelectorPlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
