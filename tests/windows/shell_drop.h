#pragma once

// A drop handle as the shell makes one, for the tests of the windows that take WM_DROPFILES.

#include <QStringList>
#include <cstring>
#include <string>

#include <windows.h>

namespace kesto::test {

struct ShellDropHeader {   // DROPFILES: where the names start, the point, two flags
    DWORD files;
    POINT point;
    BOOL nonClient;
    BOOL wide;
};

// The header, then each name and a final terminator.
inline HGLOBAL makeShellDrop(const QStringList& paths) {
    std::wstring names;
    for (const QString& p : paths) names += p.toStdWString() + L'\0';
    names += L'\0';
    // No names: an empty one before the end, as the system's readers expect at least one.
    if (paths.isEmpty()) names += L'\0';
    const SIZE_T size = sizeof(ShellDropHeader) + names.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* header = static_cast<ShellDropHeader*>(GlobalLock(memory));
    header->files = sizeof(ShellDropHeader);
    header->wide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(ShellDropHeader), names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

}  // namespace kesto::test
