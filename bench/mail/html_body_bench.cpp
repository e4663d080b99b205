// Run offscreen (QT_QPA_PLATFORM=offscreen). Prints, for each body: the pre-scan, parse and
// render tree time as the worker runs them (off the loop), the time from the new html to the body
// shown at 720 pixels, the longest turn of the loop until then, while its pictures arrive, while
// the width changes (390, 1000, back to 720), when another body replaces it and when the view
// goes, and the process's peak
// memory after it.

#include <QApplication>
#include <QElapsedTimer>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QScrollArea>
#include <malloc.h>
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

QByteArray pngOf(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x6D, 0xD2));
    QByteArray data;
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return data;
}

// Runs the loop until the test holds (or a minute has gone).
template <class F>
void pumpUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000) test::pump(std::chrono::milliseconds(1));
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
    // The measure above ran and freed on this thread: give its memory back first, so the loop's
    // next allocation does not pay for tidying it.
    malloc_trim(0);
    // On the loop: the view given the html, until it shows the tree; then its pictures arriving
    // (server and, once allowed, outside ones), two width changes and the view going.
    const QByteArray picture = pngOf(600, 200);
    double showMs = 1e9, showStall = 0, picturesStall = 0, widthStall = 0, replaceStall = 0, dropStall = 0;
    for (int i = 0; i < rounds; ++i) {
        HtmlBodySettings settings;
        settings.html = html;
        settings.ownImages = [picture](QString) -> QCoro::Task<QByteArray> { co_return picture; };
        settings.remoteImages = HtmlImageLoader([picture](QString) -> QCoro::Task<QByteArray> { co_return picture; });
        QElapsedTimer total;
        test::StallWatch stalls;
        stalls.start();
        total.start();
        // In a scroll area as a reader shows it, shown (offscreen) so that painting counts and a
        // new width reaches the view.
        auto scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* view = new HtmlBodyView(settings);
        scroll->setWidget(view);
        scroll->resize(720, 600);
        scroll->show();
        pumpUntil([&] { return view->ready(); });
        showMs = std::min(showMs, total.nsecsElapsed() / 1e6);
        stalls.stop();
        showStall = std::max(showStall, stalls.worstUs / 1000.0);

        auto settled = [&] {
            for (int n = 0; n < view->tree()->images; ++n)
                if (view->image(n) && view->image(n)->phase() == HtmlImageElement::Phase::loading) return false;
            return !view->layoutPending();
        };
        stalls.start();
        view->showRemoteImages();
        pumpUntil(settled);
        stalls.stop();
        picturesStall = std::max(picturesStall, stalls.worstUs / 1000.0);

        stalls.start();
        for (const int w : {390, 1000, 720}) {
            scroll->resize(w, 600);
            pumpUntil([&] { return !view->layoutPending() && view->layoutWidth() == w; });
        }
        stalls.stop();
        widthStall = std::max(widthStall, stalls.worstUs / 1000.0);

        // Another body in the same view (the reader's next mail).
        stalls.start();
        HtmlBodySettings next = settings;
        next.html = QStringLiteral("<p>다음 본문</p>");
        view->setSettings(next);
        pumpUntil([&] { return view->ready(); });
        stalls.stop();
        replaceStall = std::max(replaceStall, stalls.worstUs / 1000.0);

        stalls.start();
        scroll.reset();
        test::pump(std::chrono::milliseconds(20));
        stalls.stop();
        dropStall = std::max(dropStall, stalls.worstUs / 1000.0);
    }
    std::printf("%-24s %7.1f KiB  tree %7.1f ms (off the loop)  shown %7.1f ms | longest loop turn: to show %6.1f  pictures %6.1f  widths %6.1f  next body %6.1f  drop %6.1f ms | peak %6.1f MiB\n",
                name, html.toUtf8().size() / 1024.0, treeMs, showMs, showStall, picturesStall, widthStall, replaceStall, dropStall, peakMiB());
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
