// The main frame's workspace: the list pane and the routed content become the workspace's list
// and body blocks, the other blocks show a placeholder until their pieces exist.

#include <QLayout>

#include "core/bind.h"
#include "frame/layout_edit.h"
#include "frame/main_frame.h"
#include "frame/saved_layouts.h"
#include "frame/workspace_tree_view.h"
#include "ui/focus_swap_transition.h"
#include "ui/scaffolding.h"

namespace kesto {

void MainFrame::mountWorkspace() {
    workspace_ = new WorkspaceTreeView(
        [this](LayoutBlock block) -> QWidget* {
            if (block == LayoutBlock::list) return listSwap_;
            if (block == LayoutBlock::body) return contentSwap_;
            return new EmptyPane(layoutBlockLabel(block), QStringLiteral("이 칸은 아직 준비 중이에요"));
        },
        panes_);
    panes_->layout()->addWidget(workspace_);
    Container& c = container_;
    workspace_->setChangeCallback([&c](const WorkspaceLayout& layout) {
        auto& edit = c.read(layoutEditProvider.notifier());
        if (edit.editing()) edit.setLayout(layout);
        else c.read(currentLayoutProvider.notifier()).applyLayout(layout, LayoutWrite::automatic);
    });
    bindView(workspace_, c, displayedLayoutProvider, [w = workspace_](const WorkspaceLayout& layout) {
        w->setWorkspaceLayout(layout);
    });
}

void MainFrame::showWorkspace(bool home, bool editing) {
    workspace_->setEditing(editing);
    if (home) {
        // Home shows the content alone across the work area.
        if (contentSwap_->parentWidget() != panes_) {
            workspace_->releaseBlock(LayoutBlock::body);
            contentSwap_->setParent(panes_);
            panes_->layout()->addWidget(contentSwap_);
            contentSwap_->show();
        }
        workspace_->hide();
        return;
    }
    if (contentSwap_->parentWidget() == panes_) {
        panes_->layout()->removeWidget(contentSwap_);
        workspace_->restoreBlock(LayoutBlock::body, contentSwap_);
    }
    workspace_->show();
    workspace_->relayout();
}

}  // namespace kesto
