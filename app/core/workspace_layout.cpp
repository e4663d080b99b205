/*
 * Models a workspace as an immutable tree whose leaves are tab groups and whose inner nodes are
 * splits with one weight per child. Stored JSON is parsed into such a tree, dropping unknown and
 * repeated blocks, and edits build new trees that share their untouched nodes. A move takes the
 * block out, normalizes, inserts it beside or into the target's group and normalizes again; an
 * arrow move first picks a target and then does the same. Node identity matters throughout: it
 * tells an edit whether anything changed and whether a split keeps its fixed first size.
 */
#include "core/workspace_layout.h"

#include <QVBoxLayout>
#include <cmath>

namespace kesto {

// Reads false unless the container is given an override for this key.
const Provider<bool> workspaceLayoutsEnabledProvider{"workspaceLayoutsEnabledProvider", [](Ref&) { return false; }};

namespace {
struct BlockInfo {
    LayoutBlock block;
    const char* name;
    const char* label;
};
// Rows stand in the order of the enum's values, because info() indexes by position. A row out of
// place would give a block another block's name, and that name is what gets stored.
const BlockInfo kBlocks[] = {
    {LayoutBlock::list, "list", "목록"},          {LayoutBlock::body, "body", "본문"},
    {LayoutBlock::org, "org", "조직도"},          {LayoutBlock::newChat, "newChat", "새 대화"},
    {LayoutBlock::favorites, "favorites", "즐겨찾기"}, {LayoutBlock::notices, "notices", "공지"},
    {LayoutBlock::approvals, "approvals", "결재"}, {LayoutBlock::mail, "mail", "메일"},
    {LayoutBlock::calendar, "calendar", "캘린더"}, {LayoutBlock::mine, "mine", "DUDI"},
};
const BlockInfo& info(LayoutBlock block) { return kBlocks[int(block)]; }
}  // namespace

const std::vector<LayoutBlock>& allLayoutBlocks() {
    static const std::vector<LayoutBlock> all = [] {
        std::vector<LayoutBlock> out;
        for (const BlockInfo& i : kBlocks) out.push_back(i.block);
        return out;
    }();
    return all;
}
QString layoutBlockName(LayoutBlock block) { return QString::fromLatin1(info(block).name); }
QString layoutBlockLabel(LayoutBlock block) { return QString::fromUtf8(info(block).label); }
QString layoutBlockText(LayoutBlock block) { return QStringLiteral("LayoutBlock.") + layoutBlockName(block); }
// The match is exact and case-sensitive. An unknown name gives nullopt, which lets the parser skip
// a block it does not know instead of refusing the whole layout.
std::optional<LayoutBlock> layoutBlockByName(const QString& name) {
    for (const BlockInfo& i : kBlocks)
        if (name == QLatin1String(i.name)) return i.block;
    return std::nullopt;
}

// ---- values ------------------------------------------------------------------------------------

LayoutNode::LayoutNode(std::shared_ptr<const TabsNode> tabs) : tabs_(std::move(tabs)) {}
// Each constructor sets one of the two pointers. Code below tests tabs() and otherwise
// dereferences split() unchecked, so a node must never be made from a null pointer.
LayoutNode::LayoutNode(std::shared_ptr<const SplitNode> split) : split_(std::move(split)) {}

bool LayoutNode::operator==(const LayoutNode& other) const {
    // Copies of a node share one object, so this ends the comparison early for shared subtrees. A
    // tab group and a split are never equal.
    if (sameObject(other)) return true;
    if (tabs_ && other.tabs_) return *tabs_ == *other.tabs_;
    if (split_ && other.split_) return *split_ == *other.split_;
    return false;
}

LayoutNode makeTabs(std::vector<LayoutBlock> blocks, int active) {
    return LayoutNode(std::make_shared<const TabsNode>(TabsNode{std::move(blocks), active}));
}

// Children and weights are parallel lists and their lengths are not checked here. The tree walks
// below index weights by child position, so callers must add to both together.
LayoutNode makeSplit(LayoutAxis axis, std::vector<LayoutNode> children, std::vector<double> weights,
                     std::optional<double> fixedFirst) {
    return LayoutNode(
        std::make_shared<const SplitNode>(SplitNode{axis, std::move(children), std::move(weights), fixedFirst}));
}

LayoutNode SplitNode::withChildren(std::vector<LayoutNode> next, std::vector<double> nextWeights) const {
    // The fixed size belongs to the first child, not to the first position. It survives only while
    // the very same node object stays in front; a rebuilt or different first child drops it, so
    // another pane does not inherit the size.
    const bool keep = fixedFirst && !children.empty() && !next.empty() && next.front().sameObject(children.front());
    return makeSplit(axis, std::move(next), std::move(nextWeights), keep ? fixedFirst : std::nullopt);
}

const QString kDefaultLayoutName = QStringLiteral("기본");

const WorkspaceLayout& defaultWorkspaceLayout() {
    // Built on the first call and shared afterwards. The 300 given as fixedFirst stays with the
    // list group through edits that leave that group untouched and in front.
    static const WorkspaceLayout layout{
        kDefaultLayoutName,
        makeSplit(LayoutAxis::horizontal, {makeTabs({LayoutBlock::list}), makeTabs({LayoutBlock::body})}, {300.0, 960.0},
                  300.0)};
    return layout;
}

// ---- JSON --------------------------------------------------------------------------------------

Json layoutNodeToJson(const LayoutNode& node) {
    Json out = Json::object();
    if (const TabsNode* t = node.tabs()) {
        out["t"] = "tabs";
        Json blocks = Json::array();
        for (LayoutBlock b : t->blocks) blocks.push_back(json::sstr(layoutBlockName(b)));
        out["blocks"] = std::move(blocks);
        out["active"] = t->active;
        return out;
    }
    // A node without tabs is a split. The recursion writes children and weights in the same order,
    // which the parser relies on when it pairs them by index.
    const SplitNode& s = *node.split();
    out["t"] = "split";
    out["axis"] = s.axis == LayoutAxis::horizontal ? "h" : "v";
    Json children = Json::array();
    for (const LayoutNode& c : s.children) children.push_back(layoutNodeToJson(c));
    out["children"] = std::move(children);
    Json weights = Json::array();
    for (double w : s.weights) weights.push_back(double(w));
    out["weights"] = std::move(weights);
    // Left out when unset; the parser reads a missing entry and null alike as no fixed size.
    if (s.fixedFirst) out["fixedFirst"] = double(*s.fixedFirst);
    return out;
}

Json WorkspaceLayout::toJson() const {
    Json out = Json::object();
    out["version"] = 1;
    out["name"] = json::sstr(name);
    out["root"] = layoutNodeToJson(root);
    return out;
}

namespace {
// Weights and fixedFirst: finite and above zero, so that sharing space never divides by zero.
bool validSize(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() > 0; }
}  // namespace

// Throws LayoutFormatError for a malformed node, but returns nullopt for a well-formed one in
// which no usable block is left. The `used` set spans the whole tree, so a block named twice stays
// only where the depth-first walk meets it first.
std::optional<LayoutNode> parseLayoutNode(const Json& value, std::set<LayoutBlock>& used, int depth) {
    if (depth >= kMaxLayoutDepth) throw LayoutFormatError("layout nested too deep");
    if (!value.is_object()) throw LayoutFormatError("node is no object");
    const auto t = value.find("t");
    const std::string kind = t != value.end() && t->is_string() ? t->get<std::string>() : std::string();
    if (kind == "tabs") {
        const auto blocks = value.find("blocks");
        const auto active = value.find("active");
        if (blocks == value.end() || !blocks->is_array() || active == value.end() || !active->is_number_integer())
            throw LayoutFormatError("bad tabs node");
        // A stored index beyond 64 bits never matches a position.
        const std::optional<std::int64_t> stored = json::asInt(*active, std::numeric_limits<std::int64_t>::min(),
                                                               std::numeric_limits<std::int64_t>::max());
        std::vector<LayoutBlock> kept;
        std::optional<LayoutBlock> activeBlock;
        for (std::size_t j = 0; j < blocks->size(); ++j) {
            const Json& entry = (*blocks)[j];
            if (!entry.is_string()) continue;
            const std::optional<LayoutBlock> b = layoutBlockByName(json::qstr(entry.get<std::string>()));
            if (!b || used.count(*b)) continue;
            used.insert(*b);
            kept.push_back(*b);
            // The stored index counts the original entries, including those skipped, so the active
            // block is remembered by identity while filtering.
            if (stored && std::int64_t(j) == *stored) activeBlock = b;
        }
        if (kept.empty()) return std::nullopt;
        // Translates the active block into its place among the kept ones. With blocks mail, an
        // unknown name and org, and active 2, the kept list is mail and org and the index becomes
        // 1. If the active entry was dropped, the first tab is active.
        int index = 0;
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (activeBlock == kept[i]) index = int(i);
        return makeTabs(std::move(kept), index);
    }
    if (kind == "split") {
        const auto axisIt = value.find("axis");
        const std::string axisText = axisIt != value.end() && axisIt->is_string() ? axisIt->get<std::string>() : "";
        if (axisText != "h" && axisText != "v") throw LayoutFormatError("bad axis");
        const auto children = value.find("children");
        const auto weights = value.find("weights");
        if (children == value.end() || weights == value.end() || !children->is_array() || !weights->is_array() ||
            children->size() != weights->size())
            throw LayoutFormatError("bad children or weights");
        std::optional<double> fixedFirst;
        if (const auto ff = value.find("fixedFirst"); ff != value.end() && !ff->is_null()) {
            if (!validSize(*ff)) throw LayoutFormatError("bad fixedFirst");
            fixedFirst = ff->get<double>();
        }
        // Shares are weight over sum: a sum past the largest double leaves every pane without size.
        double sum = 0;
        // All weights are checked before the children are read, so a bad weight rejects the layout
        // even where its child would have been dropped.
        for (const Json& w : *weights) {
            if (!validSize(w)) throw LayoutFormatError("bad weight");
            sum += w.get<double>();
        }
        if (!std::isfinite(sum)) throw LayoutFormatError("weights too large");
        std::vector<LayoutNode> kept;
        std::vector<double> keptWeights;
        // Records whether child 0 is kept, since fixedFirst was stored for that child. Without it
        // the size would pass to the next survivor.
        bool firstSurvived = false;
        for (std::size_t j = 0; j < children->size(); ++j) {
            std::optional<LayoutNode> child = parseLayoutNode((*children)[j], used, depth + 1);
            if (!child) continue;
            if (j == 0) firstSurvived = true;
            kept.push_back(std::move(*child));
            keptWeights.push_back((*weights)[j].get<double>());
        }
        if (kept.empty()) return std::nullopt;
        // A lone survivor takes the place of its split, so the split's weight list and fixed size
        // go with it. Every split returned from here has at least two children.
        if (kept.size() == 1) return kept.front();
        return makeSplit(axisText == "h" ? LayoutAxis::horizontal : LayoutAxis::vertical, std::move(kept),
                         std::move(keptWeights), firstSurvived ? fixedFirst : std::nullopt);
    }
    throw LayoutFormatError("unknown node kind");
}

// Turns a format error into nullopt. Blocks entered in `used` before the error stay there, so the
// set describes a tree only when a node is returned.
std::optional<LayoutNode> tryParseLayoutNode(const Json& value, std::set<LayoutBlock>& used) {
    try {
        return parseLayoutNode(value, used);
    } catch (const LayoutFormatError&) {
        return std::nullopt;
    }
}

std::optional<WorkspaceLayout> WorkspaceLayout::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto version = value.find("version");
    // Compared as a number, so both 1 and 1.0 are accepted.
    if (version == value.end() || !version->is_number() || version->get<double>() != 1.0) return std::nullopt;
    const auto name = value.find("name");
    if (name == value.end() || !name->is_string()) return std::nullopt;
    const auto root = value.find("root");
    if (root == value.end()) return std::nullopt;
    std::set<LayoutBlock> used;
    std::optional<LayoutNode> node = tryParseLayoutNode(*root, used);
    // After a successful parse `used` holds exactly the blocks kept in the tree, so it can answer
    // for both required blocks without another walk.
    if (!node || !used.count(LayoutBlock::list) || !used.count(LayoutBlock::body)) return std::nullopt;
    return WorkspaceLayout{json::qstr(name->get<std::string>()), std::move(*node)};
}

