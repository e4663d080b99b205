// Run offscreen (QT_QPA_PLATFORM=offscreen). Against the dev server on a thread of its own (so the
// loop measured does only the client's work), signed in as u001 with 10,000 messages in the
// inbox; the list pages to the end by scrolling; then:
// - the turn that appends the last page: the longest event while it arrives and shows;
// - resetMailList with every page loaded (every page asked again, the rows kept): its requests,
//   its time until all are back and the longest event per turn;
// - scrolling by 48 pixels a frame from top to bottom: each frame's paint time;
// - the process's resident memory before and after the list.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "mail/mail_list_pane.h"
#include "mail_routes.h"
#include "mail/mail_state.h"
#include "settings_model/appearance_settings.h"
#include "support/coro_test.h"
#include "support/dev_server_thread.h"
#include "support/signed_in_root.h"
#include "support/stall_watch.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

template <class F>
bool waitUntil(F done, int limitMs = 120000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        test::pump(std::chrono::milliseconds(1));
    }
    return true;
}

bool allLoaded(Container& c, int pages) {
    for (int n = 1; n <= pages; ++n) {
        const auto& v = c.read(mailListPageProvider(MailListKey{MailFolderKind::inbox, n, QString()}));
        if (v.isLoading() || !v.value) return false;
    }
    return true;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1)))];
}

long residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    test::EventTimedApplication app(argc, argv);
    installUiKit();
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());
    test::DevServerThread server;
    if (!server.start({})) return 1;
    int requestsBefore = 0;
    const auto [tokens, baseUrl] = server.withServer([](dev::DevServer& s) {
        const int seeded = int(s.mail().folder(QStringLiteral("u001"), QStringLiteral("inbox")).size());
        s.mail().seedMailFolder(QStringLiteral("u001"), QStringLiteral("inbox"), 10000 - seeded);
        return std::pair{s.issueTokens(QStringLiteral("u001")), s.baseUrl()};
    });
    test::SignedInRoot signedIn = test::signInRoot(tokens, baseUrl, dir.path(), false, QStringLiteral("1280x720"));
    Container& c = *signedIn.container;
    signedIn.root->hide();
    const long memoryBefore = residentKiB();

    MailListPane pane(c, false);
    pane.resize(420, 700);
    pane.show();
    if (!waitUntil([&] { return allLoaded(c, 1) && pane.model()->rowCount() > 1; })) return 2;
    QScrollBar* bar = pane.list()->verticalScrollBar();
    auto lastFooter = [&] { return pane.model()->row(pane.model()->rowCount() - 1)->kind; };
    // Page to the end, the last page under the watch.
    double lastAppendWorst = 0;
    int lastAppendEvents = 0;
    while (lastFooter() == MailListRow::Kind::more) {
        const int before = pane.pagesLoaded();
        const bool last = pane.model()->rowCount() - 1 >= 10000 - 20;
        if (last) {
            app.reset();
            app.watching = true;
        }
        bar->setValue(bar->maximum());
        if (!waitUntil([&] { return pane.pagesLoaded() > before && allLoaded(c, pane.pagesLoaded()); })) return 3;
        test::pump(std::chrono::milliseconds(2));
        if (last) {
            app.watching = false;
            lastAppendWorst = app.worstUs / 1000.0;
            lastAppendEvents = app.events;
        }
    }
    test::pump(std::chrono::milliseconds(50));
    const int pages = pane.pagesLoaded();
    const int rows = pane.model()->rowCount() - 1;
    const long memoryList = residentKiB();

    std::vector<double> rebuilds;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        pane.refresh();
        rebuilds.push_back(t.nsecsElapsed() / 1e6);
    }

    // Every page again (a flag change, a seen mark, a send).
    requestsBefore = server.withServer([](dev::DevServer& s) { return int(s.requests().size()); });
    server.withServer([](dev::DevServer& s) {
        s.clearRequests();
        return 0;
    });
    test::StallWatch stalls;
    app.reset();
    app.watching = true;
    stalls.start();
    QElapsedTimer reload;
    reload.start();
    resetMailList(c);
    const double callMs = reload.nsecsElapsed() / 1e6;
    test::pump(std::chrono::milliseconds(2));
    if (!waitUntil([&] { return allLoaded(c, pages); })) return 4;
    test::pump(std::chrono::milliseconds(30));
    stalls.stop();
    app.watching = false;
    const double reloadMs = reload.nsecsElapsed() / 1e6;
    const int reloadRequests = server.withServer([](dev::DevServer& s) { return int(s.requests().size()); });

    bar->setValue(0);
    pane.list()->viewport()->repaint();
    std::vector<double> frames;
    for (int y = 0; y <= bar->maximum(); y += 48 * 40) {  // every 40th frame of the way: 10,000 rows are long
        QElapsedTimer t;
        t.start();
        bar->setValue(y);
        pane.list()->viewport()->repaint();
        frames.push_back(t.nsecsElapsed() / 1e6);
    }

    std::printf("mail_list_bench: %d pages, %d rows (%d requests before the reload)\n", pages, rows, requestsBefore);
    std::printf("  the last page's arrival and showing: longest event %.2f ms (%d events)\n", lastAppendWorst, lastAppendEvents);
    std::printf("  rows rebuilt from the holders: median %.2f ms, worst %.2f ms\n", percentile(rebuilds, 0.5), percentile(rebuilds, 1.0));
    std::printf("  resetMailList with every page loaded: %d requests, %.0f ms until all were back; the call itself %.2f ms, "
                "then the longest event %.2f ms, the longest loop stall %.2f ms\n",
                reloadRequests, reloadMs, callMs, app.worstUs / 1000.0, stalls.worstUs / 1000.0);
    std::printf("  scroll frames (%zu): median %.2f ms, p95 %.2f ms, worst %.2f ms\n", frames.size(), percentile(frames, 0.5),
                percentile(frames, 0.95), percentile(frames, 1.0));
    std::printf("  resident memory: %ld KiB signed in, %ld KiB with the list (+%ld KiB)\n", memoryBefore, memoryList,
                memoryList - memoryBefore);
    return 0;
}
