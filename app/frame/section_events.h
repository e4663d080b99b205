#pragma once

// The per-block location map of the workspace: the location a navigation handed to a block's
// pane, and the activation counters that bring a block to the front of its tab group.

#include <QString>
#include <any>
#include <map>

#include "core/state_container.h"
#include "frame/workspace_layout.h"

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

}  // namespace kesto
