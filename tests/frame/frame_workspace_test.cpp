// The desktop frame with workspace layouts on: the list pane and the routed content are the
// workspace's list and body blocks, home shows the content alone, and a divider drag outside
// editing makes the current layout.

#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "../core/routing_test_support.h"
#include "composition/app_router.h"
#include "core/router.h"
#include "core/workspace_layout.h"
#include "frame/main_frame.h"
#include "frame_model/saved_layouts.h"
#include "frame/workspace_tree_view.h"
#include "session/session_notifier.h"
#include "support/coro_test.h"
#include "ui/focus_swap_transition.h"

namespace kesto {
namespace {

struct WorkspaceFrame {
    Container c{{test::sessionWithoutRestore(), workspaceLayoutsEnabledProvider.overrideWithValue(true)}};
    QWidget window;
    WorkspaceFrame() {
        c.read(sessionProvider.notifier()).setSession(SessionSignedIn{test::demoUser(), false});
        auto* col = new QVBoxLayout(&window);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(c.read(routerProvider)->view());
        window.resize(1280, 720);
        window.show();
        test::pump();
    }
    MainFrame* frame() { return window.findChild<MainFrame*>(QStringLiteral("main-frame")); }
    void go(const QString& location) {
        c.read(routerProvider)->go(location);
        test::pump();
        test::pump();
    }
};

bool inside(const QWidget* w, const QWidget* ancestor) { return ancestor && ancestor->isAncestorOf(w); }

TEST(FrameWorkspaceTest, TheListPaneAndTheContentAreTheListAndBodyBlocks) {
    WorkspaceFrame f;
    f.go(QStringLiteral("/talk"));
    MainFrame* frame = f.frame();
    ASSERT_TRUE(frame);
    WorkspaceTreeView* ws = frame->workspace();
    ASSERT_TRUE(ws);
    EXPECT_TRUE(ws->isVisible());
    EXPECT_TRUE(inside(frame->listSwap(), ws->blockContent(LayoutBlock::list)));
    EXPECT_TRUE(inside(frame->contentSwap(), ws->blockContent(LayoutBlock::body)));
    EXPECT_EQ(frame->listSwap()->width(), 300);

    // Home: the content alone across the work area; back again into its block.
    f.go(QStringLiteral("/home"));
    EXPECT_FALSE(ws->isVisible());
    EXPECT_TRUE(frame->contentSwap()->isVisible());
    EXPECT_FALSE(inside(frame->contentSwap(), ws));
    f.go(QStringLiteral("/talk"));
    EXPECT_TRUE(ws->isVisible());
    EXPECT_TRUE(inside(frame->contentSwap(), ws->blockContent(LayoutBlock::body)));
    EXPECT_TRUE(frame->contentSwap()->isVisible());

    // A divider drag outside editing becomes the current layout.
    ResizeHandle* handle = ws->handles().at(0);
    handle->dragStart();
    handle->dragUpdate(40);
    handle->dragEnd();
    test::pump();
    // In pixels now: the list's 300 + 40, the body keeping the rest of the workspace's width.
    const SplitNode& root = *f.c.read(displayedLayoutProvider).root.split();
    EXPECT_EQ(root.weights[0], 340);
    EXPECT_EQ(root.weights[0] + root.weights[1], ws->width());
    EXPECT_FALSE(root.fixedFirst);
    EXPECT_GT(frame->listSwap()->width(), 300);  // the list column now shares the width by weight
}

}  // namespace
}  // namespace kesto
