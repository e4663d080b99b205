#pragma once

// The approvals' branch: the boxes page and one document, the section's phone list page and the
// approvals block of the workspace.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addApprovalsRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
