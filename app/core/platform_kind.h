#pragma once

#include "core/state_container.h"

namespace kesto {

enum class PlatformKind { android, web, windows };

// The build's platform; this desktop build answers as the Windows build does.
extern const Provider<PlatformKind> platformKindProvider;

}  // namespace kesto
