/*
 * Runs update downloads against a DevServer started for each test, and checks both the status a
 * job ends in and what is left on disk. The fixture publishes the installer bytes, builds the
 * matching notice and gives the job a temporary parent folder; a fault set on the server then
 * shapes the answer. Tests await start() when they need only the outcome, or run it detached when
 * they must act in the middle of a transfer. Jobs of one test share the server and the temporary
 * folder, so faults have to be reset and files removed between cases.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/async.h"
#include "dev_server.h"
#include "support/coro_test.h"
#include "update/update_download.h"
#include "update_test_support.h"

using namespace kesto;

namespace {

const QString kFile = QStringLiteral("KESTO-v2-Setup-2.0.1.exe");
const QString kTooBigLine = QStringLiteral("새 버전을 받지 못했습니다: 알려 준 크기보다 큽니다");
// kTooBigLine starts with the same words, so a search for this prefix also finds the size failure.
const QString kFailedPrefix = QStringLiteral("새 버전을 받지 못했습니다: ");

// Gives the same bytes for the same n, starting 7, 38, 69. The factor 31 is odd, so the pattern
// repeats only after 256 bytes, and a lost or shifted stretch normally changes the digest.
QByteArray bytesOf(qint64 n) {
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i) b[i] = char((i * 31 + 7) & 0xFF);
    return b;
}

QString digestOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Pumps the event loop between checks, because the server and the job can only progress while it
// runs. The limit counts requested waits, 20000 / 5 = 4000 rounds, not real time. The predicate is
// called once more for the result, so it must be harmless to repeat.
bool waitUntil(const std::function<bool()>& done) {
    for (int waited = 0; !done() && waited < 20000; waited += 5) test::pump(std::chrono::milliseconds(5));
    return done();
}

class UpdateDownload : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without a server.
    void SetUp() override { ASSERT_TRUE(server.start({})); }
    dev::DevUpdates& updates() { return dev::DevUpdates::of(server); }

    // The notice of 2.0.1 whose installer the server hands out as `served`.
    UpdateNotice notice(const QByteArray& served, std::optional<std::int64_t> size, std::optional<QString> sha256) {
        // The bytes are published under kFile before the job exists. size and sha256 are taken
        // from the caller unchecked, which lets a test announce something other than what is
        // served.
        updates().serveFile(kFile, served);
        UpdateNotice n;
        n.platform = QStringLiteral("windows");
        n.currentVersion = QStringLiteral("2.0.0");
        n.manifest.version = QStringLiteral("2.0.1");
        n.manifest.url = QStringLiteral("/downloads/") + kFile;
        n.manifest.size = size;
        n.manifest.sha256 = std::move(sha256);
        n.fileUri = QUrl(server.baseUrl() + QStringLiteral("downloads/") + kFile);
        return n;
    }
    std::shared_ptr<UpdateDownloadJob> job(UpdateNotice n) {
        // The path is copied into the lambda, so the job's folder callback does not depend on the
        // fixture object.
        const QString folder = temp.path();
        return UpdateDownloadJob::create(std::move(n), [folder] { return folder; });
    }
    // Hidden entries and folders count too, so an empty list means that the job's own folder is
    // gone as well as the file.
    QStringList leftInTemp() const { return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    dev::DevServer server;
    QTemporaryDir temp;
};

// Every change a job announces, as (status, received, total, progress).
struct Seen {
    // The slot writes through `this` and stays connected as long as the job lives. A Seen must
    // therefore not be copied or moved, and must still exist whenever the job announces a change.
    // Each signal adds one entry to every list, so equal indexes belong to the same change.
    explicit Seen(UpdateDownloadJob& job) {
        QObject::connect(&job, &UpdateDownloadJob::changed, &job, [this, &job] {
            statuses << job.status();
            totals << job.total();
            progresses << job.progress();
            received << job.received();
        });
    }
    QList<DownloadJobStatus> statuses;
    QList<std::optional<std::int64_t>> totals;
    QList<std::optional<double>> progresses;
    QList<std::int64_t> received;
};

}  // namespace

// With 1000 bytes announced, 1000 and 1100 are accepted and 1101 is refused: the limit is the size
// plus a tenth, inclusive.
TEST_F(UpdateDownload, TheSizeGuardAllowsATenthMore) {
    struct Case {
        qint64 extra;
        DownloadJobStatus expected;
    };
    for (const Case& c : {Case{0, DownloadJobStatus::done}, Case{100, DownloadJobStatus::done}, Case{101, DownloadJobStatus::failed}}) {
        SCOPED_TRACE(c.extra);
        test::LogLines log;
        const QByteArray body = bytesOf(1000) + QByteArray(c.extra, 'x');  // what the overlong answer sends
        // The digest covers the overlong body, while the announced size stays 1000. Only the size
        // can then make a case fail; a digest of the first 1000 bytes would turn the 1100-byte
        // case into corrupt.
        auto j = job(notice(bytesOf(1000), 1000, digestOf(body)));
        if (c.extra > 0) updates().setDownloadFault(kFile, dev::DownloadFault::overlong, c.extra);
        else updates().setDownloadFault(kFile, dev::DownloadFault::none);
        test::await(j->start());
        EXPECT_EQ(j->status(), c.expected);
        if (c.expected == DownloadJobStatus::done) {
            ASSERT_TRUE(j->path());
            EXPECT_EQ(QFileInfo(*j->path()).fileName(), kFile);
            EXPECT_EQ(QFileInfo(*j->path()).size(), body.size());
            EXPECT_EQ(sha256OfFile(*j->path()), digestOf(body));
            // The finished file belongs to the job until it is discarded. Without this the check
            // for an empty folder below would fail for the done cases.
            j->discard();
        } else {
            EXPECT_FALSE(j->path());
            EXPECT_TRUE(j->tooBig());
            EXPECT_TRUE(log.has(kTooBigLine)) << log.lines.join(u'\n').toStdString();
        }
        j->dispose();
        EXPECT_TRUE(leftInTemp().isEmpty()) << leftInTemp().join(u' ').toStdString();
    }
}

TEST_F(UpdateDownload, TheFolderIsNewAndTheOwnersAlone) {
    const QByteArray body = bytesOf(500);
    auto j = job(notice(body, 500, digestOf(body)));
    test::await(j->start());
    ASSERT_EQ(j->status(), DownloadJobStatus::done);
    ASSERT_TRUE(j->folder());
    const QFileInfo folder(*j->folder());
    EXPECT_TRUE(folder.fileName().startsWith(QStringLiteral("kesto-v2-update-")));
    // Both sides are made canonical because the temporary path may run through a symbolic link,
    // which would make equal folders differ as text.
    EXPECT_EQ(QFileInfo(folder.path()).canonicalFilePath(), QFileInfo(temp.path()).canonicalFilePath());
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                      QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    // removeFolderIfEmpty leaves a folder that holds the installer.
    j->removeFolderIfEmpty();
    EXPECT_TRUE(QFileInfo::exists(*j->path()));
    EXPECT_TRUE(fileIsPresent(*j->path()));
    // A second job gets a folder of its own.
    auto k = job(notice(body, 500, digestOf(body)));
    test::await(k->start());
    ASSERT_TRUE(k->folder());
    EXPECT_NE(*k->folder(), *j->folder());
}

// With neither an announced size nor a length in the answer there is nothing to divide by, so
// progress stays absent, not 0, even after the last byte.
TEST_F(UpdateDownload, WithoutSizeOrLengthThereIsNoLimitAndNoProgress) {
    const QByteArray body = bytesOf(300 * 1024);
    auto j = job(notice(body, std::nullopt, digestOf(body)));
    updates().setDownloadFault(kFile, dev::DownloadFault::noLength);
    Seen seen(*j);
    test::await(j->start());
    EXPECT_EQ(j->status(), DownloadJobStatus::done);
    EXPECT_EQ(j->received(), body.size());
    for (const auto& p : seen.progresses) EXPECT_FALSE(p.has_value());
    EXPECT_FALSE(j->total());
}

TEST_F(UpdateDownload, ALengthReplacesTheTotalButAnEncodedOneDoesNot) {
    const QByteArray body = bytesOf(200 * 1024);
    {
        SCOPED_TRACE("plain, announced size unknown: the length is the total");
        auto j = job(notice(body, std::nullopt, digestOf(body)));
        Seen seen(*j);
        test::await(j->start());
        EXPECT_EQ(j->status(), DownloadJobStatus::done);
        EXPECT_EQ(j->total(), body.size());
        ASSERT_FALSE(seen.progresses.isEmpty());
        // An exact comparison works for this double: at the end received equals total, and 204800
        // / 204800 is exactly 1.
        EXPECT_EQ(seen.progresses.back(), 1.0);
    }
    {
        // The length of a gzip answer counts compressed bytes, while the job counts and stores
        // decoded ones. Taking it as the total would spoil the progress, so every announced total
        // must remain 204800.
        SCOPED_TRACE("gzip: the announced size stays");
        auto j = job(notice(body, body.size(), digestOf(body)));
        updates().setDownloadFault(kFile, dev::DownloadFault::gzip);
        Seen seen(*j);
        test::await(j->start());
        EXPECT_EQ(j->status(), DownloadJobStatus::done);
        for (const auto& t : seen.totals) EXPECT_EQ(t, body.size());
        ASSERT_TRUE(j->path());
        QFile f(*j->path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), body);
    }
}

// A complete body with the wrong digest ends as corrupt, while a transfer that breaks off ends as
// failed. Both must remove the file and its folder.
TEST_F(UpdateDownload, AWrongDigestOrAFailedAnswerLeavesNoFile) {
    const QByteArray body = bytesOf(2000);
    {
        SCOPED_TRACE("a changed byte");
        auto j = job(notice(body, 2000, digestOf(body)));
        updates().setDownloadFault(kFile, dev::DownloadFault::corrupted);
        test::await(j->start());
        EXPECT_EQ(j->status(), DownloadJobStatus::corrupt);
        EXPECT_FALSE(j->path());
        EXPECT_TRUE(leftInTemp().isEmpty());
    }
    updates().setDownloadFault(kFile, dev::DownloadFault::none);
    // The client tries a cut connection once more by itself: cut every time.
    for (const dev::Fault& fault : {dev::Fault::serverError(500), dev::Fault::cutConnection(-1)}) {
        SCOPED_TRACE(fault.dropConnection ? "cut" : "500");
        test::LogLines log;
        server.injectFault(QStringLiteral("/downloads/") + kFile, fault);
        auto j = job(notice(body, 2000, digestOf(body)));
        test::await(j->start());
        EXPECT_EQ(j->status(), DownloadJobStatus::failed);
        EXPECT_TRUE(log.anyStartsWith(kFailedPrefix));
        EXPECT_TRUE(leftInTemp().isEmpty());
        // Injected faults stay on the server, so they are cleared before the next one is tried.
        server.clearFaults();
    }
}

TEST_F(UpdateDownload, ACancelIsQuietAndDeletesTheFile) {
    const QByteArray body = bytesOf(512 * 1024);
    {
        SCOPED_TRACE("while the body stalls");
        test::LogLines log;
        auto j = job(notice(body, body.size(), digestOf(body)));
        updates().setDownloadFault(kFile, dev::DownloadFault::stalled);
        bool ended = false;
        // The lambda captures nothing and takes its values as parameters, which are copied into
        // the coroutine frame; captures would die with the temporary lambda. The shared pointer
        // keeps the job alive, but `ended` points to a local, so the test waits for the end before
        // leaving the block.
        runDetached([](std::shared_ptr<UpdateDownloadJob> j, bool* ended) -> QCoro::Task<void> {
            co_await j->start();
            *ended = true;
        }(j, &ended), QStringLiteral("test"));
        ASSERT_TRUE(waitUntil([&] { return j->received() > 0; }));
        j->cancel();
        // The status changes within cancel() itself. It is checked again after start() has ended,
        // because the aborted transfer must not turn it into failed.
        EXPECT_EQ(j->status(), DownloadJobStatus::cancelled);
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        EXPECT_EQ(j->status(), DownloadJobStatus::cancelled);
        EXPECT_FALSE(log.anyStartsWith(kFailedPrefix));
        EXPECT_TRUE(leftInTemp().isEmpty());
    }
    updates().setDownloadFault(kFile, dev::DownloadFault::none);
    {
        SCOPED_TRACE("once the last byte is in, before the digest");
        test::LogLines log;
        auto j = job(notice(body, body.size(), digestOf(body)));
        // Cancels from inside the job's own signal, at the last moment when all bytes are in but
        // the status is still downloading. The raw pointer avoids a cycle: a shared pointer held
        // by the job's own connection would keep the job alive.
        QObject::connect(j.get(), &UpdateDownloadJob::changed, j.get(), [raw = j.get(), size = body.size()] {
            if (raw->status() == DownloadJobStatus::downloading && raw->received() == size) raw->cancel();
        });
        test::await(j->start());
        EXPECT_EQ(j->status(), DownloadJobStatus::cancelled);
        EXPECT_FALSE(j->path());
        EXPECT_FALSE(log.anyStartsWith(kFailedPrefix));
        EXPECT_TRUE(leftInTemp().isEmpty());
    }
}

TEST_F(UpdateDownload, DisposeWhileDownloadingTellsNothingMore) {
    const QByteArray body = bytesOf(512 * 1024);
    auto j = job(notice(body, body.size(), digestOf(body)));
    updates().setDownloadFault(kFile, dev::DownloadFault::stalled);
    Seen seen(*j);
    bool ended = false;
    runDetached([](std::shared_ptr<UpdateDownloadJob> j, bool* ended) -> QCoro::Task<void> {
        co_await j->start();
        *ended = true;
    }(j, &ended), QStringLiteral("test"));
    ASSERT_TRUE(waitUntil([&] { return j->received() > 0; }));
    // No event runs between this count and dispose(), so any later entry must come from the
    // disposed job.
    const qsizetype before = seen.statuses.size();
    j->dispose();
    EXPECT_TRUE(j->isDisposed());
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(seen.statuses.size(), before);
    // Deletion may finish after start() has returned, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return leftInTemp().isEmpty(); }));
}

TEST_F(UpdateDownload, VerifyFileCatchesAnEditAfterTheDownload) {
    const QByteArray body = bytesOf(4000);
    auto j = job(notice(body, 4000, digestOf(body)));
    test::await(j->start());
    ASSERT_EQ(j->status(), DownloadJobStatus::done);
    EXPECT_TRUE(test::await(j->verifyFile()));
    // Copied now, because the failed check below clears the job's path.
    const QString path = *j->path();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Overwrites the last of the 4000 bytes, which is 'H' (3999 * 31 + 7 = 123976, low byte
        // 72). The size stays the same, so only the digest can reveal the edit. Closing the file
        // at the end of the block flushes it before the check.
        f.seek(3999);
        f.write("!");
    }
    EXPECT_FALSE(test::await(j->verifyFile()));
    EXPECT_EQ(j->status(), DownloadJobStatus::corrupt);
    EXPECT_FALSE(j->path());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(leftInTemp().isEmpty());
    EXPECT_FALSE(test::await(j->verifyFile()));  // no path any more
}

TEST_F(UpdateDownload, AJobForAFileOnDisk) {
    const QString folder = QDir(temp.path()).filePath(QStringLiteral("kesto-v2-update-abc"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = QDir(folder).filePath(kFile);
    const QByteArray body = bytesOf(100);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    UpdateNotice n = notice(body, 100, digestOf(body));
    // Starts out as done without any transfer. The folder is derived from the path, and the counts
    // come from the notice.
    auto j = UpdateDownloadJob::forFile(n, path);
    EXPECT_EQ(j->status(), DownloadJobStatus::done);
    EXPECT_EQ(j->path(), path);
    EXPECT_EQ(j->folder(), folder);
    EXPECT_EQ(j->received(), 100);
    EXPECT_EQ(j->total(), 100);
    EXPECT_EQ(j->progress(), 1.0);
    n.manifest.size.reset();
    auto unknown = UpdateDownloadJob::forFile(n, path);
    // The file still holds 100 bytes, but without an announced size the job reports 0 and no
    // total: it does not measure the file.
    EXPECT_EQ(unknown->received(), 0);
    EXPECT_FALSE(unknown->total());
    EXPECT_FALSE(unknown->progress());
    // discard deletes the file and then the emptied folder.
    j->discard();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(fileIsPresent(path));
}
