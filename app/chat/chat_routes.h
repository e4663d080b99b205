#pragma once

// Chat's routes: the room-opening page, the two room branches, the conversations branch, the chat
// list as the list pane of the three and the pop-out window's page.

#include "core/route_registry.h"
#include "core/state_container.h"

namespace kesto {

void addChatRoutes(RouteRegistry& routes, Container& container);

}  // namespace kesto
