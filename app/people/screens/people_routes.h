#pragma once

// People's routes: the organisation chart's branch with its list pane, phone list page and workspace block,
// and the person page under the conversations.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addPeopleRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
