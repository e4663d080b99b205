#pragma once

// The settings' branch: "/settings" (the account section; on phones the start page), the page
// "내 정보" at "profile", one page per section, and the section list as the list pane.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addSettingsRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
