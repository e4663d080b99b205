/*
 * Looks for newer releases at intervals and when the window regains focus, downloads one in the
 * background and keeps the finished file for later runs. On Windows it is installed when the user
 * is away or the app quits; on Android it is only offered. A release travels from runCheck through
 * startDownload and onDownloadChanged into prepared_, from where installPrepared launches it after
 * a recent confirmation by the server. Starting, stopping, deactivating and disposing raise
 * generation_, and checks and restores carry the number they began with, so that one overtaken
 * during a wait gives up.
 */
#include "update/auto_update.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdlib>

#include "core/async_value.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/helpers.h"
#include "core/log.h"
#include "core/mail_compose_registry.h"
#include "core/main_window.h"
#include "core/preferences.h"
#include "core/service_holders.h"
#include "chat/chat_state.h"
#include "files/downloads.h"
#include "link/chat_session.h"
#include "link/upload_manager.h"
#include "platform/idle_watcher.h"
#include "session/session_service.h"
#include "store/chat_database.h"
#include "update/update_check.h"
#include "update/update_download.h"

namespace kesto {

namespace {

const QString kAutoUpdateKey = QStringLiteral("autoUpdate");
const QString kCheckContext = QStringLiteral("자동 업데이트 확인");
const QString kRestoreContext = QStringLiteral("받아 둔 업데이트 읽기");
const QString kInstallContext = QStringLiteral("받아 둔 업데이트 설치");
const QString kBusyContext = QStringLiteral("자리 비움 업데이트: 하던 일을 확인하지 못했습니다");
const QString kQuitContext = QStringLiteral("끝낼 때 업데이트 설치");
const QString kWindows = QStringLiteral("windows");
const QString kAndroid = QStringLiteral("android");

constexpr std::chrono::seconds kCheckInterval{3 * 3600};
constexpr std::chrono::seconds kFocusCheckAfter{1800};
constexpr std::chrono::seconds kIdleInstallAfter{600};
constexpr std::chrono::seconds kBusyRetry{60};
// The oldest a server confirmation may be, in seconds, for an install to go ahead without asking
// again.
constexpr qint64 kConfirmedWithinSeconds = 300;
constexpr int kDownloadsPerVersion = 3;

std::shared_ptr<Preferences> preferencesOf(Container& container) {
    try {
        return container.read(preferencesProvider);
    } catch (const StateError&) {
        return nullptr;  // a test container without a preference file
    }
}

}  // namespace

QString updaterStatusName(UpdaterStatus status) {
    switch (status) {
    case UpdaterStatus::idle: return QStringLiteral("UpdaterStatus.idle");
    case UpdaterStatus::downloading: return QStringLiteral("UpdaterStatus.downloading");
    case UpdaterStatus::ready: return QStringLiteral("UpdaterStatus.ready");
    }
    return {};
}

// A null argument keeps the notice already there, so this can add or replace a notice but not
// remove one; that takes a fresh UpdateState.
UpdateState UpdateState::copyWith(UpdateNoticeRef required, UpdateNoticeRef offer) const {
    UpdateState next = *this;
    if (required) next.requiredNotice = std::move(required);
    if (offer) next.installOffer = std::move(offer);
    return next;
}

QString installAttemptResultName(InstallAttemptResult result) {
    switch (result) {
    case InstallAttemptResult::nothing: return QStringLiteral("InstallAttemptResult.nothing");
    case InstallAttemptResult::launched: return QStringLiteral("InstallAttemptResult.launched");
    case InstallAttemptResult::damaged: return QStringLiteral("InstallAttemptResult.damaged");
    case InstallAttemptResult::unconfirmed: return QStringLiteral("InstallAttemptResult.unconfirmed");
    case InstallAttemptResult::withdrawn: return QStringLiteral("InstallAttemptResult.withdrawn");
    case InstallAttemptResult::failed: return QStringLiteral("InstallAttemptResult.failed");
    }
    return {};
}

AutoUpdateSetting::AutoUpdateSetting(bool initial, std::shared_ptr<Preferences> preferences)
    : Notifier(initial), preferences_(std::move(preferences)) {}

// Without a preference store the new value still takes effect, but lasts only as long as this
// object.
void AutoUpdateSetting::set(bool on) {
    setState(on);
    if (preferences_) preferences_->setBool(kAutoUpdateKey, on);
}

const NotifierProvider<AutoUpdateSetting> autoUpdateProvider{"autoUpdateProvider", [](Ref& ref) {
    std::shared_ptr<Preferences> prefs = preferencesOf(ref.container());
    // Updates are on unless the store holds an explicit false: a missing store and a missing key
    // both give true.
    const bool on = !prefs || prefs->getBool(kAutoUpdateKey).value_or(true);
    return std::make_shared<AutoUpdateSetting>(on, std::move(prefs));
}};

const Provider<AppExit> appExitProvider{"appExitProvider", [](Ref&) -> AppExit {
    return [](int code) {
        // Without an event loop there is nothing to end in order.
        if (QCoreApplication::instance()) QCoreApplication::exit(code);
        else std::exit(code);
    };
}};

// Answers yes at the first sign of unfinished work and asks the database last, when nothing in
// memory has settled it. Without a chat session only the mail being composed counts.
QCoro::Task<bool> isWorkInProgress(Container& container) {
    if (isMailComposeDirty(container)) co_return true;
    const std::shared_ptr<ChatSession> session = container.read(chatSessionProvider);
    if (!session) co_return false;
    // A typed message that was not sent yet is lost when the app ends.
    for (const auto& [room, draft] : container.read(roomDraftsProvider))
        if (!draft.text.trimmed().isEmpty()) co_return true;
    for (const auto& [key, entry] : container.read(downloadsProvider))
        if (entry.phase == DownloadProgressState::busy) co_return true;
    if (session->uploads)
        for (const UploadProgress& upload : session->uploads->progressList())
            if (upload.state == UploadOutcome::running) co_return true;
    if (!session->database) co_return false;
    // This copy keeps the database alive during the wait, even if the session lets go of its own
    // pointer.
    std::shared_ptr<ChatDatabase> database = session->database;
    const bool sending = co_await database->read([](SqlConnection& c) {
        return !c.select(QStringLiteral("SELECT 1 FROM messages WHERE status = ? LIMIT 1"), {QStringLiteral("sending")}).empty();
    });
    co_return sending;
}

const Provider<WorkInProgressTest> workInProgressProvider{"workInProgressProvider", [](Ref& ref) -> WorkInProgressTest {
    // The returned test can be called long after this provider ran, so it consults the life guard
    // before it uses the raw container pointer.
    Container* container = &ref.container();
    LifeGuard alive = container->lifetime();
    return [container, alive]() -> QCoro::Task<bool> {
        alive.check();
        co_return co_await isWorkInProgress(*container);
    };
}};

AutoUpdateController::AutoUpdateController(Container& container)
    : Notifier(UpdateState{}), container_(&container), containerAlive_(container.lifetime()),
      clock_(container.read(clockProvider)) {}

AutoUpdateController::~AutoUpdateController() = default;

std::shared_ptr<Preferences> AutoUpdateController::preferences() const { return preferencesOf(*container_); }

QDateTime AutoUpdateController::now() const { return clock_->now(); }

std::function<QString()> AutoUpdateController::tempFolder() const { return container_->read(updateTempFolderProvider); }

// A container that has gone counts as an active user, which keeps the idle install from going
// ahead and avoids reading from it.
bool AutoUpdateController::userActive() const {
    return !containerAlive_.alive() || container_->read(userActiveProvider);
}

// Replaces the whole state, so a required notice or an install offer held in it goes too.
void AutoUpdateController::publishIdle() {
    if (!disposed_) setState(UpdateState{});
}

// Without an update platform the flag stays false and a later call may still succeed. With the
// setting off the flag is set all the same, because start() insists on it when the setting is
// turned on later.
void AutoUpdateController::activate() {
    if (activated_ || disposed_ || !container_->read(updatePlatformProvider)) return;
    activated_ = true;
    if (container_->read(autoUpdateProvider)) runDetached(start(), kCheckContext);
}

QCoro::Task<void> AutoUpdateController::start() {
    auto self = shared_from_this();
    if (!activated_ || running_ || disposed_) co_return;
    running_ = true;
    const std::uint64_t g = ++generation_;
    // The timer's callback holds a weak pointer, as the controller owns the timer and a strong one
    // would keep both alive.
    std::weak_ptr<AutoUpdateController> weak = self;
    checkTimer_ = clock_->startRepeating(kCheckInterval, [weak] {
        if (auto c = weak.lock()) runDetached(c->checkNow(), kCheckContext);
    });
    // The restore runs as a flight of its own, so that a check begun meanwhile waits for it.
    std::function<QCoro::Task<void>()> restore = [self, g] { return self->restorePreparedUpdate(g); };
    co_await restore_.run(std::move(restore));
    // If the number changed during the restore, this start has been stopped or replaced, and a
    // newer start makes its own check.
    if (!disposed_ && generation_ == g) co_await checkNow();
}

// Turning the setting off drops the running download, the prepared update and its stored record.
// activated_ stays set, so turning it on again can start afresh.
void AutoUpdateController::stop() {
    running_ = false;
    ++generation_;
    checkTimer_.reset();
    idleInstallTimer_.reset();
    if (download_) cancelDownload();
    discardPrepared();
    publishIdle();
}

// Unlike stop(), this keeps the prepared job and its stored record. installPrepared still works
// afterwards if the confirmation is recent; with an older one it answers unconfirmed, because
// checks do nothing once running_ is false.
void AutoUpdateController::deactivate() {
    activated_ = false;
    running_ = false;
    ++generation_;
    checkTimer_.reset();
    idleInstallTimer_.reset();
    if (auto job = std::exchange(download_, nullptr)) job->dispose();
}

// The stored record is left in place, so a later run can read it and restore the update.
void AutoUpdateController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    running_ = false;
    ++generation_;
    checkTimer_.reset();
    idleInstallTimer_.reset();
    if (auto job = std::exchange(download_, nullptr)) job->dispose();
    if (auto job = std::exchange(prepared_, nullptr)) job->dispose();
}

