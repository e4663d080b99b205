#pragma once

// Layout editing mode's state as other holders read it: the edited layout and rail arrangement
// of a working copy that nothing stores before editing ends.

#include <QString>
#include <optional>
#include <vector>

#include "core/state_container.h"
#include "frame_model/rail_menu_layout.h"
#include "core/workspace_layout.h"

namespace kesto {

struct LayoutEditState {
    bool railOrderMode = false;
    WorkspaceLayout layout = defaultWorkspaceLayout();  // the edited layout
    QString startName;
    RailMenuLayout rail;     // the edited rail arrangement
    bool operator==(const LayoutEditState&) const = default;
};

class LayoutEditNotifier : public Notifier<std::optional<LayoutEditState>> {
public:
    LayoutEditNotifier() : Notifier(std::nullopt) {}
    bool editing() const { return state().has_value(); }
    // While editing: the edited layout and/or rail arrangement replaced (a missing one stays);
    // not editing: nothing.
    void update(std::optional<WorkspaceLayout> layout, std::optional<RailMenuLayout> rail = std::nullopt);
    void setLayout(WorkspaceLayout layout) { update(std::move(layout)); }
    void moveEditedBlockByArrow(LayoutBlock block, DropArea direction);
    void removeBlockFromEditedLayout(LayoutBlock block);

    // Starts from the current layout and the stored rail arrangement; nothing while editing or
    // where editing is not offered.
    void start(Container& container);
    void toggleRailOrderMode();
    void resetRailOrder();
    // The default layout and rail arrangement (nothing hidden); the mode and start name stay.
    void resetToDefaults();
    // Stores the edited layout as the current one and the rail section (even unchanged); ends editing.
    void finish(Container& container);
    // Ends editing first, then makes the start layout current again when a save moved it.
    void cancel(Container& container);

protected:
    void setEditState(std::optional<LayoutEditState> next) { setState(std::move(next)); }
};

// None: not editing.
extern const NotifierProvider<LayoutEditNotifier> layoutEditProvider;
// Editing is offered with workspace layouts on and the pc screen shape.
extern const Provider<bool> layoutEditAvailableProvider;
// The blocks the pieces tray can offer, in its order (never list or body).
extern const Provider<std::vector<LayoutBlock>> pieceCatalogProvider;

}  // namespace kesto
