#pragma once

// The calendar's branch and its workspace block.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addCalendarRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
