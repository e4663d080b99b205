#pragma once

// Helpers of the Windows host tests: message pumping, the trace file, temporary folders and
// the user's registry values that the host reads.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kesto::test {

inline constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// Pumps this thread's messages until done() holds or the time is up; answers done().
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
void pumpFor(int ms);

std::wstring executableFolder();
// A new empty folder under the temporary folder; removeFolder deletes it with its contents.
std::wstring makeTempFolder();
void removeFolder(const std::wstring& folder);
void writeFile(const std::wstring& path, const std::string& bytes);
std::vector<std::string> readLines(const std::wstring& path);

void setUserDword(const wchar_t* key, const wchar_t* name, DWORD value);
void setUserString(const wchar_t* key, const wchar_t* name, const wchar_t* value);
void deleteUserValue(const wchar_t* key, const wchar_t* name);

// Points the host's trace (KESTO_HOST_TEST_LOG) at a fresh file for the life of the object.
class ScopedTestLog {
public:
    ScopedTestLog();
    ~ScopedTestLog();
    const std::wstring& path() const { return path_; }
    std::vector<std::string> lines() const { return readLines(path_); }
    long count(const std::string& line) const;
    void clear();

private:
    std::wstring folder_;
    std::wstring path_;
};

// A plain visible top-level window of the test's own, to hold the foreground.
HWND makeForegroundWindow();
// True when a comes before b in the z-order of top-level windows.
bool isAbove(HWND a, HWND b);
std::wstring hostClassName();

}  // namespace kesto::test
