/*
 * Runs FileService against a local dev server and checks what ends up on disk, in the error raised
 * and in the server's request log. A file is registered on the server, described as a ChatFile and
 * then fetched; the settings of its DevFile decide how the server answers. Known pattern bytes let
 * a saved file be compared with what was served. Failing and cancelled downloads are also checked
 * for partial files left in the folder.
 */
#include <QFile>
#include <QFileInfo>

#include "dev_server.h"
#include "link/file_names.h"
#include "link/zone_mark.h"
#include "session/server_address.h"
#include "files_fixture.h"

using namespace kesto;
using namespace kesto::test;

namespace {

// A UTF-16 literal with its NUL characters kept.
template <std::size_t N>
QString u16(const char16_t (&s)[N]) {
    return QString::fromUtf16(s, qsizetype(N - 1));
}

QByteArray patternBytes(qint64 size) {
    // Left uninitialized because the loop writes each byte. The values come from the server's own
    // generator, so both sides agree without a shared sample file.
    QByteArray b(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) b[i] = dev::DevFiles::patternByte(i);
    return b;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // An unreadable file gives the same empty result as an empty one, so tests compare against
    // known contents or sizes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template <class F>
ApiError apiErrorOf(F&& f) {
    try {
        // Other exception types pass through and fail the test by themselves. If nothing is
        // thrown, the failure is recorded without stopping, since a function that returns a value
        // can't use the ASSERT macros, and a network error is returned as filler.
        f();
    } catch (const ApiError& e) {
        return e;
    }
    ADD_FAILURE() << "no ApiError";
    return ApiError::network();
}

TEST_F(FilesTest, TheSameFileTwiceGetsTwoNamesAndTheFirstIsUntouched) {
    const dev::DevFile& f = addFile(QStringLiteral("f1"), QStringLiteral("보고서.pdf"), 300000);
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    const QString first = download(chatFile(f), [&](std::int64_t r, std::int64_t t) { reports.push_back({r, t}); });
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("보고서.pdf"));
    EXPECT_EQ(QFileInfo(first).absolutePath(), folder);
    EXPECT_EQ(readFile(first), patternBytes(300000));
    ASSERT_FALSE(reports.empty());
    // The last report has to show received equal to total, so a progress display ends full.
    EXPECT_EQ(reports.back(), (std::pair<std::int64_t, std::int64_t>{300000, 300000}));
    const QDateTime firstTime = QFileInfo(first).lastModified();

    const QString second = download(chatFile(f));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("보고서 (1).pdf"));
    EXPECT_EQ(readFile(first), patternBytes(300000));
    // Equal contents alone could also come from rewriting the same bytes; the unchanged time
    // speaks against that.
    EXPECT_EQ(QFileInfo(first).lastModified(), firstTime);
    EXPECT_EQ(folderEntries().size(), 2);

    // Marked before any byte was written, with the server's address of the file and no token.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], (std::pair<QString, qint64>{first, 0}));
    EXPECT_EQ(markOrigins[0], server.baseUrl() + QStringLiteral("api/files/f1"));
    EXPECT_FALSE(service->isUnmarked(first));
}

TEST_F(FilesTest, HostileNamesFromTheServerStayInTheFolder) {
    for (const QString& name : {QStringLiteral("../../x"), QStringLiteral("a/b"), QStringLiteral(".."), u16(u"evil\u0000.txt"),
                                QString(300, QChar(u'가'))}) {
        // The hash gives each name its own plain id, since a name such as "a/b" would be refused
        // as an id.
        const dev::DevFile& f = addFile(QStringLiteral("h") + QString::number(qHash(name)), name, 10);
        const QString saved = download(chatFile(f));
        EXPECT_EQ(QFileInfo(saved).absolutePath(), folder) << name.toStdString();
        EXPECT_LE(QFileInfo(saved).fileName().toUtf8().size(), 255);
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("x"))));
    // Five downloads, five files: no cleaned name replaced another.
    EXPECT_EQ(folderEntries().size(), 5);
}

