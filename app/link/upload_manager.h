#pragma once

// The session's file uploads: each file is registered with the server, sent in chunks of 8 MiB
// and handed to the outbox as a file message. One `uploads` row per unfinished upload lets it
// resume, from the chunks the server lacks, at session start and after each reconnect. Copies
// the application made itself live in the user's outgoing folder and are deleted here only.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/api_facade.h"
#include "core/async.h"
#include "core/bind.h"
#include "core/clock.h"
#include "link/upload_api.h"
#include "store/rows.h"

namespace kesto {

class ChatDatabase;
class MessageOutbox;

// The folder "outgoing/<name>" under `base`, where the name stands for the user id one to one:
// a-z, 0-9 and "-" stay as they are; every other byte of the id's UTF-8 text (upper-case
// letters too) becomes "_" and two upper-case hex digits. Two different ids
// never share a folder, not even on a file system that ignores case. Not created.
QString outgoingFolderFor(const QString& base, const QString& userId);

enum class UploadOutcome { running, done, failed };

// One upload as the views see it; replaced whole on every change.
struct UploadProgress {
    QString key;  // the upload's client key, later the file message's client id
    std::optional<QString> roomId;
    QString name;
    UploadOutcome state = UploadOutcome::running;
    std::optional<QString> fileId;
    int sent = 0;   // chunks known to be on the server
    int total = 1;  // chunks in all, 1 until the server's count is known
    std::optional<QString> message;  // why a failed upload failed
    // sent / total within 0..1; 0 while there are no chunks.
    double fraction() const;
    bool operator==(const UploadProgress&) const = default;
};

// The values of one started upload; closed when its task ends or the manager stops.
class UploadProgressStream : public QObject {
    Q_OBJECT
public:
    bool isClosed() const { return closed_; }
    void close() {
        if (closed_) return;
        closed_ = true;
        emit closed();
    }
signals:
    void progressed(const kesto::UploadProgress& item);
    void closed();

private:
    bool closed_ = false;
};

// A mail attachment upload given up by its cancel test or a stopped manager.
class UploadCancelled : public std::runtime_error {
public:
    UploadCancelled() : std::runtime_error("upload cancelled") {}
};

class UploadManager : public std::enable_shared_from_this<UploadManager> {
public:
    UploadManager(std::shared_ptr<ChatApi> api, std::shared_ptr<ChatDatabase> database, std::shared_ptr<MessageOutbox> outbox,
                  QString folder, std::shared_ptr<Clock> clock = nullptr);

    // Starts one upload into the room; its values until it ends.
    std::shared_ptr<UploadProgressStream> start(std::optional<QString> roomId, PickedFile file);
    // By key or file id: a running upload stops at its next check (the chunk in flight
    // finishes); its row goes at once, so it never resumes. A failed one is dropped.
    void cancel(const QString& keyOrFileId);
    // Unless stopped: cleans the outgoing folder, then runs every stored upload that has no task
    // yet. Ends when all of them have ended.
    QCoro::Task<void> resumePending();
    // Publishes, fails and deletes nothing more; the streams are closed. Running tasks end at
    // their next check.
    void dispose();
    bool stopped() const { return stopped_; }

    // Mail: no row, no progress item, no resume. `cancelled` is asked before each chunk and
    // before completion (then UploadCancelled); `progress` gets (chunks sent, chunks in all).
    QCoro::Task<ChatFile> uploadMailAttachment(PickedFile file, std::function<bool()> cancelled,
                                               std::function<void(int sent, int total)> progress);

    const QString& folder() const { return folder_; }
    // Judged on canonical paths (links resolved); false without a folder.
    bool isInOutgoingFolder(const QString& path) const;
    // A copy being prepared in the outgoing folder stays while protected.
    void protectPath(const QString& path);
    void unprotectPath(const QString& path);
    bool isProtected(const QString& path) const;
    bool hasTask(const QString& key) const { return running_.count(key) > 0; }
    std::size_t runningCount() const { return running_.size(); }
    // How many resumes have ended, each after the uploads it ran (what a caller waits on).
    std::size_t resumesEnded() const { return resumesEnded_; }

    // The uploads of every room, in the order they were first published. Listeners hear every
    // change, at once and in order.
    const std::vector<UploadProgress>& progressList() const { return progress_.value(); }
    Subscription listenProgressList(std::function<void()> fn) { return progress_.listen(std::move(fn)); }

private:
    struct Task {
        bool done = false;
        Wakeup wake;
    };
    static QCoro::Task<void> startTask(std::shared_ptr<UploadManager> self, QString key, std::optional<QString> roomId,
                                       PickedFile file, std::shared_ptr<Task> task);
    static QCoro::Task<void> resumeTask(std::shared_ptr<UploadManager> self, UploadRow row, std::shared_ptr<Task> task);
    QCoro::Task<void> run(QString key, UploadRow row);
    QCoro::Task<void> deleteUploadRows(QString fileId);
    QCoro::Task<void> removeOutgoingCopy(QString path, bool skipIfProtected = false);
    QCoro::Task<void> cleanOutgoing();
    // True when the key was asked to stop: the request is used up and the item removed.
    bool takeCancel(const QString& key);
    void endTask(const QString& key, const std::shared_ptr<Task>& task);

    void publish(const UploadProgress& item);
    void update(const QString& key, const std::function<void(UploadProgress&)>& change);
    void fail(const QString& key, const QString& message);
    void remove(const QString& key);
    // Plain steps for the coroutines, which pass no lambdas (a g++ 12 fault destroys them twice).
    void setCounts(const QString& key, const std::optional<QString>& fileId, std::optional<int> sent, std::optional<int> total);
    void markDone(const QString& key);
    QString normalised(const QString& path) const;

    std::shared_ptr<ChatApi> api_;
    UploadApi uploads_;
    std::shared_ptr<ChatDatabase> database_;
    std::shared_ptr<MessageOutbox> outbox_;
    QString folder_;
    std::shared_ptr<Clock> clock_;
    std::multiset<QString> protected_;  // normalised; one entry per holder
    ViewValue<std::vector<UploadProgress>> progress_{{}};
    std::map<QString, std::shared_ptr<UploadProgressStream>> streams_;
    std::map<QString, std::shared_ptr<Task>> running_;
    std::set<QString> cancelRequests_;
    bool stopped_ = false;
    std::size_t resumesEnded_ = 0;
    TaskScope scope_;  // row deletions of cancels
};

}  // namespace kesto
