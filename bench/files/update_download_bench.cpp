// The update installer's download from the dev server, which runs as a process of its own so
// that only the client's memory is measured: the growth of the resident set while the installer
// streams to disk and is hashed, the throughput and the time of a second hash of the file.
//   update_download_bench [bytes]   (default 200 MiB)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "bench_server.h"
#include "core/api_http.h"
#include "update/update_check.h"
#include "update/update_download.h"

using namespace kesto;

using bench::residentKiB;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200LL * 1024 * 1024;

    QProcess server;
    const QString base = bench::startDevServer(server, {QStringLiteral("--big-installer"), QString::number(size)});
    if (base.isEmpty()) return std::fprintf(stderr, "the dev server gave no address\n"), 1;
    const QUrl url(base);
    const std::optional<UpdateManifest> manifest = test::await(
        fetchLatestAppDirect(std::make_shared<HttpClient>(), url, false, QStringLiteral("windows"), nullptr));
    if (!manifest || !manifest->sha256) return std::fprintf(stderr, "no release notice\n"), 1;
    UpdateNotice notice;
    notice.platform = QStringLiteral("windows");
    notice.currentVersion = QStringLiteral("2.0.0");
    notice.manifest = *manifest;
    notice.manifest.size = size;  // the bench trusts its own server's notice unverified
    notice.fileUri = url.resolved(QUrl(manifest->url));

    QTemporaryDir dir;
    const QString folder = dir.path();
    auto job = UpdateDownloadJob::create(notice, [folder] { return folder; });

    test::pump(std::chrono::milliseconds(50));
    const long before = residentKiB();
    long peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentKiB()); });
    sampler.start(20);
    QObject::connect(job.get(), &UpdateDownloadJob::changed, job.get(), [&] { peak = std::max(peak, residentKiB()); });
    QElapsedTimer clock;
    clock.start();
    test::await(job->start());
    const double seconds = clock.nsecsElapsed() / 1e9;
    peak = std::max(peak, residentKiB());

    const bool done = job->status() == DownloadJobStatus::done && job->path();
    const qint64 written = done ? QFileInfo(*job->path()).size() : 0;
    clock.restart();
    const QString digest = done ? test::await(sha256OfFileInBackground(*job->path())) : QString();
    const double hashSeconds = clock.nsecsElapsed() / 1e9;
    sampler.stop();
    peak = std::max(peak, residentKiB());

    std::printf("update_download_bench: %lld bytes downloaded and checked in %.2f s: %.1f MiB/s (%s)\n",
                static_cast<long long>(written), seconds, written / 1048576.0 / seconds,
                qPrintable(downloadJobStatusName(job->status())));
    std::printf("update_download_bench: SHA-256 of the file alone %.2f s: %.1f MiB/s\n", hashSeconds,
                written / 1048576.0 / std::max(hashSeconds, 1e-9));
    std::printf("update_download_bench: resident set %ld KiB before, peak %ld KiB, growth %.1f MiB (limit 32 MiB)\n", before,
                peak, (peak - before) / 1024.0);
    job->discard();
    job->dispose();
    server.terminate();
    server.waitForFinished(3000);
    return written == size && digest == manifest->sha256 && (peak - before) <= 32 * 1024 ? 0 : 1;
}
