#pragma once

// The mark that a downloaded file came from the server. Here it is the extended attribute
// "user.xdg.origin.url" with the file's server address (never a token), which file managers and
// browsers read as the file's origin.

#include <QString>
#include <exception>

namespace kesto {

inline constexpr char kOriginAttribute[] = "user.xdg.origin.url";

// Writes the mark, replacing an earlier one. Throws FileSystemError when the file system
// refuses user attributes.
void writeZoneIdentifier(const QString& path, const QString& origin);
// The origin address written into the mark, or empty when there is none.
QString readZoneIdentifier(const QString& path);

}  // namespace kesto
