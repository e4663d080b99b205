// One pointer move of a block drag in layout editing mode, with ten blocks in edit frames at 1280
// by 720: the hit test over every drop area, the wash moving from one area to the next, the chip
// following the pointer, and the repaint of what changed. Run offscreen (QT_QPA_PLATFORM=offscreen).

#include <QApplication>
#include <benchmark/benchmark.h>

#include "core/workspace_layout.h"
#include "frame/layout_drag.h"
#include "frame_model/layout_edit.h"
#include "frame/layout_edit_view.h"
#include "frame/workspace_tree_view.h"
#include "ui/scaffolding.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {
using B = LayoutBlock;
constexpr auto H = LayoutAxis::horizontal;
constexpr auto V = LayoutAxis::vertical;

// Ten blocks, each a pane of its own, so every block shows its five areas.
WorkspaceLayout tenPanes() {
    return WorkspaceLayout{
        QStringLiteral("bench"),
        makeSplit(H,
                  {makeTabs({B::list}), makeTabs({B::body}),
                   makeSplit(V, {makeTabs({B::org}), makeTabs({B::favorites}), makeTabs({B::notices})}, {1, 1, 1}),
                   makeSplit(V, {makeTabs({B::approvals}), makeTabs({B::mail}), makeTabs({B::calendar})}, {1, 1, 1}),
                   makeSplit(V, {makeTabs({B::mine}), makeTabs({B::newChat})}, {1, 1})},
                  {300, 300, 240, 240, 240}, 300)};
}

class BenchEdit : public LayoutEditNotifier {
public:
    void begin(WorkspaceLayout layout) { setEditState(LayoutEditState{false, std::move(layout), layout.name, RailMenuLayout::defaults()}); }
};

void BM_DragPointerMove(benchmark::State& state) {
    Container c({workspaceLayoutsEnabledProvider.overrideWithValue(true),
                 layoutEditProvider.overrideWith([](Ref&) { return std::shared_ptr<LayoutEditNotifier>(std::make_shared<BenchEdit>()); })});
    static_cast<BenchEdit&>(c.read(layoutEditProvider.notifier())).begin(tenPanes());
    QWidget window;
    window.resize(1280, 720);
    auto* view = new WorkspaceTreeView([](B block) -> QWidget* { return new EmptyPane(layoutBlockLabel(block), QStringLiteral("내용")); },
                                       &window);
    view->setBlockDecorator([&c](B block, QWidget* content) -> QWidget* { return new BlockEditFrame(c, block, content); });
    view->resize(1280, 720);
    view->setEditing(true);
    view->setWorkspaceLayout(tenPanes());
    window.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    BlockHead* head = window.findChild<BlockHead*>(QStringLiteral("block-head-mine"));
    std::vector<QPoint> points;
    for (B target : {B::list, B::body, B::org, B::notices, B::approvals, B::calendar})
        for (const char* area : {"left", "center", "right"})
            if (auto* a = window.findChild<QWidget*>(QStringLiteral("drop-") + layoutBlockName(target) + QLatin1Char('-') + QLatin1String(area)))
                points.push_back(a->mapToGlobal(a->rect().center()));
    DragSession* drag = DragSession::start(head, B::mine, PieceChip::dragImage(layoutBlockLabel(B::mine), head),
                                           head->mapToGlobal(head->rect().center()), QPoint(30, 20));
    std::size_t i = 0;
    for (auto _ : state) {
        drag->moveTo(points[i++ % points.size()]);
        QApplication::processEvents();  // paints what the move marked: the two areas and the chip's old and new place
    }
    state.counters["targets"] = double(points.size());
    drag->cancel();
}
BENCHMARK(BM_DragPointerMove)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installUiKit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