void AutoUpdateController::onAutoUpdateChanged(bool on) {
    if (disposed_) return;
    if (on) runDetached(start(), kCheckContext);
    else stop();
}

// Only a change from unfocused to focused counts. The phone offer comes before the time limit, so
// a prepared update can be offered even when no check is due.
void AutoUpdateController::onFocusChanged(bool previous, bool focused) {
    if (disposed_ || previous || !focused || !running_) return;
    offerPhoneInstall();
    // A check begun 1799 seconds ago holds this one back; at 1800 seconds a new one runs.
    if (lastCheckAt_ && lastCheckAt_->secsTo(now()) < kFocusCheckAfter.count()) return;
    runDetached(checkNow(), kCheckContext);
}

QCoro::Task<void> AutoUpdateController::checkNow() {
    auto self = shared_from_this();
    if (checks_.running()) {
        // A check for the present start is already under way, so this caller waits for it instead
        // of asking the server twice.
        if (checkGeneration_ == generation_) {
            co_await checks_.join();
            co_return;
        }
        // The running check belongs to an older start: one more behind it.
        checkGeneration_ = generation_;
        std::function<QCoro::Task<void>()> next = [self] { return self->runQueuedCheck(); };
        co_await checks_.runNext(std::move(next));
        co_return;
    }
    if (!running_ || disposed_) co_return;
    checkGeneration_ = generation_;
    const std::uint64_t g = generation_;
    std::function<QCoro::Task<void>()> work = [self, g] { return self->runCheck(g); };
    co_await checks_.run(std::move(work));
}

