// kesto-devserver: the fake company server for the local demo.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "approval_routes.h"
#include "chat_routes.h"
#include "dev_server.h"
#include "file_routes.h"
#include "update_routes.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)"), QStringLiteral("port"),
                      QStringLiteral("18080")});
    parser.addOption({QStringLiteral("tls"), QStringLiteral("Serve HTTPS with a certificate made at start")});
    parser.addOption({QStringLiteral("data"), QStringLiteral("Demo data file (JSON)"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("big-file"), QStringLiteral("Adds the file \"f-big-1\" of this many bytes (benchmarks)"),
                      QStringLiteral("bytes")});
    parser.process(app);

    kesto::dev::DevServer server;
    kesto::dev::DevServer::Options options;
    options.port = quint16(parser.value(QStringLiteral("port")).toUInt());
    options.tls = parser.isSet(QStringLiteral("tls"));
    options.dataFile = parser.value(QStringLiteral("data"));
    if (!server.start(options)) {
        std::fprintf(stderr, "kesto-devserver: cannot listen on port %u\n", unsigned(options.port));
        return 1;
    }
    server.chat().seedDemoRooms();
    server.chat().seedBigRoom();
    server.files().seedDemoFiles();
    server.approvals().seedLayoutDocuments();
    kesto::dev::DevUpdates::of(server).publishDemoRelease();
    if (parser.isSet(QStringLiteral("big-file"))) {
        kesto::dev::DevFile big;
        big.id = QStringLiteral("f-big-1");
        big.name = QStringLiteral("big.bin");
        big.size = parser.value(QStringLiteral("big-file")).toLongLong();
        server.files().add(big);
    }
    std::printf("kesto-devserver: %s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