// ---- reading the tree --------------------------------------------------------------------------

std::vector<LayoutBlock> layoutSections(const LayoutNode& node) {
    // Lists every tab, not just the active ones, depth first in child order. Arrow moves depend on
    // that order to find the first or last block of a neighbour.
    if (const TabsNode* t = node.tabs()) return t->blocks;
    std::vector<LayoutBlock> out;
    for (const LayoutNode& child : node.split()->children) {
        const std::vector<LayoutBlock> blocks = layoutSections(child);
        out.insert(out.end(), blocks.begin(), blocks.end());
    }
    return out;
}

bool nodeHasBlock(const LayoutNode& node, LayoutBlock block) {
    if (const TabsNode* t = node.tabs()) return std::find(t->blocks.begin(), t->blocks.end(), block) != t->blocks.end();
    for (const LayoutNode& child : node.split()->children)
        if (nodeHasBlock(child, block)) return true;
    return false;
}

int countTabGroups(const LayoutNode& node) {
    if (node.tabs()) return 1;
    int n = 0;
    for (const LayoutNode& child : node.split()->children) n += countTabGroups(child);
    return n;
}

// ---- operations --------------------------------------------------------------------------------

std::optional<LayoutNode> removeBlockFromNode(const LayoutNode& node, LayoutBlock block) {
    // Returns the very same node when the block is not inside, and nullopt when nothing remains.
    // The result may hold a split with a single child, which normalizeLayoutNode then collapses.
    if (const TabsNode* t = node.tabs()) {
        const auto it = std::find(t->blocks.begin(), t->blocks.end(), block);
        if (it == t->blocks.end()) return node;
        const int removed = int(it - t->blocks.begin());
        std::vector<LayoutBlock> blocks = t->blocks;
        blocks.erase(blocks.begin() + removed);
        if (blocks.empty()) return std::nullopt;
        // Removing a tab before the active one shifts the index so the same tab stays active: with
        // three tabs and active 2, removing tab 0 gives 1. Removing the active tab selects the one
        // that moves into its place, or the new last one through the clamp.
        int active = removed < t->active ? t->active - 1 : t->active;
        active = std::clamp(active, 0, int(blocks.size()) - 1);
        return makeTabs(std::move(blocks), active);
    }
    const SplitNode& s = *node.split();
    std::vector<LayoutNode> children;
    std::vector<double> weights;
    bool changed = false;
    for (std::size_t j = 0; j < s.children.size(); ++j) {
        std::optional<LayoutNode> c = removeBlockFromNode(s.children[j], block);
        // Identity is enough here, because an untouched child comes back as the same object.
        // Returning `node` itself when nothing changed passes that signal on to the parent.
        if (!c || !c->sameObject(s.children[j])) changed = true;
        if (!c) continue;
        children.push_back(std::move(*c));
        weights.push_back(s.weights[j]);
    }
    if (!changed) return node;
    if (children.empty()) return std::nullopt;
    return s.withChildren(std::move(children), std::move(weights));
}

