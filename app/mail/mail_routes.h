#pragma once

// Mail's branch: the mail screen, the compose form and the reader, and the mail block of the
// workspace.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addMailRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
