// The main frame's workspace: the list pane and the routed content become the workspace's list
// and body blocks, the other blocks show their pieces; while the layout is edited each block
// gets its edit frame and the edit bar stands under the top bar.

#include <QLayout>
#include <QPointer>
#include <QTimer>

#include "core/bind.h"
#include "core/router.h"
#include "frame_model/frame_sections.h"
#include "frame_model/layout_edit.h"
#include "frame/layout_edit_view.h"
#include "frame/main_frame.h"
#include "frame_model/saved_layouts.h"
#include "core/section_events.h"
#include "frame/workspace_pieces.h"
#include "frame/workspace_tree_view.h"
#include "ui/focus_swap_transition.h"
#include "ui/scaffolding.h"
#include "ui/toast.h"

namespace kesto {

void MainFrame::mountWorkspace() {
    Container& c = container_;
    workspace_ = new WorkspaceTreeView(
        [this](LayoutBlock block) -> QWidget* {
            if (block == LayoutBlock::list) return listSwap_;
            if (block == LayoutBlock::body) return contentSwap_;
            return makeWorkspacePiece(container_, block, path_);
        },
        panes_);
    workspace_->setBlockDecorator([&c](LayoutBlock block, QWidget* content) -> QWidget* {
        return new BlockEditFrame(c, block, content);
    });
    panes_->layout()->addWidget(workspace_);
    workspace_->setChangeCallback([&c](const WorkspaceLayout& layout) {
        auto& edit = c.read(layoutEditProvider.notifier());
        if (edit.editing()) edit.setLayout(layout);
        else c.read(currentLayoutProvider.notifier()).applyLayout(layout, LayoutWrite::automatic);
    });
    bindView(workspace_, c, displayedLayoutProvider, [w = workspace_](const WorkspaceLayout& layout) {
        w->setWorkspaceLayout(layout);
    });
    bindView(workspace_, c, sectionEventCountsProvider, [w = workspace_](const std::map<LayoutBlock, int>& counts) {
        w->setActivationCounters(counts);
    });
    // The load warning, whenever it is present, once the frame has been drawn.
    QPointer<MainFrame> self = this;
    auto warn = [self](const std::optional<QString>& warning) {
        if (!warning) return;
        QTimer::singleShot(0, self, [self, text = *warning] {
            if (self) showSnackMessage(self, text, std::nullopt);
        });
    };
    warn(c.read(layoutLoadWarningProvider));
    warningSubscription_ = c.listen(layoutLoadWarningProvider,
                                    [warn](const std::optional<QString>*, const std::optional<QString>& next) { warn(next); });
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

void MainFrame::showEditBar(bool editing) {
    if (editing && !editBar_) {
        editBar_ = new LayoutEditBar(container_, mainColumn_);
        static_cast<QBoxLayout*>(mainColumn_->layout())->insertWidget(1, editBar_);
        editBar_->show();
    } else if (!editing && editBar_) {
        editBar_->hide();
        editBar_->deleteLater();  // its buttons' clicks may still be on the stack
        editBar_ = nullptr;
    }
}

void MainFrame::focusBlocksForLocation(const QString& previous, const QString& next) {
    if (!workspace_ || previous == next) return;
    const std::optional<ShellSection> before = sectionGroupOfPath(previous);
    const std::optional<ShellSection> after = sectionGroupOfPath(next);
    const bool changed = after && after != before;
    const bool detail = locationSegments(next).size() >= 2;
    QPointer<MainFrame> self = this;
    // After the frame has been drawn; the block activated last is in front.
    QTimer::singleShot(0, this, [self, changed, detail] {
        if (!self) return;
        auto& events = self->container_.read(sectionEventsProvider.notifier());
        if (detail) {
            if (changed) events.bump(LayoutBlock::list);
            events.bump(LayoutBlock::body);
        } else {
            events.bump(LayoutBlock::body);
            if (changed) events.bump(LayoutBlock::list);
        }
    });
}

}  // namespace kesto