// Collapses splits with one child and merges a split into a parent of the same axis. Children are
// normalized first, so an inner split has no further split of its own axis among its children and
// one level of merging is enough.
std::optional<LayoutNode> normalizeLayoutNode(const LayoutNode& node) {
    if (node.tabs()) return node;
    const SplitNode& s = *node.split();
    std::vector<LayoutNode> children;
    std::vector<double> weights;
    for (std::size_t j = 0; j < s.children.size(); ++j) {
        std::optional<LayoutNode> c = normalizeLayoutNode(s.children[j]);
        if (!c) continue;
        const SplitNode* inner = c->split();
        if (inner && inner->axis == s.axis) {
            // The inner weights are scaled to fill the outer child's weight: an inner split
            // weighing 600 with weights 1 and 2 becomes two children of 200 and 400.
            double sum = 0;
            for (double w : inner->weights) sum += w;
            for (std::size_t k = 0; k < inner->children.size(); ++k) {
                children.push_back(inner->children[k]);
                // The share first: the product of two large weights would pass the largest double.
                weights.push_back(sum > 0 ? s.weights[j] * (inner->weights[k] / sum) : s.weights[j]);
            }
            continue;
        }
        children.push_back(std::move(*c));
        weights.push_back(s.weights[j]);
    }
    if (children.empty()) return std::nullopt;
    if (children.size() == 1) return children.front();
    // Every remaining split is rebuilt as a new object, so the fixed size lasts only when the
    // first child is a tab group, which is returned as it is.
    return s.withChildren(std::move(children), std::move(weights));
}

