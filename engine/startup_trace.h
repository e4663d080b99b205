#pragma once

#include "engine/engine_export.h"

// Start-up marks for the start-up bench. With KESTO_STARTUP_TRACE set, each mark writes
// "startup: <name> <µs>" to standard error, the time read from the monotonic clock that the
// bench also reads before it launches the program. Without it a mark costs one flag test.
namespace kesto::engine {

KESTO_ENGINE_API void startupMark(const char* name);
KESTO_ENGINE_API bool startupTraced();

}  // namespace kesto::engine
