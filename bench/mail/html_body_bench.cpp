// Run offscreen (QT_QPA_PLATFORM=offscreen). Prints, for each body: the pre-scan, parse and
// render tree time as the worker runs them (off the loop), the time the view takes on the loop to
// show the tree at 720 pixels, the time from the new html to the shown body, the longest stall
// of the loop meanwhile and the process's peak memory after it.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextDocument>
#include <sys/resource.h>

#include <cstdio>

#include "mail/html/html_body_view.h"
#include "mail/html/html_render_tree.h"
#include "support/coro_test.h"
#include "support/stall_watch.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QString repeat(const QString& s, int n) {
    QString out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

void measure(const char* name, const QString& html, int rounds) {
    // Off the loop: what the worker runs.
    double treeMs = 1e9;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const ParsedHtmlFragment parsed(html);
        const HtmlRenderTree tree = buildHtmlRenderTree(parsed);
        treeMs = std::min(treeMs, t.nsecsElapsed() / 1e6);
    }
    // On the loop: the view given the html, until it shows the tree.
    double showMs = 1e9, fillMs = 1e9, stallMs = 0;
    for (int i = 0; i < rounds; ++i) {
        HtmlBodySettings settings;
        settings.html = html;
        settings.ownImages = [](QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        QElapsedTimer total;
        QElapsedTimer fill;
        double filled = 0;
        test::StallWatch stalls;
        stalls.start();
        total.start();
        HtmlBodyView view(settings);
        view.resize(720, 600);
        bool shown = false;
        view.onShown = [&] { shown = true; };
        // The fill happens inside the shown step: time it from the worker's answer.
        while (!shown) {
            fill.start();
            test::pump(std::chrono::milliseconds(1));
            if (shown) filled = fill.nsecsElapsed() / 1e6;
        }
        showMs = std::min(showMs, total.nsecsElapsed() / 1e6);
        stalls.stop();
        fillMs = std::min(fillMs, filled);
        stallMs = std::max(stallMs, stalls.worstUs / 1000.0);
    }
    std::printf("%-28s %8.1f KiB  tree %8.1f ms (off the loop)  shown %8.1f ms  last loop step %7.1f ms  longest stall %7.1f ms  peak %7.1f MiB\n",
                name, html.toUtf8().size() / 1024.0, treeMs, showMs, fillMs, stallMs, peakMiB());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installUiKit();
    QFile newsletter(QStringLiteral(KESTO_MAIL_DATA "/newsletter.html"));
    newsletter.open(QIODevice::ReadOnly);
    measure("newsletter (720 px)", QString::fromUtf8(newsletter.readAll()), 5);
    QString big = QStringLiteral("<p>");
    while (big.size() < 4 * 1024 * 1024 + 16) big += QStringLiteral("본문 텍스트 <b>굵게</b> 이어서 ");
    measure("4 MiB body", big, 1);
    measure("4 MiB nested 512 deep", repeat(QStringLiteral("<div>"), 512) + big, 1);
    measure("100,000 nested div", repeat(QStringLiteral("<div>"), 100000) + QStringLiteral("끝"), 1);
    QString attrs = QStringLiteral("<p");
    for (int i = 0; i < 100000; ++i) attrs += QStringLiteral(" a%1=1").arg(i);
    measure("100,000 attributes", attrs + QStringLiteral(">끝</p>"), 1);
    measure("100,000 nested ul/li", repeat(QStringLiteral("<ul><li>"), 50000) + QStringLiteral("끝"), 1);
    return 0;
}
