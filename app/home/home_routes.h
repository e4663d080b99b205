#pragma once

// The home dashboard's branch.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addHomeRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
