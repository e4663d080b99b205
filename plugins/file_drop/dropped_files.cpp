#include "file_drop/dropped_files.h"

#include <QDir>

namespace kesto::plugins {

QStringList localPathsOf(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << QDir::toNativeSeparators(url.toLocalFile());
    return paths;
}

}  // namespace kesto::plugins
