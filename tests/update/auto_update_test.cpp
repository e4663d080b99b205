/*
 * Takes the update controller through checking, downloading, installing and restoring, then tests
 * isWorkInProgress on its own. The controller tests publish a release, make the container,
 * activate it and wait for a state or a request count. Timers move by clock->advance, while
 * network and file work proceeds as the event loop is pumped, which is why waits follow most
 * steps. The stored record in prefs is checked beside the state, because it is what a later
 * container starts from. The last two tests use a store and a session instead of the update
 * fixture.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "auto_update_fixture.h"
#include "chat_routes.h"

using namespace kesto;
using namespace std::chrono_literals;
using test::sampleRelease;
using test::signedWith;
using test::downloadPath;
using test::kLatest;
using test::waitUntil;
using AutoUpdate = test::AutoUpdateFixture;

TEST_F(AutoUpdate, NothingRunsUntilActivatedOrWhenSwitchedOff) {
    publish(QStringLiteral("2.0.1"));
    // Written before make, so the controller finds the switch off from the start.
    prefs->setBool(QStringLiteral("autoUpdate"), false);
    make();
    EXPECT_FALSE(c->read(autoUpdateProvider));
    controller().activate();
    test::await(controller().checkNow());
    // Longer than the three hours between checks, so a running timer would have shown itself.
    clock->advance(4h);
    EXPECT_EQ(server.requestCount(kLatest), 0);
    EXPECT_EQ(state(), UpdateState{});
    // Switched on: the switch is written and the start checks.
    c->read(autoUpdateProvider.notifier()).set(true);
    EXPECT_EQ(prefs->getBool(QStringLiteral("autoUpdate")), true);
    // No second activate is needed: the earlier one still counts once the switch is on.
    waitReady(QStringLiteral("2.0.1"));
}

TEST_F(AutoUpdate, ChecksEveryThreeHoursAndOnFocusAfterHalfAnHour) {
    make();
    setFlag(mainWindowFocusedProvider, true);
    activate();
    test::await(controller().checkNow());  // joins the start's check, or makes one more
    const int afterStart = server.requestCount(kLatest);
    const QDateTime started = *controller().lastCheckAt();
    clock->advance(29min);
    // The flag has to go off first, as it is the change to focused that may start a check.
    setFlag(mainWindowFocusedProvider, false);
    setFlag(mainWindowFocusedProvider, true);
    EXPECT_EQ(controller().lastCheckAt(), started);  // a check would have begun at once
    // Now 31 minutes since the start's check, past the half hour.
    clock->advance(2min);
    setFlag(mainWindowFocusedProvider, false);
    setFlag(mainWindowFocusedProvider, true);
    EXPECT_EQ(controller().lastCheckAt(), clock->now());
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kLatest) == afterStart + 1; }));
    // Lets the check begun by the focus finish, so that the next count is a steady base.
    test::await(controller().checkNow());
    const int afterFocus = server.requestCount(kLatest);
    clock->advance(3h);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(kLatest) == afterFocus + 1; }));
    // The clock stands at 31 + 180 = 211 minutes, but the last check is at 180. Had the focus
    // check restarted the timer, it would have fired at 211 instead.
    EXPECT_EQ(controller().lastCheckAt(), started.addSecs(3 * 3600));  // the timer runs from the start
}

TEST_F(AutoUpdate, DownloadsPreparesAndStoresTheRecord) {
    publish(QStringLiteral("2.0.1"));
    make();
    activate();
    waitReady(QStringLiteral("2.0.1"));
    const QString path = preparedPath();
    EXPECT_TRUE(fileIsPresent(path));
    // Read back from the preferences, as a later start of the app would find it.
    const auto record = readPreparedUpdate(*prefs);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->path, path);
    EXPECT_EQ(record->version, QStringLiteral("2.0.1"));
    EXPECT_FALSE(record->attempted);
    EXPECT_TRUE(controller().isConfirmedRecently());
}

TEST_F(AutoUpdate, ANewerReleaseReplacesThePreparedOne) {
    publish(QStringLiteral("2.0.1"));
    make();
    activate();
    waitReady(QStringLiteral("2.0.1"));
    const QString old = preparedPath();
    // The stalled download holds the controller between the two releases, so the test can see the
    // old one gone before the new one is ready.
    updates().setDownloadFault(QStringLiteral("KESTO-v2-Setup-2.1.0.exe"), dev::DownloadFault::stalled);
    publish(QStringLiteral("2.1.0"));
    test::await(controller().checkNow());
    EXPECT_FALSE(QFileInfo::exists(old));
    // The folder made for the old installer goes as well as the file.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(old).path()));
    EXPECT_FALSE(controller().preparedJob());
    ASSERT_TRUE(controller().runningDownload());
    EXPECT_EQ(state().status, UpdaterStatus::downloading);
    EXPECT_EQ(state().version, QStringLiteral("2.1.0"));
    // The record is dropped with its file, so a restart now would not look for a deleted
    // installer.
    EXPECT_FALSE(readPreparedUpdate(*prefs));
}

TEST_F(AutoUpdate, AnAnsweredCheckWithdrawsAnUnansweredOneKeeps) {
    publish(QStringLiteral("2.0.1"));
    make();
    activate();
    waitReady(QStringLiteral("2.0.1"));
    const QString path = preparedPath();
    // Past the five minutes for which a check counts as recent, so isConfirmedRecently now depends
    // on the checks below.
    clock->advance(6min);
    // The server cannot be reached: everything stays, not confirmed again.
    server.injectFault(kLatest, dev::Fault::serverError(500));
    test::await(controller().checkNow());
    EXPECT_EQ(state().status, UpdaterStatus::ready);
    EXPECT_TRUE(fileIsPresent(path));
    EXPECT_FALSE(controller().isConfirmedRecently());
    server.injectFault(kLatest, dev::Fault::cutConnection(1));
    test::await(controller().checkNow());
    EXPECT_EQ(state().status, UpdaterStatus::ready);
    // The next check must get a real answer, because failed ones leave the prepared update alone.
    server.clearFaults();
    // Answered without a release: withdrawn and deleted.
    updates().withdraw(QStringLiteral("windows"));
    test::await(controller().checkNow());
    EXPECT_EQ(state(), UpdateState{});
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(readPreparedUpdate(*prefs));
}

// The app is 2.0.0 and the second release demands at least 2.1.0. The check then drops the
// download in progress, publishes the notice in the state and fetches nothing itself.
TEST_F(AutoUpdate, ARequiredUpdateIsLeftToThePrompt) {
    updates().setDownloadFault(QStringLiteral("KESTO-v2-Setup-2.0.1.exe"), dev::DownloadFault::stalled);
    publish(QStringLiteral("2.0.1"));
    make();
    activate();
    // Waiting for received bytes makes sure there is a partial download to clean up.
    ASSERT_TRUE(waitUntil([&] { return controller().runningDownload() && controller().runningDownload()->received() > 0; }));
    publish(QStringLiteral("2.1.0"), QStringLiteral("2.1.0"));
    test::await(controller().checkNow());
    EXPECT_FALSE(controller().runningDownload());
    ASSERT_TRUE(state().requiredNotice);
    EXPECT_EQ(state().requiredNotice->manifest.version, QStringLiteral("2.1.0"));
    EXPECT_EQ(state().status, UpdaterStatus::idle);
    EXPECT_EQ(server.requestCount(downloadPath(QStringLiteral("2.1.0"))), 0);
    // Polled, since the files may be removed after the check has returned.
    EXPECT_TRUE(waitUntil([&] { return leftInTemp().isEmpty(); }));
}

// A corrupted download is thrown away and the next check tries again, up to three times for one
// version. The start's check makes the first download and the loop's checks the second and third;
// the loop's last check already asks for a fourth and gets none.
TEST_F(AutoUpdate, AtMostThreeDownloadsOfOneVersion) {
    updates().setDownloadFault(QStringLiteral("KESTO-v2-Setup-2.0.1.exe"), dev::DownloadFault::corrupted);
    publish(QStringLiteral("2.0.1"));
    make();
    activate();
    const QString file = downloadPath(QStringLiteral("2.0.1"));
    for (int n = 1; n <= 3; ++n) {
        // Both parts are needed: the count rises with the request, while runningDownload empties
        // once the damaged file has been dealt with.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(file) == n && !controller().runningDownload(); })) << n;
        EXPECT_EQ(state(), UpdateState{});
        test::await(controller().checkNow());
    }
    test::await(controller().checkNow());
    EXPECT_EQ(server.requestCount(file), 3);
    EXPECT_FALSE(controller().runningDownload());
}

// Switching off has to undo a download at once: state, running job and record are gone on return,
// and the temporary files follow.
TEST_F(AutoUpdate, SwitchedOffMidDownloadLeavesNothing) {
    updates().setDownloadFault(QStringLiteral("KESTO-v2-Setup-2.0.1.exe"), dev::DownloadFault::stalled);
    publish(QStringLiteral("2.0.1"));
    make();
    activate();
    ASSERT_TRUE(waitUntil([&] { return controller().runningDownload() && controller().runningDownload()->received() > 0; }));
    c->read(autoUpdateProvider.notifier()).set(false);
    EXPECT_EQ(prefs->getBool(QStringLiteral("autoUpdate")), false);
    EXPECT_EQ(state(), UpdateState{});
    EXPECT_FALSE(controller().runningDownload());
    EXPECT_FALSE(readPreparedUpdate(*prefs));
    EXPECT_TRUE(waitUntil([&] { return leftInTemp().isEmpty(); }));
    clock->advance(4h);
    // The one request is the start's check; four hours later the three-hour timer has added none.
    EXPECT_EQ(server.requestCount(kLatest), 1);
}

TEST_F(AutoUpdate, AnInstallerDeletedByHandIsForgotten) {
    publish(QStringLiteral("2.0.1"));
    make();
    activate();
    waitReady(QStringLiteral("2.0.1"));
    const QString path = preparedPath();
    ASSERT_TRUE(QFile::remove(path));
    // A file the updater did not create, in its own folder, shows whether forgetting the installer
    // would sweep the folder too.
    QFile other(QFileInfo(path).path() + QStringLiteral("/note.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // Keeps the new download of the same version from finishing, so a prepared job seen below
    // could only be the old one.
    updates().setDownloadFault(QStringLiteral("KESTO-v2-Setup-2.0.1.exe"), dev::DownloadFault::stalled);
    test::await(controller().checkNow());
    EXPECT_FALSE(controller().preparedJob());
    EXPECT_FALSE(readPreparedUpdate(*prefs));
    EXPECT_TRUE(QFileInfo::exists(other.fileName()));  // nothing deleted
}

TEST_F(AutoUpdate, InstallingConfirmsAReleaseOlderThanFiveMinutes) {
    // At 4 minutes the start's check still counts and the install asks the server 0 times; at 6
    // minutes it asks once more before starting.
    for (const auto& [minutes, checks] : {std::pair{4, 0}, std::pair{6, 1}}) {
        SCOPED_TRACE(minutes);
        publish(QStringLiteral("2.0.1"));
        make();
        activate();
        waitReady(QStringLiteral("2.0.1"));
        const QString path = preparedPath();
        // Counted after the release is ready, so the difference below comes from the install
        // alone.
        const int before = server.requestCount(kLatest);
        clock->advance(std::chrono::minutes(minutes));
        EXPECT_EQ(test::await(controller().installPrepared(InstallerRelaunchMode::normal)), InstallAttemptResult::launched);
        EXPECT_EQ(server.requestCount(kLatest), before + checks);
        ASSERT_EQ(starts_->size(), 1);
        EXPECT_EQ(starts_->back().first, path);
        // The relaunch mode is the last argument.
        EXPECT_EQ(starts_->back().second.back(), QStringLiteral("/KESTORELAUNCH=normal"));
        EXPECT_EQ(*exits_, QList<int>{0});
        // The mark is stored so that a later start drops this record instead of offering the same
        // installer again.
        EXPECT_TRUE(readPreparedUpdate(*prefs)->attempted);
        EXPECT_TRUE(fileIsPresent(path));  // handed to the installer
        // Installing stays set: no second start while the app ends.
        EXPECT_EQ(test::await(controller().installPrepared(InstallerRelaunchMode::normal)), InstallAttemptResult::nothing);
        c.reset();
        // The lists are shared by both passes; left filled, the size check would find 2 starts in
        // the second.
        starts_->clear();
        exits_->clear();
        // Without this the second pass would begin with the attempted record of the first.
        prefs->remove(kPreparedUpdateKey);
    }
}

TEST_F(AutoUpdate, InstallResultsWhenTheReleaseIsGoneOrTheFileChanged) {
    publish(QStringLiteral("2.0.1"));
    make();
    activate();
    waitReady(QStringLiteral("2.0.1"));
    // Makes the install confirm the release, which the failing server then prevents: the result is
    // unconfirmed and the file stays for the next try.
    clock->advance(6min);
    server.injectFault(kLatest, dev::Fault::serverError(500));
    EXPECT_EQ(test::await(controller().installPrepared(InstallerRelaunchMode::normal)), InstallAttemptResult::unconfirmed);
    server.clearFaults();
    // The file changed on disk: damaged, deleted, idle.
    {
        // The block closes the file, so the extra byte is on disk before the install checks it.
        QFile f(preparedPath());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("!");
    }
    // Read beforehand, because the job is gone once the file is found damaged.
    const QString path = preparedPath();
    EXPECT_EQ(test::await(controller().installPrepared(InstallerRelaunchMode::normal)), InstallAttemptResult::damaged);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(state().status, UpdaterStatus::idle);
    EXPECT_TRUE(starts_->isEmpty());
    // Downloaded again by the next check, then withdrawn while the install confirms it.
    test::await(controller().checkNow());
    waitReady(QStringLiteral("2.0.1"));
    // Again past five minutes; a release confirmed more recently would be installed without
    // asking, and the withdrawal would go unseen.
    clock->advance(6min);
    updates().withdraw(QStringLiteral("windows"));
    // Unlike a server error, an answer without the release clears everything.
    EXPECT_EQ(test::await(controller().installPrepared(InstallerRelaunchMode::normal)), InstallAttemptResult::withdrawn);
    EXPECT_EQ(state(), UpdateState{});
    EXPECT_TRUE(starts_->isEmpty());
    EXPECT_TRUE(exits_->isEmpty());
}

TEST_F(AutoUpdate, AFailedStartKeepsThePreparedUpdate) {
    publish(QStringLiteral("2.0.1"));
    make({processStarterProvider.overrideWithValue(ProcessStarter([](QString, QStringList) -> QCoro::Task<void> {
        throw std::runtime_error("cannot start");
        // Never reached, but it makes the lambda a coroutine, so the exception comes out when the
        // task is awaited and not at the call.
        co_return;
    }))});
    activate();
    waitReady(QStringLiteral("2.0.1"));
    EXPECT_EQ(test::await(controller().installPrepared(InstallerRelaunchMode::normal)), InstallAttemptResult::failed);
    // The update stays ready and its file stays on disk, so another install can be tried.
    EXPECT_EQ(state().status, UpdaterStatus::ready);
    EXPECT_TRUE(fileIsPresent(preparedPath()));
}

TEST_F(AutoUpdate, TheQuitInstallsWithoutRelaunchOnlyWithUpdatesOn) {
    publish(QStringLiteral("2.0.1"));
    make();
    activate();
    waitReady(QStringLiteral("2.0.1"));
    c->read(autoUpdateProvider.notifier()).set(false);
    // Nothing starts while the switch is off, though a release had been prepared before.
    test::await(installPreparedOnQuit(*c));
    EXPECT_TRUE(starts_->isEmpty());
    c->read(autoUpdateProvider.notifier()).set(true);
    // The quit installs what is prepared at that moment and the switch was just off, so readiness
    // is awaited again.
    waitReady(QStringLiteral("2.0.1"));
    test::await(installPreparedOnQuit(*c));
    ASSERT_EQ(starts_->size(), 1);
    EXPECT_EQ(starts_->back().second.back(), QStringLiteral("/KESTORELAUNCH=none"));
    EXPECT_TRUE(exits_->isEmpty());  // the quit ends the app itself
}

TEST_F(AutoUpdate, TheIdleInstallWaitsForTheUserAndTheirWork) {
    // Shared with the callback in the container, so the test can change the answer and read the
    // count while the controller runs.
    auto busy = std::make_shared<bool>(true);
    auto asked = std::make_shared<int>(0);
    publish(QStringLiteral("2.0.1"));
    make({workInProgressProvider.overrideWithValue(WorkInProgressTest([busy, asked]() -> QCoro::Task<bool> {
        ++*asked;
        co_return *busy;
    }))});
    setFlag(mainWindowVisibleProvider, false);
    activate();
    waitReady(QStringLiteral("2.0.1"));
    setUserActive(false);
    // One second short of the ten minutes of absence, so the work is not even asked about.
    clock->advance(599s);
    EXPECT_EQ(*asked, 0);
    clock->advance(1s);
    ASSERT_TRUE(waitUntil([&] { return *asked == 1; }));
    // While the answer is busy, the question is put again after 60 seconds without a new
    // ten-minute wait.
    clock->advance(60s);
    ASSERT_TRUE(waitUntil([&] { return *asked == 2; }));
    // Back during the wait: nothing more.
    setUserActive(true);
    // Long enough for both the 60-second retry and a new idle wait, so an unchanged count shows
    // that the user's return ended them.
    clock->advance(10min);
    test::pump();
    EXPECT_EQ(*asked, 2);
    // Away again, the work done: the installer starts minimised and the app ends.
    *busy = false;
    setUserActive(false);
    // The full 600 seconds are counted again from the new absence; the earlier time away does not
    // carry over.
    clock->advance(600s);
    ASSERT_TRUE(waitUntil([&] { return !starts_->isEmpty(); }));
    EXPECT_EQ(starts_->back().second.back(), QStringLiteral("/KESTORELAUNCH=minimized"));
    EXPECT_EQ(*exits_, QList<int>{0});
}

TEST_F(AutoUpdate, AStoredRecordIsRestoredUnlessAttempted) {
    // A record as a download earlier in this run left it; the server still announces it.
    publish(QStringLiteral("2.0.1"));
    // In the attempted pass the release is downloaded anew, and stalling it keeps that download
    // running long enough to be seen.
    updates().setDownloadFault(QStringLiteral("KESTO-v2-Setup-2.0.1.exe"), dev::DownloadFault::stalled);
    const QString folder = QDir(temp.path()).filePath(QStringLiteral("kesto-v2-update-keep01"));
    const QString path = QDir(folder).filePath(QStringLiteral("KESTO-v2-Setup-2.0.1.exe"));
    const QByteArray installer = sampleRelease().installer;
    PreparedUpdate record;
    record.platform = QStringLiteral("windows");
    record.version = QStringLiteral("2.0.1");
    // Size and digest match the published installer, so the restored file can pass for the
    // announced release.
    record.sha256 = sampleRelease().sha256();
    record.url = server.baseUrl() + QStringLiteral("downloads/KESTO-v2-Setup-2.0.1.exe");
    record.path = path;
    record.size = installer.size();
    for (const bool attempted : {false, true}) {
        SCOPED_TRACE(attempted);
        // Made in each pass, because the attempted one deletes the file.
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(installer);
        }
        // Stored before make, as the new controller looks for it when it starts.
        prefs->setString(kPreparedUpdateKey, QString::fromUtf8((attempted ? record.withAttempted() : record).toJson()));
        // The server's count spans both passes, so the test compares against this base and not
        // against zero.
        const int downloads = server.requestCount(downloadPath(QStringLiteral("2.0.1")));
        make();
        activate();
        test::await(controller().checkNow());
        if (!attempted) {
            // Restored, then confirmed by the check: nothing downloaded again.
            EXPECT_EQ(preparedPath(), path);
            EXPECT_EQ(state().status, UpdaterStatus::ready);
            EXPECT_TRUE(controller().isConfirmedRecently());
            EXPECT_EQ(server.requestCount(downloadPath(QStringLiteral("2.0.1"))), downloads);
        } else {
            // Dropped with its file; the check downloads the release anew.
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_FALSE(controller().preparedJob());
            EXPECT_FALSE(readPreparedUpdate(*prefs));
            EXPECT_TRUE(controller().runningDownload());
        }
        // Ends this controller before the next pass rewrites the file and the record under it.
        c.reset();
    }
}

// The busy test over the session's holders.
class WorkInProgress : public test::OpenStoreTest {};

// Each source is turned on alone and off again before the next, so a true answer can be put down
// to that source.
TEST_F(WorkInProgress, InOrderOfItsSources) {
    Container c({test::settableChatSessions()});
    EXPECT_FALSE(test::await(isWorkInProgress(c)));  // no session
    struct UnsentForm : MailComposeForm {
        bool isDirty() const override { return true; }
    } unsent;
    // The registry holds a plain pointer to this local, so it is cleared again below while the
    // form still exists.
    c.read(mailComposeRegistryProvider)->current = &unsent;
    EXPECT_TRUE(test::await(isWorkInProgress(c)));  // a mail being written counts even without a session
    c.read(mailComposeRegistryProvider)->current = nullptr;

    auto session = std::make_shared<ChatSession>();
    session->account.id = QStringLiteral("u1");
    session->database = db;
    // The cast holds because the container was built with settableChatSessions in place of the
    // real notifier.
    static_cast<test::SettableChatSessions&>(c.read(chatSessionProvider.notifier())).put(session);
    EXPECT_FALSE(test::await(isWorkInProgress(c)));

    c.read(roomDraftsProvider.notifier()).setDraft(QStringLiteral("r1"), RoomDraft{QStringLiteral("보내기 전"), {}});
    EXPECT_TRUE(test::await(isWorkInProgress(c)));
    c.read(roomDraftsProvider.notifier()).clearAll();

    // A default entry counts as a download in progress. The same key is then set to done, which
    // shows that finished entries may stay listed without counting.
    c.read(downloadsProvider.notifier()).setEntry(QStringLiteral("file:f1"), DownloadEntry{});
    EXPECT_TRUE(test::await(isWorkInProgress(c)));
    c.read(downloadsProvider.notifier()).setEntry(QStringLiteral("file:f1"), DownloadEntry{DownloadProgressState::done, 1.0, QStringLiteral("/x")});
    EXPECT_FALSE(test::await(isWorkInProgress(c)));

    ChatMessage m = test::message(QStringLiteral("r1"), 1, QStringLiteral("u1"));
    test::await(MessageStore::saveServerMessages(*db, {m}));
    EXPECT_FALSE(test::await(isWorkInProgress(c)));
    // A message from the server does not count, but one still being sent does; changing the status
    // alone isolates that difference.
    test::execute(*db, QStringLiteral("UPDATE messages SET status = 'sending'"), {}, {db->messages().tableName()});
    EXPECT_TRUE(test::await(isWorkInProgress(c)));
}

TEST_F(WorkInProgress, ARunningUploadCounts) {
    dev::DevServer server;
    ASSERT_TRUE(server.start({}));
    server.chat().createRoom("r1", "group", {"u001", "u002"}, QStringLiteral("개발팀"));
    server.injectFault("/api/files", dev::Fault::slow(300ms));  // the upload is still running when asked
    auto keys = std::make_shared<test::MemorySecureStore>();
    const dev::IssuedTokens t = server.issueTokens(QStringLiteral("u001"));
    keys->entries[TokenStore::kAccessTokenKey] = t.accessToken;
    keys->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
    const QUrl base(server.baseUrl());
    auto api = ApiClient::create([base] { return base; }, false, std::make_shared<TokenStore>(keys), {});
    auto chatApi = std::make_shared<ChatApi>(api);
    QTemporaryDir files;
    auto outbox = std::make_shared<MessageOutbox>(chatApi, db, QStringLiteral("u001"), systemClock());
    auto uploads = std::make_shared<UploadManager>(chatApi, db, outbox, QDir(files.path()).filePath(QStringLiteral("outgoing")));
    const QString path = QDir(files.path()).filePath(QStringLiteral("a.txt"));
    {
        // Closed at the end of the block, so the content is written before the upload reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello");
    }

    Container c({test::settableChatSessions()});
    auto session = std::make_shared<ChatSession>();
    session->account.id = QStringLiteral("u001");
    session->database = db;
    session->uploads = uploads;
    static_cast<test::SettableChatSessions&>(c.read(chatSessionProvider.notifier())).put(session);
    // An upload manager with nothing to do is not work; the true answer below must come from the
    // upload itself.
    EXPECT_FALSE(test::await(isWorkInProgress(c)));
    auto stream = uploads->start(QStringLiteral("r1"), PickedFile{path});
    ASSERT_FALSE(uploads->progressList().empty());
    // Settles that the upload is running before the question is asked, so a false answer could not
    // be blamed on an upload that had already ended.
    ASSERT_EQ(uploads->progressList().front().state, UploadOutcome::running);
    EXPECT_TRUE(test::await(isWorkInProgress(c)));
    uploads->cancel(uploads->progressList().front().key);
    // The cancelled upload ends through the event loop, so its stream is awaited before the
    // objects it uses are taken down.
    ASSERT_TRUE(waitUntil([&] { return stream->isClosed(); }));
    // Users go before what they use: the uploads hold the outbox, and both work through the client
    // closed last.
    uploads->dispose();
    outbox->dispose();
    api->close();
    settle();
}
