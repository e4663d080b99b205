// The workspace drawn with live blocks: one widget per block that keeps its state through moves
// and folding, tab groups and their choices, and the divider grips.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QStackedLayout>

#include "frame/workspace_tree_view.h"
#include "ui/pane_activity.h"
#include "support/coro_test.h"

namespace kesto {
namespace {

using B = LayoutBlock;
constexpr auto H = LayoutAxis::horizontal;

WorkspaceLayout layout(LayoutNode root) { return WorkspaceLayout{QStringLiteral("t"), std::move(root)}; }

// What the block factory has made so far. The factory holds a reference to this, so a test
// declares its Built before the view and thereby destroys it after the view.
struct Built {
    std::map<B, int> count;
    QLineEdit* mailField = nullptr;
};

std::unique_ptr<WorkspaceTreeView> makeView(Built& built, QSize size = {1280, 640}) {
    auto view = std::make_unique<WorkspaceTreeView>([&built](B block) -> QWidget* {
        ++built.count[block];
        // The mail block is a real line edit because its text and cursor are state that a rebuild
        // would lose. It returns before the naming below, so it cannot be found by a "content-"
        // name.
        if (block == B::mail) return built.mailField = new QLineEdit;
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("content-") + layoutBlockName(block));
        return w;
    });
    view->resize(size);
    view->show();
    test::pump();
    return view;
}

// The block's rectangle in the view's own coordinates, however deeply its pane is nested. The
// block must already have been built, since its widget is used unchecked.
QRect paneGeometry(WorkspaceTreeView& view, B block) {
    QWidget* w = view.blockContent(block);
    return QRect(w->mapTo(&view, QPoint(0, 0)), w->size());
}

TEST(WorkspaceTreeViewTest, DefaultLayoutAndFolding) {
    Built built;
    auto view = makeView(built);
    view->setWorkspaceLayout(defaultWorkspaceLayout());
    EXPECT_EQ(paneGeometry(*view, B::list).width(), 300);
    // The list ends at 300 and the body starts at 312, so the divider takes 12 pixels.
    EXPECT_EQ(paneGeometry(*view, B::body).left(), 312);
    ASSERT_EQ(view->handles().size(), 1u);
    EXPECT_EQ(view->handles()[0]->objectName(), QStringLiteral("layout-divider-list"));

    QWidget* list = view->blockContent(B::list);
    // At 480 pixels the two panes no longer fit side by side: they become tabs of one group, the
    // list in front, and with no divider left there are no handles.
    view->resize(480, 640);
    test::pump();
    EXPECT_TRUE(view->handles().empty());
    TabGroupView* group = view->tabGroupOf(B::body);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->activeIndex(), 0);
    EXPECT_EQ(view->blockContent(B::list), list);  // the same widget, moved
    EXPECT_EQ(built.count[B::list], 1);
}

TEST(WorkspaceTreeViewTest, ABlockKeepsItsStateThroughMoves) {
    Built built;
    auto view = makeView(built);
    const WorkspaceLayout apart = layout(makeSplit(H, {makeTabs({B::list}), makeTabs({B::body}), makeTabs({B::mail})}, {1, 1, 1}));
    view->setWorkspaceLayout(apart);
    ASSERT_TRUE(built.mailField);
    QLineEdit* field = built.mailField;
    field->setText(QStringLiteral("보낼 메일 초안"));
    // setText leaves the cursor at the end, position 8 here. Position 3 can therefore survive only
    // if the widget itself does.
    field->setCursorPosition(3);
    // Into the body's tab group, then back into a pane of its own.
    view->setWorkspaceLayout(layout(makeSplit(H, {makeTabs({B::list}), makeTabs({B::body, B::mail}, 1)}, {1, 1})));
    test::pump();
    EXPECT_TRUE(view->tabGroupOf(B::mail));
    EXPECT_TRUE(field->isVisible());
    view->setWorkspaceLayout(apart);
    test::pump();
    // A second run of the factory would have replaced mailField and raised the count to 2, so both
    // checks catch a block that was rebuilt rather than moved.
    EXPECT_EQ(built.mailField, field);
    EXPECT_EQ(built.count[B::mail], 1);
    EXPECT_EQ(field->text(), QStringLiteral("보낼 메일 초안"));
    EXPECT_EQ(field->cursorPosition(), 3);
    EXPECT_TRUE(field->isVisible());
}

