// The shell's open verb on Windows, declared here as the system documents it.
#include "url_launcher/shell_launch.h"

#include <windows.h>

namespace kesto::plugins {

namespace {
extern "C" {
__declspec(dllimport) HINSTANCE WINAPI ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                                     LPCWSTR directory, INT show);
}
}  // namespace

bool shellOpenAddress(const QString& address) {
    const std::wstring text = address.toStdWString();
    // Results above 32 mean the shell took it.
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

}  // namespace kesto::plugins
