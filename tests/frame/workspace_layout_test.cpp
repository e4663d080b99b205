// The workspace tree: reading its stored form with the repairs and refusals, the block moves,
// and fitting and placing it (sizes, folding, the list width rule, divider drags, tab choices).

#include <gtest/gtest.h>

#include "core/workspace_layout.h"
#include "frame/workspace_tree_layout.h"

namespace kesto {
namespace {

using B = LayoutBlock;
constexpr auto H = LayoutAxis::horizontal;
constexpr auto V = LayoutAxis::vertical;

Json parse(const char* text) { return Json::parse(text); }
// Wraps a bare root node in a valid version 1 envelope named "t", so a row of the tables below
// varies in its tree alone and a refusal can only come from that tree.
std::optional<WorkspaceLayout> read(const std::string& root) {
    return WorkspaceLayout::fromJson(parse((R"({"version":1,"name":"t","root":)" + root + "}").c_str()));
}
WorkspaceLayout layout(LayoutNode root) { return WorkspaceLayout{QStringLiteral("t"), std::move(root)}; }
// A group with both list and body, the two blocks that removeBlockFromLayout will not take out. A
// tree without body reads as none, so cases about other rules build on this group to avoid failing
// for that reason.
const char* kListBody = R"({"t":"tabs","blocks":["list","body"],"active":0})";

TEST(WorkspaceLayoutTest, DefaultRoundTripAndStoredForm) {
    const WorkspaceLayout& d = defaultWorkspaceLayout();
    const Json j = d.toJson();
    // Compared as text, not as a parsed value: the order of the keys and the spelling of whole
    // doubles as 300.0 are part of the stored form, and a change to either fails here.
    EXPECT_EQ(j.dump(), R"({"version":1,"name":"기본","root":{"t":"split","axis":"h","children":[)"
                        R"({"t":"tabs","blocks":["list"],"active":0},{"t":"tabs","blocks":["body"],"active":0}],)"
                        R"("weights":[300.0,960.0],"fixedFirst":300.0}})");
    const std::optional<WorkspaceLayout> back = WorkspaceLayout::fromJson(j);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, d);
    EXPECT_EQ(back->root.split()->fixedFirst, 300.0);
    EXPECT_EQ(layoutBlockLabel(B::mine), QStringLiteral("DUDI"));
    EXPECT_EQ(layoutBlockByName(QStringLiteral("newChat")), B::newChat);
    // Stored block names match by exact case, so a name with a different capital counts as
    // unknown.
    EXPECT_EQ(layoutBlockByName(QStringLiteral("NewChat")), std::nullopt);
}

// One row per stored root: what it reads as (none: the whole layout is unreadable).
TEST(WorkspaceLayoutTest, ReadingRepairsAndRefusals) {
    // The extra text goes in straight after the closing bracket of the weights, so it has to bring
    // its own leading comma, as the fixedFirst rows do.
    const auto split = [](const std::string& children, const std::string& weights, const std::string& extra = "") {
        return R"({"t":"split","axis":"h","children":[)" + children + R"(],"weights":[)" + weights + "]" + extra + "}";
    };
    const std::string listTabs = R"({"t":"tabs","blocks":["list"],"active":0})";
    const std::string bodyTabs = R"({"t":"tabs","blocks":["body"],"active":0})";
    // Index 2 points at the second mail, which is skipped as a repeat, and "nope" is skipped as
    // unknown. One tab is left, so the active index has to come back as 0 and not stay at 2.
    const std::string mailRepeated = R"({"t":"tabs","blocks":["mail","nope","mail"],"active":2})";
    struct Row {
        const char* what;
        std::string root;
        std::optional<LayoutNode> expected;
    };
    // Repairs concern blocks: unknown or repeated ones are skipped, the first occurrence in the
    // tree wins, and a child left empty goes together with its weight (1,2,3 becomes 2,3).
    // Malformed numbers refuse the whole layout, even when they belong to a child that would be
    // dropped. The weight sum must stay finite: twice 1e308 overflows a double, twice 8e307 is
    // 1.6e308 and still fits.
    const std::vector<Row> rows = {
        {"mail, unknown, mail with active 2 reads as [mail] active 0",
         split(listTabs + "," + bodyTabs + "," + mailRepeated, "1,1,1"),
         makeSplit(H, {makeTabs({B::list}), makeTabs({B::body}), makeTabs({B::mail})}, {1, 1, 1})},
        {"an active of 1.0 is an error",
         split(listTabs + "," + bodyTabs + R"(,{"t":"tabs","blocks":["mail"],"active":1.0})", "1,1,1"), std::nullopt},
        {"weights one short", split(listTabs + "," + bodyTabs, "1"), std::nullopt},
        {"axis x", R"({"t":"split","axis":"x","children":[)" + listTabs + "," + bodyTabs + R"(],"weights":[1,1]})",
         std::nullopt},
        {"a repeated list is skipped",
         split(listTabs + R"(,{"t":"tabs","blocks":["list","body"],"active":1})", "1,2"),
         makeSplit(H, {makeTabs({B::list}), makeTabs({B::body})}, {1, 2})},
        {"a child of unknown blocks only is dropped; the survivor stands alone",
         split(kListBody + std::string(R"(,{"t":"tabs","blocks":["x","y"],"active":0})"), "1,1"),
         makeTabs({B::list, B::body})},
        {"no body", R"({"t":"tabs","blocks":["list","org"],"active":0})", std::nullopt},
        {"active pointing at a skipped tab", R"({"t":"tabs","blocks":["list","zz","body"],"active":1})",
         makeTabs({B::list, B::body}, 0)},
        {"negative active", R"({"t":"tabs","blocks":["list","body"],"active":-1})", makeTabs({B::list, B::body}, 0)},
        {"active past the end", R"({"t":"tabs","blocks":["list","body"],"active":99999999999999})",
         makeTabs({B::list, B::body}, 0)},
        {"a bad weight fails even when its child is dropped",
         split(kListBody + std::string(R"(,{"t":"tabs","blocks":["x"],"active":0})"), "1,-1"), std::nullopt},
        {"a zero weight is refused", split(listTabs + "," + bodyTabs, "0,1"), std::nullopt},
        {"weights whose sum passes the largest double", split(listTabs + "," + bodyTabs, "1e308,1e308"), std::nullopt},
        {"the same with the second child dropped",
         split(kListBody + std::string(R"(,{"t":"tabs","blocks":["x"],"active":0})"), "1e308,1e308"), std::nullopt},
        {"large weights with a finite sum are kept", split(listTabs + "," + bodyTabs, "8e307,8e307"),
         makeSplit(H, {makeTabs({B::list}), makeTabs({B::body})}, {8e307, 8e307})},
        {"fixedFirst zero is refused", split(listTabs + "," + bodyTabs, "1,1", R"(,"fixedFirst":0)"), std::nullopt},
        {"fixedFirst null counts as absent", split(listTabs + "," + bodyTabs, "1,1", R"(,"fixedFirst":null)"),
         makeSplit(H, {makeTabs({B::list}), makeTabs({B::body})}, {1, 1})},
        {"fixedFirst goes with a dropped first child",
         split(R"({"t":"tabs","blocks":["q"],"active":0},)" + listTabs + "," + bodyTabs, "1,2,3", R"(,"fixedFirst":50)"),
         makeSplit(H, {makeTabs({B::list}), makeTabs({B::body})}, {2, 3})},
        {"an unknown node kind", R"({"t":"grid"})", std::nullopt},
        {"a node that is no object", R"([1,2])", std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<WorkspaceLayout> got = read(row.root);
        // A row without an expected tree must end here, since the comparison below dereferences
        // the expected value. What the row is about is streamed into the failure message, as the
        // loop hides which one failed.
        if (!row.expected) {
            EXPECT_FALSE(got) << row.what;
            continue;
        }
        ASSERT_TRUE(got) << row.what;
        EXPECT_EQ(got->root, *row.expected) << row.what;
    }
    // Checks of the envelope around the root. A version of 1.0 is accepted although an active of
    // 1.0 is refused above, and a name may be empty but has to be a string.
    EXPECT_FALSE(WorkspaceLayout::fromJson(parse(R"({"version":2,"name":"t","root":{"t":"tabs","blocks":["list","body"],"active":0}})")));
    EXPECT_TRUE(WorkspaceLayout::fromJson(parse(R"({"version":1.0,"name":"","root":{"t":"tabs","blocks":["list","body"],"active":0}})")));
    EXPECT_FALSE(WorkspaceLayout::fromJson(parse(R"({"version":1,"name":3,"root":{"t":"tabs","blocks":["list","body"],"active":0}})")));
}

TEST(WorkspaceLayoutTest, DeepTreesAreRefused) {
    // Splits of one child each, nested around the tab group.
    const auto nested = [](int levels) {
        std::string s = kListBody;
        // Counting starts at 1 because the tab group is itself a level: nested(64) is 63 splits
        // around one group.
        for (int i = 1; i < levels; ++i) s = R"({"t":"split","axis":"v","children":[)" + s + R"(],"weights":[1]})";
        return s;
    };
    // The deepest tree that reads has 64 levels, and one more is refused. The integer division in
    // the last case gives 1666 levels.
    EXPECT_TRUE(read(nested(64)));
    EXPECT_FALSE(read(nested(65)));
    EXPECT_FALSE(read(nested(100000 / 60)));  // never a stack overflow
}

TEST(WorkspaceLayoutTest, RemovingAndInserting) {
    const WorkspaceLayout& d = defaultWorkspaceLayout();
    // sameObject tests identity, not equality: a removal that changes nothing must hand back the
    // very same tree. That covers list and body, which stay put, and mail, which is not in the
    // default tree.
    EXPECT_TRUE(removeBlockFromLayout(d, B::list).root.sameObject(d.root));
    EXPECT_TRUE(removeBlockFromLayout(d, B::body).root.sameObject(d.root));
    EXPECT_TRUE(removeBlockFromLayout(d, B::mail).root.sameObject(d.root));

    // The active tab is notices, at index 2. Removing it passes the choice to the new last tab,
    // index 1; removing org in front of it shifts the index to 1 so that notices stays chosen;
    // removing a tab behind the active one changes nothing.
    const LayoutNode abc = makeTabs({B::org, B::mail, B::notices}, 2);
    EXPECT_EQ(*removeBlockFromNode(abc, B::notices), makeTabs({B::org, B::mail}, 1));
    EXPECT_EQ(*removeBlockFromNode(abc, B::org), makeTabs({B::mail, B::notices}, 1));
    EXPECT_EQ(*removeBlockFromNode(makeTabs({B::org, B::mail}, 0), B::mail), makeTabs({B::org}, 0));
    // Taking the last block out of a group leaves no node at all, so callers have to handle an
    // empty result instead of an empty group.
    EXPECT_FALSE(removeBlockFromNode(makeTabs({B::org}), B::org));
    EXPECT_TRUE(removeBlockFromNode(abc, B::list)->sameObject(abc));

    // A drop in the center joins the target's group behind its tabs and makes the dropped block
    // the active one.
    EXPECT_EQ(insertBlockAtArea(makeTabs({B::list}), B::org, B::list, DropArea::center), makeTabs({B::list, B::org}, 1));
    // The drop runs along the split's own axis, so org becomes a sibling and no nested split
    // appears. It takes half of the target's weight: 960 becomes 480 and 480. The list pane is not
    // touched, so fixedFirst stays at 300.
    const LayoutNode inserted = insertBlockAtArea(d.root, B::org, B::body, DropArea::left);
    EXPECT_EQ(inserted, makeSplit(H, {makeTabs({B::list}), makeTabs({B::org}), makeTabs({B::body})}, {300, 480, 480}, 300));
    // Untouched subtrees are shared with the old tree, not copied.
    EXPECT_TRUE(inserted.split()->children[0].sameObject(d.root.split()->children[0]));
    // A changed first child drops fixedFirst.
    const LayoutNode top = insertBlockAtArea(d.root, B::org, B::list, DropArea::top);
    // A drop across the split's axis wraps the target in a new split with equal weights, and that
    // split takes over the target's old weight of 300.
    EXPECT_EQ(top, makeSplit(H, {makeSplit(V, {makeTabs({B::org}), makeTabs({B::list})}, {1, 1}), makeTabs({B::body})},
                             {300, 960}));

    // Normalising flattens a same-axis child by its share and lifts a lone child.
    const LayoutNode nested =
        makeSplit(H, {makeTabs({B::list}), makeSplit(H, {makeTabs({B::body}), makeTabs({B::mail})}, {1, 3})}, {2, 4});
    // The inner split weighs 4 and its children add up to 4, so their weights 1 and 3 carry over
    // unchanged.
    EXPECT_EQ(*normalizeLayoutNode(nested),
              makeSplit(H, {makeTabs({B::list}), makeTabs({B::body}), makeTabs({B::mail})}, {2, 1, 3}));
    // Without mail the inner split has a lone child. Body is lifted into its place and takes the
    // split's weight of 4, not its own weight of 1.
    EXPECT_EQ(*removeBlockAndNormalize(nested, B::mail),
              makeSplit(H, {makeTabs({B::list}), makeTabs({B::body})}, {2, 4}));

    // The flattened child's weight (6) is not its children's sum (8): each takes 6 × w / 8. A
    // child across the other axis stays whole, and the untouched first child keeps fixedFirst.
    const LayoutNode across = makeSplit(V, {makeTabs({B::notices}), makeTabs({B::calendar})}, {1, 1});
    const LayoutNode mixed = makeSplit(
        H, {makeTabs({B::list}), makeSplit(H, {makeTabs({B::body}), makeTabs({B::mail}), makeTabs({B::org})}, {1, 2, 5}), across},
        {2, 6, 4}, 300);
    const LayoutNode flat = *normalizeLayoutNode(mixed);
    // 6 × 1 / 8 = 0.75, 6 × 2 / 8 = 1.5 and 6 × 5 / 8 = 3.75, which again add up to 6, so the
    // siblings keep their share. These values are exact in binary, which lets the trees be
    // compared with plain equality.
    EXPECT_EQ(flat, makeSplit(H, {makeTabs({B::list}), makeTabs({B::body}), makeTabs({B::mail}), makeTabs({B::org}), across},
                              {2, 0.75, 1.5, 3.75, 4}, 300));
}

TEST(WorkspaceLayoutTest, MovesAndArrowMoves) {
    const WorkspaceLayout& d = defaultWorkspaceLayout();
    // A drop of a block onto itself, or onto a target that is not in the tree, returns the same
    // tree.
    EXPECT_TRUE(moveBlockToArea(d, B::body, B::body, DropArea::left).root.sameObject(d.root));
    EXPECT_TRUE(moveBlockToArea(d, B::body, B::mail, DropArea::left).root.sameObject(d.root));
    // A piece from the tray (not in the tree) goes in.
    EXPECT_EQ(moveBlockToArea(d, B::mail, B::body, DropArea::center).root,
              makeSplit(H, {makeTabs({B::list}), makeTabs({B::body, B::mail}, 1)}, {300, 960}, 300));

    // With body taken out, list is the whole tree, so the new split starts from equal weights and
    // neither 300 and 960 nor fixedFirst survives.
    const WorkspaceLayout down = moveBlockByArrow(d, B::body, DropArea::bottom);
    EXPECT_EQ(down.root, makeSplit(V, {makeTabs({B::list}), makeTabs({B::body})}, {1, 1}));
    EXPECT_EQ(down.name, d.name);
    EXPECT_EQ(moveBlockByArrow(d, B::body, DropArea::left).root,
              makeSplit(H, {makeTabs({B::body}), makeTabs({B::list})}, {1, 1}));
    // Body is already the last pane on this axis and has no neighbour to the right, so the tree
    // comes back as it was.
    EXPECT_TRUE(moveBlockByArrow(d, B::body, DropArea::right).root.sameObject(d.root));
    // A lone block moving along the axis lands beside the nearest block of its neighbour: the
    // neighbour's last block going left, its first going right.
    const LayoutNode column = makeSplit(V, {makeTabs({B::org}), makeTabs({B::mail})}, {1, 1});
    // The neighbour is the column of org and mail. Body goes to the left of mail, its last block,
    // in a new horizontal split inside the column, and the outer split is left with two children.
    EXPECT_EQ(moveBlockByArrow(layout(makeSplit(H, {makeTabs({B::list}), column, makeTabs({B::body})}, {1, 1, 1})), B::body,
                               DropArea::left)
                  .root,
              makeSplit(H, {makeTabs({B::list}), makeSplit(V, {makeTabs({B::org}), makeSplit(H, {makeTabs({B::body}), makeTabs({B::mail})}, {1, 1})}, {1, 1})},
                        {1, 1}));
    EXPECT_EQ(moveBlockByArrow(layout(makeSplit(H, {makeTabs({B::body}), column, makeTabs({B::list})}, {1, 1, 1})), B::body,
                               DropArea::right)
                  .root,
              makeSplit(H, {makeSplit(V, {makeSplit(H, {makeTabs({B::org}), makeTabs({B::body})}, {1, 1}), makeTabs({B::mail})}, {1, 1}), makeTabs({B::list})},
                        {1, 1}));
    // A block sharing its group becomes a pane of its own beside the group.
    const WorkspaceLayout shared = layout(makeTabs({B::list, B::body, B::mail}, 0));
    // The group keeps list as its active tab, because mail stood behind it, and the two panes
    // share the space equally.
    EXPECT_EQ(moveBlockByArrow(shared, B::mail, DropArea::left).root,
              makeSplit(H, {makeTabs({B::mail}), makeTabs({B::list, B::body}, 0)}, {1, 1}));
}

// ---- fitting and placing -------------------------------------------------------------------------

TEST(WorkspaceTreeLayoutTest, DefaultLayoutFitsAndFolds) {
    const WorkspaceLayout& d = defaultWorkspaceLayout();
    const WorkspacePlacement p = placeWorkspace(d.root, {1280, 640}, WorkspaceLook::cards, true);
    ASSERT_EQ(p.panes.size(), 2u);
    EXPECT_EQ(p.panes[0].rect, QRectF(0, 0, 300, 640));
    // The list takes its fixed 300 and leaves 980 for body. The gap of 12 comes out of body's
    // part, so its pane starts at 312 and is 968 wide.
    EXPECT_EQ(p.panes[1].rect, QRectF(312, 0, 968, 640));  // 980 with the gap
    ASSERT_EQ(p.handles.size(), 1u);
    EXPECT_EQ(p.handles[0].rect, QRectF(300, 0, 12, 640));
    EXPECT_EQ(p.handles[0].key(), QStringLiteral("layout-divider-list"));

    // 488 is the narrowest width that still holds both panes: the fixed 300 plus the 188 that body
    // needs at least. One pixel less folds them into a single tab group with list in front.
    EXPECT_EQ(placeWorkspace(d.root, {488, 640}, WorkspaceLook::lines, false).panes.size(), 2u);
    const WorkspacePlacement folded = placeWorkspace(d.root, {487, 640}, WorkspaceLook::lines, false);
    ASSERT_EQ(folded.panes.size(), 1u);
    EXPECT_EQ(folded.panes[0].node, makeTabs({B::list, B::body}, 0));
    EXPECT_TRUE(folded.handles.empty());

    // Below the whole tree's minimum: kept at its minimum, anchored top left, clipped.
    const WorkspacePlacement tiny = placeWorkspace(d.root, {200, 100}, WorkspaceLook::cards, false);
    ASSERT_EQ(tiny.panes.size(), 1u);
    EXPECT_EQ(tiny.panes[0].rect, QRectF(0, 0, 280, 240 + kTabStripHeight));
    // The slot is the visible part, cut to the 200 by 100 window, while the rect above keeps the
    // full minimum size.
    EXPECT_EQ(tiny.panes[0].slot, QRectF(0, 0, 200, 100));
}

TEST(WorkspaceTreeLayoutTest, ListWidthRule) {
    const WorkspaceLayout& d = defaultWorkspaceLayout();
    EXPECT_EQ(listWidthLimit(500), 232);
    EXPECT_EQ(listWidthLimit(800), 428);
    // At 500 the limit of 232 is below the list's fixed 300 and wins, and no divider is offered.
    // At 800 the limit of 428 is above 300, so the fixed width stands and the divider is back.
    const WorkspacePlacement narrow = placeWorkspace(d.root, {500, 600}, WorkspaceLook::cards, true);
    ASSERT_EQ(narrow.panes.size(), 2u);
    EXPECT_EQ(narrow.panes[0].slot, QRectF(0, 0, 232, 600));
    EXPECT_EQ(narrow.panes[0].rect, QRectF(0, 0, 232, 600));  // not widened to its minimum
    EXPECT_EQ(narrow.panes[1].slot, QRectF(244, 0, 256, 600));
    EXPECT_TRUE(narrow.handles.empty());
    const WorkspacePlacement wide = placeWorkspace(d.root, {800, 600}, WorkspaceLook::cards, true);
    EXPECT_EQ(wide.panes[0].slot, QRectF(0, 0, 300, 600));
    EXPECT_EQ(wide.handles.size(), 1u);
    // Editing has no list width rule.
    EXPECT_EQ(placeWorkspace(d.root, {500, 600}, WorkspaceLook::lines, false).panes[0].slot.width(), 300);
}

TEST(WorkspaceTreeLayoutTest, ChildExtentsWhenEverythingIsFixed) {
    const SplitNode s{H, {makeTabs({B::list}), makeTabs({B::body}), makeTabs({B::mail})}, {1, 1, 1}, 400.0};
    // At 500 the fixed 400 leaves 100, or 50 each, so body and mail are held at their minimums of
    // 188 and 240 and the extents add up to more than the space given. At 1000 the remaining 600
    // is split evenly by the weights.
    EXPECT_EQ(splitChildExtents(s, 500), (std::vector<double>{400, 188, 240}));
    EXPECT_EQ(splitChildExtents(s, 1000), (std::vector<double>{400, 300, 300}));
}

TEST(WorkspaceTreeLayoutTest, FoldingTakesTheSmallestWeight) {
    // list fixed | mail (1) | body (5) | org (2) at 800: mail folds into its right neighbour first.
    const LayoutNode root = makeSplit(
        H, {makeTabs({B::list}), makeTabs({B::mail}), makeTabs({B::body}), makeTabs({B::org})}, {300, 1, 5, 2}, 300);
    // One fold is enough at this width. The merged group weighs 1 + 5 = 6, and the other panes
    // keep their weights and the list its fixed width.
    EXPECT_EQ(fitLayoutNode(root, {800, 600}),
              makeSplit(H, {makeTabs({B::list}), makeTabs({B::mail, B::body}, 0), makeTabs({B::org})}, {300, 6, 2}, 300));
}

TEST(WorkspaceTreeLayoutTest, DividerDrags) {
    const WorkspaceLayout& d = defaultWorkspaceLayout();
    const WorkspacePlacement p = placeWorkspace(d.root, {1280, 640}, WorkspaceLook::cards, true);
    const HandlePlacement& h = p.handles.at(0);
    // The sizes on a handle are allotments that include the gap: 980 is body's 968 plus 12. A drag
    // of 20 therefore gives 320 and 960, which become the new weights, and fixedFirst is dropped.
    EXPECT_EQ(h.sizeA, 300);
    EXPECT_EQ(h.sizeB, 980);
    const WorkspaceLayout moved = rewriteForDividerDrag(d, h, 20);
    EXPECT_EQ(moved.root, makeSplit(H, {makeTabs({B::list}), makeTabs({B::body})}, {320, 960}));
    // The list column then follows the window.
    EXPECT_EQ(placeWorkspace(moved.root, {1280 * 2, 640}, WorkspaceLook::cards, true).panes[0].slot.width(), 640);
    // Held at the list's minimum.
    EXPECT_EQ(rewriteForDividerDrag(d, h, -100).root.split()->weights, (std::vector<double>{280, 1000}));

    // Any other divider keeps the pair's sum.
    const WorkspaceLayout three{QStringLiteral("t"),
                                makeSplit(H, {makeTabs({B::list}), makeTabs({B::body}), makeTabs({B::mail})}, {1, 1, 1})};
    const WorkspacePlacement q = placeWorkspace(three.root, {1200, 640}, WorkspaceLook::cards, false);
    ASSERT_EQ(q.handles.size(), 2u);
    // Each of the three panes is allotted 1200 / 3 = 400. The drag makes the pair 450 and 350 out
    // of 800, and their joint weight of 2 is shared in that ratio, so the second weight becomes
    // 1.125.
    const WorkspaceLayout r = rewriteForDividerDrag(three, q.handles[1], 50);
    EXPECT_DOUBLE_EQ(r.root.split()->weights[1] + r.root.split()->weights[2], 2.0);
    EXPECT_DOUBLE_EQ(r.root.split()->weights[1], 450.0 * 2 / 800);

    // Dragged as far as it goes either way, no pane is drawn below its block's minimum: the gap
    // before a pane counts against its allotment.
    for (const auto& [layout, handle] : {std::pair{d, h}, std::pair{three, q.handles[0]}, std::pair{three, q.handles[1]}}) {
        // Both offsets are larger than the windows, so the handle's own bounds decide where the
        // divider stops.
        for (double offset : {-2000.0, 2000.0}) {
            // Each layout is placed again at the size its handle was measured at. The bounds are
            // in pixels of that size and would not match another window.
            const WorkspacePlacement after = placeWorkspace(rewriteForDividerDrag(layout, handle, offset).root,
                                                            layout == d ? QSizeF(1280, 640) : QSizeF(1200, 640),
                                                            WorkspaceLook::cards, false);
            for (const PanePlacement& pane : after.panes)
                EXPECT_GE(pane.slot.width() + 0.01, blockMinimumSize(pane.node.tabs()->blocks.front()).width())
                    << layoutBlockName(pane.node.tabs()->blocks.front()).toStdString() << " " << offset;
        }
    }

    // lo > hi: no move.
    EXPECT_EQ(clampDividerOffset(30, 10, -10), 0);
    HandlePlacement stuck = q.handles[1];
    stuck.lo = 10;
    stuck.hi = -10;
    EXPECT_EQ(rewriteForDividerDrag(three, stuck, 30).root.split()->weights, (std::vector<double>{1, 1, 1}));
}

TEST(WorkspaceTreeLayoutTest, TabChoices) {
    const WorkspaceLayout l = layout(makeSplit(H, {makeTabs({B::list}), makeTabs({B::body, B::mail}, 0)}, {300, 960}, 300));
    // The group is found by its exact list of blocks, and only its active index changes: weights
    // and fixedFirst stay as they were.
    const std::optional<WorkspaceLayout> chosen = chooseTabInLayout(l, {B::body, B::mail}, 1);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->root, makeSplit(H, {makeTabs({B::list}), makeTabs({B::body, B::mail}, 1)}, {300, 960}, 300));
    // A group made by folding matches none.
    EXPECT_FALSE(chooseTabInLayout(l, {B::list, B::body, B::mail}, 1));
}

}  // namespace
}  // namespace kesto
