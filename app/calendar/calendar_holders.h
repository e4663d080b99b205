#pragma once

#include "core/state_container.h"

namespace kesto {

// Refreshes the calendar state each time a chat session begins; the root view keeps it alive.
extern const BackgroundHolder calendarSessionRefreshProvider;

}  // namespace kesto