TEST(WorkspaceTreeViewTest, TabChoices) {
    Built built;
    auto view = makeView(built);
    std::vector<WorkspaceLayout> changes;
    // Installed before the layout is set. The single change counted after the click therefore also
    // shows that setting a layout, even one with an index out of range, reports nothing.
    view->setChangeCallback([&](const WorkspaceLayout& l) { changes.push_back(l); });
    view->setWorkspaceLayout(layout(makeSplit(H, {makeTabs({B::list}), makeTabs({B::body, B::mail, B::org}, 7)}, {1, 1})));
    TabGroupView* group = view->tabGroupOf(B::mail);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->activeIndex(), 2);  // 7 of three tabs shows the last
    group->tab(B::mail)->click();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].root.split()->children[1].tabs()->active, 1);
    // The group is looked up again, so the check does not depend on the view having kept the same
    // TabGroupView through the change.
    EXPECT_EQ(view->tabGroupOf(B::mail)->activeIndex(), 1);

    // Folded: the choice stays with the group, nothing is reported.
    changes.clear();
    view->setWorkspaceLayout(defaultWorkspaceLayout());
    view->resize(480, 640);
    test::pump();
    TabGroupView* folded = view->tabGroupOf(B::body);
    ASSERT_TRUE(folded);
    folded->tab(B::body)->click();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(folded->activeIndex(), 1);
    QWidget* body = view->blockContent(B::body);
    EXPECT_TRUE(body->isVisible());
    EXPECT_FALSE(view->blockContent(B::list)->isVisible());

    // What a hidden tab holds is an inactive pane; unfolded, both panes are active again.
    auto activeOf = [&](B b) {
        // Finds the content by the name makeView gave it, so this works for list and body but not
        // for mail.
        return PaneActivityScope::of(view->findChild<QWidget*>(QStringLiteral("content-") + layoutBlockName(b))).active;
    };
    EXPECT_TRUE(activeOf(B::body));
    EXPECT_FALSE(activeOf(B::list));
    folded->tab(B::list)->click();
    EXPECT_TRUE(activeOf(B::list));
    EXPECT_FALSE(activeOf(B::body));
    view->resize(1280, 640);
    test::pump();
    EXPECT_TRUE(activeOf(B::list));
    EXPECT_TRUE(activeOf(B::body));
}

TEST(WorkspaceTreeViewTest, TabGroupMemory) {
    // The memory holds the tab picked by the user apart from the node's own index. The callback
    // answers false to each tap, and the pick is kept all the same.
    auto memory = std::make_shared<TabGroupMemory>();
    const LayoutNode node = makeTabs({B::body, B::mail, B::org}, 0);
    TabGroupView group(node, memory, [](int) { return false; });
    group.tapTab(2);
    EXPECT_EQ(group.activeIndex(), 2);  // kept although the node still says 0
    // The chosen block leaves the group: the node's index shows again.
    group.setInputs(makeTabs({B::body, B::mail}, 1), {});
    EXPECT_EQ(group.activeIndex(), 1);
    // A block asked for elsewhere comes to the front; an old counter does not.
    group.setInputs(makeTabs({B::body, B::mail}, 1), {{B::body, 4}, {B::list, 9}});
    EXPECT_EQ(group.activeIndex(), 0);
    group.tapTab(1);
    // The same counters as before: body's 4 has already been acted on, so the tap on tab 1 stands.
    // The list's 9 has no say, as the list is not in this group.
    group.setInputs(makeTabs({B::body, B::mail}, 1), {{B::body, 4}, {B::list, 9}});
    EXPECT_EQ(group.activeIndex(), 1);
    group.setInputs(makeTabs({B::body, B::mail}, 1), {{B::body, 10}, {B::mail, 10}});
    EXPECT_EQ(group.activeIndex(), 0);  // equal counters: the earlier tab
}

TEST(WorkspaceTreeViewTest, ResizeHandlePassesTheTotalOffset) {
    std::vector<double> seen;
    bool decline = false;
    // The handle asks for its handler when a drag starts. An empty one declines the drag, which
    // the second half of the test uses.
    ResizeHandle handle(H, [&]() -> ResizeHandle::Handler {
        if (decline) return {};
        return [&](double total) { seen.push_back(total); };
    });
    handle.dragStart();
    handle.dragUpdate(30);
    handle.dragUpdate(-10);
    // The moves come in as steps, 30 and then -10, but the handler gets the distance from the
    // start: 30, then 30 - 10 = 20.
    EXPECT_EQ(seen, (std::vector<double>{30, 20}));
    handle.dragEnd();
    handle.dragUpdate(5);
    EXPECT_EQ(seen.size(), 2u);
    decline = true;
    handle.dragStart();
    handle.dragUpdate(5);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(handle.dragging());
}

TEST(WorkspaceTreeViewTest, DividerDragRewritesTheCapturedLayout) {
    Built built;
    auto view = makeView(built);
    std::vector<WorkspaceLayout> changes;
    view->setChangeCallback([&](const WorkspaceLayout& l) { changes.push_back(l); });
    view->setWorkspaceLayout(defaultWorkspaceLayout());
    // One handle takes the whole drag although the layout changes at each step, so the view must
    // keep it alive until dragEnd.
    ResizeHandle* handle = view->handles().at(0);
    handle->dragStart();
    handle->dragUpdate(10);
    handle->dragUpdate(10);
    handle->dragEnd();
    ASSERT_EQ(changes.size(), 2u);
    // The second total, 20, is added to the 300 held when the drag began, giving 320. Added to the
    // 310 of the first step it would give 330.
    EXPECT_EQ(changes.back().root.split()->weights, (std::vector<double>{320, 960}));
    EXPECT_FALSE(changes.back().root.split()->fixedFirst);
    EXPECT_EQ(paneGeometry(*view, B::list).width(), 320);
}

}  // namespace
}  // namespace kesto
