/*
 * Resumes the uploads stored in the database and publishes how they fare. resumePending() reads
 * the rows, clears leftover files and starts one runOne() per row, which awaits the resumer and
 * reports the outcome through update(), fail() and remove(). These replace the shared progress
 * list as a whole, so listeners hear of a change at once. Running uploads are kept by file id,
 * while the progress list is keyed by client id. After stop() the list no longer changes.
 */
#include "files/upload_manager.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <set>

#include "core/api_error.h"

#include "core/async.h"
#include "store/chat_database.h"

namespace kesto {

// "Ab-1" becomes "_41b-1". An underscore in the id is escaped too, as "_5F", so the "_" used for
// an empty id cannot clash with a real one.
QString outgoingFolderFor(const QString& base, const QString& userId) {
    static const char* hex = "0123456789ABCDEF";
    QString name;
    const QByteArray bytes = userId.toUtf8();
    for (const char ch : bytes) {
        // char may be signed; a negative value shifted right would index before the start of the
        // hex table.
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

UploadManager::UploadManager(std::shared_ptr<ChatApi> api, std::shared_ptr<ChatDatabase> database,
                             std::shared_ptr<MessageOutbox> outbox, QString folder, Resumer resumer)
    : api_(std::move(api)), database_(std::move(database)), outbox_(std::move(outbox)), folder_(std::move(folder)),
      resumer_(std::move(resumer)) {}

void UploadManager::removeUnusedFiles(const std::vector<UploadRow>& rows) {
    std::set<QString> used;
    for (const UploadRow& r : rows) used.insert(QFileInfo(r.path).absoluteFilePath());
    // An upload can be running without being among the rows just read, and its source file must
    // survive.
    for (const auto& [id, upload] : running_) used.insert(QFileInfo(upload->row.path).absoluteFilePath());
    // No folder means none: QDir("") would be the working directory.
    if (folder_.isEmpty()) return;
    const QDir dir(folder_);
    if (!dir.exists()) return;
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (used.count(file.absoluteFilePath())) continue;
        QFile::remove(file.absoluteFilePath());  // a file still held elsewhere stays; that is fine
    }
}

QCoro::Task<void> UploadManager::resumePending() {
    // Keeps the manager alive while the coroutine is suspended.
    auto self = shared_from_this();
    if (stopped_) co_return;
    auto read = [](SqlConnection& c) { return readRows<UploadRow>(c.select(QStringLiteral("SELECT * FROM uploads ORDER BY created_at"))); };
    const std::vector<UploadRow> rows = co_await database_->read(std::move(read));
    // stop() may have run during the read, so the flag is checked again before files are removed
    // or uploads started.
    if (stopped_) co_return;
    removeUnusedFiles(rows);
    std::vector<std::shared_ptr<Running>> started;
    for (const UploadRow& row : rows) {
        if (running_.count(row.fileId)) continue;
        auto upload = std::make_shared<Running>();
        upload->row = row;
        upload->progress = std::make_shared<UploadProgressStream>();
        // Registered before publish(), which signals only the streams of uploads found in
        // running_, and before runOne(), which removes the entry when it ends.
        running_[row.fileId] = upload;
        // Without a resumer nothing is sent: the row waits and no progress is shown.
        if (resumer_) {
            UploadProgress item;
            item.key = row.clientId;
            item.roomId = row.roomId;
            item.name = row.name;
            item.fileId = row.fileId;
            item.total = int(row.totalChunks);
            publish(item);
        }
        started.push_back(upload);
        // The task starts at once and is not awaited; its result comes back through the Running
        // object. Without a resumer it has already finished when this call returns.
        runOne(self, upload);
    }
    std::exception_ptr first;
    // The done flag covers uploads that ended before anyone waited. All are waited for before an
    // error is raised, and the error kept is the first in row order, not in time.
    for (const auto& upload : started) {
        while (!upload->done) co_await upload->wake.wait();
        if (upload->error && !first) first = upload->error;
    }
    if (first) std::rethrow_exception(first);
}

QCoro::Task<void> UploadManager::runOne(std::shared_ptr<UploadManager> self, std::shared_ptr<Running> upload) {
    const QString key = upload->row.clientId;
    try {
        if (self->resumer_) {
            co_await self->resumer_(upload->row, upload->progress);
            // Done for an instant: views that keep finished uploads see it before it goes.
            self->update(key, [](UploadProgress& p) { p.state = UploadOutcome::done; });
            self->remove(key);
        }
    } catch (const ApiError& e) {
        upload->error = std::current_exception();
        // A failed entry stays in the list; if its row is resumed later, publish() replaces it
        // under the same key.
        self->fail(key, e.message());
    } catch (...) {
        upload->error = std::current_exception();
        self->fail(key, QStringLiteral("올리지 못했습니다"));
    }
    // Removes only its own entry: stop() may have emptied the map, or another run may hold the
    // same file id.
    if (auto it = self->running_.find(upload->row.fileId); it != self->running_.end() && it->second == upload)
        self->running_.erase(it);
    upload->done = true;
    upload->wake.fire();
}

void UploadManager::publish(const UploadProgress& item) {
    if (stopped_) return;
    std::vector<UploadProgress> next = progress_.value();
    auto it = std::find_if(next.begin(), next.end(), [&](const UploadProgress& p) { return p.key == item.key; });
    if (it != next.end()) *it = item;
    else next.push_back(item);
    progress_.set(std::move(next));
    for (const auto& [id, upload] : running_)
        if (upload->row.clientId == item.key) emit upload->progress->progressed(item);
}

void UploadManager::update(const QString& key, const std::function<void(UploadProgress&)>& change) {
    const std::vector<UploadProgress>& list = progress_.value();
    auto it = std::find_if(list.begin(), list.end(), [&](const UploadProgress& p) { return p.key == key; });
    if (it == list.end()) return;
    UploadProgress item = *it;
    change(item);
    publish(item);
}

void UploadManager::fail(const QString& key, const QString& message) {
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

void UploadManager::stop() {
    // Set before the signals, so that whatever a closed() listener sets off can no longer publish.
    // Transfers under way are not cancelled here; their later reports are dropped.
    stopped_ = true;
    for (auto& [id, upload] : running_) emit upload->progress->closed();
    running_.clear();
}

}  // namespace kesto
