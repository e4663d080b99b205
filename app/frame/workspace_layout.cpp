/*
 * Holds the workspace's default layout, an empty tab node, the widget that marks which layout
 * block its content belongs to, and the routes of the "more" entries.
 */
#include "frame/workspace_layout.h"

#include <QVBoxLayout>

namespace kesto {

const Provider<LayoutNode> currentWorkspaceLayoutProvider{"currentWorkspaceLayoutProvider",
                                                          [](Ref&) { return LayoutNode::tabs({}); }};

SectionPaneScope::SectionPaneScope(LayoutBlock block, QWidget* child, QWidget* parent) : QWidget(parent), block_(block) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
}

// The walk starts at the widget itself and the nearest scope wins; null or no enclosing scope
// gives nullopt.
std::optional<LayoutBlock> SectionPaneScope::blockOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* scope = qobject_cast<const SectionPaneScope*>(w)) return scope->block();
    return std::nullopt;
}

std::optional<QString> moreEntryPath(MoreEntry entry) {
    switch (entry) {
    case MoreEntry::shortcuts: return QStringLiteral("/more/shortcuts");
    // Has no route, so callers must handle nullopt before navigating.
    case MoreEntry::layoutEdit: return std::nullopt;
    case MoreEntry::about: return QStringLiteral("/more/about");
    }
    return std::nullopt;
}

const std::vector<MoreEntry>& moreEntries() {
    static const std::vector<MoreEntry> all{MoreEntry::shortcuts, MoreEntry::layoutEdit, MoreEntry::about};
    return all;
}

}  // namespace kesto
