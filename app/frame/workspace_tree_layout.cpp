/*
 * Turns a layout tree and a window size into rectangles for panes and divider handles, and turns
 * drags and tab choices back into layouts. placeWorkspace first folds the tree with fitLayoutNode,
 * then a Placer walks the result and appends to the placement. Folding, placing and the list width
 * rule share one rule for dividing space, shareExtents, and one for minimum sizes,
 * nodeMinimumSize, so they agree on where each child ends. A HandlePlacement carries the sizes and
 * limits measured while placing, and rewriteForDividerDrag later needs them to convert pixels into
 * weights.
 */
#include "frame/workspace_tree_layout.h"

#include <algorithm>

namespace kesto {

WorkspaceMetrics WorkspaceMetrics::of(WorkspaceLook look) {
    // With lines, a divider at 300 covers 300 to 301 and its handle 297 to 304, three pixels to
    // either side. With cards, the handle covers exactly the 12 px gap.
    return look == WorkspaceLook::cards ? WorkspaceMetrics{12, 12, 0} : WorkspaceMetrics{1, 7, 3};
}

bool operator==(const PanePlacement& a, const PanePlacement& b) {
    return a.node == b.node && a.slot == b.slot && a.rect == b.rect;
}
// QRectF compares approximately, while the plain doubles here must match exactly.
bool operator==(const HandlePlacement& a, const HandlePlacement& b) {
    return a.rect == b.rect && a.axis == b.axis && a.before == b.before && a.after == b.after && a.sizeA == b.sizeA &&
           a.sizeB == b.sizeB && a.lo == b.lo && a.hi == b.hi;
}

namespace {
double along(QSizeF s, LayoutAxis axis) { return axis == LayoutAxis::horizontal ? s.width() : s.height(); }
double across(QSizeF s, LayoutAxis axis) { return axis == LayoutAxis::horizontal ? s.height() : s.width(); }
// The inverse of along and across: on the vertical axis, an extent of 100 along and 300 across
// gives a size 300 wide and 100 high.
QSizeF sized(LayoutAxis axis, double alongExtent, double acrossExtent) {
    return axis == LayoutAxis::horizontal ? QSizeF(alongExtent, acrossExtent) : QSizeF(acrossExtent, alongExtent);
}
QSizeF atLeast(QSizeF s, QSizeF min) { return {std::max(s.width(), min.width()), std::max(s.height(), min.height())}; }

// Child minimum extents along the axis; the first raised to fixedFirst when asked.
std::vector<double> minExtents(const std::vector<LayoutNode>& children, LayoutAxis axis, std::optional<double> fixedFirst) {
    std::vector<double> out;
    for (const LayoutNode& c : children) out.push_back(along(nodeMinimumSize(c), axis));
    // A fixed extent can raise the first child's minimum but not lower it: 200 asked for a list
    // that needs 280 gives 280.
    if (fixedFirst && !out.empty()) out[0] = std::max(out[0], *fixedFirst);
    return out;
}

// Shares the total by weight without letting a child fall below its minimum. With minima 100, 240,
// 100, weights 1, 1, 2 and a total of 600, the first pass gives 150, 150, 300. The second child is
// then pinned at 240, and the next pass shares the remaining 360 as 120 and 240. A fixed first
// child is pinned from the start at its entry in mins.
std::vector<double> shareExtents(const std::vector<double>& mins, const std::vector<double>& weights, bool firstFixed,
                                 double total) {
    std::vector<double> size = mins;
    std::vector<bool> fixed(mins.size(), false);
    if (firstFixed && !fixed.empty()) fixed[0] = true;
    for (;;) {
        double rest = total, sum = 0;
        for (std::size_t j = 0; j < size.size(); ++j) {
            if (fixed[j]) rest -= size[j];
            else sum += weights[j];
        }
        // No weight is left to share by, usually because every child is pinned. This also avoids
        // dividing by zero. The minima then stand even if they exceed the total: two children of
        // 240 in 300 give 480.
        if (sum <= 0) break;
        bool newlyFixed = false;
        for (std::size_t j = 0; j < size.size(); ++j) {
            if (fixed[j]) continue;
            size[j] = weights[j] * rest / sum;
            if (size[j] < mins[j]) {
                size[j] = mins[j];
                fixed[j] = true;
                newlyFixed = true;
            }
        }
        // A pinned child takes more than its share, so the others must be computed again. Each
        // repeat pins at least one more child, so the loop ends.
        if (!newlyFixed) break;
    }
    return size;
}

// An active index out of range falls back to the first block, and a split is represented by the
// first of its sections. The node must hold at least one block.
LayoutBlock activeBlockOf(const LayoutNode& node) {
    if (const TabsNode* t = node.tabs())
        return t->active >= 0 && t->active < int(t->blocks.size()) ? t->blocks[t->active] : t->blocks.front();
    return layoutSections(node).front();
}
}  // namespace

QSizeF blockMinimumSize(LayoutBlock block) {
    switch (block) {
    case LayoutBlock::body: return {188, 240};
    case LayoutBlock::list: return {280, 240};
    default: return {240, 160};
    }
}

// Gaps are not counted, because placing takes them out of the children's extents. List and body
// side by side need 280 + 188 = 468 by 240, but only 280 by 240 as one tab group, which is why
// folding gains room.
QSizeF nodeMinimumSize(const LayoutNode& node) {
    if (const TabsNode* t = node.tabs()) {
        QSizeF m(0, 0);
        for (LayoutBlock b : t->blocks) m = atLeast(m, blockMinimumSize(b));
        return m;
    }
    const SplitNode& s = *node.split();
    double sum = 0, cross = 0;
    for (double e : minExtents(s.children, s.axis, s.fixedFirst)) sum += e;
    for (const LayoutNode& c : s.children) cross = std::max(cross, across(nodeMinimumSize(c), s.axis));
    return sized(s.axis, sum, cross);
}

QSizeF drawnMinimumSize(const LayoutNode& node) {
    QSizeF m = nodeMinimumSize(node);
    // Only a tab group passed in directly gets the strip; a split containing such groups is
    // returned unchanged. List and body in one group come to 280 by 276.
    if (node.tabs() && node.tabs()->blocks.size() > 1) m.rheight() += kTabStripHeight;
    return m;
}

std::vector<double> splitChildExtents(const SplitNode& split, double total) {
    return shareExtents(minExtents(split.children, split.axis, split.fixedFirst), split.weights, split.fixedFirst.has_value(),
                        total);
}

// Only the extent along the split's own axis can cause folding here; the other direction is
// handled by nested splits on that axis. When nothing changes the node itself is returned, so that
// the sameObject test one level up sees an untouched child and the tree is not rebuilt.
LayoutNode fitLayoutNode(const LayoutNode& node, QSizeF size) {
    const SplitNode* s = node.split();
    if (!s) return node;
    const double a = along(size, s->axis);
    std::vector<LayoutNode> children = s->children;
    std::vector<double> weights = s->weights;
    std::optional<double> fixedFirst = s->fixedFirst;
    bool folded = false;
    auto minSum = [&] {
        double sum = 0;
        for (double e : minExtents(children, s->axis, fixedFirst)) sum += e;
        return sum;
    };
    // Folds one pair at a time until the minima fit or one child is left. With list, body and mail
    // at weights 3, 5, 2 in 600 px, the minima add up to 708. Mail is lightest, so body and mail
    // become one group needing 240, and 280 + 240 fits.
    while (children.size() >= 2 && minSum() > a) {
        // A fixed first child is sized in pixels, so its weight says nothing and it is passed
        // over. Among equal weights the earliest wins.
        std::size_t l = fixedFirst ? 1 : 0;
        for (std::size_t j = l + 1; j < children.size(); ++j)
            if (weights[j] < weights[l]) l = j;
        // The lightest child joins the one after it, or the one before it when it is last. A fixed
        // first child is therefore folded only when a single sibling remains.
        const std::size_t k = l == children.size() - 1 ? l - 1 : l;
        std::vector<LayoutBlock> blocks = layoutSections(children[k]);
        const std::vector<LayoutBlock> second = layoutSections(children[k + 1]);
        // The earlier child's active block stays active in the merged group. It has to be read
        // before children[k] is replaced.
        const LayoutBlock active = activeBlockOf(children[k]);
        blocks.insert(blocks.end(), second.begin(), second.end());
        const int activeIndex = int(std::find(blocks.begin(), blocks.end(), active) - blocks.begin());
        children[k] = makeTabs(std::move(blocks), activeIndex);
        // The merged group takes both weights, so the shares of the other children keep their
        // proportions.
        weights[k] += weights[k + 1];
        children.erase(children.begin() + long(k) + 1);
        weights.erase(weights.begin() + long(k) + 1);
        if (k == 0) fixedFirst.reset();
        folded = true;
    }
    // A split with one child has nothing to divide, so the child takes its place and is fitted to
    // the whole size.
    if (children.size() == 1) return fitLayoutNode(children.front(), size);
    const std::vector<double> extents =
        shareExtents(minExtents(children, s->axis, fixedFirst), weights, fixedFirst.has_value(), a);
    bool changed = folded;
    for (std::size_t j = 0; j < children.size(); ++j) {
        LayoutNode fitted = fitLayoutNode(children[j], sized(s->axis, extents[j], across(size, s->axis)));
        if (!fitted.sameObject(children[j])) changed = true;
        children[j] = std::move(fitted);
    }
    if (!changed) return node;
    return makeSplit(s->axis, std::move(children), std::move(weights), fixedFirst);
}

// Leaves 360 for the rest after a gap of 12. A width of 1000 allows 628, while 500 would leave
// only 128 and gets the floor of 232.
double listWidthLimit(double availableWidth) { return std::max(availableWidth - 12 - 360, 232.0); }

// ---- placing ---------------------------------------------------------------------------------------

namespace {
struct Placer {
    WorkspaceMetrics metrics;
    bool handles;
    WorkspacePlacement& out;

