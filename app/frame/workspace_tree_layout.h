#pragma once

// Fitting the workspace tree into the window: minimum sizes, folding neighbouring panes into tab
// groups when the space is too small, sharing a split by weights with an optional fixed first
// child, the placing of panes, gaps and divider handles, the list width rule, and the rewrites
// that divider drags and tab choices make. Pure geometry, no widgets.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "core/workspace_layout.h"

namespace kesto {

// Cards: panes in cards 12 px apart, handles covering the gaps. Lines (editing): 1 px lines,
// handles 7 px wide centred on them.
enum class WorkspaceLook { cards, lines };
struct WorkspaceMetrics {
    double gap;
    double handle;
    double handleShift;  // how far a handle starts before its line
    static WorkspaceMetrics of(WorkspaceLook look);
};
inline constexpr double kTabStripHeight = 36;

QSizeF blockMinimumSize(LayoutBlock block);
// Of a tab group: the largest of its blocks' (the strip not counted); of a split: the children's
// minimum extents summed along the axis (the first raised to fixedFirst), the largest across.
QSizeF nodeMinimumSize(const LayoutNode& node);
// What the overflow rule compares with: a drawn tab group of two or more blocks adds its strip.
QSizeF drawnMinimumSize(const LayoutNode& node);
// The children's extents along the axis for a total extent; they may add up to more than it.
std::vector<double> splitChildExtents(const SplitNode& split, double total);
// The tree as drawn at the size: neighbours folded into tab groups where the minimum does not fit.
LayoutNode fitLayoutNode(const LayoutNode& node, QSizeF size);
// The widest the list pane may be at the available width (never below 232).
double listWidthLimit(double availableWidth);

struct PanePlacement {
    LayoutNode node;  // the drawn tab group (one block or several)
    QRectF slot;      // what the pane is given, clipped to its splits
    QRectF rect;      // where the pane is laid out: never below its minimum, anchored top left
};

struct HandlePlacement {
    QRectF rect;         // clipped to the split's bounds
    LayoutAxis axis;
    LayoutBlock before;  // the last block of the child before the handle
    LayoutBlock after;   // the first block of the child after it
    double sizeA = 0;    // the two children's allotments, gaps included
    double sizeB = 0;
    double lo = 0;       // the offsets that keep both at their minimum sizes
    double hi = 0;
    QString key() const { return QStringLiteral("layout-divider-") + layoutBlockName(before); }
};

struct WorkspacePlacement {
    LayoutNode fitted;
    std::vector<PanePlacement> panes;
    std::vector<HandlePlacement> handles;  // empty when something was folded
    bool operator==(const WorkspacePlacement&) const = default;
};
bool operator==(const PanePlacement& a, const PanePlacement& b);
bool operator==(const HandlePlacement& a, const HandlePlacement& b);

WorkspacePlacement placeWorkspace(const LayoutNode& root, QSizeF size, WorkspaceLook look, bool listWidthRule);

// A divider offset held within [lo, hi]; no move at all when the minima leave no room.
double clampDividerOffset(double offset, double lo, double hi);
// The layout captured at a drag's start rewritten for the handle between `before` and `after`
// moved by the (clamped) offset.
WorkspaceLayout rewriteForDividerDrag(const WorkspaceLayout& captured, const HandlePlacement& handle, double offset);
// Every tab group with exactly these blocks gets the active index; none when no group matched
// (a group made by folding).
std::optional<WorkspaceLayout> chooseTabInLayout(const WorkspaceLayout& layout, const std::vector<LayoutBlock>& blocks,
                                                 int index);

}  // namespace kesto
