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
#include "files/file_service.h"
#include "core/token_store.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"

using namespace kesto;

namespace {

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200LL * 1024 * 1024;

    QProcess server;
    server.setProgram(QStringLiteral(KESTO_DEVSERVER_PATH));
    server.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--big-file"), QString::number(size)});
    server.start();
    if (!server.waitForStarted(10000)) return std::fprintf(stderr, "no dev server\n"), 1;
    QString base;
    while (base.isEmpty() && server.waitForReadyRead(10000)) {
        const QString line = QString::fromUtf8(server.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("kesto-devserver: "))) base = line.mid(17);
    }
    if (base.isEmpty()) return std::fprintf(stderr, "the dev server gave no address\n"), 1;

    auto store = std::make_shared<test::MemorySecureStore>();
    auto tokens = std::make_shared<TokenStore>(store);
    const QUrl url(base);
    auto api = ApiClient::create([url] { return url; }, false, tokens, {});
    Json login = Json::object();
    login["employeeNo"] = "1001";
    login["password"] = "kesto1234!";
    login["device"] = Json{{"id", "bench-device"}, {"kind", "desktop"}, {"name", "bench"}, {"platform", "linux"}};
    const Json answer = test::await(api->post(QStringLiteral("/api/auth/login"), login));
    store->entries[TokenStore::kAccessTokenKey] = QString::fromStdString(answer["accessToken"].get<std::string>());
    store->entries[TokenStore::kRefreshTokenKey] = QString::fromStdString(answer["refreshToken"].get<std::string>());

    QTemporaryDir dir;
    auto service = FileService::create(api, [url] { return url; });
    ChatFile file;
    file.id = QStringLiteral("f-big-1");
    file.name = QStringLiteral("big.bin");
    file.size = size;

    test::pump(std::chrono::milliseconds(50));
    const long before = residentKiB();
    long peak = before;
    QTimer sampler;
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

    const qint64 written = QFileInfo(saved).size();
    std::printf("download_bench: %lld bytes in %.2f s: %.1f MiB/s\n", static_cast<long long>(written), seconds,
                written / 1048576.0 / seconds);
    std::printf("download_bench: resident set %ld KiB before, peak %ld KiB, growth %.1f MiB (limit 16 MiB)\n", before, peak,
                (peak - before) / 1024.0);
    service->dispose();
    api->close();
    server.terminate();
    server.waitForFinished(3000);
    return written == size ? 0 : 1;
}
