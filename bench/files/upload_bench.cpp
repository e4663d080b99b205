// One big upload into a room of the dev server, which runs as a process of its own so that only
// the client is measured: the growth of the resident set while the chunks go up, the longest
// time the event loop was held, and the throughput.
//   upload_bench [bytes]   (default 200 MB)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "link/message_outbox.h"
#include "core/api_client.h"
#include "core/token_store.h"
#include "link/upload_manager.h"
#include "store/chat_database_open.h"
#include "bench_server.h"

using namespace kesto;

using bench::residentKiB;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200LL * 1000 * 1000;
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());

    QProcess server;
    const QString base = bench::startDevServer(server, {});
    if (base.isEmpty()) return std::fprintf(stderr, "the dev server gave no address\n"), 1;
    const QUrl url(base);
    const bench::SignedInClient client = bench::signInToDevServer(url);
    const std::shared_ptr<ApiClient> api = client.api;
    const std::shared_ptr<test::MemorySecureStore> store = client.store;
    const QString me = client.userId;
    const Json rooms = test::await(api->get(QStringLiteral("/api/rooms")));
    if (!rooms.is_array() || rooms.empty()) return std::fprintf(stderr, "no room to upload into\n"), 1;
    const QString roomId = QString::fromStdString(rooms[0]["id"].get<std::string>());

    const QString path = dir.filePath(QStringLiteral("big.bin"));
    {
        // Real bytes, not a sparse file: every chunk is read from the page cache as a photo or a
        // document would be.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return std::fprintf(stderr, "no source file\n"), 1;
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < block.size(); ++i) block[i] = char((i * 131 + i / 977) & 0xFF);
        for (qint64 written = 0; written < size;) {
            const qint64 n = std::min<qint64>(block.size(), size - written);
            if (f.write(block.constData(), n) != n) return std::fprintf(stderr, "no source file\n"), 1;
            written += n;
        }
    }
    auto db = test::await(openChatDatabase(me, store));
    auto chatApi = std::make_shared<ChatApi>(api);
    auto outbox = std::make_shared<MessageOutbox>(chatApi, db, me, systemClock());
    auto manager = std::make_shared<UploadManager>(chatApi, db, outbox, dir.filePath(QStringLiteral("outgoing")));

    test::pump(std::chrono::milliseconds(50));
    const long before = residentKiB();
    long peak = before;
    qint64 longestGapNs = 0;
    QElapsedTimer tick;
    tick.start();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, tick.nsecsElapsed());
        tick.restart();
        peak = std::max(peak, residentKiB());
    });
    sampler.start(5);
    QElapsedTimer clock;
    clock.start();
    auto stream = manager->start(roomId, PickedFile{path});
    while (!stream->isClosed()) test::pump(std::chrono::milliseconds(5));
    const double seconds = clock.nsecsElapsed() / 1e9;
    sampler.stop();
    peak = std::max(peak, residentKiB());
    const bool failed = !manager->progressList().empty();

    std::printf("upload_bench: %lld bytes in %.2f s: %.1f MB/s%s\n", static_cast<long long>(size), seconds, size / 1e6 / seconds,
                failed ? " (FAILED)" : "");
    std::printf("upload_bench: resident set %ld KiB before, peak %ld KiB, growth %.1f MiB (limit 20 MB)\n", before, peak,
                (peak - before) / 1024.0);
    std::printf("upload_bench: longest hold of the event loop %.1f ms (limit 50 ms per chunk; 5 ms ticks)\n",
                std::max<qint64>(0, longestGapNs - 5'000'000) / 1e6);
    manager->dispose();
    outbox->dispose();
    api->close();
    test::await(db->close());
    server.terminate();
    server.waitForFinished(3000);
    return failed ? 1 : 0;
}
