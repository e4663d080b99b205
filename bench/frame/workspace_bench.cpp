// The workspace at 1280 by 720 with all ten blocks: fitting and placing the tree; one divider
// drag step (rewrite, refit, place, paint); a relayout that moves every live block into another
// pane and paints. Run offscreen (QT_QPA_PLATFORM=offscreen).

#include <QApplication>
#include <benchmark/benchmark.h>

#include "frame/workspace_tree_view.h"
#include "ui/scaffolding.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {
using B = LayoutBlock;
constexpr auto H = LayoutAxis::horizontal;
constexpr auto V = LayoutAxis::vertical;

// list | body | (org, favorites over notices, approvals) | (mail over calendar, mine, newChat)
WorkspaceLayout allBlocks() {
    return WorkspaceLayout{
        QStringLiteral("bench"),
        makeSplit(H,
                  {makeTabs({B::list}), makeTabs({B::body}),
                   makeSplit(V, {makeTabs({B::org, B::favorites}), makeTabs({B::notices, B::approvals})}, {1, 1}),
                   makeSplit(V, {makeTabs({B::mail}), makeTabs({B::calendar, B::mine, B::newChat})}, {1, 1})},
                  {300, 400, 300, 300}, 300)};
}
// The same blocks in other groups: every pane is made again.
WorkspaceLayout regrouped() {
    return WorkspaceLayout{
        QStringLiteral("bench"),
        makeSplit(H,
                  {makeTabs({B::list}),
                   makeSplit(V, {makeTabs({B::body, B::mail}), makeTabs({B::org, B::notices, B::calendar})}, {2, 1}),
                   makeSplit(V, {makeTabs({B::favorites}), makeTabs({B::approvals, B::mine, B::newChat})}, {1, 1})},
                  {300, 500, 400}, 300)};
}

std::unique_ptr<WorkspaceTreeView> makeView() {
    auto view = std::make_unique<WorkspaceTreeView>(
        [](B block) -> QWidget* { return new EmptyPane(layoutBlockLabel(block), QStringLiteral("내용")); });
    view->resize(1280, 720);
    view->setWorkspaceLayout(allBlocks());
    view->show();
    QApplication::processEvents();
    return view;
}

void BM_FitAndPlace(benchmark::State& state) {
    const WorkspaceLayout layout = allBlocks();
    for (auto _ : state) {
        WorkspacePlacement p = placeWorkspace(layout.root, {1280, 720}, WorkspaceLook::cards, true);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_FitAndPlace)->Unit(benchmark::kMicrosecond);

void BM_DragStep(benchmark::State& state) {
    auto view = makeView();
    ResizeHandle* handle = view->handles().at(1);  // between body and the third column
    handle->dragStart();
    double step = 1;
    for (auto _ : state) {
        handle->dragUpdate(step);
        step = -step;
        view->repaint();
    }
    handle->dragEnd();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RelayoutMovingTenBlocks(benchmark::State& state) {
    auto view = makeView();
    bool flip = false;
    for (auto _ : state) {
        view->setWorkspaceLayout(flip ? allBlocks() : regrouped());
        flip = !flip;
        view->repaint();
        state.PauseTiming();
        QApplication::processEvents();  // the panes that went are deleted outside the figure
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RelayoutMovingTenBlocks)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installUiKit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
