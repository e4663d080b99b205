#pragma once

// The download of one accepted update notice's installer into a folder of its own in the
// temporary folder: streamed to disk (writes and hashing off the loop thread), cut as soon as
// it passes the announced size by a tenth, and checked against the notice's SHA-256 digest.
// The same job also stands for an installer already on disk. Listeners hear `changed` after
// every change, never after `dispose`.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "update/update_notice.h"

namespace kesto {

class CancelHandle;
class Clock;
class HttpAdapter;
class WorkerThread;

enum class DownloadJobStatus { downloading, done, corrupt, failed, cancelled };
QString downloadJobStatusName(DownloadJobStatus status);

class UpdateDownloadJob : public QObject, public std::enable_shared_from_this<UpdateDownloadJob> {
    Q_OBJECT
public:
    using TempFolder = std::function<QString()>;
    using ClientMaker = std::function<std::shared_ptr<HttpAdapter>()>;

    // Without a client maker each transfer takes the platform's default client; without a
    // clock its time-outs run on the system clock.
    static std::shared_ptr<UpdateDownloadJob> create(UpdateNotice notice, TempFolder tempFolder, ClientMaker makeClient = {},
                                                     std::shared_ptr<Clock> clock = {});
    // An installer already on disk: done, its folder the one that holds it.
    static std::shared_ptr<UpdateDownloadJob> forFile(UpdateNotice notice, QString path);
    ~UpdateDownloadJob() override;

    const UpdateNotice& notice() const { return notice_; }
    DownloadJobStatus status() const { return status_; }
    std::int64_t received() const { return received_; }
    std::optional<std::int64_t> total() const { return total_; }
    // Received over total in 0..1; none while the total is unknown.
    std::optional<double> progress() const;
    const std::optional<QString>& path() const { return path_; }
    const std::optional<QString>& folder() const { return folder_; }
    bool tooBig() const { return tooBig_; }
    bool isDisposed() const { return disposed_; }

    // One transfer; ends when the job is done, corrupt or failed, or quietly after a cancel.
    QCoro::Task<void> start();
    void cancel();
    // Stops a transfer, forgets the path and deletes the file and the emptied folder.
    void discard();
    void markCorrupt(const std::optional<QString>& file);
    // The installer could not be started: the file stays, the job shows it failed.
    void markFailed();
    // The finished file still has the notice's digest; when not, it is deleted (corrupt).
    QCoro::Task<bool> verifyFile();
    void dispose();
    // A folder that still holds a file is never deleted.
    void removeFolderIfEmpty();
    void deleteFileThenFolder(const QString& file);

signals:
    void changed();

private:
    UpdateDownloadJob(UpdateNotice notice, TempFolder tempFolder, ClientMaker makeClient, std::shared_ptr<Clock> clock);
    void notify();
    void stopTransfer(const QString& reason);
    QCoro::Task<void> transfer(QString target, std::optional<std::int64_t> limit, std::shared_ptr<CancelHandle> cancel);

    UpdateNotice notice_;
    TempFolder tempFolder_;
    ClientMaker makeClient_;
    std::shared_ptr<Clock> clock_;
    DownloadJobStatus status_ = DownloadJobStatus::downloading;
    std::int64_t received_ = 0;
    std::optional<std::int64_t> total_;
    std::optional<QString> path_;
    std::shared_ptr<CancelHandle> cancel_;
    std::shared_ptr<std::atomic<bool>> stopHash_;
    bool disposed_ = false;
    std::optional<QString> folder_;
    bool tooBig_ = false;
    std::unique_ptr<WorkerThread> disk_;  // the file's writes and its hashing
};

// The folder holding the path is a folder and the path a plain file; any error gives false.
bool fileIsPresent(const QString& path);
// Lower-case hex SHA-256 of the file's bytes, read as a stream; throws when it cannot be read.
// Blocking: run it on a worker thread. A set `stop` ends the read with an error.
QString sha256OfFile(const QString& path, const std::atomic<bool>* stop = nullptr);
// The same on a worker thread of its own.
QCoro::Task<QString> sha256OfFileInBackground(QString path);

// A new folder "kesto-v2-update-" + a unique suffix in `parent`, readable by its owner alone.
QString makeUpdateFolder(const QString& parent);

}  // namespace kesto
