// The internet zone of a downloaded file on Windows: its alternate data stream
// "Zone.Identifier", written with the file calls of the system.
#include "link/zone_mark.h"

#include <QDir>
#include <cstring>

#include <windows.h>

#include "link/file_names.h"

namespace kesto {

namespace {

// The stream of exactly this file: the path is the one the download created, never a name
// read from elsewhere, and the suffix is fixed.
std::wstring streamPath(const QString& path) {
    return (QDir::toNativeSeparators(path) + QString::fromLatin1(kZoneStreamSuffix)).toStdWString();
}

QString lastErrorText() {
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = n && text ? QString::fromWCharArray(text, int(n)).trimmed() : QString();
    if (text) LocalFree(text);
    return QStringLiteral("0x%1 %2").arg(code, 8, 16, QLatin1Char('0')).arg(message).trimmed();
}

// Whether the file's volume keeps named streams. Where it does not, "name:Zone.Identifier" is
// refused or, on Wine over a Unix file system, becomes a file of that name beside the download.
bool volumeHasNamedStreams(const std::wstring& file) {
    // No access asked: the handle only tells the volume, and opens while the file is in use.
    HANDLE h = CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD flags = 0;
    const bool ok = GetVolumeInformationByHandleW(h, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) != 0;
    CloseHandle(h);
    return ok && (flags & FILE_NAMED_STREAMS) != 0;
}

}  // namespace

void writeZoneIdentifier(const QString& path, const QString&) {
    // Opening "name:stream" creates the file "name" too: only a file that exists is marked.
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) throw FileSystemError(lastErrorText(), path);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw FileSystemError(QStringLiteral("not a file"), path);
    if (!volumeHasNamedStreams(file)) throw FileSystemError(QStringLiteral("the file system keeps no named streams"), path);
    const std::wstring stream = streamPath(path);
    HANDLE h = CreateFileW(stream.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw FileSystemError(lastErrorText(), path);
    const DWORD size = DWORD(std::strlen(kInternetZoneMark));
    DWORD written = 0;
    const bool ok = WriteFile(h, kInternetZoneMark, size, &written, nullptr) && written == size;
    const QString error = ok ? QString() : lastErrorText();
    CloseHandle(h);
    if (!ok) throw FileSystemError(error, path);
}

QString readZoneIdentifier(const QString& path) {
    if (!volumeHasNamedStreams(QDir::toNativeSeparators(path).toStdWString())) return {};
    const std::wstring stream = streamPath(path);
    HANDLE h = CreateFileW(stream.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    char buffer[4096];
    DWORD n = 0;
    const bool ok = ReadFile(h, buffer, sizeof buffer, &n, nullptr);
    CloseHandle(h);
    return ok ? QString::fromUtf8(buffer, qsizetype(n)) : QString();
}

}  // namespace kesto
