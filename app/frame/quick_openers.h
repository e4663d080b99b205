#pragma once

// The full search page, opened from the phone top bar, the phone menu and the shortcuts.

#include <QCoroTask>
#include <QWidget>

#include "core/state_container.h"

namespace kesto {

// Pushes the full-window search page (the route "global-search") unless it is open already;
// completes when it closes.
QCoro::Task<void> openGlobalSearchPage(QWidget* context, Container& container);

}  // namespace kesto
