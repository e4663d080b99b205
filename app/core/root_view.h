#pragma once

#include "core/state_container.h"

class QWidget;

namespace kesto {

// The view start-up mounts in the main window.
QWidget* makeRootView(Container& container);

}  // namespace kesto
