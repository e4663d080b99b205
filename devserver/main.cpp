// kesto-devserver: the fake company server for the local demo.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <memory>

#include "approval_routes.h"
#include "connection_routes.h"
#include "mail_routes.h"
#include "chat_routes.h"
#include "demo_arrivals.h"
#include "dev_server.h"
#include "file_routes.h"
#include "state_file.h"
#include "update_routes.h"

namespace {

// Set by SIGTERM/SIGINT; the event loop sees it and ends, so the state is written first.
volatile std::sig_atomic_t stopRequested = 0;
// The handler does nothing but set the flag, since little else is allowed inside a signal handler.
// The 100 ms timer in main reads it and quits the event loop from ordinary code.
void requestStop(int) { stopRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)"), QStringLiteral("port"),
                      QStringLiteral("18080")});
    parser.addOption({QStringLiteral("tls"), QStringLiteral("Serve HTTPS with a certificate made at start")});
    parser.addOption({QStringLiteral("data"), QStringLiteral("Demo data file (JSON)"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("state"), QStringLiteral("Keeps the rooms and messages in this file across restarts"),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("reset"), QStringLiteral("Starts from the demo data, dropping the state file's")});
    parser.addOption({QStringLiteral("big-file"), QStringLiteral("Adds the file \"f-big-1\" of this many bytes (benchmarks)"),
                      QStringLiteral("bytes")});
    parser.addOption({QStringLiteral("big-installer"),
                      QStringLiteral("The demo release's installer is this many bytes (benchmarks)"), QStringLiteral("bytes")});
    parser.addOption({QStringLiteral("approve-error"), QStringLiteral("Every approve answers with this status (403, 409 or 500)"),
                      QStringLiteral("status")});
    parser.addOption({QStringLiteral("draft-scheme"), QStringLiteral("The draft address's scheme (http, https or ftp)"),
                      QStringLiteral("scheme")});
    parser.addOption({QStringLiteral("real-intranet"), QStringLiteral("The intranet is no sample connection (drafting opens the draft address)")});
    parser.process(app);

    kesto::dev::DevServer server;
    kesto::dev::DevServer::Options options;
    options.port = quint16(parser.value(QStringLiteral("port")).toUInt());
    options.tls = parser.isSet(QStringLiteral("tls"));
    options.dataFile = parser.value(QStringLiteral("data"));
    // Listening comes before anything touches the state file, so a start that fails, for example
    // on a port in use, exits with 1 and leaves that file as it was, even with --reset.
    if (!server.start(options)) {
        std::fprintf(stderr, "kesto-devserver: cannot listen on port %u\n", unsigned(options.port));
        return 1;
    }
    // Shared by both branches below: called directly without --state, or handed to restoreOrSeed
    // as the way to fill the rooms.
    auto seedRooms = [&server] {
        server.chat().seedDemoRooms();
        server.chat().seedBigRoom();
    };
    // Stays null without --state, which the timer and the final save test for. It is declared
    // after the server, so it is destroyed first, while the chat it was built on still exists.
    std::unique_ptr<kesto::dev::DevStateFile> state;
    if (parser.isSet(QStringLiteral("state"))) {
        state = std::make_unique<kesto::dev::DevStateFile>(server.chat(), parser.value(QStringLiteral("state")));
        // The removal has to come before restoreOrSeed, or the old rooms would be there to
        // restore. Without --state the option has no effect.
        if (parser.isSet(QStringLiteral("reset"))) QFile::remove(state->path());
        state->restoreOrSeed(seedRooms);
        // Saves right after the start instead of waiting for the first timed save, about a second
        // into the event loop.
        state->save();
    } else {
        seedRooms();
    }
    server.files().seedDemoFiles();
    server.approvals().seedLayoutDocuments();
    server.mail().seedDemoAccounts();
    if (parser.isSet(QStringLiteral("approve-error")))
        server.approvals().setApproveFailure(parser.value(QStringLiteral("approve-error")).toInt());
    if (parser.isSet(QStringLiteral("draft-scheme"))) server.approvals().setDraftUrlScheme(parser.value(QStringLiteral("draft-scheme")));
    if (parser.isSet(QStringLiteral("real-intranet")))
        server.connections().setSample(QJsonObject{{QStringLiteral("intranet"), false}, {QStringLiteral("mail"), true}});
    kesto::dev::startDemoArrivals(server);
    kesto::dev::DevUpdates::of(server).publishDemoRelease();
    // The ordinary demo release is published in either case; the big one follows it.
    if (parser.isSet(QStringLiteral("big-installer")))
        kesto::dev::DevUpdates::of(server).publishBigDemoRelease(parser.value(QStringLiteral("big-installer")).toLongLong());
    // Only the id, name and size are filled in; no content is set here, so the option's number
    // goes no further than the size field.
    if (parser.isSet(QStringLiteral("big-file"))) {
        kesto::dev::DevFile big;
        big.id = QStringLiteral("f-big-1");
        big.name = QStringLiteral("big.bin");
        big.size = parser.value(QStringLiteral("big-file")).toLongLong();
        server.files().add(big);
    }
    std::printf("kesto-devserver: %s\n", qPrintable(server.baseUrl()));
    // When stdout is a pipe it is buffered in blocks, so a process waiting for this line to learn
    // the address, needed above all with port 0, would not get it without the flush.
    std::fflush(stdout);
    // From here on a signal no longer ends the process by itself. It ends only through the timer
    // below, so that timer must keep running as long as the loop does.
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    QTimer tick;
    int ticks = 0;
    // The lambda captures main's locals by reference; they outlive every call because it runs only
    // inside app.exec(). The stop flag is looked at first, so a stop takes about 100 ms at most to
    // be noticed, and the save is left to the code after the loop.
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        if (stopRequested) {
            app.quit();
            return;
        }
        // Written at most once a second, and only when something changed.
        if (state && ++ticks % 10 == 0) state->save();
    });
    tick.start(100);
    const int code = app.exec();
    // Catches what changed since the last timed save, up to a second of messages.
    if (state) state->save();
    return code;
}
