#pragma once

// People's routes: the organisation chart's branch, the person page under the conversations and
// the notices' branch.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addPeopleRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