// Takes the generation when its turn comes, not when it was queued, since updates may have been
// stopped or started again while it waited.
QCoro::Task<void> AutoUpdateController::runQueuedCheck() {
    if (!running_ || disposed_) co_return;
    checkGeneration_ = generation_;
    co_await runCheck(generation_);
}

QCoro::Task<void> AutoUpdateController::runCheck(std::uint64_t g) {
    auto self = shared_from_this();
    try {
        // The time is taken before the request, so a confirmation is dated from the question and a
        // slow answer uses up part of its 300 seconds.
        const QDateTime started = now();
        lastCheckAt_ = started;
        // A restore may be about to fill prepared_. Going on without it could download a release
        // that is already on disk.
        if (restore_.running()) co_await restore_.join();
        if (!current(g) || !containerAlive_.alive()) co_return;
        QStringList keep;
        if (prepared_ && prepared_->folder()) keep << *prepared_->folder();
        if (download_ && download_->folder()) keep << *download_->folder();
        const UpdateCheckResult result = co_await checkForUpdate(*container_, keep);
        if (!current(g) || !containerAlive_.alive()) co_return;
        // Done before looking at whether the server answered, so a prepared file that has vanished
        // is dropped even while offline.
        verifyPreparedStillOnDisk();
        // Unanswered: whatever is under way or prepared stays as it is.
        if (!result.answered) co_return;
        // If the server still offers the prepared release, its confirmation is renewed; otherwise
        // the update is withdrawn, which also makes room for a download of the new one further
        // down.
        if (prepared_) {
            if (isSameRelease(prepared_->notice(), result.notice)) {
                confirmedAt_ = started;
            } else {
                discardPrepared();
                publishIdle();
            }
        }
        if (download_ && !isSameRelease(download_->notice(), result.notice)) {
            cancelDownload();
            publishIdle();
        }
        if (!result.notice) co_return;
        const UpdateNotice& notice = *result.notice;
        // A required release returns here, before the attempt count, and is not downloaded in the
        // background. An update already prepared for the same release stays.
        if (isRequiredUpdate(notice)) {
            // Left to the prompt; a download it cancels no longer shows as running.
            const bool hadDownload = download_ != nullptr;
            cancelDownload();
            const UpdateState base = hadDownload ? UpdateState{} : state();
            setState(base.copyWith(std::make_shared<const UpdateNotice>(notice), nullptr));
            co_return;
        }
        if (prepared_ || download_) co_return;
        // Counts downloads begun, whatever their outcome. A version not seen before starts at 0,
        // so three downloads pass and the fourth finds 3 >= 3 and returns. The limit stops a file
        // that keeps failing from being fetched at every check.
        int& attempts = attemptsByVersion_[notice.manifest.version];
        if (attempts >= kDownloadsPerVersion) co_return;
        ++attempts;
        downloadStartedAt_ = started;
        startDownload(notice);
    } catch (...) {
        logError(kCheckContext, std::current_exception());
    }
}

