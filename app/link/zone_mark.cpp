#include "link/zone_mark.h"

#ifndef _WIN32
#include <sys/xattr.h>
#endif

#include <QFile>
#include <cerrno>
#include <cstring>

#include "link/file_names.h"

namespace kesto {

#ifdef _WIN32   // no mark on Windows yet: a file there reads as unmarked
void writeZoneIdentifier(const QString&, const QString&) {}
QString readZoneIdentifier(const QString&) { return {}; }
#else
void writeZoneIdentifier(const QString& path, const QString& origin) {
    const QByteArray native = QFile::encodeName(path);
    const QByteArray value = origin.toUtf8();
    if (::setxattr(native.constData(), kOriginAttribute, value.constData(), std::size_t(value.size()), 0) != 0)
        throw FileSystemError(QString::fromLocal8Bit(std::strerror(errno)), path);
}

QString readZoneIdentifier(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    char buffer[4096];
    const ssize_t n = ::getxattr(native.constData(), kOriginAttribute, buffer, sizeof buffer);
    if (n <= 0) return {};
    return QString::fromUtf8(buffer, qsizetype(n));
}
#endif

}  // namespace kesto
