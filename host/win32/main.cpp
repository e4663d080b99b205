// kesto_v2.exe: one instance per Windows session, the main window with the engine inside,
// the message loop of the host thread.

#include <windows.h>
#include <objbase.h>

#include <memory>

#include "app_window.h"
#include "command_line.h"
#include "console.h"
#include "engine/host_names.h"
#include "host_rules.h"
#include "test_log.h"

using namespace kesto;
using namespace kesto::host;

namespace {

int finish(int code) {
    testLog("exit " + std::to_string(code));
    return code;
}

// A second start brings the first one's window forward, unless it is a start with the
// session ("--minimized" anywhere in its raw command line).
void bringFirstInstanceForward(const wchar_t* commandLine) {
    const bool activate = secondInstanceActivatesFirst(std::wstring_view(commandLine ? commandLine : L""));
    HWND first = nullptr;
    if (activate) {
        first = FindWindowW(wideFromAscii(kHostWindowClassName).c_str(), wideFromAscii(kMainWindowTitle).c_str());
        if (first) {
            ShowWindow(first, IsIconic(first) ? SW_RESTORE : SW_SHOW);
            SetForegroundWindow(first);
        }
    }
    testLog(std::string("second-instance activate ") + (activate ? "1" : "0") + " found " + (first ? "1" : "0"));
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE, wchar_t* commandLine, int showCommand) {
    // Kept until the process ends; created without ownership, only its existence counts.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, wideFromAscii(kSingleInstanceName).c_str());
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        bringFirstInstanceForward(commandLine);
        CloseHandle(mutex);
        return finish(0);
    }
    // No mutex at all: go on without the guard.

    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) attachDebugConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    std::vector<std::string> arguments = commandLineArguments();
    const bool minimized = isMinimizedStart(arguments);
    testLog(std::string("minimized ") + (minimized ? "1" : "0"));
    auto window = std::make_unique<AppWindow>(toolkit::Project::fromDataFolder(L"data", std::move(arguments)));
    window->setMinimized(minimized);
    if (!window->create(wideFromAscii(kMainWindowTitle), {10, 10}, {1280, 720})) {
        window.reset();
        return finish(1);  // COM stays initialised: the process ends here
    }
    window->setQuitOnClose(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {  // 0: WM_QUIT; -1: an error, no message
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    window->destroyWindow();
    CoUninitialize();
    window.reset();
    return finish(0);
}
