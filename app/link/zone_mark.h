#pragma once

// The mark that a downloaded file came from the server. On Linux it is the extended attribute
// "user.xdg.origin.url" with the file's server address (never a token), which file managers and
// browsers read as the file's origin. On Windows it is the internet zone: the alternate data
// stream "Zone.Identifier" of the file, which the shell reads before it runs or opens the file.

#include <QByteArray>
#include <QString>
#include <exception>

namespace kesto {

inline constexpr char kOriginAttribute[] = "user.xdg.origin.url";
// The stream's whole content on Windows: zone 3, the internet.
inline constexpr char kInternetZoneMark[] = "[ZoneTransfer]\r\nZoneId=3\r\n";
inline constexpr char kZoneStreamSuffix[] = ":Zone.Identifier";

// Writes the mark, replacing an earlier one. Throws FileSystemError when the file system
// refuses user attributes (Linux) or alternate data streams (Windows); `origin` is not part of
// the Windows mark.
void writeZoneIdentifier(const QString& path, const QString& origin);
// What the mark says: the origin address on Linux, the stream's text on Windows; empty when
// there is none.
QString readZoneIdentifier(const QString& path);

}  // namespace kesto