// A tree without the block comes back as it was, not normalized. Nullopt means the block was the
// only one.
std::optional<LayoutNode> removeBlockAndNormalize(const LayoutNode& node, LayoutBlock block) {
    if (!nodeHasBlock(node, block)) return node;
    const std::optional<LayoutNode> removed = removeBlockFromNode(node, block);
    if (!removed) return std::nullopt;
    return normalizeLayoutNode(*removed);
}

// Expects a tree that does not yet hold `block`, since nothing here looks for a second copy.
// Without the target in it, the node is returned unchanged.
LayoutNode insertBlockAtArea(const LayoutNode& node, LayoutBlock block, LayoutBlock target, DropArea area) {
    if (const TabsNode* t = node.tabs()) {
        if (!nodeHasBlock(node, target)) return node;
        // A centre drop adds the block as the last tab and activates it. An edge drop sets the
        // block beside the target's whole group, not beside the single tab.
        if (area == DropArea::center) {
            std::vector<LayoutBlock> blocks = t->blocks;
            blocks.push_back(block);
            const int active = int(blocks.size()) - 1;
            return makeTabs(std::move(blocks), active);
        }
        const LayoutAxis axis =
            area == DropArea::left || area == DropArea::right ? LayoutAxis::horizontal : LayoutAxis::vertical;
        const LayoutNode added = makeTabs({block});
        const bool first = area == DropArea::left || area == DropArea::top;
        return makeSplit(axis, first ? std::vector{added, node} : std::vector{node, added}, {1.0, 1.0});
    }
    const SplitNode& s = *node.split();
    std::vector<LayoutNode> children;
    std::vector<double> weights;
    bool changed = false;
    for (std::size_t j = 0; j < s.children.size(); ++j) {
        const LayoutNode& child = s.children[j];
        // Only the first child holding the target is changed; all others are carried over as the
        // same objects.
        if (changed || !nodeHasBlock(child, target)) {
            children.push_back(child);
            weights.push_back(s.weights[j]);
            continue;
        }
        changed = true;
        LayoutNode result = insertBlockAtArea(child, block, target, area);
        const SplitNode* rs = result.split();
        // A group split along this split's own axis adds its two halves as direct children, each
        // with half the weight. Dropping mail to the right of body in the default layout gives
        // list 300, body 480 and mail 480, and list keeps its fixed size.
        if (child.tabs() && rs && rs->axis == s.axis) {
            for (const LayoutNode& c : rs->children) {
                children.push_back(c);
                weights.push_back(s.weights[j] * 1.0 / 2.0);
            }
        } else {
            children.push_back(std::move(result));
            weights.push_back(s.weights[j]);
        }
    }
    if (!changed) return node;
    return s.withChildren(std::move(children), std::move(weights));
}

