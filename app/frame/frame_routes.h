#pragma once

// The frame's routes: the restoring page, the shell's view (the main frame) and the more menu's
// branch with its list pane.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addFrameRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