// A prepared job is judged by its own file. Without one, a stored record whose file is missing is
// cleared, except while a download runs, when the record is left alone.
void AutoUpdateController::verifyPreparedStillOnDisk() {
    if (prepared_) {
        if (prepared_->path() && fileIsPresent(*prepared_->path())) return;
        // The file has already gone, so there is nothing to delete.
        discardPrepared(false);
        publishIdle();
        return;
    }
    if (download_) return;
    if (std::shared_ptr<Preferences> prefs = preferences()) {
        if (const auto record = readPreparedUpdate(*prefs); record && !fileIsPresent(record->path)) clearPreparedUpdate(*prefs);
    }
}

std::shared_ptr<UpdateDownloadJob> newUpdateDownloadJob(Container& container, const UpdateNotice& notice) {
    const HttpAdapterMaker maker = container.read(adapterOverrideProvider);
    UpdateDownloadJob::ClientMaker clients;
    if (maker) clients = [maker] { return maker(); };
    return UpdateDownloadJob::create(notice, container.read(updateTempFolderProvider), std::move(clients),
                                     container.read(clockProvider));
}

void AutoUpdateController::startDownload(const UpdateNotice& notice) {
    auto job = newUpdateDownloadJob(*container_, notice);
    // Stored before the job starts, because onDownloadChanged ignores any job that is not
    // download_.
    download_ = job;
    UpdateState next;
    next.status = UpdaterStatus::downloading;
    next.version = notice.manifest.version;
    setState(std::move(next));
    std::weak_ptr<AutoUpdateController> weak = shared_from_this();
    // The connection belongs to the job itself, so a strong pointer in its callback would keep the
    // job alive for good.
    std::weak_ptr<UpdateDownloadJob> weakJob = job;
    QObject::connect(job.get(), &UpdateDownloadJob::changed, job.get(), [weak, weakJob] {
        auto self = weak.lock();
        auto j = weakJob.lock();
        if (self && j) self->onDownloadChanged(j);
    });
    runDetached(job->start(), kCheckContext);
}