WorkspaceLayout moveBlockToArea(const WorkspaceLayout& layout, LayoutBlock block, LayoutBlock target, DropArea area) {
    // Dropping a block on itself has to stop here, because the removal would take the target away
    // too.
    if (block == target || !nodeHasBlock(layout.root, target)) return layout;
    // Removal comes before insertion so that the block never stands in the tree twice. A block
    // that is not in the layout passes through unchanged, so the same call also adds new blocks.
    const std::optional<LayoutNode> r = removeBlockAndNormalize(layout.root, block);
    if (!r || !nodeHasBlock(*r, target)) return layout;
    const std::optional<LayoutNode> next = normalizeLayoutNode(insertBlockAtArea(*r, block, target, area));
    if (!next) return layout;
    return WorkspaceLayout{layout.name, *next};
}

namespace {
using TabsPath = std::vector<std::pair<const SplitNode*, int>>;

// On success `path` holds the splits from the root down to the group, each with the index of the
// child taken. The pointers lead into the caller's tree and are valid only while it lives.
const TabsNode* findBlockTabsPath(const LayoutNode& node, LayoutBlock block, TabsPath& path) {
    if (const TabsNode* t = node.tabs()) return nodeHasBlock(node, block) ? t : nullptr;
    const SplitNode* s = node.split();
    for (std::size_t j = 0; j < s->children.size(); ++j) {
        path.emplace_back(s, int(j));
        if (const TabsNode* found = findBlockTabsPath(s->children[j], block, path)) return found;
        // Takes back the step into a child without the block, so that no dead branch stays in the
        // path.
        path.pop_back();
    }
    return nullptr;
}
}  // namespace

