#include "file_selector/file_selector_plugin.h"
#include "engine/engine.h"
#include <QFileDialog>

namespace kesto::plugins {

void registerFileSelectorPlugin(kesto::engine::PluginRegistrar* registrar) {
    registrar->registerService(new FileSelectorPlugin(&registrar->engine()));
}

QStringList FileSelectorPlugin::openFiles(const QString& title, bool multiple) const {
    if (multiple) return QFileDialog::getOpenFileNames(nullptr, title);
    const QString one = QFileDialog::getOpenFileName(nullptr, title);
    return one.isEmpty() ? QStringList{} : QStringList{one};
}

QString FileSelectorPlugin::saveFile(const QString& title, const QString& suggestedName) const {
    return QFileDialog::getSaveFileName(nullptr, title, suggestedName);
}

}  // namespace kesto::plugins
