// The shell's drop handle on Windows.
#include "file_drop/dropped_files.h"

#include <QMetaObject>
#include <vector>

#include <windows.h>

#include "file_drop/file_drop_plugin.h"

namespace kesto::plugins {

namespace {
extern "C" {
__declspec(dllimport) UINT WINAPI DragQueryFileW(HANDLE drop, UINT index, LPWSTR file, UINT size);
__declspec(dllimport) void WINAPI DragFinish(HANDLE drop);
}
constexpr UINT kCountQuery = 0xFFFFFFFF;
}  // namespace

QStringList droppedFilePaths(std::uintptr_t drop) {
    QStringList paths;
    const auto handle = reinterpret_cast<HANDLE>(drop);
    const UINT count = DragQueryFileW(handle, kCountQuery, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(handle, i, nullptr, 0);
        if (length == 0) continue;
        // Sized from the reported length: a long path is read whole.
        std::vector<wchar_t> buffer(length + 1, L'\0');
        const UINT read = DragQueryFileW(handle, i, buffer.data(), length + 1);
        if (read > 0) paths << QString::fromWCharArray(buffer.data(), int(read));
    }
    return paths;
}

void deliverShellDrop(FileDropPlugin& plugin, std::uintptr_t drop) {
    QStringList paths;
    try {
        paths = droppedFilePaths(drop);
    } catch (...) {
        DragFinish(reinterpret_cast<HANDLE>(drop));
        throw;
    }
    DragFinish(reinterpret_cast<HANDLE>(drop));
    if (paths.isEmpty()) return;
    QMetaObject::invokeMethod(
        &plugin, [p = &plugin, paths] { emit p->filesDropped(paths); }, Qt::QueuedConnection);
}

}  // namespace kesto::plugins
