#pragma once

// The session's file uploads: the rows of `uploads` that have not finished are resumed at
// session start and after each reconnect; their source copies live in the user's outgoing
// folder.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <vector>

#include "core/api_facade.h"
#include "core/async.h"
#include "core/bind.h"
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
    bool operator==(const UploadProgress&) const = default;
};

// The values of one upload while its task runs; closed when the task ends or the manager stops.
class UploadProgressStream : public QObject {
    Q_OBJECT
signals:
    void progressed(const kesto::UploadProgress& item);
    void closed();
};

class UploadManager : public std::enable_shared_from_this<UploadManager> {
public:
    // Sends the rest of one registered upload; the file transfer's chunk protocol.
    using Resumer = std::function<QCoro::Task<void>(UploadRow row, std::shared_ptr<UploadProgressStream> progress)>;

    UploadManager(std::shared_ptr<ChatApi> api, std::shared_ptr<ChatDatabase> database, std::shared_ptr<MessageOutbox> outbox,
                  QString folder, Resumer resumer = {});

    // Unless stopped: removes files of the folder that no row and no running upload uses,
    // then resumes every row that is not running yet. Ends when all of them have ended and
    // raises the first failure.
    QCoro::Task<void> resumePending();
    // Publishes and starts nothing more; the running uploads' streams are closed.
    void stop();
    bool stopped() const { return stopped_; }
    const QString& folder() const { return folder_; }
    std::size_t runningCount() const { return running_.size(); }

    // The uploads of every room, in the order they were first published. Listeners hear every
    // change, at once and in order.
    const std::vector<UploadProgress>& progressList() const { return progress_.value(); }
    Subscription listenProgressList(std::function<void()> fn) { return progress_.listen(std::move(fn)); }

private:
    struct Running {
        UploadRow row;
        std::shared_ptr<UploadProgressStream> progress;
        bool done = false;
        std::exception_ptr error;
        Wakeup wake;
    };
    static QCoro::Task<void> runOne(std::shared_ptr<UploadManager> self, std::shared_ptr<Running> upload);
    void removeUnusedFiles(const std::vector<UploadRow>& rows);
    // The progress list's changes; none once stopped.
    void publish(const UploadProgress& item);
    void update(const QString& key, const std::function<void(UploadProgress&)>& change);
    void fail(const QString& key, const QString& message);
    void remove(const QString& key);

    std::shared_ptr<ChatApi> api_;
    std::shared_ptr<ChatDatabase> database_;
    std::shared_ptr<MessageOutbox> outbox_;
    QString folder_;
    Resumer resumer_;
    bool stopped_ = false;
    std::map<QString, std::shared_ptr<Running>> running_;  // by file id
    ViewValue<std::vector<UploadProgress>> progress_{{}};
};

}  // namespace kesto
