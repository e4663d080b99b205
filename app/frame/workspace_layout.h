#pragma once

// The share of the workspace layout that routing needs before the main frame's editor exists.

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/state_container.h"

namespace kesto {

// Blocks of the workspace layout; these four are sections a location can name.
enum class LayoutBlock { approvals, notices, mail, calendar };

// A node of the split-and-tabs tree: a tabs node lists blocks, a split node lists child nodes.
struct LayoutNode {
    enum class Kind { tabs, split };
    Kind kind = Kind::tabs;
    std::vector<LayoutBlock> blocks;
    std::vector<LayoutNode> children;

    static LayoutNode tabs(std::vector<LayoutBlock> blocks) { return {Kind::tabs, std::move(blocks), {}}; }
    static LayoutNode split(std::vector<LayoutNode> children) { return {Kind::split, {}, std::move(children)}; }
    bool operator==(const LayoutNode&) const = default;
};

// The layout in force (the one being edited, else the stored current one). Until the frame's
// layouts exist it has no section panes, so every navigation is routed.
extern const Provider<LayoutNode> currentWorkspaceLayoutProvider;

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

// The entries of the more menu; an entry without a path has no route.
enum class MoreEntry { shortcuts, layoutEdit, about };
std::optional<QString> moreEntryPath(MoreEntry entry);
const std::vector<MoreEntry>& moreEntries();

}  // namespace kesto
