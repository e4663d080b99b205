// Run offscreen (QT_QPA_PLATFORM=offscreen). Against the dev server on a thread of its own (so the
// loop measured does only the client's work), signed in as u001 with 1,000 more documents in the
// to-do box, the list shows all 50 pages; then:
// - the reload after an approval (every page loads again while its rows stay): the longest stall
//   of the loop, the longest turn of loop work and the longest single rebuild of the rows;
// - scrolling: the list moves by 48 pixels per frame from top to bottom; each frame's paint time.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "approval_routes.h"
#include "approvals/approval_list_view.h"
#include "approvals/approvals_api.h"
#include "approvals/pending_approvals.h"
#include "chat_routes.h"
#include "settings_model/appearance_settings.h"
#include "support/coro_test.h"
#include "support/dev_server_thread.h"
#include "support/signed_in_root.h"
#include "support/stall_watch.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

template <class F>
bool waitUntil(F done, int limitMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        test::pump(std::chrono::milliseconds(2));
    }
    return true;
}

bool allLoaded(Container& c, int pages) {
    for (int n = 1; n <= pages; ++n) {
        const auto& v = c.read(approvalPageProvider(ApprovalPageKey{ApprovalBoxKind::todo, n}));
        if (v.isLoading() || !v.value) return false;
    }
    return true;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1)))];
}

}  // namespace

int main(int argc, char** argv) {
    test::EventTimedApplication app(argc, argv);
    installUiKit();
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());
    test::DevServerThread server;
    if (!server.start({})) return 1;
    const auto [tokens, baseUrl] = server.withServer([](dev::DevServer& s) {
        s.approvals().seedApprovals(QStringLiteral("u001"), QStringLiteral("todo"), 1000);
        return std::pair{s.issueTokens(QStringLiteral("u001")), s.baseUrl()};
    });
    test::SignedInRoot signedIn = test::signInRoot(tokens, baseUrl, dir.path(), false, QStringLiteral("1280x720"));
    Container& c = *signedIn.container;
    // Only the list is measured: the signed-in window goes out of the way.
    signedIn.root->hide();

    ApprovalListView view(c, ApprovalBoxKind::todo, false);
    view.resize(420, 700);
    view.show();
    if (!waitUntil([&] { return allLoaded(c, 1) && view.model()->rowCount() > 0; })) return 2;
    // "더 보기" until every page shows.
    while (true) {
        const int last = view.model()->rowCount() - 1;
        const ApprovalListRow* footer = view.model()->row(last);
        if (!footer || footer->kind != ApprovalListRow::Kind::more) break;
        view.activate(last);
        if (!waitUntil([&] { return allLoaded(c, view.pagesShown()); })) return 3;
        test::pump(std::chrono::milliseconds(5));
    }
    test::pump(std::chrono::milliseconds(50));
    const int pages = view.pagesShown();
    const int rows = view.model()->rowCount();

    // Rebuilding the rows as one turn does (1,000 rows, same keys).
    std::vector<double> rebuilds;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        view.refresh();
        rebuilds.push_back(t.nsecsElapsed() / 1e6);
    }

    // The same reload without the list: the share of the requests and the pages' decoding.
    {
        std::vector<std::unique_ptr<Subscription>> keep;
        for (int n = 1; n <= pages; ++n)
            keep.push_back(std::make_unique<Subscription>(
                c.listen(approvalPageProvider(ApprovalPageKey{ApprovalBoxKind::todo, n}), [](const auto*, const auto&) {})));
        view.hide();
        test::StallWatch bare;
        app.reset();
        app.watching = true;
        bare.start();
        c.invalidateFamily(approvalPageProvider);
        test::pump(std::chrono::milliseconds(5));
        waitUntil([&] { return allLoaded(c, pages); });
        test::pump(std::chrono::milliseconds(30));
        bare.stop();
        app.watching = false;
        std::printf("  (the reload with no list on screen: longest loop stall %.2f ms, longest event %.2f ms)\n",
                    bare.worstUs / 1000.0, app.worstUs / 1000.0);
        view.show();
        test::pump(std::chrono::milliseconds(50));
    }
    // The reload after an approval: every page again, rows kept.
    const std::vector<double> rebuildTimes = rebuilds;
    test::StallWatch stalls;
    app.reset();
    app.watching = true;
    stalls.start();
    QElapsedTimer reload;
    reload.start();
    QElapsedTimer start;
    start.start();
    refreshAfterApprovalAction(c, QStringLiteral("u001-bench-todo-1"));
    const double startMs = start.nsecsElapsed() / 1e6;
    test::pump(std::chrono::milliseconds(5));
    if (!waitUntil([&] { return allLoaded(c, pages); })) return 4;
    test::pump(std::chrono::milliseconds(30));
    stalls.stop();
    app.watching = false;
    const double reloadMs = reload.nsecsElapsed() / 1e6;

    // Scrolling frames.
    QScrollBar* bar = view.list()->verticalScrollBar();
    bar->setValue(0);
    view.list()->viewport()->repaint();
    std::vector<double> frames;
    for (int y = 0; y <= bar->maximum(); y += 48) {
        QElapsedTimer t;
        t.start();
        bar->setValue(y);
        view.list()->viewport()->repaint();
        frames.push_back(t.nsecsElapsed() / 1e6);
    }

    std::printf("approval_list_bench: %d pages, %d rows\n", pages, rows);
    std::printf("  rows rebuilt from the holders: median %.2f ms, worst %.2f ms\n", percentile(rebuildTimes, 0.5),
                percentile(rebuildTimes, 1.0));
    std::printf("  reload after an approval: %.0f ms until all %d pages were back; longest loop stall %.2f ms\n", reloadMs, pages,
                stalls.worstUs / 1000.0);
    std::printf("  longest single event meanwhile %.2f ms (type %d to %s); %d events, %.1f ms in all\n", app.worstUs / 1000.0,
                app.worstType, app.worstReceiver.constData(), app.events, app.totalUs / 1000.0);
    std::printf("  starting the reload (every page asked again) took %.2f ms of that turn\n", startMs);
    std::printf("  scroll frames (%zu): median %.2f ms, p95 %.2f ms, worst %.2f ms\n", frames.size(), percentile(frames, 0.5),
                percentile(frames, 0.95), percentile(frames, 1.0));
    return 0;
}
