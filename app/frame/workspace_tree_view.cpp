/*
 * Draws a placed workspace tree as live widgets. Changes of layout, edit mode or size go through
 * relayout(), which computes a new placement, makes panes and handles again only if their
 * structure differs, and then sets geometry. Block widgets outlive the panes: they wait under a
 * hidden parent while panes are replaced, then move into the new ones. Tab taps and divider drags
 * come back as a rewritten layout that is stored, laid out and then reported through the change
 * callback. Each tab group shares a memory object with the view, so a choice made in it survives
 * the group being made again.
 */
#include "frame/workspace_tree_view.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/pane_activity.h"
#include "ui/palette.h"
#include "ui/scaffolding.h"
#include "ui/theme.h"

namespace kesto {

namespace {
// Edges rounded one by one, so neighbouring panes meet without a seam or an overlap.
QRect snapped(const QRectF& r) {
    // The width comes from the rounded edges, not from rounding r.width(). A pane from 100.4 to
    // 200.8 becomes left 100 and width 101, ending at 201, where a neighbour starting at 200.8
    // begins; a rounded width of 100 would leave a gap.
    const int left = int(std::lround(r.left())), top = int(std::lround(r.top()));
    return QRect(left, top, int(std::lround(r.right())) - left, int(std::lround(r.bottom())) - top);
}

// One tab of a workspace tab group: the label at 13 px, bold and in the active colour with a 2 px
// line under it when active.
class BlockTab : public QAbstractButton {
public:
    BlockTab(LayoutBlock block, QWidget* parent) : QAbstractButton(parent), label_(layoutBlockLabel(block)) {
        setObjectName(QStringLiteral("layout-tab-") + layoutBlockName(block));
        setAccessibleName(label_);
        // A click must not toggle anything by itself: the active mark comes only from
        // TabGroupView::refresh() through setActive().
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);  // repainted as the pointer comes and goes
    }
    void setActive(bool active) {
        // refresh() calls this on every tab, so this exit limits the repaint to the tabs whose
        // state changed.
        if (active == active_) return;
        active_ = active;
        updateGeometry();
        update();
    }
    bool active() const { return active_; }
    QSize sizeHint() const override {
        const QFont f = themeOf(this).font(TextRole::labelLarge);
        // One pixel shorter than the strip, whose last row is the border line.
        return {int(std::ceil(QFontMetricsF(f).horizontalAdvance(label_))) + 28, int(kTabStripHeight) - 1};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const AppPalette& pal = AppPalette::of(this);
        // isDown() also covers a press held from the keyboard, when the pointer may be elsewhere.
        if (isDown() || underMouse()) p.fillRect(rect(), pal.hoverFill);
        p.setFont(themeOf(this).font(KitText::secondary, {}, active_ ? 700 : 400));
        p.setPen(active_ ? pal.accent : pal.textSecondary);
        p.drawText(QRectF(0, 0, width(), height() - 2), Qt::AlignCenter, label_);
        if (active_) p.fillRect(QRectF(0, height() - 2, width(), 2), pal.accent);
    }

private:
    QString label_;
    bool active_ = false;
};

// The strip's 1 px bottom border in the divider colour.
class TabStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRectF(0, height() - 1, width(), 1), AppPalette::of(this).divider);
    }
};
}  // namespace

// ---- ResizeHandle ------------------------------------------------------------------------------------

ResizeHandle::ResizeHandle(LayoutAxis axis, StartCallback start, QWidget* parent)
    : QWidget(parent), axis_(axis), start_(std::move(start)) {
    setCursor(axis == LayoutAxis::horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    // Qt fills no background here, so what the parent painted under the handle shows through.
    setAttribute(Qt::WA_NoSystemBackground);
}

// Fetches a new handler for each drag, so the owner can capture its state at that moment. With no
// callback, or an empty handler, the drag runs on without effect and dragging() stays false.
void ResizeHandle::dragStart() {
    total_ = 0;
    handler_ = start_ ? start_() : Handler();
}

// Passes on the running sum, not the step: deltas 3, 4 and -2 reach the handler as 3, 7 and 5. The
// owner can then compute each step from the state at the drag's start.
void ResizeHandle::dragUpdate(double delta) {
    total_ += delta;
    if (handler_) handler_(total_);
}

void ResizeHandle::dragEnd() { handler_ = nullptr; }

void ResizeHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Global coordinates, because the handle itself moves as the layout follows the drag and local
    // positions would shift with it.
    lastPos_ = axis_ == LayoutAxis::horizontal ? event->globalPosition().x() : event->globalPosition().y();
    dragStart();
    event->accept();
}

void ResizeHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    const double pos = axis_ == LayoutAxis::horizontal ? event->globalPosition().x() : event->globalPosition().y();
    const double delta = pos - lastPos_;
    lastPos_ = pos;
    // Movement purely across the handle's axis gives 0 and is dropped.
    if (delta != 0) dragUpdate(delta);
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
    dragEnd();
    QWidget::mouseReleaseEvent(event);
}

// ---- TabGroupView ----------------------------------------------------------------------------------

int activeTabIndex(const TabGroupMemory& memory, const TabsNode& node) {
    // The group's own choice outranks the node's active index, but only while that block is still
    // in the node; otherwise the choice is passed over, not erased.
    if (memory.localChoice) {
        const auto it = std::find(node.blocks.begin(), node.blocks.end(), *memory.localChoice);
        if (it != node.blocks.end()) return int(it - node.blocks.begin());
    }
    // An active index of 5 with three blocks gives 2. The inner max keeps the upper bound at 0 for
    // an empty node, since std::clamp needs low <= high; the 0 returned then points at no block.
    return std::clamp(node.active, 0, std::max(int(node.blocks.size()) - 1, 0));
}

// Makes one tab per block, in node order. The contents arrive later through setContents(), so the
// refresh at the end only marks the active tab.
TabGroupView::TabGroupView(LayoutNode node, std::shared_ptr<TabGroupMemory> memory, SelectCallback select, QWidget* parent)
    : QWidget(parent), node_(std::move(node)), memory_(std::move(memory)), select_(std::move(select)) {
    setObjectName(QStringLiteral("layout-tabs"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* stripFrame = new TabStrip(this);
    stripFrame->setFixedHeight(int(kTabStripHeight));
    auto* stripCol = new QVBoxLayout(stripFrame);
    // The bottom margin keeps the scroll area off the row where TabStrip paints its border.
    stripCol->setContentsMargins(0, 0, 0, 1);
    strip_ = new QScrollArea(stripFrame);
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setWidgetResizable(true);
    strip_->viewport()->setAutoFillBackground(false);
    strip_->setStyleSheet(QStringLiteral("background: transparent"));
    // Made without a parent: setWidget() below hands it to the scroll area, which then owns it.
    tabRow_ = new QWidget;
    tabLayout_ = new QHBoxLayout(tabRow_);
    tabLayout_->setContentsMargins(4, 0, 4, 0);
    tabLayout_->setSpacing(0);
    // Reads the stored node through this->node(), because the parameter hides the method and has
    // already been moved from.
    for (std::size_t i = 0; i < this->node().blocks.size(); ++i) {
        auto* tab = new BlockTab(this->node().blocks[i], tabRow_);
        // The captured index stays right only while the node keeps the same blocks in the same
        // order. The tabs are never rebuilt here; relayout() makes a new group when the block list
        // changes.
        connect(tab, &QAbstractButton::clicked, this, [this, i] { tapTab(int(i)); });
        tabLayout_->addWidget(tab);
        tabs_.push_back(tab);
    }
    tabLayout_->addStretch(1);
    strip_->setWidget(tabRow_);
    stripCol->addWidget(strip_);
    col->addWidget(stripFrame);
    stackHost_ = new QWidget(this);
    stack_ = new QStackedLayout(stackHost_);
    stack_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(stackHost_, 1);
    refresh();
}

// Worked out on each call and stored nowhere, so the memory and the node are the only sources of
// the active tab.
int TabGroupView::activeIndex() const { return activeTabIndex(*memory_, node()); }

// Null means the block is not in this group, which tabGroupOf() uses as its membership test.
QAbstractButton* TabGroupView::tab(LayoutBlock block) const {
    for (std::size_t i = 0; i < node().blocks.size(); ++i)
        if (node().blocks[i] == block) return tabs_[i];
    return nullptr;
}

// Finds the block here with the highest counter above the remembered one. With 5 remembered and
// counters A 5, B 7, C 6, B is raised and 7 is remembered. Of two equal counters the earlier tab
// wins, because the comparison is strict.
void TabGroupView::setInputs(LayoutNode node, const std::map<LayoutBlock, int>& counters) {
    node_ = std::move(node);
    std::optional<std::size_t> raised;
    int raisedCounter = memory_->highestCounter;
    for (std::size_t i = 0; i < this->node().blocks.size(); ++i) {
        const auto it = counters.find(this->node().blocks[i]);
        const int c = it == counters.end() ? 0 : it->second;
        if (c > raisedCounter) {
            raised = i;
            raisedCounter = c;
        }
    }
    // Taken afresh over the whole map, blocks of other groups included. A block must therefore
    // pass the highest counter of the last call, not just its own, to come forward.
    int highest = 0;
    for (const auto& [block, c] : counters) highest = std::max(highest, c);
    memory_->highestCounter = highest;
    // A raised block that is already in front leaves no local choice, so the node's active index
    // keeps its say.
    if (raised && int(*raised) != activeIndex()) memory_->localChoice = this->node().blocks[*raised];
    refresh();
}

void TabGroupView::setContents(const std::vector<QWidget*>& contents) {
    // Held weakly: these widgets can move to another pane or be destroyed while this group still
    // exists.
    contents_.assign(contents.begin(), contents.end());
    for (QWidget* w : contents) stack_->addWidget(w);
    refresh();
}

// A true answer means the layout now holds the index, so the local choice has to go or it would
// keep outranking it. Otherwise the choice is kept as a block, not an index, so it still fits if
// the order differs.
void TabGroupView::tapTab(int index) {
    if (index < 0 || index >= int(node().blocks.size())) return;
    if (select_ && select_(index)) memory_->localChoice.reset();
    else memory_->localChoice = node().blocks[index];
    // The owner's relayout may already have refreshed this group while the old local choice still
    // stood; this pass shows the final state.
    refresh();
}

void TabGroupView::refresh() {
    const int active = activeIndex();
    for (std::size_t i = 0; i < tabs_.size(); ++i) static_cast<BlockTab*>(tabs_[i])->setActive(int(i) == active);
    // Marked before the switch: the views inside read it when they are hidden or shown.
    for (std::size_t i = 0; i < contents_.size(); ++i) PaneActivityScope::set(contents_[i], {int(i) == active, false});
    // The contents are still empty during the constructor's refresh, and an entry turns null when
    // its widget is destroyed.
    if (active < int(contents_.size()) && contents_[active]) stack_->setCurrentWidget(contents_[active]);
}

// ---- WorkspaceTreeView --------------------------------------------------------------------------------

WorkspaceTreeView::WorkspaceTreeView(BlockBuilder builder, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), layout_(defaultWorkspaceLayout()),
      placement_{defaultWorkspaceLayout().root, {}, {}} {
    setObjectName(QStringLiteral("workspace-tree"));
    // Must exist before the first blockContent() call, which uses it as the parent of new blocks.
    parking_ = new QWidget(this);
    parking_->hide();
    repaintOnPaletteChange(this);
}

WorkspaceTreeView::~WorkspaceTreeView() = default;

QWidget* WorkspaceTreeView::blockContent(LayoutBlock block) {
    // A std::map reference stays valid when other keys are inserted, so the builder or decorator
    // may ask for another block meanwhile. An empty slot, new or with its widget destroyed, leads
    // to a build.
    QPointer<QWidget>& slot = blocks_[block];
    if (!slot) {
        QWidget* content = builder_ ? builder_(block) : nullptr;
        auto* scope = new SectionPaneScope(block, content, parking_);
        scope->setObjectName(QStringLiteral("block-") + layoutBlockName(block));
        // Kept apart from the slot, which may hold a decorator's wrapper: lending content out
        // needs the scope inside it.
        scopes_[block] = scope;
        // Runs only at this first build, so a decorator set later does not reach blocks that
        // already exist.
        slot = decorator_ ? decorator_(block, scope) : scope;
        if (slot != scope) slot->setParent(parking_);
    }
    return slot;
}

// Takes the content out and leaves its scope standing in the pane. Returns null when the block was
// never built or its scope's layout is empty, as after an earlier release. The content returned
// has no parent, so the caller holds it until restoreBlock().
QWidget* WorkspaceTreeView::releaseBlock(LayoutBlock block) {
    auto it = scopes_.find(block);
    if (it == scopes_.end() || !it->second) return nullptr;
    auto* scope = static_cast<SectionPaneScope*>(it->second.data());
    QWidget* content = scope->layout()->count() ? scope->layout()->itemAt(0)->widget() : nullptr;
    if (content) scope->layout()->removeWidget(content);
    if (content) content->setParent(nullptr);
    return content;
}

void WorkspaceTreeView::restoreBlock(LayoutBlock block, QWidget* content) {
    // Called for its effect: it makes sure scopes_ has the entry that is cast and used below.
    blockContent(block);
    auto* scope = static_cast<SectionPaneScope*>(scopes_[block].data());
    // Content that is already home is not added to the layout a second time.
    if (!content || content->parentWidget() == scope) return;
    scope->layout()->addWidget(content);
    content->show();
}

void WorkspaceTreeView::setWorkspaceLayout(const WorkspaceLayout& layout) {
    // An owner that answers the change callback by setting the same layout again stops here, so
    // the two do not loop.
    if (layout == layout_) return;
    layout_ = layout;
    relayout();
}

// Always leads to a rebuild, because the content sits in a card outside editing and bare in the
// slot while editing.
void WorkspaceTreeView::setEditing(bool editing) {
    if (editing == editing_) return;
    editing_ = editing;
    relayout();
}

void WorkspaceTreeView::setActivationCounters(std::map<LayoutBlock, int> counters) {
    if (counters == counters_) return;
    counters_ = std::move(counters);
    // Only tab groups care about counters, and placement does not depend on them, so no relayout
    // is needed. panes_ and placement_.panes run in parallel by index.
    for (std::size_t i = 0; i < panes_.size() && i < placement_.panes.size(); ++i)
        if (panes_[i].group) panes_[i].group->setInputs(placement_.panes[i].node, counters_);
}

std::vector<ResizeHandle*> WorkspaceTreeView::handles() const { return handles_; }

TabGroupView* WorkspaceTreeView::tabGroupOf(LayoutBlock block) const {
    for (const Pane& pane : panes_)
        if (pane.group && pane.group->tab(block)) return pane.group;
    return nullptr;
}

void WorkspaceTreeView::relayout(bool rebuild) {
    placement_ = placeWorkspace(layout_.root, QSizeF(size()), editing_ ? WorkspaceLook::lines : WorkspaceLook::cards, !editing_);
    std::vector<std::vector<LayoutBlock>> shown;
    // tabs() is dereferenced, so every placed pane must be a tabs node, even one with a single
    // block.
    for (const PanePlacement& p : placement_.panes) shown.push_back(p.node.tabs()->blocks);
    // Only block lists, edit mode and handle count force a rebuild. A new size or active tab keeps
    // the widgets, so a handle being dragged normally survives the relayouts its own drag causes.
    if (rebuild || shown != shownPanes_ || editing_ != shownEditing_ || placement_.handles.size() != handles_.size()) {
        shownPanes_ = std::move(shown);
        shownEditing_ = editing_;
        buildPanes();
    }
    placePanes();
}

void WorkspaceTreeView::buildPanes() {
    // The blocks wait aside while the panes around them are made again.
    for (auto& [block, w] : blocks_)
        if (w) w->setParent(parking_);
    // Later: a tap or a drag may be running inside what goes.
    for (const Pane& pane : panes_) {
        // Deletion waits for the event loop, so the old pane is hidden now to keep it from showing
        // beside the new one.
        pane.slot->hide();
        pane.slot->deleteLater();
    }
    for (ResizeHandle* h : handles_) {
        h->hide();
        h->deleteLater();
    }
    panes_.clear();
    handles_.clear();
    int highest = 0;
    for (const auto& [block, c] : counters_) highest = std::max(highest, c);
    for (const PanePlacement& p : placement_.panes) {
        const std::vector<LayoutBlock>& blocks = p.node.tabs()->blocks;
        Pane pane{new QWidget(this), nullptr};
        // front() needs at least one block in each placed pane.
        pane.slot->setObjectName(QStringLiteral("layout-pane-") + layoutBlockName(blocks.front()));
        QWidget* content;
        if (blocks.size() == 1) {
            content = blockContent(blocks.front());
            PaneActivityScope::set(content, {true, false});  // it may come from a tab it was hidden in
        } else {
            std::shared_ptr<TabGroupMemory>& memory = memories_[blocks];
            // Memory is keyed by the exact block list, so a group that returns finds its old
            // choice. A new one starts at the current highest counter: with A 3 and B 5 it starts
            // at 5, so past activations do not override the layout's active tab.
            if (!memory) memory = std::make_shared<TabGroupMemory>(TabGroupMemory{std::nullopt, highest});
            // The block list is captured by copy, because the reference points into placement_,
            // which selectTab() replaces through relayout().
            pane.group = new TabGroupView(
                p.node, memory, [this, blocks](int index) { return selectTab(blocks, index); }, pane.slot);
            // Made in this window first: moving the blocks in then stays within one window.
            std::vector<QWidget*> contents;
            for (LayoutBlock b : blocks) contents.push_back(blockContent(b));
            pane.group->setContents(contents);
            pane.group->setInputs(p.node, counters_);
            content = pane.group;
        }
        if (editing_) {
            content->setParent(pane.slot);
            pane.inner = content;
        } else {
            auto* card = new ContentCard(content, {}, pane.slot);
            card->setBackdrop(&AppPalette::surface);  // the cards lie on the window's card
            pane.inner = card;
        }
        // Qt hides a widget when its parent changes, so content moved in from parking has to be
        // shown explicitly.
        content->show();
        pane.inner->show();
        pane.slot->show();
        panes_.push_back(pane);
    }
    for (std::size_t i = 0; i < placement_.handles.size(); ++i) {
        const HandlePlacement& h = placement_.handles[i];
        // Captures the index, not the placement, so a drag starts from the handle's data as of the
        // latest relayout.
        auto* handle = new ResizeHandle(h.axis, [this, i] { return startDrag(i); }, this);
        handle->setObjectName(h.key());
        handle->show();
        handles_.push_back(handle);
    }
}

void WorkspaceTreeView::placePanes() {
    for (std::size_t i = 0; i < panes_.size() && i < placement_.panes.size(); ++i) {
        const PanePlacement& p = placement_.panes[i];
        const QRect slot = snapped(p.slot);
        panes_[i].slot->setGeometry(slot);
        // The rect is in this view's coordinates while the child needs its slot's: x 210 in a slot
        // at 200 becomes 10. What reaches beyond the slot is clipped.
        panes_[i].inner->setGeometry(snapped(p.rect).translated(-slot.topLeft()));
        // Needed even without a rebuild, since the node may carry a new active index.
        if (panes_[i].group) panes_[i].group->setInputs(p.node, counters_);
    }
    for (std::size_t i = 0; i < handles_.size() && i < placement_.handles.size(); ++i) {
        handles_[i]->setGeometry(snapped(placement_.handles[i].rect));
        // Keeps the handles above the panes where they overlap, so they get the mouse first.
        handles_[i]->raise();
    }
    update();
}

bool WorkspaceTreeView::selectTab(const std::vector<LayoutBlock>& blocks, int index) {
    std::optional<WorkspaceLayout> next = chooseTabInLayout(layout_, blocks, index);
    if (!next) return false;  // a group made by folding: the choice stays with the group
    // Stored before the callback runs, so the owner already sees the new layout in
    // workspaceLayout().
    layout_ = *next;
    relayout();
    if (onChange_) onChange_(layout_);
    return true;
}

// Copies the handle data and the layout, since each step replaces placement_ and layout_. Every
// step is rewritten from the captured layout with the total offset, so steps do not build on each
// other's results. An index out of range yields an empty handler, which declines the drag.
ResizeHandle::Handler WorkspaceTreeView::startDrag(std::size_t handleIndex) {
    if (handleIndex >= placement_.handles.size()) return {};
    const HandlePlacement handle = placement_.handles[handleIndex];
    const WorkspaceLayout captured = layout_;
    return [this, handle, captured](double total) {
        WorkspaceLayout next = rewriteForDividerDrag(captured, handle, total);
        // A step that changes nothing costs neither a relayout nor a callback.
        if (next == layout_) return;
        layout_ = std::move(next);
        relayout();
        if (onChange_) onChange_(layout_);
    };
}

void WorkspaceTreeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The placement depends on size(), so even a plain resize needs a new one; the first resize
    // also builds the panes.
    relayout();
}

void WorkspaceTreeView::paintEvent(QPaintEvent*) {
    if (!editing_) return;
    // Lines: the panes sit 1 px apart on the divider colour.
    QPainter p(this);
    const AppPalette& pal = AppPalette::of(this);
    p.fillRect(rect(), pal.divider);
    // Covers each slot again, so the divider colour remains only where no slot lies.
    for (const Pane& pane : panes_) p.fillRect(pane.slot->geometry(), pal.surface);
}

}  // namespace kesto
