#include "console.h"

#include <windows.h>
#include <cstdio>
#include <io.h>
#include <iostream>

#include "toolkit/engine.h"

namespace kesto::host {

void attachDebugConsole() {
    if (!AllocConsole()) return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    // A failed reopening leaves standard error on the console through standard output.
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    toolkit::resyncOutputStreams();
}

}  // namespace kesto::host