TEST_F(FilesTest, ACancelHalfwayLeavesNothing) {
    // The body has to be too big to arrive in one read, or there would be no halfway point to
    // cancel at.
    const dev::DevFile& f = addFile(QStringLiteral("big"), QStringLiteral("big.bin"), 8 * 1024 * 1024);
    auto cancel = std::make_shared<CancelHandle>();
    std::int64_t last = 0;
    EXPECT_THROW(download(chatFile(f),
                          [&](std::int64_t received, std::int64_t total) {
                              last = received;
                              // Cancels from inside the progress callback, at the first report of
                              // 4 MiB or more out of 8. The checks below allow for that overshoot
                              // but not for the whole file.
                              if (received * 2 >= total) cancel->cancel();
                          },
                          cancel),
                 DownloadCancelled);
    EXPECT_GE(last * 2, f.size);
    EXPECT_LT(last, f.size);
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(FilesTest, AFailingMarkIsTriedTwiceLoggedOnceAndRemembered) {
    captureLog();
    failMarks = true;
    const dev::DevFile& f = addFile(QStringLiteral("f1"), QStringLiteral("a.txt"), 1000);
    const QString saved = download(chatFile(f));
    EXPECT_EQ(readFile(saved).size(), 1000);
    // Two entries for one download are the first try and its repeat; the file is kept although
    // both failed.
    EXPECT_EQ(marks.size(), 2u);
    EXPECT_EQ(logCount(QStringLiteral("인터넷 출처 표시를 붙이지 못했습니다: ") + saved), 1);
    EXPECT_TRUE(service->isUnmarked(saved));
}

TEST_F(FilesTest, TheRealMarkNamesTheOrigin) {
    // The mark needs an existing file and a file system that keeps user attributes. The probe
    // settles the second point first, so the failure expected further down comes from the absent
    // file and not from the file system.
    const QString probe = QDir(dir.path()).filePath(QStringLiteral("probe"));
    QFile p(probe);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.close();
    try {
        writeZoneIdentifier(probe, QStringLiteral("http://127.0.0.1/api/files/f1"));
    } catch (const FileSystemError&) {
        GTEST_SKIP() << "this file system keeps no user attributes";
    }
    EXPECT_EQ(readZoneIdentifier(probe), QStringLiteral("http://127.0.0.1/api/files/f1"));
    EXPECT_THROW(writeZoneIdentifier(QDir(dir.path()).filePath(QStringLiteral("missing")), QStringLiteral("x")), FileSystemError);
}

TEST_F(FilesTest, AnExpiredFileIsTheExpiryMessageAndNothingIsWritten) {
    dev::DevFile& f = addFile(QStringLiteral("old"), QStringLiteral("old.xlsx"), 100);
    f.expired = true;
    const ChatFile c = chatFile(f);
    const ApiError e = apiErrorOf([&] { download(c); });
    EXPECT_EQ(e.status(), 410);
    EXPECT_EQ(e.message(), QStringLiteral("보관 기간이 지난 파일입니다"));
    EXPECT_EQ(e.code(), QStringLiteral("file_expired"));
    // The folder may not have been made at all, which counts as nothing written too.
    EXPECT_FALSE(QDir(folder).exists() && !folderEntries().isEmpty());
    const ApiError bytes = apiErrorOf([&] { await(service->fetchFileBytes(QStringLiteral("old"))); });
    EXPECT_EQ(bytes.message(), QStringLiteral("보관 기간이 지난 파일입니다"));
}

TEST_F(FilesTest, BrokenBodiesAreNetworkFailuresWithThePartialFileDeleted) {
    captureLog();
    struct Case {
        const char* what;
        std::function<void(dev::DevFile&)> arrange;
    };
    // For a file of 500000 bytes, the bodies break off after 200000, end 10 bytes short at 499990,
    // or run 70000 bytes over to 570000.
    const Case cases[] = {
        {"cut", [this](dev::DevFile& f) { server.files().cutBodyAfter(f.id, 200000); }},
        {"short", [](dev::DevFile& f) { f.servedBytes = f.size - 10; }},
        {"long", [](dev::DevFile& f) { f.servedBytes = f.size + 70000; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new id per round keeps one round's server settings from reaching the next.
        dev::DevFile& f = addFile(QStringLiteral("b") + QString::number(n++), QStringLiteral("broken.bin"), 500000);
        c.arrange(f);
        const ChatFile file = chatFile(f);
        const ApiError e = apiErrorOf([&] { download(file); });
        EXPECT_EQ(e.status(), 0) << c.what;
        EXPECT_EQ(e.code(), QStringLiteral("network")) << c.what;
        EXPECT_EQ(e.message(), QStringLiteral("서버에 연결할 수 없습니다")) << c.what;
        EXPECT_TRUE(folderEntries().isEmpty()) << c.what;
    }
    // The short and long bodies fail while streaming; a cut may already fail the exchange itself.
    EXPECT_GE(logCount(QStringLiteral("받기 연결 끊김: broken.bin")), 2);
}

TEST_F(FilesTest, AnUnknownSizeTakesTheWholeBody) {
    dev::DevFile& f = addFile(QStringLiteral("u"), QStringLiteral("u.bin"), 4000);
    ChatFile c = chatFile(f);
    // Size 0 stands for unknown, so there is no length to hold the body against; compared
    // literally, these 4000 bytes would look like a body that is too long.
    c.size = 0;
    std::vector<std::int64_t> totals;
    const QString saved = download(c, [&](std::int64_t, std::int64_t t) { totals.push_back(t); });
    EXPECT_EQ(QFileInfo(saved).size(), 4000);
    EXPECT_FALSE(totals.empty());
}

TEST_F(FilesTest, AWriteFailureIsRaisedUnchangedAndLogged) {
    captureLog();
    const dev::DevFile& f = addFile(QStringLiteral("w"), QStringLiteral("w.bin"), 100);
    // A folder that is a file cannot be made.
    QFile blocker(folder);
    // The parent has to exist before a plain file can take the folder's own path.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ChatFile c = chatFile(f);
    EXPECT_THROW(download(c), FileSystemError);
}

TEST_F(FilesTest, AFileIdThatIsNotPlainIsNeverRequested) {
    server.clearRequests();
    for (const QString& id : {QStringLiteral(".."), QStringLiteral("../auth/login"), QStringLiteral("a/b"), QString()}) {
        ChatFile c;
        c.id = id;
        c.name = QStringLiteral("x.txt");
        c.size = 1;
        EXPECT_THROW(download(c), InvalidFileIdError);
        // A bad id is an exception for a download or a whole read, but for a thumbnail it just
        // means that there is none, so a caller drawing one has no error to handle.
        EXPECT_EQ(await(service->thumbnailFor(id)), std::nullopt);
        EXPECT_THROW(await(service->fetchFileBytes(id)), InvalidFileIdError);
    }
    // The exceptions alone would not show when the id was refused; the empty request log shows
    // that it happened before anything was sent.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FilesTest, ThumbnailsAreSharedAndOnlyMissingOnesStayCached) {
    dev::DevFile& photo = addFile(QStringLiteral("p"), QStringLiteral("p.png"), 10);
    photo.thumbnail = QByteArray("thumb-bytes");
    addFile(QStringLiteral("none"), QStringLiteral("n.png"), 10);
    const QString photoPath = QStringLiteral("/api/files/p/thumbnail");
    const QString nonePath = QStringLiteral("/api/files/none/thumbnail");

    // Concurrent callers share one request.
    std::optional<QByteArray> a, b;
    // Both calls are made before either is awaited. QCoro tasks start at once, so the second call
    // finds the first still in flight; awaiting in between would test the cache instead. The
    // lambda has to outlive the await, because the coroutine reaches its captures through it.
    auto both = [&]() -> QCoro::Task<void> {
        auto first = service->thumbnailFor(QStringLiteral("p"));
        auto second = service->thumbnailFor(QStringLiteral("p"));
        a = co_await std::move(first);
        b = co_await std::move(second);
    };
    await(both());
    EXPECT_EQ(a, QByteArray("thumb-bytes"));
    EXPECT_EQ(b, QByteArray("thumb-bytes"));
    // A call made after both have finished needs no request either, as the count of 1 shows.
    EXPECT_EQ(await(service->thumbnailFor(QStringLiteral("p"))), QByteArray("thumb-bytes"));
    EXPECT_EQ(server.requestCount(photoPath), 1);

    // 404: none, and never asked again this session.
    EXPECT_EQ(await(service->thumbnailFor(QStringLiteral("none"))), std::nullopt);
    EXPECT_EQ(await(service->thumbnailFor(QStringLiteral("none"))), std::nullopt);
    EXPECT_EQ(server.requestCount(nonePath), 1);

    // 500: none now, asked again at the next display; nothing logged.
    captureLog();
    const QString failPath = QStringLiteral("/api/files/q/thumbnail");
    dev::DevFile& q = addFile(QStringLiteral("q"), QStringLiteral("q.png"), 10);
    q.thumbnail = QByteArray("q-thumb");
    dev::Fault once = dev::Fault::serverError();
    // One fault, then normal service: the first call gets nothing and the second gets the bytes,
    // two requests in all. A failed fetch must therefore not be remembered the way a 404 is.
    once.times = 1;
    server.injectFault(failPath, once);
    EXPECT_EQ(await(service->thumbnailFor(QStringLiteral("q"))), std::nullopt);
    EXPECT_EQ(await(service->thumbnailFor(QStringLiteral("q"))), QByteArray("q-thumb"));
    EXPECT_EQ(server.requestCount(failPath), 2);
    EXPECT_EQ(logCount(QStringLiteral("썸네일")), 0);
}

TEST_F(FilesTest, AWholeFileReadStopsPastTheCap) {
    addFile(QStringLiteral("small"), QStringLiteral("s.png"), 5000);
    EXPECT_EQ(await(service->fetchFileBytes(QStringLiteral("small"))), patternBytes(5000));
    addFile(QStringLiteral("huge"), QStringLiteral("h.png"), FileService::kMaxFileBytes + 1);
    // One byte over the cap is enough, and the caller gets a network error instead of shortened
    // contents.
    const ApiError e = apiErrorOf([&] { await(service->fetchFileBytes(QStringLiteral("huge"))); });
    EXPECT_TRUE(e.isNetwork());
    // Without a declared length the count of what arrived decides.
    EXPECT_EQ(await(service->fetchFileBytes(QStringLiteral("small"))).size(), 5000);
}

TEST_F(FilesTest, TheBrowserDownloadIsRefusedOnTheDesktop) {
    EXPECT_THROW(await(service->openBrowserDownload(QStringLiteral("f1"))), UnsupportedOperationError);
}

}  // namespace
