// Downloads inside a real chat session: the session's file service, the seeded files of the dev
// server, and a sign-out in the middle of a download.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "file_routes.h"
#include "files/downloads.h"
#include "link/file_service.h"
#include "files/room_files.h"
#include "store/session_fixture.h"

namespace kesto::test {
namespace {

// Every test here starts signed in and online, with the download folder pointed at a temporary
// directory, so what a download leaves behind can be read straight from disk.
class SessionDownloadsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(downloads.isValid());
        // Seeding comes before the sign-in, so the rooms and files are already on the server when
        // the session goes online.
        server.chat().seedDemoRooms();
        server.files().seedDemoFiles();
        seedTokens(QStringLiteral("u001"));
        // The override holds its own copy of the path and does not reach back into the fixture
        // when it is called.
        const QString f = downloads.path();
        makeContainer({downloadFolderProvider.overrideWithValue([f] { return f; })});
        signIn(QStringLiteral("u001"));
        ASSERT_TRUE(waitOnline());
    }
    QStringList saved() const { return QDir(downloads.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }
    QTemporaryDir downloads;
};

TEST_F(SessionDownloadsTest, TheSeededRoomListsItsFilesNewestFirst) {
    const RoomFilesReply page = await(RoomFilesApi::fetchRoomFiles(container->read(apiClientProvider), QStringLiteral("r-all"), std::nullopt));
    ASSERT_EQ(page.files.size(), 4u);
    EXPECT_FALSE(page.hasMore);
    EXPECT_EQ(page.files[0].file->name, QStringLiteral("워크숍 사진.jpg"));
    EXPECT_TRUE(page.files[0].file->hasThumbnail);
    EXPECT_EQ(page.files[0].kind, QStringLiteral("image"));
    EXPECT_EQ(page.files[1].file->name, QStringLiteral("setup.exe"));
    EXPECT_TRUE(page.files[3].file->expired);
    // Each file is compared with the one before it, and strictly, so two files with an equal seq
    // would fail as well.
    for (std::size_t i = 1; i < page.files.size(); ++i) EXPECT_LT(page.files[i].seq, page.files[i - 1].seq);

    std::shared_ptr<FileService> files = container->read(fileServiceProvider);
    // Compares pointers: the container must hand out the session's own service, not a second one.
    ASSERT_EQ(files, session()->files);
    EXPECT_TRUE(await(files->thumbnailFor(QStringLiteral("f-photo-1"))).has_value());
    EXPECT_EQ(await(files->thumbnailFor(QStringLiteral("f-pdf-1"))), std::nullopt);
}

TEST_F(SessionDownloadsTest, SigningOutStopsARunningDownloadAndLeavesNothing) {
    dev::DevFile big;
    big.id = QStringLiteral("f-big");
    big.name = QStringLiteral("big.bin");
    big.size = 64LL * 1024 * 1024;
    server.files().add(big);
    ChatFile file;
    file.id = big.id;
    file.name = big.name;
    file.size = big.size;

    // The shared pointer keeps the notifier alive past the sign-out, so that disposed() can still
    // be asked at the end.
    std::shared_ptr<DownloadsNotifier> notifier = container->read(downloadsProvider.notifier()).shared_from_this();
    std::shared_ptr<FileService> files = container->read(fileServiceProvider);
    const QString folder = downloads.path();
    DownloadsNotifier::Action action = [files, folder, file](DownloadProgress p, std::shared_ptr<CancelHandle> c) -> QCoro::Task<QString> {
        DownloadFolder where = [folder] { return folder; };
        co_return co_await files->downloadAttachment(file, where, std::move(p), std::move(c));
    };
    bool done = false;
    // Starts with a value, so the nullopt expected below can only have come from run().
    std::optional<QString> result = QStringLiteral("not yet");
    std::exception_ptr error;
    // An exception is kept for the check below, and done is set either way, so a failing download
    // does not use up the whole wait.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            result = co_await notifier->run(downloadKeyOf(file.id), action, file.size);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = run();
    // Signing out before any progress was reported could stop a download that had not begun; this
    // waits for one under way.
    ASSERT_TRUE(waitFor([&] {
        auto e = notifier->entry(downloadKeyOf(file.id));
        return e && e->progress && *e->progress > 0.01;
    }));
    signOut();
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(result, std::nullopt);
    EXPECT_TRUE(notifier->disposed());
    // Polled, because the folder may be cleared a little after run() has returned.
    EXPECT_TRUE(waitFor([&] { return saved().isEmpty(); }));
    // The new holder starts empty.
    EXPECT_TRUE(container->read(downloadsProvider).empty());
}

}  // namespace
}  // namespace kesto::test
