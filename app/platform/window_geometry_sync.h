#pragma once

// The main window's position, size and maximised state follow the user between PCs through the
// synced section "window"; the phone shape keeps the window phone-wide.

#include "core/state_container.h"

namespace kesto {

// Applies the stored geometry, saves every move or resize, resets the window when the section
// goes away (signing out). The desktop start-up keeps it alive for the whole run.
extern const BackgroundHolder windowGeometrySyncProvider;

}  // namespace kesto
