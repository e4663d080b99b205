#pragma once

// The session's routes: the login screen and the required password change.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addSessionRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
