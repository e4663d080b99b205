#pragma once

// The workspace's tree of splits and tab groups: its values, its stored JSON form with the checks
// and repairs applied on reading, and the pure operations that remove, insert and move blocks.
// Nodes are immutable and shared: an operation reuses every subtree it did not change, and "the
// same node" means the same object.

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/json.h"
#include "core/state_container.h"

namespace kesto {

// Whether the workspace layout is used; the application's entry fixes it to true.
extern const Provider<bool> workspaceLayoutsEnabledProvider;

// The blocks a workspace can show, in display order; list and body are never removed.
enum class LayoutBlock { list, body, org, newChat, favorites, notices, approvals, mail, calendar, mine };
const std::vector<LayoutBlock>& allLayoutBlocks();
QString layoutBlockName(LayoutBlock block);   // the stored member name
QString layoutBlockLabel(LayoutBlock block);  // the label of heads and tabs
QString layoutBlockText(LayoutBlock block);   // for logs only
std::optional<LayoutBlock> layoutBlockByName(const QString& name);

// Where a block goes relative to the tab group of a target block; the arrow moves use the four
// sides as directions.
enum class DropArea { left, right, top, bottom, center };
enum class LayoutAxis { horizontal, vertical };

struct SplitNode;
struct TabsNode;

// One node, never empty: a split or a tab group, held by a shared pointer to an immutable value.
class LayoutNode {
public:
    LayoutNode(std::shared_ptr<const TabsNode> tabs);    // NOLINT: a tab group is a node
    LayoutNode(std::shared_ptr<const SplitNode> split);  // NOLINT: a split is a node
    const TabsNode* tabs() const { return tabs_.get(); }
    const SplitNode* split() const { return split_.get(); }
    // The very same object (what fixedFirst's rule asks about).
    bool sameObject(const LayoutNode& other) const { return tabs_ == other.tabs_ && split_ == other.split_; }
    // Deep equality of the values.
    bool operator==(const LayoutNode& other) const;

private:
    std::shared_ptr<const TabsNode> tabs_;
    std::shared_ptr<const SplitNode> split_;
};

struct TabsNode {
    std::vector<LayoutBlock> blocks;  // at least one
    int active = 0;
    bool operator==(const TabsNode&) const = default;
};

struct SplitNode {
    LayoutAxis axis = LayoutAxis::horizontal;
    std::vector<LayoutNode> children;
    std::vector<double> weights;         // one per child, relative sizes along the axis
    std::optional<double> fixedFirst;    // the first child's extent in logical pixels
    bool operator==(const SplitNode&) const = default;

    // A split with this one's axis and the given children; fixedFirst stays only when the new
    // first child is the very same node as the old one.
    LayoutNode withChildren(std::vector<LayoutNode> children, std::vector<double> weights) const;
};

LayoutNode makeTabs(std::vector<LayoutBlock> blocks, int active = 0);
LayoutNode makeSplit(LayoutAxis axis, std::vector<LayoutNode> children, std::vector<double> weights,
                     std::optional<double> fixedFirst = std::nullopt);

struct WorkspaceLayout {
    QString name;
    LayoutNode root;
    bool operator==(const WorkspaceLayout&) const = default;

    Json toJson() const;
    // None for anything malformed; never raises for a bad tree.
    static std::optional<WorkspaceLayout> fromJson(const Json& value);
};

const WorkspaceLayout& defaultWorkspaceLayout();  // "기본": [list] fixed at 300 | [body]
extern const QString kDefaultLayoutName;

Json layoutNodeToJson(const LayoutNode& node);

// A malformed node; it never leaves WorkspaceLayout::fromJson.
class LayoutFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Stored trees nested deeper than this are refused (the program itself never nests ten deep).
inline constexpr int kMaxLayoutDepth = 64;
std::optional<LayoutNode> parseLayoutNode(const Json& value, std::set<LayoutBlock>& used, int depth = 0);
std::optional<LayoutNode> tryParseLayoutNode(const Json& value, std::set<LayoutBlock>& used);

// The node's blocks in tree order.
std::vector<LayoutBlock> layoutSections(const LayoutNode& node);
bool nodeHasBlock(const LayoutNode& node, LayoutBlock block);
int countTabGroups(const LayoutNode& node);

std::optional<LayoutNode> removeBlockFromNode(const LayoutNode& node, LayoutBlock block);
std::optional<LayoutNode> normalizeLayoutNode(const LayoutNode& node);
std::optional<LayoutNode> removeBlockAndNormalize(const LayoutNode& node, LayoutBlock block);
LayoutNode insertBlockAtArea(const LayoutNode& node, LayoutBlock block, LayoutBlock target, DropArea area);
WorkspaceLayout moveBlockToArea(const WorkspaceLayout& layout, LayoutBlock block, LayoutBlock target, DropArea area);
WorkspaceLayout moveBlockByArrow(const WorkspaceLayout& layout, LayoutBlock block, DropArea direction);
WorkspaceLayout removeBlockFromLayout(const WorkspaceLayout& layout, LayoutBlock block);

// The enclosing scope of a pane in the workspace: gives the pane's block to everything inside.
class SectionPaneScope : public QWidget {
    Q_OBJECT
public:
    SectionPaneScope(LayoutBlock block, QWidget* child, QWidget* parent = nullptr);
    LayoutBlock block() const { return block_; }
    // The block of the pane around the widget; none outside panes.
    static std::optional<LayoutBlock> blockOf(const QWidget* widget);

private:
    LayoutBlock block_;
};

}  // namespace kesto
