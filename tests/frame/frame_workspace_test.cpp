// The desktop frame with workspace layouts on: the list pane and the routed content are the
// workspace's list and body blocks, home shows the content alone, and a divider drag outside
// editing makes the current layout.

#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "../core/routing_test_support.h"
#include "composition/app_router.h"
#include "core/router.h"
#include "core/section_events.h"
#include "core/workspace_layout.h"
#include "frame/main_frame.h"
#include "frame/workspace_pieces.h"
#include "frame_model/frame_holders.h"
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

// A page named after the route pattern and the location's parameters.
PageBuilder namedPage() {
    return [](const RouteState& s) {
        auto* page = new QWidget;
        QString name = s.fullPath;
        for (const auto& [key, value] : s.params) name += QLatin1Char(' ') + key + QLatin1Char('=') + value;
        if (const auto* extra = std::any_cast<QString>(&s.extra)) name += QStringLiteral(" +") + *extra;
        page->setObjectName(name);
        return page;
    };
}

TEST(PieceFrameTest, SubPagesAreTheBranchRoutesTheLocationNames) {
    Container c;
    const RouteDef branch{QStringLiteral("/mail"), namedPage(),
                          {RouteDef{QStringLiteral("compose"), namedPage(), {}},
                           RouteDef{QStringLiteral(":folder/:uid"), namedPage(), {}}}};
    auto* root = new QWidget;
    PieceFrame piece(c, LayoutBlock::mail, branch, root, {}, true);
    struct Case {
        const char* location;
        const char* subPage;  // none: the root page shows
    };
    for (const Case& k : {Case{"/mail/compose", "/mail/compose +draft"}, Case{"/mail/inbox/7", "/mail/:folder/:uid folder=inbox uid=7 +draft"},
                          Case{"/mail", nullptr}, Case{"/mail/inbox", nullptr}, Case{"/mail/inbox/7/8", nullptr},
                          Case{"/notices/1", nullptr}, Case{"/mail/sent/%EC%95%88", "/mail/:folder/:uid folder=sent uid=안 +draft"}}) {
        piece.setFixedLocation(PieceLocation{QString::fromUtf8(k.location), QStringLiteral("draft")});
        if (!k.subPage) {
            EXPECT_EQ(piece.subPage(), nullptr) << k.location;
            continue;
        }
        ASSERT_NE(piece.subPage(), nullptr) << k.location;
        EXPECT_EQ(piece.subPage()->objectName(), QString::fromUtf8(k.subPage));
    }
    EXPECT_EQ(piece.rootPage(), root);  // never rebuilt, whatever came over it
    // No location at all: the root page.
    piece.setFixedLocation(std::nullopt);
    EXPECT_EQ(piece.subPage(), nullptr);
}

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

// The default layout with more blocks in tabs beside the body.
WorkspaceLayout withBlocksBesideBody(std::vector<LayoutBlock> blocks) {
    blocks.insert(blocks.begin(), LayoutBlock::body);
    return WorkspaceLayout{QStringLiteral("t"), makeSplit(LayoutAxis::horizontal, {makeTabs({LayoutBlock::list}), makeTabs(blocks)},
                                                          {300.0, 960.0}, 300.0)};
}

TEST(FrameWorkspaceTest, ASectionWithABlockOfItsOwnOpensThereAndTheContentStays) {
    WorkspaceFrame f;
    f.go(QStringLiteral("/talk"));
    f.c.read(currentLayoutProvider.notifier()).applyLayout(withBlocksBesideBody({LayoutBlock::approvals}));
    test::pump();
    test::pump();
    MainFrame* frame = f.frame();
    ASSERT_TRUE(frame);
    QWidget* content = frame->content();
    ASSERT_TRUE(content);
    auto& events = f.c.read(sectionEventsProvider.notifier());
    const int before = events.state().counter;

    frame->selectSection(ShellSection::approvals);
    test::pump();
    test::pump();
    // The main content and the location are as they were; the approvals block has its section's
    // path and was brought forward.
    EXPECT_EQ(f.c.read(routerProvider)->location(), QStringLiteral("/talk"));
    EXPECT_EQ(frame->content(), content);
    const SectionTarget target = f.c.read(sectionTargetsProvider).at(LayoutBlock::approvals);
    EXPECT_EQ(target.location, QStringLiteral("/approvals"));
    EXPECT_GT(events.state().counts.at(LayoutBlock::approvals), before);

    // A block that was left at a document opens there again, with what it was handed, and its
    // page is not made again.
    events.put(LayoutBlock::approvals, QStringLiteral("/approvals/d7"), QStringLiteral("extra"));
    test::pump();
    const int shownEvent = f.c.read(sectionTargetsProvider).at(LayoutBlock::approvals).event;
    frame->selectSection(ShellSection::approvals);
    const SectionTarget again = f.c.read(sectionTargetsProvider).at(LayoutBlock::approvals);
    EXPECT_EQ(again.location, QStringLiteral("/approvals/d7"));
    ASSERT_TRUE(std::any_cast<QString>(&again.extra));
    EXPECT_EQ(*std::any_cast<QString>(&again.extra), QStringLiteral("extra"));
    EXPECT_EQ(again.event, shownEvent);
    EXPECT_EQ(f.c.read(sectionEventCountsProvider).at(LayoutBlock::approvals), events.state().counter);
    test::pump();
    EXPECT_EQ(f.c.read(routerProvider)->location(), QStringLiteral("/talk"));

    // A section without a block goes through the branch switch.
    frame->selectSection(ShellSection::notices);
    test::pump();
    test::pump();
    EXPECT_EQ(f.c.read(routerProvider)->location(), QStringLiteral("/notices"));
    EXPECT_FALSE(f.c.read(sectionTargetsProvider).count(LayoutBlock::notices));
}

TEST(FrameWorkspaceTest, WithAnOrganisationBlockTheOrganisationSectionShowsTheChatList) {
    WorkspaceFrame f;
    f.go(QStringLiteral("/org"));
    MainFrame* frame = f.frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->listPane()->objectName(), QStringLiteral("list-org"));

    f.c.read(currentLayoutProvider.notifier()).applyLayout(withBlocksBesideBody({LayoutBlock::org}));
    test::pump();
    test::pump();
    EXPECT_EQ(frame->listPane()->objectName(), QStringLiteral("list-talk"));
    // Selecting the section brings the block forward and still opens the section's branch.
    f.go(QStringLiteral("/talk"));
    QWidget* chatList = frame->listPane();
    const int before = f.c.read(sectionEventsProvider.notifier()).state().counter;
    frame->selectSection(ShellSection::org);
    EXPECT_EQ(f.c.read(sectionEventCountsProvider).at(LayoutBlock::org), before + 1);
    test::pump();
    test::pump();
    EXPECT_EQ(f.c.read(routerProvider)->location(), QStringLiteral("/org"));
    EXPECT_EQ(frame->listPane(), chatList);  // the same chat list, not made again

    // Without the block the organisation list comes back.
    f.c.read(currentLayoutProvider.notifier()).applyDefaultLayout();
    test::pump();
    test::pump();
    EXPECT_EQ(frame->listPane()->objectName(), QStringLiteral("list-org"));
    EXPECT_EQ(frameListSection(ShellSection::org, false), ShellSection::org);
    EXPECT_EQ(frameListSection(ShellSection::mail, true), ShellSection::mail);
}

}  // namespace
}  // namespace kesto