// Drops signals from a job that has since been cancelled or replaced, so they cannot overwrite the
// state of a newer one.
void AutoUpdateController::onDownloadChanged(const std::shared_ptr<UpdateDownloadJob>& job) {
    if (job != download_ || disposed_) return;
    switch (job->status()) {
    case DownloadJobStatus::downloading: {
        UpdateState next;
        next.status = UpdaterStatus::downloading;
        next.version = job->notice().manifest.version;
        next.progress = job->progress();
        setState(std::move(next));
        return;
    }
    case DownloadJobStatus::done: {
        // The caller still holds a locked pointer to the job, so it survives this reset and can
        // move on to prepared_.
        download_.reset();
        if (auto previous = std::exchange(prepared_, job)) previous->dispose();
        // The confirmation dates from the check that began the download, not from its end. After a
        // download of six minutes it is 360 seconds old, over the limit of 300, so an install asks
        // the server again unless a check has renewed it.
        confirmedAt_ = downloadStartedAt_;
        if (std::shared_ptr<Preferences> prefs = preferences()) storePreparedUpdate(*prefs, *job);
        UpdateState next;
        next.status = UpdaterStatus::ready;
        next.version = job->notice().manifest.version;
        setState(std::move(next));
        // Both calls are made on either platform, and each returns by itself when the update is
        // not for its own: the offer is for Android, the idle timer for Windows.
        offerPhoneInstall();
        scheduleIdleInstall(userActive());
        return;
    }
    case DownloadJobStatus::corrupt:
    case DownloadJobStatus::failed: {
        download_.reset();
        // Not from inside the job's own notification.
        std::weak_ptr<UpdateDownloadJob> weakJob = job;
        QMetaObject::invokeMethod(
            job.get(), [weakJob] { if (auto j = weakJob.lock()) j->dispose(); }, Qt::QueuedConnection);
        publishIdle();
        return;
    }
    case DownloadJobStatus::cancelled: return;  // whoever cancelled has cleaned up
    }
}

// The member is emptied before the job is cancelled, so a signal raised by the cancelling no
// longer matches download_ and is ignored.
void AutoUpdateController::cancelDownload() {
    auto job = std::exchange(download_, nullptr);
    if (!job) return;
    job->cancel();
    job->dispose();
}

// Stops the idle countdown as well, which has nothing to install without a prepared job. The
// stored record is cleared even when no job is held, so the next run does not restore a dropped
// update.
void AutoUpdateController::discardPrepared(bool deleteFile) {
    idleInstallTimer_.reset();
    auto job = std::exchange(prepared_, nullptr);
    confirmedAt_.reset();
    if (job) {
        if (deleteFile) job->discard();
        job->dispose();
    }
    if (std::shared_ptr<Preferences> prefs = preferences()) clearPreparedUpdate(*prefs);
}

bool AutoUpdateController::isConfirmedRecently() const {
    if (!confirmedAt_) return false;
    // The absolute difference also covers a clock that was set back: 300 seconds either way still
    // passes, 301 does not. An update restored from disk has no confirmation yet and fails above.
    return std::llabs(confirmedAt_->secsTo(now())) <= kConfirmedWithinSeconds;
}

