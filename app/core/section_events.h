#pragma once

// The per-block location map of the workspace: the location a navigation handed to a block's
// pane, and the activation counters that bring a block to the front of its tab group; and the
// navigation that hands a location to the pane of its own section.

#include <QString>
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "core/state_container.h"
#include "core/workspace_layout.h"

class QWidget;

namespace kesto {

struct SectionTarget {
    QString location;
    std::any extra;
    int event = 0;  // the event number it was put with; the extra itself cannot be compared
    bool operator==(const SectionTarget& o) const { return location == o.location && event == o.event; }
};

// Section targets and event numbers: each pane takes its block's target when the number changes.
struct SectionEvents {
    std::map<LayoutBlock, SectionTarget> targets;
    std::map<LayoutBlock, int> counts;
    int counter = 0;  // shared by all sections
};

class SectionEventsNotifier : public Notifier<SectionEvents> {
public:
    SectionEventsNotifier() : Notifier(SectionEvents{}) {}
    // Stores the target for the block (replacing an earlier one), then bumps the block.
    void put(LayoutBlock block, const QString& location, std::any extra);
    void bump(LayoutBlock block);
};
extern const NotifierProvider<SectionEventsNotifier> sectionEventsProvider;
extern const Provider<std::map<LayoutBlock, SectionTarget>> sectionTargetsProvider;
// The activation counters the workspace's tab groups follow.
extern const Provider<std::map<LayoutBlock, int>> sectionEventCountsProvider;

// The block a location names by its first path segment ("approvals", "notices", "mail",
// "calendar", compared exactly); none for anything else.
std::optional<LayoutBlock> sectionOfPath(const QString& location);
// Every block of a layout tree (layoutSections gives them in order).
std::set<LayoutBlock> layoutSectionSet(const LayoutNode& node);
// The block that shows the location's section when the layout holds it; else none.
std::optional<LayoutBlock> badgeSectionOfPath(const LayoutNode& layout, const QString& location);

class Router;

// The main window's router as the screens below the route table reach it: the route table's
// router puts itself here when it is made; before that a navigation goes nowhere.
class ShellRouterHook {
public:
    void install(std::weak_ptr<Router> router) { router_ = std::move(router); }
    std::shared_ptr<Router> router() const { return router_.lock(); }

private:
    std::weak_ptr<Router> router_;
};
extern const Provider<std::shared_ptr<ShellRouterHook>> shellRouterHookProvider;

// Navigation of mail, calendar, organisation and approvals: inside a pane of the location's own
// section the pane takes it as a section event; anywhere else the router goes there.
void navigateInShell(QWidget* context, Container& container, const QString& location, std::any extra = {});

}  // namespace kesto
