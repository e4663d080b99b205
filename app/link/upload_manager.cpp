/*
 * Runs chat uploads from the picked file to the sent message, and mail attachments by a simpler
 * path. A chat upload is created on the server, written as a row in the uploads table, sent chunk
 * by chunk and handed to the outbox; the row is deleted at the end, so whatever rows remain are
 * what resumePending takes up again. Progress lives in a list of items found by key, and the same
 * key is the row's clientId. Cancelling and stopping are cooperative: they set a mark that the
 * coroutines look at between awaits. Files in the outgoing folder are deleted once no row names
 * them.
 */
#include "link/upload_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

#include "link/message_outbox.h"
#include "core/api_error.h"
#include "core/log.h"
#include "store/chat_database.h"
#include "store/schema.h"

namespace kesto {

// Maps a user id to a folder name that is safe on disk and distinct for each id. Lower-case ASCII
// letters, digits and "-" stay; every other UTF-8 byte becomes "_" and two hex digits, so "Ab-1"
// gives "_41b-1". Since "_" itself is escaped (to "_5F"), two ids cannot meet in one name, and ids
// that differ only in case stay apart on a case-insensitive file system. "/" and "." are escaped
// too, so an id cannot lead out of the base folder.
QString outgoingFolderFor(const QString& base, const QString& userId) {
    static const char* hex = "0123456789ABCDEF";
    QString name;
    const QByteArray bytes = userId.toUtf8();
    for (const char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (kept) {
            name += QLatin1Char(char(c));
        } else {
            name += QLatin1Char('_');
            name += QLatin1Char(hex[c >> 4]);
            name += QLatin1Char(hex[c & 0xf]);
        }
    }
    // An empty id still gets a folder of its own, never "outgoing" itself.
    if (name.isEmpty()) name = QStringLiteral("_");
    return QDir(QDir(base).filePath(QStringLiteral("outgoing"))).filePath(name);
}

double UploadProgress::fraction() const {
    // Guards the division: an upload of zero chunks shows 0. Otherwise 3 of 4 gives 0.75.
    if (total <= 0) return 0;
    return std::clamp(double(sent) / double(total), 0.0, 1.0);
}

namespace {

// Messages for failures that bring no text of their own; an ApiError shows its own message
// instead.
const QString kNotFound = QStringLiteral("파일을 찾을 수 없습니다");
const QString kUnreadable = QStringLiteral("파일을 읽을 수 없습니다");
const QString kFailed = QStringLiteral("올리지 못했습니다");

// A fresh lower-case UUID without braces. It names the progress item, the running task and the
// stream, and becomes the row's clientId, which is how a resumed upload keeps its identity.
QString newKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

// Narrows the 64-bit count to the int of the progress items without wrapping: -1 becomes 0, and
// 3,000,000,000 becomes 2,147,483,647.
int chunkCount(std::int64_t total) { return int(std::clamp<std::int64_t>(total, 0, std::numeric_limits<int>::max())); }

// Built outside the coroutines: g++ 12 destroys temporaries of a braced initialiser inside a
// coroutine twice.
UploadProgress firstItem(const QString& key, const std::optional<QString>& roomId, const QString& name,
                         const std::optional<QString>& fileId, int total) {
    UploadProgress p;
    p.key = key;
    p.roomId = roomId;
    p.name = name;
    p.fileId = fileId;
    p.total = total;
    return p;
}

// Writes the row and reads it back.
std::function<UploadRow(SqlConnection&)> insertRow(UploadRow row) {
    // The row is captured by value because the closure runs later, inside the database's write.
    return [row](SqlConnection& c) {
        c.insert(schema::uploads(), companionColumns(UploadsCompanion::insert(row.fileId, row.roomId, row.clientId, row.path, row.name,
                                                                              row.size, row.mime, row.totalChunks, row.createdAt)));
        const auto back =
            readRows<UploadRow>(c.select(QStringLiteral("SELECT * FROM uploads WHERE file_id = ? LIMIT 1"), {row.fileId}));
        // The caller goes on with the row as the table holds it, the same values a later resume
        // would read; the original serves only if nothing comes back.
        return back.empty() ? row : back.front();
    };
}

UploadRow newRow(const UploadInit& init, const std::optional<QString>& roomId, const QString& key, const QString& path,
                 const QString& name, std::int64_t size, const QString& mime, const QDateTime& now) {
    UploadRow row;
    row.fileId = init.fileId;
    // No room is stored as an empty string, and run passes it to the outbox in that form.
    row.roomId = roomId.value_or(QString());
    row.clientId = key;
    row.path = path;
    row.name = name;
    row.size = size;
    row.mime = mime;
    row.totalChunks = init.totalChunks;
    row.createdAt = now;
    return row;
}

QCoro::Task<std::vector<UploadRow>> allRows(ChatDatabase& db) {
    // Lambdas and temporaries are named before a call inside a coroutine (a g++ 12 fault).
    auto read = [](SqlConnection& c) {
        // Oldest first, which is also the order in which resumePending starts them.
        return readRows<UploadRow>(c.select(QStringLiteral("SELECT * FROM uploads ORDER BY created_at")));
    };
    co_return co_await db.read(std::move(read));
}

}  // namespace

// uploads_ is built from the member api_, since the parameter has been moved from by then; api_
// must therefore be initialised before uploads_. Without a clock the system clock is used.
UploadManager::UploadManager(std::shared_ptr<ChatApi> api, std::shared_ptr<ChatDatabase> database,
                             std::shared_ptr<MessageOutbox> outbox, QString folder, std::shared_ptr<Clock> clock)
    : api_(std::move(api)), uploads_(api_ ? api_->clientPtr() : nullptr), database_(std::move(database)),
      outbox_(std::move(outbox)), folder_(std::move(folder)), clock_(clock ? std::move(clock) : systemClock()) {}

// ---- paths -----------------------------------------------------------------------------------

QString UploadManager::normalised(const QString& path) const {
    // canonicalFilePath resolves links and "..", so different spellings of one file compare equal.
    // It is empty for a file that does not exist, hence the fallbacks: a plain file gives the same
    // string before and after its deletion, and unprotectPath can still find the entry that
    // protectPath made.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    // Not there (yet): its folder's canonical path, else the cleaned absolute path.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!parent.isEmpty()) return QDir(parent).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

bool UploadManager::isInOutgoingFolder(const QString& path) const {
    if (folder_.isEmpty() || path.isEmpty()) return false;
    QString root = QFileInfo(folder_).canonicalFilePath();
    if (root.isEmpty()) root = QDir::cleanPath(QFileInfo(folder_).absoluteFilePath());
    const QString file = normalised(path);
    // The added "/" keeps out a sibling folder whose name merely begins like this one, and the
    // folder itself.
    return file.startsWith(root + QLatin1Char('/'));
}

void UploadManager::protectPath(const QString& path) { protected_.insert(normalised(path)); }

void UploadManager::unprotectPath(const QString& path) {
    // Erasing through the iterator takes out one entry at most per call, and a path that was not
    // protected is ignored.
    if (auto it = protected_.find(normalised(path)); it != protected_.end()) protected_.erase(it);
}

bool UploadManager::isProtected(const QString& path) const { return protected_.count(normalised(path)) > 0; }

// Deletes a file only if it lies in the outgoing folder and no upload row names it, so a file the
// user picked elsewhere is left alone, and a copy that a later resume must read stays. Does not
// throw: any failure leaves the copy in place.
QCoro::Task<void> UploadManager::removeOutgoingCopy(QString path, bool skipIfProtected) {
    auto self = shared_from_this();
    std::vector<UploadRow> rows;
    try {
        if (stopped_ || !isInOutgoingFolder(path)) co_return;
        rows = co_await allRows(*database_);
        // The manager may have been stopped while the rows were being read, so the check is
        // repeated after the await.
        if (stopped_) co_return;
        const QString mine = normalised(path);
        for (const UploadRow& r : rows)
            if (!r.path.isEmpty() && normalised(r.path) == mine) co_return;
        // Looked up after the await, so that a path protected while the rows were being read is
        // respected too.
        if (skipIfProtected && isProtected(path)) co_return;
        QFile::remove(path);
    } catch (...) {
        // A copy that stays is cleaned at the next resume.
    }
}

QCoro::Task<void> UploadManager::cleanOutgoing() {
    auto self = shared_from_this();
    // An empty path makes QDir the working directory, which must not be listed here.
    if (folder_.isEmpty()) co_return;
    try {
        const QDir dir(folder_);
        if (!dir.exists()) co_return;
        for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString path = entry.absoluteFilePath();
            // A protected copy may belong to an upload that has no row yet, so the row check alone
            // would not save it.
            if (!entry.isFile() || isProtected(path)) continue;
            co_await removeOutgoingCopy(path, true);
        }
    } catch (...) {
    }
}

// Deletes the rows of one upload and then the outgoing copies they named. The order matters:
// removeOutgoingCopy keeps any file that a row still names, so it can only work once the rows are
// gone.
QCoro::Task<void> UploadManager::deleteUploadRows(QString fileId) {
    auto self = shared_from_this();
    if (stopped_) co_return;
    auto remove = [fileId](SqlConnection& c) {
        // Selected in the same write as the delete, because the paths are needed afterwards and
        // cannot be read once the rows are gone.
        std::vector<UploadRow> found =
            readRows<UploadRow>(c.select(QStringLiteral("SELECT * FROM uploads WHERE file_id = ?"), {fileId}));
        c.execute(QStringLiteral("DELETE FROM uploads WHERE file_id = ?"), {fileId}, {schema::uploads().tableName()});
        return found;
    };
    const std::vector<UploadRow> rows = co_await database_->write(std::move(remove));
    for (const UploadRow& r : rows) co_await removeOutgoingCopy(r.path);
}

// ---- the progress list -----------------------------------------------------------------------

void UploadManager::publish(const UploadProgress& item) {
    if (stopped_) return;
    // The list is copied, changed and set as a whole. A known key is replaced in its place, so
    // items do not jump; a new one goes to the end.
    std::vector<UploadProgress> next = progress_.value();
    auto it = std::find_if(next.begin(), next.end(), [&](const UploadProgress& p) { return p.key == item.key; });
    if (it != next.end()) *it = item;
    else next.push_back(item);
    progress_.set(std::move(next));
    // Uploads begun by start have a stream; resumed ones have none and show in the list only.
    if (auto s = streams_.find(item.key); s != streams_.end() && !s->second->isClosed()) emit s->second->progressed(item);
}

void UploadManager::update(const QString& key, const std::function<void(UploadProgress&)>& change) {
    if (stopped_) return;
    const std::vector<UploadProgress>& list = progress_.value();
    auto it = std::find_if(list.begin(), list.end(), [&](const UploadProgress& p) { return p.key == key; });
    // An item that was removed stays removed: a late count or failure from a cancelled upload does
    // not bring it back.
    if (it == list.end()) return;
    UploadProgress item = *it;
    change(item);
    publish(item);
}

void UploadManager::fail(const QString& key, const QString& message) {
    // The failed item stays in the list with its message until remove or a new publish under the
    // same key.
    update(key, [&](UploadProgress& p) {
        p.state = UploadOutcome::failed;
        p.message = message;
    });
}

void UploadManager::remove(const QString& key) {
    if (stopped_) return;
    std::vector<UploadProgress> next = progress_.value();
    std::erase_if(next, [&](const UploadProgress& p) { return p.key == key; });
    progress_.set(std::move(next));
}

void UploadManager::setCounts(const QString& key, const std::optional<QString>& fileId, std::optional<int> sent,
                              std::optional<int> total) {
    // An empty optional leaves its field as it is, so run can set the total first and the sent
    // count later.
    update(key, [&](UploadProgress& p) {
        if (fileId) p.fileId = fileId;
        if (sent) p.sent = *sent;
        if (total) p.total = *total;
    });
}

void UploadManager::markDone(const QString& key) {
    update(key, [](UploadProgress& p) { p.state = UploadOutcome::done; });
}

bool UploadManager::takeCancel(const QString& key) {
    // The request is used up here: the first caller that sees it gets true, finds the item already
    // removed, and must end the upload.
    if (!cancelRequests_.erase(key)) return false;
    remove(key);
    return true;
}

// ---- start, run, resume ----------------------------------------------------------------------

std::shared_ptr<UploadProgressStream> UploadManager::start(std::optional<QString> roomId, PickedFile file) {
    const QString key = newKey();
    auto stream = std::make_shared<UploadProgressStream>();
    if (stopped_) {
        stream->close();
        return stream;
    }
    // Stream and task are registered before startTask is called, because a QCoro task runs at once
    // up to its first suspension and already publishes there. For a missing file it gets as far as
    // closing the stream, so start can return a closed stream with the failed item in the list.
    streams_[key] = stream;
    // Until the row is written nothing in the database names this copy, and cleanOutgoing would
    // delete it.
    if (isInOutgoingFolder(file.path)) protectPath(file.path);
    auto task = std::make_shared<Task>();
    running_[key] = task;
    startTask(shared_from_this(), key, std::move(roomId), std::move(file), task);
    return stream;
}

// Carries one new upload from the first progress item to the closing of its stream. It holds self
// by value, so the manager outlives the coroutine though nobody awaits it. Failures are turned
// into the item's state, and the cleanup after the try block runs for each outcome.
QCoro::Task<void> UploadManager::startTask(std::shared_ptr<UploadManager> self, QString key, std::optional<QString> roomId,
                                           PickedFile file, std::shared_ptr<Task> task) {
    const QString name = QFileInfo(file.path).fileName();
    const UploadProgress first = firstItem(key, roomId, name, std::nullopt, 1);
    self->publish(first);
    std::optional<QString> apiMessage;
    bool unexpected = false;
    // Declared here and assigned: g++ 12 destroys a value made by co_await inside a nested block twice.
    UploadInit init;
    UploadRow stored;
    const QFileInfo info(file.path);
    const bool missing = file.path.isEmpty() || !info.exists() || !info.isFile();
    // The size is measured once and stored in the row; all chunk lengths follow from it, so a file
    // that shrinks later fails in readUploadChunk.
    const std::int64_t size = missing ? 0 : info.size();
    const QString mime = mimeTypeForName(name);
    if (missing) self->fail(key, kNotFound);
    try {
        if (!missing) init = co_await self->uploads_.createUpload(mime, name, size, roomId);
        // A cancel during createUpload ends here, before a row exists.
        const bool go = !missing && !self->stopped_ && !self->takeCancel(key);
        if (go) {
            std::function<UploadRow(SqlConnection&)> write =
                insertRow(newRow(init, roomId, key, file.path, name, size, mime, self->clock_->now()));
            stored = co_await self->database_->write(std::move(write));
        }
        // A cancel heard while the row was written found no file id to delete by: the row must
        // not outlive it, or the next resume would send the upload after all.
        const bool cancelledMeanwhile = go && !self->stopped_ && self->takeCancel(key);
        if (cancelledMeanwhile) co_await self->deleteUploadRows(init.fileId);
        if (go && !cancelledMeanwhile && !self->stopped_) co_await self->run(key, stored);
    } catch (const ApiError& e) {
        apiMessage = e.message();
    } catch (...) {
        unexpected = true;
        const QString context = QStringLiteral("올리기 시작 실패: ") + key;
        if (!self->stopped_) logError(context, std::current_exception());
    }
    if (apiMessage) self->fail(key, *apiMessage);
    else if (unexpected) self->fail(key, kFailed);
    // Ends the task before the stream closes, so a listener that reacts to the close no longer
    // finds the key running.
    self->endTask(key, task);
    if (auto s = self->streams_.find(key); s != self->streams_.end()) {
        auto stream = s->second;
        self->streams_.erase(s);
        stream->close();
    }
    if (!file.path.isEmpty()) {
        // After a failure that kept the row, this leaves the copy for the next resume. Protection
        // is lifted only afterwards, so a cleanOutgoing running meanwhile passes the file by.
        co_await self->removeOutgoingCopy(file.path);
        if (self->isInOutgoingFolder(file.path)) self->unprotectPath(file.path);
    }
}

void UploadManager::endTask(const QString& key, const std::shared_ptr<Task>& task) {
    // The pointer comparison keeps an ending task from unregistering another one that holds the
    // same key.
    if (auto it = running_.find(key); it != running_.end() && it->second == task) running_.erase(it);
    // done is set before the wake, since resumePending loops on done and would otherwise go back
    // to waiting.
    task->done = true;
    task->wake.fire();
}

// Sends what the server still lacks for one row, completes the upload and passes the file to the
// outbox. Used for new and resumed uploads alike, so it starts by asking for the status. How it
// fails decides the row's fate: a deleted row ends the upload, a kept one is tried again by
// resumePending.
QCoro::Task<void> UploadManager::run(QString key, UploadRow row) {
    auto self = shared_from_this();
    const QString fileId = row.fileId;
    const int total = chunkCount(row.totalChunks);
    // From here on the item carries its file id, which lets cancel delete the row by itself.
    setCounts(key, fileId, std::nullopt, total);
    const QFileInfo source(row.path);
    if (row.path.isEmpty() || !source.exists()) {
        // Without its source the upload cannot be finished by any resume, so the row goes.
        co_await deleteUploadRows(fileId);
        fail(key, kNotFound);
        co_return;
    }

    enum class Failure { none, refused, kept, file, unexpected };
    Failure failure = Failure::none;
    QString message;
    try {
        std::set<std::int64_t> received;
        bool complete = false;
        UploadStatus status;
        try {
            status = co_await uploads_.uploadStatus(fileId);
            received.insert(status.receivedChunks.begin(), status.receivedChunks.end());
        } catch (const ApiError& e) {
            // The server has the whole file, for example because an earlier run stopped between
            // completing and sending the message. All chunks count as received, the loop sends
            // nothing, and the message still goes out.
            if (e.code() != kAlreadyComplete) throw;
            complete = true;
        }
        if (complete)
            for (int j = 0; j < total; ++j) received.insert(j);
        // Counted from the set, so duplicates in the answer do not inflate it. With 5 chunks and
        // 0, 1, 3 received, sent starts at 3, and chunks 2 and 4 bring it to 5.
        int sent = int(received.size());
        setCounts(key, std::nullopt, sent, std::nullopt);

        for (int j = 0; j < total; ++j) {
            // Checked between chunks, so a cancel or stop takes effect once the current PUT has
            // ended. Returning on a stop leaves the row for the next resume.
            if (stopped_ || takeCancel(key)) co_return;
            if (received.count(j)) continue;
            {
                // One chunk in memory at a time: it goes when the PUT has ended.
                QByteArray bytes = readUploadChunk(row.path, j, row.size);
                co_await uploads_.putChunk(fileId, j, std::move(bytes));
            }
            ++sent;
            setCounts(key, std::nullopt, sent, std::nullopt);
        }
        // The loop does not check after its last PUT, so it is done once more before the upload is
        // completed.
        if (stopped_ || takeCancel(key)) co_return;
        try {
            co_await uploads_.completeUpload(fileId);
        } catch (const ApiError& e) {
            if (e.code() != kAlreadyComplete) throw;
        }
        const QString kind = row.mime.startsWith(QLatin1String("image/")) ? QStringLiteral("image") : QStringLiteral("file");
        co_await outbox_->sendFile(row.roomId, fileId, kind, row.clientId);
        // Only after sendFile has returned: a stop before this point keeps the row, and the next
        // run hands the outbox the same clientId again.
        co_await deleteUploadRows(fileId);
        // The done state is published first, so that the stream reports it; removing the item from
        // the list emits nothing on the stream.
        markDone(key);
        remove(key);
        co_return;
    } catch (const ApiError& e) {
        // Decides whether trying again could help. A 404 or 413 is final and drops the row; a
        // network error, a 503 or a 401 keeps it.
        const bool givenUp = !e.isNetwork() && e.status() < 500 && e.status() != 401;
        failure = givenUp ? Failure::refused : Failure::kept;
        message = e.message();
    } catch (const UploadFileError&) {
        failure = Failure::file;
    } catch (...) {
        failure = Failure::unexpected;
        const QString context = QStringLiteral("올리기 실패: ") + key + QStringLiteral(" (") + fileId + QStringLiteral(")");
        if (!stopped_) logError(context, std::current_exception());
    }
    if (stopped_) co_return;
    // The handlers above only record the failure, because C++ does not allow co_await inside a
    // catch block, and deleting rows needs it.
    switch (failure) {
        case Failure::refused:
            co_await deleteUploadRows(fileId);
            fail(key, message);
            break;
        case Failure::kept:
            fail(key, message);
            break;
        case Failure::file:
            co_await deleteUploadRows(fileId);
            fail(key, kUnreadable);
            break;
        case Failure::unexpected:
            fail(key, kFailed);
            break;
        case Failure::none:
            break;
    }
}

QCoro::Task<void> UploadManager::resumePending() {
    auto self = shared_from_this();
    // Counted however it ends.
    struct Ended {
        // self is declared before ended and so destroyed after it; the manager is still alive when
        // the destructor counts.
        UploadManager* manager;
        ~Ended() { ++manager->resumesEnded_; }
    } ended{this};
    if (stopped_) co_return;
    // Leftover copies go first, before the rows are read and their uploads start; copies that a
    // row names survive this.
    co_await cleanOutgoing();
    if (stopped_) co_return;
    const std::vector<UploadRow> rows = co_await allRows(*database_);
    if (stopped_) co_return;
    std::vector<std::shared_ptr<Task>> started;
    for (const UploadRow& row : rows) {
        // An upload begun in this session has a row as well; starting it again would send its
        // chunks twice.
        if (running_.count(row.clientId)) continue;
        auto task = std::make_shared<Task>();
        running_[row.clientId] = task;
        started.push_back(task);
        const UploadProgress first = firstItem(row.clientId, row.roomId, row.name, row.fileId, chunkCount(row.totalChunks));
        publish(first);
        // Not awaited here, so the uploads run side by side; the loop below waits for all of them.
        resumeTask(self, row, task);
    }
    for (const auto& task : started)
        while (!task->done) co_await task->wake.wait();
}

// Wraps run for a row from the database. endTask has to be reached even if run throws, or
// resumePending would wait forever for this task.
QCoro::Task<void> UploadManager::resumeTask(std::shared_ptr<UploadManager> self, UploadRow row, std::shared_ptr<Task> task) {
    try {
        co_await self->run(row.clientId, row);
    } catch (...) {
        // run() turns every failure into the item's state; nothing reaches here but a stop.
    }
    self->endTask(row.clientId, task);
    try {
        co_await self->removeOutgoingCopy(row.path);
    } catch (...) {
    }
}

// ---- cancel, dispose -------------------------------------------------------------------------

void UploadManager::cancel(const QString& x) {
    if (stopped_) return;
    const std::vector<UploadProgress>& list = progress_.value();
    auto it = std::find_if(list.begin(), list.end(), [&](const UploadProgress& p) { return p.key == x || p.fileId == x; });
    const QString key = it != list.end() ? it->key : x;
    const std::optional<QString> fileId = it != list.end() ? it->fileId : std::nullopt;
    cancelRequests_.insert(key);
    // Deleting the row keeps a later resume from sending the upload after all. Before run has set
    // the file id there is nothing to delete by, and startTask does it instead.
    if (fileId) scope_.start(deleteUploadRows(*fileId), QStringLiteral("올리기 취소"));
    // No coroutine is left to use up the mark, so it is taken back here along with the item.
    if (!running_.count(key)) {
        cancelRequests_.erase(key);
        remove(key);
    }
}

// Stops without cancelling: running coroutines end at their next look at stopped_, and their rows
// stay for a later resume.
void UploadManager::dispose() {
    stopped_ = true;
    // The map is emptied before any stream is closed, so a listener or coroutine that reaches
    // streams_ during a close cannot disturb the loop.
    auto streams = std::move(streams_);
    streams_.clear();
    for (auto& [key, stream] : streams) stream->close();
}

// ---- mail ------------------------------------------------------------------------------------

QCoro::Task<ChatFile> UploadManager::uploadMailAttachment(PickedFile file, std::function<bool()> cancelled,
                                                          std::function<void(int, int)> progress) {
    auto self = shared_from_this();
    const QFileInfo info(file.path);
    if (!info.exists()) throw UploadFileError(kNotFound);
    const std::int64_t size = info.size();
    const QString name = info.fileName();
    const QString mime = mimeTypeForName(name);
    const std::optional<QString> noRoom;
    const UploadInit init = co_await uploads_.createUpload(mime, name, size, noRoom, true);
    const int total = chunkCount(init.totalChunks);
    // An empty cancelled function means that only dispose can stop the upload.
    auto stop = [&] { return stopped_ || (cancelled && cancelled()); };
    for (int j = 0; j < total; ++j) {
        if (stop()) throw UploadCancelled();
        {
            QByteArray bytes = readUploadChunk(file.path, j, size);
            co_await uploads_.putChunk(init.fileId, j, std::move(bytes));
        }
        // Reports finished chunks, so with 3 chunks the calls are 1, 2 and 3 of 3.
        if (progress) progress(j + 1, total);
    }
    // A cancel during the last PUT would otherwise go unnoticed and the file would still be
    // completed.
    if (stop()) throw UploadCancelled();
    co_return co_await uploads_.completeUpload(init.fileId);
}

}  // namespace kesto
