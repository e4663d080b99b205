#pragma once

// The frame's routes: the restoring page, the shell's view (the main frame), the more menu's
// branch, and the approvals' stand-ins until that feature has a folder of its own.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addFrameRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
