/*
 * Gives the host tests their shared tools: timed message pumping, temporary files, registry
 * values, trace reading and window checks. The waits run on the calling thread's own message
 * queue, so windows that thread owns keep working while a test waits. A trace object owns a
 * temporary folder and publishes its log path through the process environment; reading goes back
 * to the file each time. The entry point runs the tests and ends the process with their result.
 */
#include "test_support.h"

#include <cstdio>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "command_line.h"
#include "engine/host_names.h"

namespace kesto::test {

// The queue is drained before done() is asked, and done() is asked before the clock, so even a
// timeout of 0 handles waiting messages and checks once.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        // The 10 ms cap matters when done() depends on something that posts no message here, such
        // as a file's contents.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void pumpFor(int ms) { pumpUntil([] { return false; }, ms); }

std::wstring executableFolder() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring makeTempFolder() {
    static unsigned serial = 0;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        // An existing name makes create_directory return false, so the loop tries the next serial:
        // if 1 is left over, 2 is used. Other failures throw.
        auto folder = base / (L"kesto-host-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial));
        if (std::filesystem::create_directory(folder)) return folder.wstring();
    }
}

void removeFolder(const std::wstring& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void writeFile(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out << bytes;
}

std::vector<std::string> readLines(const std::wstring& path) {
    // Binary mode keeps a carriage return at a line's end. A file that can't be opened gives an
    // empty list.
    std::ifstream in{std::filesystem::path(path), std::ios::binary};
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void setUserDword(const wchar_t* key, const wchar_t* name, DWORD value) {
    // A failed assertion returns only from this helper; the calling test goes on unless it checks
    // for fatal failures.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof value), ERROR_SUCCESS);
}

void setUserString(const wchar_t* key, const wchar_t* name, const wchar_t* value) {
    // The size is in bytes and includes the terminator: "ab" gives (2 + 1) * 2 = 6.
    const DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t));
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, value, bytes), ERROR_SUCCESS);
}

void deleteUserValue(const wchar_t* key, const wchar_t* name) { RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name); }

// path_ is built from folder_, so folder_ must stay declared first in the class.
ScopedTestLog::ScopedTestLog() : folder_(makeTempFolder()), path_(folder_ + L"\\host.log") {
    SetEnvironmentVariableW(L"KESTO_HOST_TEST_LOG", path_.c_str());
}

ScopedTestLog::~ScopedTestLog() {
    SetEnvironmentVariableW(L"KESTO_HOST_TEST_LOG", nullptr);
    removeFolder(folder_);
}

long ScopedTestLog::count(const std::string& line) const {
    const auto all = lines();
    return static_cast<long>(std::count(all.begin(), all.end(), line));
}

void ScopedTestLog::clear() { DeleteFileW(path_.c_str()); }

HWND makeForegroundWindow() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KestoTestForeground";
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return nullptr;
    HWND w = CreateWindowExW(0, L"KestoTestForeground", L"test", WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(w, SW_SHOW);
    SetForegroundWindow(w);
    // Windows may refuse the foreground request, so the window is returned after at most two
    // seconds whether or not it got it.
    pumpUntil([w] { return GetForegroundWindow() == w; }, 2000);
    return w;
}

bool isAbove(HWND a, HWND b) {
    // The walk starts below a, so a window is not above itself.
    for (HWND w = GetWindow(a, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w == b) return true;
    return false;
}

std::wstring hostClassName() { return host::wideFromAscii(kHostWindowClassName); }

}  // namespace kesto::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // Under Wine a process that signed in over schannel sometimes spins at exit, in the libraries'
    // detach; the results are written, so the test ends here without it. The program's own exit
    // is checked by the tests that start it.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(rc));
    return rc;
}
