// The whole signed-in window (1280 by 720) on the chat list, against the in-process dev server,
// receiving messages in rooms other than the open one: the client's CPU time per message
// (getrusage, user + system, every thread of the process less the server's own thread, which
// stands in for the company server), with a quiet stretch before for comparison.
//   build/bin/talk_window_bench [messages=200] [interval ms=300] [--reduced-motion] [--paints]
// --paints adds the widgets painted while receiving: paint events and pixels per class.
// Offscreen unless QT_QPA_PLATFORM says otherwise (under xvfb-run it may be xcb).

#include <QApplication>
#include <QMap>
#include <QPaintEvent>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

#include "chat_routes.h"
#include "composition/app_router.h"
#include "core/memory_release.h"
#include "core/router.h"
#include "dev_server.h"
#include "support/dev_server_thread.h"
#include "settings_model/appearance_settings.h"
#include "support/signed_in_root.h"
#include "ui/motion.h"
#include "ui/ui_kit.h"

using namespace kesto;

namespace {

// Every thread's, or the calling thread's alone (the one that paints).
double cpuMs(int who = RUSAGE_SELF) {
    rusage u{};
    getrusage(who, &u);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Paint events and their pixels per widget class, while on.
class PaintCensus : public QObject {
public:
    bool on = false;
    struct Count {
        int events = 0;
        qint64 pixels = 0;
    };
    QMap<QString, Count> counts;
    int passes = 0;  // the window painted, however much of it

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (on && event->type() == QEvent::UpdateRequest && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            ++passes;
        if (on && event->type() == QEvent::Paint && watched->isWidgetType()) {
            // Plain widgets by their parent's class too (a list's viewport, a page's column).
            QString name = QString::fromLatin1(watched->metaObject()->className());
            if (watched->metaObject() == &QWidget::staticMetaObject && watched->parent())
                name += QStringLiteral(" in ") + QString::fromLatin1(watched->parent()->metaObject()->className());
            Count& c = counts[name];
            ++c.events;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) c.pixels += qint64(r.width()) * r.height();
        }
        return false;
    }

    void print(int messages) const {
        std::vector<std::pair<QString, Count>> rows(counts.keyValueBegin(), counts.keyValueEnd());
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.pixels > b.second.pixels; });
        std::printf("painted while receiving, per message: the window %.1f times\n", double(passes) / messages);
        for (const auto& [name, c] : rows)
            std::printf("  %-40s %7.1f paints %10.0f pixels\n", qPrintable(name), double(c.events) / messages,
                        double(c.pixels) / messages);
    }
};

struct Sender {
    const char* user;
    const char* room;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    keepLargeBlocksApart();  // as the program's start-up does
    installUiKit();
    int messages = 200, intervalMs = 300;
    bool reduced = false, paints = false;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reduced-motion") == 0) reduced = true;
        else if (std::strcmp(argv[i], "--paints") == 0) paints = true;
        else if (positional++ == 0) messages = std::max(1, atoi(argv[i]));
        else intervalMs = std::max(0, atoi(argv[i]));
    }
    setReducedMotionOverride(reduced);
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());

    test::DevServerThread server;
    if (!server.start({})) return 1;
    const QString me = QStringLiteral("u001");
    const Sender senders[] = {{"u006", "r-dm-6"}, {"u007", "r-app"}, {"u015", "r-sales"}, {"u011", "r-dm-11"}, {"u008", "r-app"}};
    const auto [tokens, baseUrl] = server.withServer([&](dev::DevServer& s) {
        dev::DevChat& chat = s.chat();
        chat.seedDemoRooms();
        chat.createRoom(QStringLiteral("r-dm-6"), QStringLiteral("direct"), {me, QStringLiteral("u006")});
        chat.createRoom(QStringLiteral("r-app"), QStringLiteral("group"),
                        {me, QStringLiteral("u007"), QStringLiteral("u008"), QStringLiteral("u009")},
                        QStringLiteral("앱개발 주간회의"));
        chat.createRoom(QStringLiteral("r-sales"), QStringLiteral("group"), {me, QStringLiteral("u015"), QStringLiteral("u016")},
                        QStringLiteral("Sales 2027 킥오프"));
        chat.createRoom(QStringLiteral("r-dm-11"), QStringLiteral("direct"), {me, QStringLiteral("u011")});
        for (const Sender& m : senders)
            chat.post(QString::fromLatin1(m.user), QString::fromLatin1(m.room), QStringLiteral("seed-%1").arg(QLatin1String(m.room)),
                      QStringLiteral("text"), QStringLiteral("어제 회의록 공유드립니다"));
        return std::pair{s.issueTokens(me), s.baseUrl()};
    });
    // The process's CPU less the server thread's: what the client spends.
    const auto serverMs = [&] { return server.run([] { return cpuMs(RUSAGE_THREAD); }); };
    const auto clientMs = [&] { return cpuMs() - serverMs(); };

    test::SignedInRoot signedIn = test::signInRoot(tokens, baseUrl, dir.path(), false, QStringLiteral("1280x720"));
    Container& c = *signedIn.container;
    c.read(routerProvider)->go(QStringLiteral("/talk"));
    test::wait(2000);

    // A quiet stretch: what the window costs with nothing arriving.
    const double quietStart = clientMs();
    test::wait(3000);
    const double quietMs = clientMs() - quietStart;

    PaintCensus census;
    if (paints) app.installEventFilter(&census);
    census.on = true;
    const double start = clientMs();
    const double startServer = serverMs();
    const double startUi = cpuMs(RUSAGE_THREAD);
    QElapsedTimer wall;
    wall.start();
    int sent = 0;
    QTimer tick;
    tick.setInterval(intervalMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const Sender& s = senders[sent % std::size(senders)];
        const int n = sent;
        server.withServer([&](dev::DevServer& srv) {
            srv.chat().post(QString::fromLatin1(s.user), QString::fromLatin1(s.room), QStringLiteral("bench-%1").arg(n),
                            QStringLiteral("text"), QStringLiteral("배포는 내일 오전으로 미루겠습니다 #%1").arg(n));
        });
        if (++sent == messages) tick.stop();
    });
    tick.start();
    while (sent < messages) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    test::wait(1000);  // the last arrival taken in, its animations over
    const double busyMs = clientMs() - start;
    const double busyServerMs = serverMs() - startServer;
    const double busyUiMs = cpuMs(RUSAGE_THREAD) - startUi;
    census.on = false;
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double quietPerSecond = quietMs / 3.0;
    std::printf("%d messages every %d ms%s, whole window 1280x720 on the chat list\n", messages, intervalMs,
                reduced ? " (reduced motion)" : "");
    std::printf("quiet: %.2f ms CPU per second\n", quietPerSecond);
    std::printf("receiving: %.0f ms CPU over %.1f s: %.2f ms per message   [target <= 10]\n", busyMs, seconds, busyMs / messages);
    std::printf("  less the quiet rate: %.2f ms per message\n", (busyMs - quietPerSecond * seconds) / messages);
    std::printf("  of which the painting thread: %.2f ms per message\n", busyUiMs / messages);
    std::printf("the server's thread, apart: %.2f ms per message\n", busyServerMs / messages);
    if (paints) census.print(messages);
    return 0;
}
