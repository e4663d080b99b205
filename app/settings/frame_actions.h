#pragma once

// Actions the main frame runs from its controls.

#include <functional>

#include "core/state_container.h"
#include "frame_model/rail_menu_layout.h"

class QWidget;

namespace kesto {

enum class ShellSection;

// The press action of a rail entry, made when the rail builds it. The overlay copy of the rail
// (over the content on a narrow window) first closes itself; "DUDI" opens the intranet site;
// every other entry selects its section through the frame's callback.
std::function<void()> railEntryTap(RailMenuItem entry, QWidget* context, Container& container, bool overlay,
                                   std::function<void(ShellSection)> selectSection);
// The same press for the rail's entries that are sections without a menu item (home, more).
std::function<void()> railSectionTap(ShellSection section, QWidget* context, Container& container, bool overlay,
                                     std::function<void(ShellSection)> selectSection);

}  // namespace kesto
