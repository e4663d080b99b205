#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kesto::host {

// The process's arguments as UTF-8, without the program path.
std::vector<std::string> commandLineArguments();
// The same for a given full command line (program path first), split by the shell's rules.
std::vector<std::string> argumentsFromCommandLine(const wchar_t* commandLine);

// UTF-16 to UTF-8. Absent or invalid input (an unpaired surrogate) gives an empty string;
// input is cut at kMaxArgumentUnits code units first.
std::string utf8FromUtf16(const wchar_t* utf16);

// For the fixed ASCII names shared with the application ("KESTO v2", the class name).
std::wstring wideFromAscii(std::string_view ascii);

}  // namespace kesto::host