    // The pane is laid out at no less than its minimum, while the slot shows how much of it is
    // visible. In a small area the rect therefore reaches past the slot to the right or below.
    void pane(const LayoutNode& node, const QRectF& area, const QRectF& clip) {
        const QRectF rect(area.topLeft(), atLeast(area.size(), drawnMinimumSize(node)));
        out.panes.push_back(PanePlacement{node, area.intersected(clip), rect});
    }

    void node(const LayoutNode& n, const QRectF& area, const QRectF& clip) {
        const SplitNode* s = n.split();
        if (!s) {
            pane(n, area, clip);
            return;
        }
        // A split that is too small is laid out at its minimum too, and inner then cuts its
        // children back to the area it was really given.
        const QSizeF drawn = atLeast(area.size(), nodeMinimumSize(n));
        const QRectF bounds(area.topLeft(), drawn);
        const QRectF inner = clip.intersected(area);
        const std::vector<double> size = splitChildExtents(*s, along(drawn, s->axis));
        const double total = along(drawn, s->axis), cross = across(drawn, s->axis);
        auto rectAt = [&](double pos, double extent) {
            return s->axis == LayoutAxis::horizontal ? QRectF(bounds.x() + pos, bounds.y(), extent, cross)
                                                     : QRectF(bounds.x(), bounds.y() + pos, cross, extent);
        };
        double pos = 0;
        for (std::size_t j = 0; j < s->children.size(); ++j) {
            double extent = size[j];
            // The gap comes out of the front of every child after the first. With extents 280 and
            // 320 and a gap of 12, the first covers 0 to 280 and the second 292 to 600. The last
            // child takes whatever remains, so the row ends exactly at the total.
            if (j > 0) {
                pos += metrics.gap;
                extent = j + 1 == s->children.size() ? std::max(total - pos, 0.0) : std::max(size[j] - metrics.gap, 0.0);
            }
            node(s->children[j], rectAt(pos, extent), inner);
            pos += extent;
        }
        if (!handles) return;
        double p = 0;
        for (std::size_t j = 0; j + 1 < s->children.size(); ++j) {
            // Handles are placed from the allotments, not the drawn sizes; each running sum is the
            // point where a gap starts.
            p += size[j];
            HandlePlacement h;
            h.rect = rectAt(p - metrics.handleShift, metrics.handle).intersected(inner);
            h.axis = s->axis;
            h.before = layoutSections(s->children[j]).back();
            h.after = layoutSections(s->children[j + 1]).front();
            h.sizeA = size[j];
            h.sizeB = size[j + 1];
            // Every child after the first is drawn its allotment less the gap before it: the gap
            // counts, so a drag never draws a child below its minimum.
            h.lo = along(nodeMinimumSize(s->children[j]), s->axis) + (j > 0 ? metrics.gap : 0.0) - h.sizeA;
            // With list and body at 300 each and a gap of 12, lo is 280 - 300 = -20 and hi is 300
            // - 12 - 188 = 100.
            h.hi = h.sizeB - metrics.gap - along(nodeMinimumSize(s->children[j + 1]), s->axis);
            out.handles.push_back(h);
        }
    }
};
}  // namespace

WorkspacePlacement placeWorkspace(const LayoutNode& root, QSizeF size, WorkspaceLook look, bool listWidthRule) {
    WorkspacePlacement out{fitLayoutNode(root, size), {}, {}};
    // Folding merges groups, so a smaller count shows that the drawn tree differs from the given
    // one.
    const bool handles = countTabGroups(out.fitted) == countTabGroups(root);
    Placer placer{WorkspaceMetrics::of(look), handles, out};
    const QRectF all(QPointF(0, 0), size);
    const SplitNode* s = out.fitted.split();
    if (listWidthRule && s && s->axis == LayoutAxis::horizontal && s->children.size() >= 2 && s->children[0].tabs() &&
        s->children[0].tabs()->blocks == std::vector{LayoutBlock::list}) {
        const double w = size.width();
        const double limit = listWidthLimit(w);
        const double first = splitChildExtents(*s, w).front();
        // The rule only narrows the list. At a width of 700 the limit is 328, so a share of 350 is
        // cut to 328 and the rest gets 340 to 700. The list bypasses Placer::pane, which would
        // raise it to its minimum, and there is no handle between it and the rest.
        if (limit < first) {
            // Exactly the limit wide, below the list's own minimum where the window is narrow.
            const QRectF list(0, 0, limit, size.height());
            out.panes.push_back(PanePlacement{s->children[0], list, list});
            const LayoutNode rest =
                s->children.size() == 2
                    ? s->children[1]
                    : makeSplit(LayoutAxis::horizontal, std::vector<LayoutNode>(s->children.begin() + 1, s->children.end()),
                                std::vector<double>(s->weights.begin() + 1, s->weights.end()));
            placer.node(rest, QRectF(limit + 12, 0, std::max(w - limit - 12, 0.0), size.height()), all);
            return out;
        }
    }
    placer.node(out.fitted, all, all);
    return out;
}

// ---- rewrites ---------------------------------------------------------------------------------------

double clampDividerOffset(double offset, double lo, double hi) { return lo <= hi ? std::clamp(offset, lo, hi) : 0.0; }

namespace {
// The two blocks beside the handle identify its divider. If one child holds both, the divider lies
// deeper and the search continues there; the split where they part is the one to change. If either
// block is missing, the node comes back unchanged.
LayoutNode rewriteSplit(const LayoutNode& node, const HandlePlacement& h, double v) {
    const SplitNode* s = node.split();
    if (!s) return node;
    int a = -1, b = -1;
    for (std::size_t j = 0; j < s->children.size(); ++j) {
        if (nodeHasBlock(s->children[j], h.before)) a = int(j);
        if (nodeHasBlock(s->children[j], h.after)) b = int(j);
    }
    if (a < 0 || b < 0) return node;
    if (a == b) {
        std::vector<LayoutNode> children = s->children;
        children[a] = rewriteSplit(children[a], h, v);
        return makeSplit(s->axis, std::move(children), s->weights, s->fixedFirst);
    }
    std::vector<double> w = s->weights;
    std::optional<double> fixedFirst = s->fixedFirst;
    if (fixedFirst && a == 0) {
        // From now on every weight of this split is in pixels and the first child stops being fixed.
        const double scale = w[b] > 0 ? h.sizeB / w[b] : 1.0;
        // Scaling turns the weights into the pixels now on screen, so the other children keep
        // their sizes. With a fixed 280, weights 1 and 3 drawn as 250 and 750, and a move of 20,
        // the new weights are 300, 230 and 750.
        for (std::size_t j = 1; j < w.size(); ++j) w[j] *= scale;
        w[0] = h.sizeA + v;
        w[b] = h.sizeB - v;
        fixedFirst.reset();
    } else {
        // The pair's combined weight is kept, so the other children do not move. Two children of
        // 300 with weight 1 each, moved by 60, get 1.2 and 0.8.
        const double sum = w[a] + w[b];
        w[a] = (h.sizeA + v) * sum / (h.sizeA + h.sizeB);
        w[b] = sum - w[a];
    }
    return makeSplit(s->axis, s->children, std::move(w), fixedFirst);
}

// The blocks must match in order as well as content. The search goes on after a match, and matched
// is only ever set, so it reports a hit anywhere in the tree.
LayoutNode withActive(const LayoutNode& node, const std::vector<LayoutBlock>& blocks, int index, bool& matched) {
    if (const TabsNode* t = node.tabs()) {
        if (t->blocks != blocks) return node;
        matched = true;
        return makeTabs(t->blocks, index);
    }
    const SplitNode* s = node.split();
    std::vector<LayoutNode> children;
    for (const LayoutNode& c : s->children) children.push_back(withActive(c, blocks, index, matched));
    return makeSplit(s->axis, std::move(children), s->weights, s->fixedFirst);
}
}  // namespace

// The offset counts from the start of the drag and is applied to the layout captured there, so
// repeated calls during one drag do not add up.
WorkspaceLayout rewriteForDividerDrag(const WorkspaceLayout& captured, const HandlePlacement& handle, double offset) {
    const double v = clampDividerOffset(offset, handle.lo, handle.hi);
    return WorkspaceLayout{captured.name, rewriteSplit(captured.root, handle, v)};
}

std::optional<WorkspaceLayout> chooseTabInLayout(const WorkspaceLayout& layout, const std::vector<LayoutBlock>& blocks,
                                                 int index) {
    bool matched = false;
    LayoutNode root = withActive(layout.root, blocks, index, matched);
    // Without a match the rebuilt tree is dropped, and the caller can tell that there is nothing
    // to store.
    if (!matched) return std::nullopt;
    return WorkspaceLayout{layout.name, std::move(root)};
}

}  // namespace kesto