WorkspaceLayout moveBlockByArrow(const WorkspaceLayout& layout, LayoutBlock block, DropArea direction) {
    if (direction == DropArea::center) return layout;
    TabsPath path;
    const TabsNode* group = findBlockTabsPath(layout.root, block, path);
    if (!group) return layout;
    const LayoutAxis axis =
        direction == DropArea::left || direction == DropArea::right ? LayoutAxis::horizontal : LayoutAxis::vertical;
    const int d = direction == DropArea::right || direction == DropArea::bottom ? 1 : -1;
    std::optional<LayoutBlock> target;
    // Within a shared group the block splits off from its own tabs. Which other tab is the target
    // makes no difference, since an edge drop applies to the group as a whole.
    if (group->blocks.size() > 1) {
        for (LayoutBlock b : group->blocks)
            if (b != block) target = b;
    } else {
        // Looks from the nearest split outwards for one along the arrow's axis with a neighbour on
        // that side. Going left or up takes the neighbour's last block, otherwise its first.
        // Moving body left in the default layout finds list at index 0 and yields body and list
        // with weights 1 and 1.
        for (auto it = path.rbegin(); it != path.rend() && !target; ++it) {
            const auto [split, index] = *it;
            const int n = index + d;
            if (split->axis != axis || n < 0 || n >= int(split->children.size())) continue;
            const std::vector<LayoutBlock> blocks = layoutSections(split->children[n]);
            target = d < 0 ? blocks.back() : blocks.front();
        }
        // With no neighbour along the axis, the nearest split across it supplies a sibling: the
        // next child, or the previous one for the last child. Moving body up in the default layout
        // picks list and puts body above it. This needs splits of at least two children, as
        // parsing and normalizing leave them.
        for (auto it = path.rbegin(); it != path.rend() && !target; ++it) {
            const auto [split, index] = *it;
            if (split->axis == axis) continue;
            const int n = index + 1 < int(split->children.size()) ? index + 1 : index - 1;
            target = layoutSections(split->children[n]).front();
        }
    }
    // Nothing to move against, as for list moved left in the default layout, where it is already
    // at the edge and no vertical split exists.
    if (!target) return layout;
    return moveBlockToArea(layout, block, *target, direction);
}

WorkspaceLayout removeBlockFromLayout(const WorkspaceLayout& layout, LayoutBlock block) {
    // List and body stay in place because fromJson refuses a layout that lacks either of them.
    if (block == LayoutBlock::list || block == LayoutBlock::body || !nodeHasBlock(layout.root, block)) return layout;
    const std::optional<LayoutNode> r = removeBlockAndNormalize(layout.root, block);
    if (!r) return layout;
    return WorkspaceLayout{layout.name, *r};
}

// ---- panes ---------------------------------------------------------------------------------------

SectionPaneScope::SectionPaneScope(LayoutBlock block, QWidget* child, QWidget* parent) : QWidget(parent), block_(block) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the child to the layout also makes this widget its parent, which is what lets blockOf
    // climb from the child to this scope. A null child leaves the pane empty.
    if (child) layout->addWidget(child);
}

// Starts at the widget itself and climbs its parents, so the innermost scope wins when scopes are
// nested. A null widget, or one outside every scope, gives nullopt.
std::optional<LayoutBlock> SectionPaneScope::blockOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* scope = qobject_cast<const SectionPaneScope*>(w)) return scope->block();
    return std::nullopt;
}

}  // namespace kesto
