#pragma once

// The notices' branch: the notices screen and one notice, the section's phone list page and the
// notices block of the workspace.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addNoticesRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
