#pragma once

// The workspace drawn: the fitted tree's panes (a block, or a tab group of blocks) in cards or
// lines, divider handles between the children of each split, and one long-lived widget per
// block that is moved into its new place whenever the tree or its folding changes, never made
// again, so a block keeps its state (scroll position, typed text) wherever it goes.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "frame/workspace_tree_layout.h"

class QAbstractButton;
class QHBoxLayout;
class QScrollArea;
class QStackedLayout;

namespace kesto {

// The grip on the gap between two panes. At the start of each drag it asks the start callback
// for the handler that receives the total offset since the drag began (none: the owner declines).
class ResizeHandle : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void(double totalOffset)>;
    using StartCallback = std::function<Handler()>;
    ResizeHandle(LayoutAxis axis, StartCallback start, QWidget* parent = nullptr);
    LayoutAxis axis() const { return axis_; }
    bool dragging() const { return bool(handler_); }
    // The drag steps, as the pointer gives them (tests drive these too).
    void dragStart();
    void dragUpdate(double delta);
    void dragEnd();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    LayoutAxis axis_;
    StartCallback start_;
    Handler handler_;
    double total_ = 0;
    double lastPos_ = 0;
};

// What a tab group remembers across rebuilds: the block the user chose here, and the highest
// activation counter seen.
struct TabGroupMemory {
    std::optional<LayoutBlock> localChoice;
    int highestCounter = 0;
};
int activeTabIndex(const TabGroupMemory& memory, const TabsNode& node);

// A tab group: a strip of tabs over all its blocks' contents, of which only the active one shows.
class TabGroupView : public QWidget {
    Q_OBJECT
public:
    // Gets the tab index; true when the owner recorded the new active index itself.
    using SelectCallback = std::function<bool(int index)>;
    TabGroupView(LayoutNode node, std::shared_ptr<TabGroupMemory> memory, SelectCallback select, QWidget* parent = nullptr);
    // New inputs: a block whose activation counter rose since the last build comes to the front.
    void setInputs(LayoutNode node, const std::map<LayoutBlock, int>& counters);
    // The blocks' contents, in tab order; the view takes them in.
    void setContents(const std::vector<QWidget*>& contents);
    int activeIndex() const;
    const TabsNode& node() const { return *node_.tabs(); }
    QAbstractButton* tab(LayoutBlock block) const;
    void tapTab(int index);

private:
    void refresh();
    LayoutNode node_;
    std::shared_ptr<TabGroupMemory> memory_;
    SelectCallback select_;
    QScrollArea* strip_;
    QWidget* tabRow_;
    QHBoxLayout* tabLayout_;
    QWidget* stackHost_;
    QStackedLayout* stack_;
    std::vector<QAbstractButton*> tabs_;
    std::vector<QPointer<QWidget>> contents_;
};

class WorkspaceTreeView : public QWidget {
    Q_OBJECT
public:
    using BlockBuilder = std::function<QWidget*(LayoutBlock)>;
    using ChangeCallback = std::function<void(const WorkspaceLayout&)>;

    explicit WorkspaceTreeView(BlockBuilder builder, QWidget* parent = nullptr);
    ~WorkspaceTreeView() override;

    void setWorkspaceLayout(const WorkspaceLayout& layout);
    const WorkspaceLayout& workspaceLayout() const { return layout_; }
    void setEditing(bool editing);
    void setActivationCounters(std::map<LayoutBlock, int> counters);
    // Not editing: the new layout becomes current; editing: the edited one.
    void setChangeCallback(ChangeCallback onChange) { onChange_ = std::move(onChange); }
    // Wraps each block's content once, when it is first built (the edit frame with its head).
    using BlockDecorator = std::function<QWidget*(LayoutBlock, QWidget* content)>;
    void setBlockDecorator(BlockDecorator decorator) { decorator_ = std::move(decorator); }

    // The block's one content widget (built on first use); the same for the view's whole life.
    QWidget* blockContent(LayoutBlock block);
    // A block's content lent out (the frame shows it alone for a while) and given back.
    QWidget* releaseBlock(LayoutBlock block);
    void restoreBlock(LayoutBlock block, QWidget* content);
    const WorkspacePlacement& placement() const { return placement_; }
    std::vector<ResizeHandle*> handles() const;
    TabGroupView* tabGroupOf(LayoutBlock block) const;
    // Fits and places at the current size; panes are built again only when the drawn panes change.
    void relayout(bool rebuild = false);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Pane {
        QWidget* slot;   // clips the pane to what it is given
        QWidget* inner;  // the card or the bare pane, laid out at its own size
        TabGroupView* group = nullptr;
    };
    void buildPanes();
    void placePanes();
    bool selectTab(const std::vector<LayoutBlock>& blocks, int index);
    ResizeHandle::Handler startDrag(std::size_t handleIndex);

    BlockBuilder builder_;
    ChangeCallback onChange_;
    BlockDecorator decorator_;
    std::map<LayoutBlock, QPointer<QWidget>> scopes_;
    WorkspaceLayout layout_;
    bool editing_ = false;
    std::map<LayoutBlock, int> counters_;
    std::map<LayoutBlock, QPointer<QWidget>> blocks_;
    std::map<std::vector<LayoutBlock>, std::shared_ptr<TabGroupMemory>> memories_;
    QWidget* parking_;  // holds blocks between two placements, hidden
    WorkspacePlacement placement_;
    std::vector<std::vector<LayoutBlock>> shownPanes_;
    bool shownEditing_ = false;
    std::vector<Pane> panes_;
    std::vector<ResizeHandle*> handles_;
};

}  // namespace kesto
