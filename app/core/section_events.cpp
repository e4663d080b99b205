/*
 * Keeps the latest location handed to each layout block, with numbered activation events, and
 * decides whether a navigation becomes such an event or goes to the router. navigateInShell()
 * compares the pane around the calling widget with the section the location names; on a match
 * put() stores the target and bumps the block. Derived holders expose targets and counts
 * separately.
 */
#include "core/section_events.h"

#include "core/router.h"

namespace kesto {

// The target carries the number bump() is about to hand out: at counter 4 it is stored with event
// 5, then bump() makes both the counter and the block's count 5. Storing it first means it is in
// place when the count changes.
void SectionEventsNotifier::put(LayoutBlock block, const QString& location, std::any extra) {
    SectionEvents next = state();
    next.targets[block] = SectionTarget{location, std::move(extra), next.counter + 1};
    setState(std::move(next));
    bump(block);
}

// A count is the number of the block's last event, not a tally, so the highest count marks the
// block activated last.
void SectionEventsNotifier::bump(LayoutBlock block) {
    SectionEvents next = state();
    next.counts[block] = ++next.counter;
    setState(std::move(next));
}

const NotifierProvider<SectionEventsNotifier> sectionEventsProvider{
    "sectionEventsProvider", [](Ref&) { return std::make_shared<SectionEventsNotifier>(); }};
const Provider<std::map<LayoutBlock, SectionTarget>> sectionTargetsProvider{
    "sectionTargetsProvider", [](Ref& ref) { return ref.watch(sectionEventsProvider).targets; }};
const Provider<std::map<LayoutBlock, int>> sectionEventCountsProvider{
    "sectionEventCountsProvider", [](Ref& ref) { return ref.watch(sectionEventsProvider).counts; }};

std::optional<LayoutBlock> sectionOfPath(const QString& location) {
    const QStringList segs = locationSegments(location);
    const QString first = segs.isEmpty() ? QString() : segs.first();
    if (first == QLatin1String("approvals")) return LayoutBlock::approvals;
    if (first == QLatin1String("notices")) return LayoutBlock::notices;
    if (first == QLatin1String("mail")) return LayoutBlock::mail;
    if (first == QLatin1String("calendar")) return LayoutBlock::calendar;
    return std::nullopt;
}

std::set<LayoutBlock> layoutSectionSet(const LayoutNode& node) {
    const std::vector<LayoutBlock> blocks = layoutSections(node);
    return {blocks.begin(), blocks.end()};
}

std::optional<LayoutBlock> badgeSectionOfPath(const LayoutNode& layout, const QString& location) {
    const std::optional<LayoutBlock> block = sectionOfPath(location);
    if (block && nodeHasBlock(layout, *block)) return block;
    return std::nullopt;
}

const Provider<std::shared_ptr<ShellRouterHook>> shellRouterHookProvider{
    "shellRouterHookProvider", [](Ref&) { return std::make_shared<ShellRouterHook>(); }};

void navigateInShell(QWidget* context, Container& container, const QString& location, std::any extra) {
    const std::optional<LayoutBlock> pane = SectionPaneScope::blockOf(context);
    // Two empty optionals compare equal, so pane is tested first; otherwise *pane could be read
    // while empty.
    if (pane && pane == sectionOfPath(location)) {
        container.read(sectionEventsProvider.notifier()).put(*pane, location, std::move(extra));
        return;
    }
    if (const std::shared_ptr<Router> router = container.read(shellRouterHookProvider)->router())
        router->go(location, std::move(extra));
}

}  // namespace kesto
