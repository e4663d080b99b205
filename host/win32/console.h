#pragma once

namespace kesto::host {

// Opens a new console and points standard output and standard error at it.
void attachDebugConsole();

}  // namespace kesto::host