// Gives the path of the prepared file only for the same platform and release, with a recent
// confirmation and the file still there; in other cases the caller gets nothing to reuse.
std::optional<QString> AutoUpdateController::reusableInstaller(const UpdateNotice& notice) const {
    if (!prepared_ || !prepared_->path() || prepared_->notice().platform != notice.platform) return std::nullopt;
    if (!isSameRelease(prepared_->notice(), notice) || !isConfirmedRecently() || !fileIsPresent(*prepared_->path()))
        return std::nullopt;
    return prepared_->path();
}

void AutoUpdateController::offerPhoneInstall() {
    if (!prepared_ || prepared_->notice().platform != kAndroid || disposed_) return;
    if (!container_->read(mainWindowFocusedProvider)) return;
    const QString version = prepared_->notice().manifest.version;
    // insert() tells whether the version is new to the set, so each is offered once by this
    // controller. The focus test comes first, so an attempt in the background does not use up the
    // offer and onFocusChanged can make it later.
    if (!offeredVersions_.insert(version).second) return;
    setState(state().copyWith(nullptr, std::make_shared<const UpdateNotice>(prepared_->notice())));
}

QCoro::Task<void> AutoUpdateController::restorePreparedUpdate(std::uint64_t g) {
    auto self = shared_from_this();
    std::shared_ptr<Preferences> prefs = preferences();
    if (!prefs) co_return;
    const std::optional<PreparedUpdate> record = readPreparedUpdate(*prefs);
    if (!record) {
        if (prefs->getString(kPreparedUpdateKey)) clearPreparedUpdate(*prefs);  // unreadable text
        co_return;
    }
    // Declared outside the try so that the catch block can pass it on; it is still empty there
    // when finding the folder was what failed.
    std::optional<QString> temp;
    try {
        temp = tempFolder()();
        const QString running = co_await awaitValue(*container_, appVersionProvider);
        // Stopped or started anew while the version was being read: leave without touching the
        // record.
        if (disposed_ || generation_ != g || !containerAlive_.alive()) co_return;
        const std::optional<QString> platform = container_->read(updatePlatformProvider);
        const bool release = container_->read(appConfigProvider).release;
        // Only a record that fits the running version, platform and folder, has not been attempted
        // and still has its file is restored. Anything else is dropped below, so it is not looked
        // at again on each start.
        if (platform && !preparedUpdateProblem(*record, running, platform, release, *temp) && !record->attempted &&
            fileIsPresent(record->path)) {
            if (auto previous = std::exchange(prepared_, nullptr)) previous->dispose();
            prepared_ = UpdateDownloadJob::forFile(noticeFromRecord(*record, running), record->path);
            confirmedAt_.reset();  // not yet confirmed by this run's server
            UpdateState next;
            next.status = UpdaterStatus::ready;
            next.version = record->version;
            setState(std::move(next));
            offerPhoneInstall();
            scheduleIdleInstall(userActive());
            co_return;
        }
        dropPreparedUpdate(*prefs, *record, temp);
    } catch (...) {
        logError(kRestoreContext, std::current_exception());
        dropPreparedUpdate(*prefs, *record, temp);
    }
}

// An empty result means go ahead; a value is the reason to refuse. After the check, a job that is
// no longer prepared_ was withdrawn, while one still in place without a fresh confirmation means
// the server gave no usable answer.
QCoro::Task<std::optional<InstallAttemptResult>> AutoUpdateController::reconfirmPrepared(std::shared_ptr<UpdateDownloadJob> job) {
    auto self = shared_from_this();
    if (isConfirmedRecently()) co_return std::nullopt;
    co_await checkNow();
    if (disposed_) co_return InstallAttemptResult::nothing;
    if (prepared_ != job) co_return InstallAttemptResult::withdrawn;
    if (isConfirmedRecently()) co_return std::nullopt;
    co_return InstallAttemptResult::unconfirmed;
}

