#pragma once

// Names of downloaded files: a server-given name made safe for every file system we write to,
// fitted to 255 bytes with a counter, and the target created exclusively so that nothing that
// is already there (a file or a link) is ever overwritten or followed.

#include <QFile>
#include <QString>
#include <memory>
#include <stdexcept>

namespace kesto {

// A failure of the file system (creating, writing, deleting).
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(const QString& message, const QString& path)
        : std::runtime_error((message + QStringLiteral(": ") + path).toStdString()), path_(path) {}
    const QString& path() const { return path_; }

private:
    QString path_;
};

// "^[A-Za-z0-9._-]{1,100}$", and neither "." nor "..": the only ids that may enter a path.
bool isValidFileId(const QString& id);
// The device names that a Windows file system refuses as file names (con, nul.tar.gz, COM¹ ...).
bool isReservedDeviceName(const QString& name);

// Invisible format characters dropped, forbidden ones replaced by "_", trailing dots and blanks
// and leading blanks removed, "파일" for nothing, "_" before a device name. On UTF-16 units.
QString sanitizeFileName(const QString& name);
// A sanitised name with the counter n (" (n)" before the extension) in at most 255 UTF-8 bytes.
QString fitFileName(const QString& name, int n);
// The text after the last "." in lower case; empty without a dot or with the dot at the end.
QString lowerExtensionOf(const QString& name);

// Creates folder/name exclusively, counting up (" (1)", " (2)" ...) while the path is taken.
// The file comes back open for writing. Throws FileSystemError.
std::unique_ptr<QFile> createUniqueFile(const QString& folder, const QString& name);

}  // namespace kesto
