/*
 * Runs an editing session on a working copy of the layout and the rail arrangement. Starting
 * copies both from their holders, the edits replace the copy, and finishing writes both back.
 * Cancelling drops the copy and only repairs which layout is current. An empty state means not
 * editing, and most operations then return without effect.
 */
#include "frame_model/layout_edit.h"

#include "frame_model/frame_holders.h"
#include "frame_model/saved_layouts.h"
#include "settings_model/appearance_settings.h"
#include "settings_model/user_prefs.h"

namespace kesto {

const Provider<bool> layoutEditAvailableProvider{"layoutEditAvailableProvider", [](Ref& ref) {
    return ref.watch(workspaceLayoutsEnabledProvider) && ref.watch(screenShapeProvider) == ScreenLayoutShape::pc;
}};

const Provider<std::vector<LayoutBlock>> pieceCatalogProvider{"pieceCatalogProvider", [](Ref&) {
    return std::vector<LayoutBlock>{LayoutBlock::org,      LayoutBlock::favorites, LayoutBlock::newChat,   LayoutBlock::mine,
                                    LayoutBlock::calendar, LayoutBlock::notices,   LayoutBlock::approvals, LayoutBlock::mail};
}};

void LayoutEditNotifier::start(Container& container) {
    // A second start during editing would overwrite the working copy, so it is ignored.
    if (editing() || !container.read(layoutEditAvailableProvider)) return;
    LayoutEditState next;
    next.layout = container.read(currentLayoutProvider);
    // Kept apart from the layout so that cancel can still tell which layout editing began with.
    next.startName = next.layout.name;
    next.rail = container.read(storedRailMenuLayoutProvider);
    setState(std::move(next));
}

void LayoutEditNotifier::toggleRailOrderMode() {
    if (!state()) return;
    LayoutEditState next = *state();
    next.railOrderMode = !next.railOrderMode;
    setState(std::move(next));
}

void LayoutEditNotifier::resetRailOrder() {
    // The empty first argument leaves the edited layout alone; only the rail's order goes back to
    // the default.
    if (state()) update(std::nullopt, withDefaultRailOrder(state()->rail));
}

void LayoutEditNotifier::resetToDefaults() {
    if (state()) update(defaultWorkspaceLayout(), RailMenuLayout::defaults());
}

void LayoutEditNotifier::finish(Container& container) {
    if (!state()) return;
    // A copy, so that nothing the writes below set off can alter what is being stored.
    const LayoutEditState done = *state();
    container.read(currentLayoutProvider.notifier()).applyLayout(done.layout);
    container.read(userPrefsProvider.notifier()).setSection(PreferenceSection::rail, done.rail.toJson());
    // Editing ends after both writes, so whoever reacts to its end finds the new layout and rail
    // already handed over.
    setState(std::nullopt);
}

void LayoutEditNotifier::cancel(Container& container) {
    // Copied before the state is cleared, since the start name is needed afterwards.
    const std::optional<LayoutEditState> was = state();
    setState(std::nullopt);
    if (!was) return;
    auto& current = container.read(currentLayoutProvider.notifier());
    // The working copy was not applied, so an unchanged current name leaves nothing to undo.
    if (container.read(currentLayoutProvider).name == was->startName) return;
    const std::vector<WorkspaceLayout> saved = current.savedLayouts();
    // If editing began on "A" and the current layout is now "B", "A" is restored while it is still
    // among the saved layouts; otherwise the default layout is applied.
    const bool kept = std::any_of(saved.begin(), saved.end(), [&](const WorkspaceLayout& l) { return l.name == was->startName; });
    if (kept) current.restoreCurrentName(was->startName);
    else current.applyDefaultLayout();
}

}  // namespace kesto