QCoro::Task<InstallAttemptResult> AutoUpdateController::installPrepared(InstallerRelaunchMode mode, bool exitAfterLaunch,
                                                                        std::function<bool()> goAhead) {
    auto self = shared_from_this();
    std::shared_ptr<UpdateDownloadJob> job = prepared_;
    if (!job || !job->path() || job->notice().platform != kWindows || installing_ || disposed_)
        co_return InstallAttemptResult::nothing;
    // Set before the first wait, so a second call made meanwhile returns nothing. Each early
    // return below has to clear it, or no later install could start.
    installing_ = true;
    const std::optional<InstallAttemptResult> refused = co_await reconfirmPrepared(job);
    if (refused) {
        // If another job has become the prepared one meanwhile, the state shown is that job's and
        // stays.
        if (*refused == InstallAttemptResult::withdrawn && !prepared_) publishIdle();
        installing_ = false;
        co_return *refused;
    }
    // goAhead is asked only after the confirmation, because the user may have come back while the
    // server was being asked.
    if (prepared_ != job || (goAhead && !goAhead())) {
        installing_ = false;
        co_return InstallAttemptResult::nothing;
    }
    std::shared_ptr<Preferences> prefs = preferences();
    const ProcessStarter starter = container_->read(processStarterProvider);
    const AppExit exit = container_->read(appExitProvider);
    bool ok = false;
    try {
        // Missing preferences end in the same catch as a launch that throws: the result is failed,
        // and the prepared job stays for another try.
        if (!prefs) throw std::runtime_error("no preferences");
        InstallerLaunch launch = [prefs, starter, mode](QString path) {
            return startWindowsInstaller(prefs, starter, mode, std::move(path));
        };
        ok = co_await launchVerified(job, std::move(launch));
    } catch (...) {
        logError(kInstallContext, std::current_exception());
        installing_ = false;
        co_return InstallAttemptResult::failed;
    }
    if (!ok) {
        // The file changed on disk and is gone; the next check downloads again.
        if (prepared_ == job) {
            discardPrepared();
            publishIdle();
        }
        installing_ = false;
        co_return InstallAttemptResult::damaged;
    }
    // Left set: no second install starts while the app ends.
    job->removeFolderIfEmpty();
    if (exitAfterLaunch && exit) exit(0);
    co_return InstallAttemptResult::launched;
}

// Fires once, so idleInstall has to call this again whenever it wants another try.
void AutoUpdateController::startIdleTimer(std::chrono::seconds delay) {
    std::weak_ptr<AutoUpdateController> weak = shared_from_this();
    idleInstallTimer_ = clock_->startTimer(delay, [weak] {
        if (auto c = weak.lock()) runDetached(c->idleInstall(), kInstallContext);
    });
}

// Runs on changes of user activity and whenever an update becomes ready. Activity cancels the
// countdown; one already running is kept, so repeated idle calls do not push the install back.
void AutoUpdateController::scheduleIdleInstall(bool active) {
    if (active) {
        idleInstallTimer_.reset();
        return;
    }
    if (!running_ || disposed_ || !prepared_ || prepared_->notice().platform != kWindows || idleInstallTimer_) return;
    startIdleTimer(kIdleInstallAfter);
}

QCoro::Task<void> AutoUpdateController::idleInstall() {
    auto self = shared_from_this();
    // Emptied first, because scheduleIdleInstall takes a handle that is set for a countdown still
    // running and would not start another.
    idleInstallTimer_.reset();
    if (!running_ || disposed_ || !prepared_ || userActive()) co_return;
    bool busy = true;
    try {
        const WorkInProgressTest test = container_->read(workInProgressProvider);
        busy = co_await test();
    } catch (...) {
        logError(kBusyContext, std::current_exception());
        // Work that could not be checked counts as work in progress, so the app is not ended over
        // it; the test is repeated after 60 seconds.
        busy = true;
    }
    // The same conditions again, since any of them may have changed while the test waited for the
    // database.
    if (disposed_ || !running_ || !prepared_ || userActive()) co_return;
    if (busy) {
        startIdleTimer(kBusyRetry);
        co_return;
    }
    // A window that is hidden now is relaunched minimized, so the update does not bring it up
    // unasked.
    const InstallerRelaunchMode mode =
        container_->read(mainWindowVisibleProvider) ? InstallerRelaunchMode::normal : InstallerRelaunchMode::minimized;
    std::weak_ptr<AutoUpdateController> weak = self;
    std::function<bool()> goAhead = [weak] {
        auto c = weak.lock();
        return c && !c->userActive();
    };
    const InstallAttemptResult result = co_await installPrepared(mode, true, std::move(goAhead));
    // Only a missing confirmation is tried again from here, after another 600 seconds. After a
    // failed launch the job stays prepared, but the countdown restarts only through
    // scheduleIdleInstall.
    if (result == InstallAttemptResult::unconfirmed && !disposed_ && running_ && prepared_ && !idleInstallTimer_ && !userActive())
        startIdleTimer(kIdleInstallAfter);
}

