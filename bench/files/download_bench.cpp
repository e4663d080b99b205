// One big download from the dev server, which runs as a process of its own so that only the
// client's memory is measured: the growth of the resident set while the file streams to disk,
// and the throughput.
//   download_bench [bytes]   (default 200 MiB)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "core/api_client.h"
#include "link/file_service.h"
#include "core/token_store.h"
#include "bench_server.h"

using namespace kesto;

using bench::residentKiB;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200LL * 1024 * 1024;

    QProcess server;
    // The size goes to the server here and into the ChatFile below, so both sides work with the
    // same length.
    const QString base = bench::startDevServer(server, {QStringLiteral("--big-file"), QString::number(size)});
    if (base.isEmpty()) return std::fprintf(stderr, "the dev server gave no address\n"), 1;
    const QUrl url(base);
    const bench::SignedInClient client = bench::signInToDevServer(url);
    const std::shared_ptr<ApiClient> api = client.api;

    QTemporaryDir dir;
    auto service = FileService::create(api, [url] { return url; });
    ChatFile file;
    file.id = QStringLiteral("f-big-1");
    file.name = QStringLiteral("big.bin");
    file.size = size;

    // Lets events left over from signing in run before the baseline is read.
    test::pump(std::chrono::milliseconds(50));
    const long before = residentKiB();
    long peak = before;
    QTimer sampler;
    // The timer fires only while the event loop runs, so the progress callback and a last reading
    // after the download sample the peak as well.
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentKiB()); });
    sampler.start(20);
    QElapsedTimer clock;
    clock.start();
    const QString folder = dir.path();
    const QString saved = test::await(service->downloadAttachment(
        file, [folder] { return folder; }, [&](std::int64_t, std::int64_t) { peak = std::max(peak, residentKiB()); }, nullptr));
    const double seconds = clock.nsecsElapsed() / 1e9;
    sampler.stop();
    peak = std::max(peak, residentKiB());

    // Measured from the file on disk, so the rate and the exit status rest on what was really
    // saved; a missing file counts as 0 bytes.
    const qint64 written = QFileInfo(saved).size();
    std::printf("download_bench: %lld bytes in %.2f s: %.1f MiB/s\n", static_cast<long long>(written), seconds,
                written / 1048576.0 / seconds);
    // The growth is only printed against its limit; the exit status depends on the byte count
    // alone.
    std::printf("download_bench: resident set %ld KiB before, peak %ld KiB, growth %.1f MiB (limit 16 MiB)\n", before, peak,
                (peak - before) / 1024.0);
    // The service goes first because it was created on the API client, and the server last, once
    // no client is using it. It gets three seconds to exit.
    service->dispose();
    api->close();
    server.terminate();
    server.waitForFinished(3000);
    return written == size ? 0 : 1;
}
