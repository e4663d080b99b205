#pragma once

// Automatic updates while the app is open: the controller checks the server at start, every
// three hours and when the window regains the focus after half an hour, downloads a newer
// release in the background, keeps the checked installer as the prepared update, withdraws what
// the server no longer announces, and installs it when the app quits, after ten minutes away
// with no work in progress, or at the user's word. All of it on the loop thread; every step
// after a wait re-tests that the controller lives and its generation is unchanged.

#include <QCoroTask>
#include <QString>
#include <QDateTime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "core/async.h"
#include "core/clock.h"
#include "core/state_container.h"
#include "update/update_install.h"
#include "update/update_notice.h"

namespace kesto {

class Preferences;
class UpdateDownloadJob;

enum class UpdaterStatus { idle, downloading, ready };

// A notice as the prompt sees it: each check's notice is an object of its own, so the prompt
// shows one object once while a later check's notice counts as new.
using UpdateNoticeRef = std::shared_ptr<const UpdateNotice>;
QString updaterStatusName(UpdaterStatus status);

struct UpdateState {
    UpdaterStatus status = UpdaterStatus::idle;
    std::optional<QString> version;  // the update's version, while downloading and when ready
    std::optional<double> progress;  // 0..1 while downloading; none while unknown
    UpdateNoticeRef requiredNotice;  // a required update for the prompt
    UpdateNoticeRef installOffer;    // a prepared phone update to offer
    // The same status, version and progress with the notices given replaced; none keeps one.
    UpdateState copyWith(UpdateNoticeRef required, UpdateNoticeRef offer) const;
    bool operator==(const UpdateState&) const = default;
};

enum class InstallAttemptResult { nothing, launched, damaged, unconfirmed, withdrawn, failed };
QString installAttemptResultName(InstallAttemptResult result);

// "자동 업데이트": the preference "autoUpdate", on when it is absent.
class AutoUpdateSetting : public Notifier<bool> {
public:
    AutoUpdateSetting(bool initial, std::shared_ptr<Preferences> preferences);
    // Publishes the value and writes it to the preference.
    void set(bool on);

private:
    std::shared_ptr<Preferences> preferences_;
};
extern const NotifierProvider<AutoUpdateSetting> autoUpdateProvider;

// Ends the app with an exit code; the desktop shell puts its orderly quit here.
using AppExit = std::function<void(int code)>;
extern const Provider<AppExit> appExitProvider;

// Whether the user is in the middle of something an install would throw away.
using WorkInProgressTest = std::function<QCoro::Task<bool>()>;
extern const Provider<WorkInProgressTest> workInProgressProvider;
// The test over the container's holders, in order: an unsent mail (busy); no chat session (not
// busy); a chat draft with text, a running file download, a running upload, a message still
// being sent (busy).
QCoro::Task<bool> isWorkInProgress(Container& container);

class AutoUpdateController : public Notifier<UpdateState>, public std::enable_shared_from_this<AutoUpdateController> {
public:
    explicit AutoUpdateController(Container& container);
    ~AutoUpdateController() override;

    // Called once the update prompt is on screen; nothing without an update platform.
    void activate();
    QCoro::Task<void> start();
    void stop();
    void deactivate();
    // Timers cancelled and jobs disposed; files stay on disk.
    void dispose();

    // Ends when the check it started or joined has ended; never fails.
    QCoro::Task<void> checkNow();
    void cancelDownload();
    void discardPrepared(bool deleteFile = true);
    bool isConfirmedRecently() const;
    // The prepared installer's path when it is this notice's platform and release, confirmed
    // within five minutes and still on disk; the prompt installs it without downloading again.
    std::optional<QString> reusableInstaller(const UpdateNotice& notice) const;

    // Installs the prepared update: the release confirmed again (unless confirmed within five
    // minutes), its digest checked again under a lock, then the installer started unattended.
    QCoro::Task<InstallAttemptResult> installPrepared(InstallerRelaunchMode mode, bool exitAfterLaunch = true,
                                                      std::function<bool()> goAhead = {});
    // The user came back (the idle install is called off) or went away (it is set for 600 s).
    void scheduleIdleInstall(bool userActive);

    // From the holder's inputs: the switch, the window focus regained.
    void onAutoUpdateChanged(bool on);
    void onFocusChanged(bool previous, bool focused);

    // For tests and the screens that show the job.
    const std::shared_ptr<UpdateDownloadJob>& preparedJob() const { return prepared_; }
    const std::shared_ptr<UpdateDownloadJob>& runningDownload() const { return download_; }
    bool isRunning() const { return running_; }
    const std::optional<QDateTime>& lastCheckAt() const { return lastCheckAt_; }

private:
    QCoro::Task<void> runCheck(std::uint64_t generation);
    QCoro::Task<void> runQueuedCheck();
    QCoro::Task<void> restorePreparedUpdate(std::uint64_t generation);
    QCoro::Task<std::optional<InstallAttemptResult>> reconfirmPrepared(std::shared_ptr<UpdateDownloadJob> job);
    QCoro::Task<void> idleInstall();
    void verifyPreparedStillOnDisk();
    void startDownload(const UpdateNotice& notice);
    void onDownloadChanged(const std::shared_ptr<UpdateDownloadJob>& job);
    void offerPhoneInstall();
    void publishIdle();
    bool current(std::uint64_t generation) const { return !disposed_ && generation == generation_ && running_; }
    bool userActive() const;
    std::shared_ptr<Preferences> preferences() const;
    QDateTime now() const;
    std::function<QString()> tempFolder() const;
    void startIdleTimer(std::chrono::seconds delay);

    Container* container_;
    LifeGuard containerAlive_;
    std::shared_ptr<Clock> clock_;
    bool activated_ = false;
    bool running_ = false;
    bool disposed_ = false;
    std::uint64_t generation_ = 0;
    TimerHandle checkTimer_;
    TimerHandle idleInstallTimer_;
    std::optional<QDateTime> lastCheckAt_;
    SingleFlight<void> checks_;
    std::uint64_t checkGeneration_ = 0;
    SingleFlight<void> restore_;
    bool installing_ = false;
    std::optional<QDateTime> confirmedAt_;
    std::optional<QDateTime> downloadStartedAt_;
    std::shared_ptr<UpdateDownloadJob> download_;
    std::shared_ptr<UpdateDownloadJob> prepared_;
    std::map<QString, int> attemptsByVersion_;
    std::set<QString> offeredVersions_;
};
extern const NotifierProvider<AutoUpdateController> autoUpdateControllerProvider;

// A download job for the notice's installer in the temporary folder, with the container's
// clock and (in tests) its HTTP client.
std::shared_ptr<UpdateDownloadJob> newUpdateDownloadJob(Container& container, const UpdateNotice& notice);

// What to tell the user after an install attempt; none when the installer started or there was
// nothing to install.
std::optional<QString> installResultMessage(InstallAttemptResult result);

// The version offered for a restart: the prepared update's, while updates install by themselves.
std::optional<QString> preparedUpdateOffer(const UpdateState& state, bool autoUpdateEnabled);

// The quit's install step: with automatic updates on, the prepared update's installer started
// without a relaunch and without ending the app; a failure is logged.
QCoro::Task<void> installPreparedOnQuit(Container& container);

}  // namespace kesto
