// The shell's known folders on Windows. The one call is declared here as the system documents it.
#include "core/known_folders.h"

#include <QDir>

#include <windows.h>

namespace {

struct KestoFolderId {   // KNOWNFOLDERID
    unsigned long data1;
    unsigned short data2, data3;
    unsigned char data4[8];
};

extern "C" {
__declspec(dllimport) HRESULT WINAPI SHGetKnownFolderPath(const KestoFolderId* id, DWORD flags, HANDLE token, PWSTR* path);
__declspec(dllimport) void WINAPI CoTaskMemFree(void* memory);
}

// FOLDERID_RoamingAppData and FOLDERID_Downloads.
constexpr KestoFolderId kRoamingAppData{0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
constexpr KestoFolderId kDownloads{0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};

}  // namespace

namespace kesto {

QString knownFolder(KnownFolder folder) {
    // The configuration lives with the roaming application data on Windows.
    const KestoFolderId& id = folder == KnownFolder::downloads ? kDownloads : kRoamingAppData;
    PWSTR path = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(&id, 0, nullptr, &path);
    // The memory is the caller's even when the call fails.
    const QString result = SUCCEEDED(hr) && path ? QDir::fromNativeSeparators(QString::fromWCharArray(path)) : QString();
    CoTaskMemFree(path);
    return result;
}

}  // namespace kesto
