#pragma once

// Layout editing mode's state as other holders read it: the edited layout and rail arrangement
// of a working copy that nothing stores before editing ends.

#include <QString>
#include <optional>

#include "core/state_container.h"
#include "frame/rail_menu_layout.h"
#include "frame/workspace_layout.h"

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

protected:
    void setEditState(std::optional<LayoutEditState> next) { setState(std::move(next)); }
};

// None: not editing.
extern const NotifierProvider<LayoutEditNotifier> layoutEditProvider;

}  // namespace kesto
