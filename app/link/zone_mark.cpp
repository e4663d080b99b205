/*
 * Keeps a file's origin address in an extended attribute: writing throws on failure, while reading
 * turns each failure into an empty string.
 */
#include "link/zone_mark.h"

#include <sys/xattr.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "link/file_names.h"

namespace kesto {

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
    // Covers a missing attribute, an empty one and a value over 4096 bytes, which getxattr refuses
    // with ERANGE instead of cutting.
    if (n <= 0) return {};
    return QString::fromUtf8(buffer, qsizetype(n));
}

}  // namespace kesto
