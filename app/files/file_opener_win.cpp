// Opening and revealing files on Windows: the shell's open verb, and Explorer from the Windows
// folder. The shell's open call is declared here as the system documents it.
#include "files/file_opener.h"

#include <QDir>

#include <windows.h>

#include "core/known_folders.h"

namespace {

extern "C" {
__declspec(dllimport) HINSTANCE WINAPI ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                                     LPCWSTR directory, INT show);
}

}  // namespace

namespace kesto {

bool DesktopFileOpener::open(const QString& path) {
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    // The document itself, with no parameters: no command interpreter reads the name.
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

QCoro::Task<void> DesktopFileOpener::reveal(QString path) {
    const QString explorer = windowsSystemPath(QStringLiteral("explorer.exe"));
    if (!start_(explorer, {QStringLiteral("/select,") + QDir::toNativeSeparators(path)}))
        throw std::runtime_error("Explorer did not start");
    co_return;
}

}  // namespace kesto
