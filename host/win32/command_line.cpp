#include "command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "host_rules.h"

namespace kesto::host {

std::vector<std::string> commandLineArguments() { return argumentsFromCommandLine(GetCommandLineW()); }

std::vector<std::string> argumentsFromCommandLine(const wchar_t* commandLine) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(commandLine, &count);
    if (!argv) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8FromUtf16(argv[i]));  // argv[0] is the program
    LocalFree(argv);
    return arguments;
}

std::string utf8FromUtf16(const wchar_t* utf16) {
    if (!utf16) return {};
    const int units = static_cast<int>(wcsnlen(utf16, kMaxArgumentUnits));
    if (units == 0) return {};
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, units, nullptr, 0, nullptr, nullptr);
    if (length == 0) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, units, utf8.data(), length, nullptr, nullptr) == 0)
        return {};
    return utf8;
}

std::wstring wideFromAscii(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace kesto::host