const NotifierProvider<AutoUpdateController> autoUpdateControllerProvider{
    "autoUpdateControllerProvider", [](Ref& ref) {
        auto controller = std::make_shared<AutoUpdateController>(ref.container());
        std::weak_ptr<AutoUpdateController> weak = controller;
        // Changes only: the start comes from activate().
        ref.listen(autoUpdateProvider, [weak](const bool*, const bool& on) {
            if (auto c = weak.lock()) c->onAutoUpdateChanged(on);
        });
        // Without a previous value the window counts as unfocused before, so a first report of
        // focus is taken as gaining it.
        ref.listen(mainWindowFocusedProvider, [weak](const bool* previous, const bool& focused) {
            if (auto c = weak.lock()) c->onFocusChanged(previous ? *previous : false, focused);
        });
        ref.listen(userActiveProvider, [weak](const bool*, const bool& active) {
            if (auto c = weak.lock()) c->scheduleIdleInstall(active);
        });
        // The desktop quit's install step installs the prepared update (installPreparedOnQuit).
        ref.onDispose([weak] {
            if (auto c = weak.lock()) c->dispose();
        });
        return controller;
    }};

// Nothing to install and a launched installer both give no text, so the caller has no message to
// show.
std::optional<QString> installResultMessage(InstallAttemptResult result) {
    switch (result) {
    case InstallAttemptResult::nothing:
    case InstallAttemptResult::launched: return std::nullopt;
    case InstallAttemptResult::damaged: return QStringLiteral("받은 파일이 손상돼 설치하지 않았어요. 다시 받아 둘게요.");
    case InstallAttemptResult::unconfirmed:
        return QStringLiteral("서버에 연결하지 못해 설치하지 않았어요. 잠시 뒤 다시 해 주세요.");
    case InstallAttemptResult::withdrawn: return QStringLiteral("이 버전은 더 이상 제공되지 않아 설치하지 않았어요.");
    case InstallAttemptResult::failed: return QStringLiteral("설치를 시작하지 못했어요. 잠시 뒤 다시 해 주세요.");
    }
    return std::nullopt;
}

// A ready state without a version, or with an empty one, offers nothing, as there would be no
// version to name.
std::optional<QString> preparedUpdateOffer(const UpdateState& state, bool autoUpdateEnabled) {
    if (!autoUpdateEnabled || state.status != UpdaterStatus::ready || !state.version || state.version->isEmpty()) return std::nullopt;
    return state.version;
}

// Errors are logged and go no further, so a failed install does not stop the quit that waits for
// this.
QCoro::Task<void> installPreparedOnQuit(Container& container) {
    try {
        if (!container.read(autoUpdateProvider)) co_return;
        // A strong pointer, so the controller outlives the wait even if its provider lets go of
        // it.
        std::shared_ptr<AutoUpdateController> controller =
            container.read(autoUpdateControllerProvider.notifier()).shared_from_this();
        // Passes false because the app is already ending and needs no exit call. An older
        // confirmation still leads to a server check first, and the quit waits for it.
        co_await controller->installPrepared(InstallerRelaunchMode::none, false);
    } catch (...) {
        logError(kQuitContext, std::current_exception());
    }
}

}  // namespace kesto
