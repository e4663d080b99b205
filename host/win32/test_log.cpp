/*
 * Appends lines to a trace file named by an environment variable and renders string lists in
 * quoted form. The variable is read on each call, so a change applies from the next line.
 */
#include "test_log.h"

#include <windows.h>
#include <cstdio>

namespace kesto::host {

void testLog(const std::string& line) {
    wchar_t path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"KESTO_HOST_TEST_LOG", path, MAX_PATH);
    // Zero means unset or empty; MAX_PATH or more means the buffer was too small and holds no
    // usable path.
    if (n == 0 || n >= MAX_PATH) return;
    // Opened per line: several processes may append to one file.
    FILE* f = _wfopen(path, L"ab");
    if (!f) return;
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
}

std::string quotedList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (unsigned char c : items[i]) {
            if (c == '"' || c == '\\') out += '\\', out += char(c);
            else if (c < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", c);
                out += hex;
            } else out += char(c);
        }
        out += '"';
    }
    return out + "]";
}

}  // namespace kesto::host
