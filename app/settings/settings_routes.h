#pragma once

// The settings' branch: the account page first, the profile editor and one page per settings page.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addSettingsRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
