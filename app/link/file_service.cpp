/*
 * Fetches files from the chat server for one session: thumbnails and pictures for display, whole
 * files in memory, and downloads written to disk. Bodies held in memory go through
 * readStreamCapped, which bounds their size. Callers that want the same thumbnail or picture share
 * one load, and the results are kept for later calls until dispose clears them. Disk writes and
 * picture decoding run on two separate worker threads. The coroutines hold a shared pointer to the
 * service while they wait, so it has to be owned by one, as create arranges.
 */
#include "link/file_service.h"

#include <QDir>
#include <QFile>

#include "core/api_client.h"
#include "core/log.h"
#include "link/file_names.h"
#include "link/zone_mark.h"
#include "link/picture_decode.h"
#include "session/server_address.h"
#include "link/chat_session.h"

namespace kesto {

namespace {

const QString kExpiredMessage = QStringLiteral("보관 기간이 지난 파일입니다");

// The caller's signal cancels a handle of the request's own (reason "stopped").
std::shared_ptr<CancelHandle> childHandle(const std::shared_ptr<CancelHandle>& signal) {
    auto child = std::make_shared<CancelHandle>();
    if (!signal) return child;
    // A signal that was cancelled earlier will not announce it again, so its state is passed on at
    // once; otherwise the child follows the announcement. The child is also the connection's
    // context, so the connection ends with it.
    if (signal->isCancelled()) {
        child->cancel(QStringLiteral("stopped"));
    } else {
        std::weak_ptr<CancelHandle> weak = child;
        QObject::connect(signal.get(), &CancelHandle::cancelled, child.get(), [weak](const QString&) {
            if (auto c = weak.lock()) c->cancel(QStringLiteral("stopped"));
        });
    }
    return child;
}

}  // namespace

// Checks the size twice, because the declared length may be missing or wrong. The limit itself is
// still allowed: with a limit of 100, chunks of 60 and 40 pass, while 60 and 50 are refused before
// the second is appended. Transport errors and oversize bodies reach the caller as the same
// network error.
QCoro::Task<QByteArray> FileService::readStreamCapped(HttpResponse reply, std::int64_t limit) {
    if (!reply.stream) throw ApiError::network();
    bool sizeOk = false;
    const qint64 declared = reply.header("content-length").toLongLong(&sizeOk);
    if (sizeOk && declared > limit) {
        reply.stream->cancel(QStringLiteral("stopped"));
        throw ApiError::network();
    }
    QByteArray all;
    try {
        while (std::optional<QByteArray> chunk = co_await reply.stream->next()) {
            if (all.size() + chunk->size() > limit) {
                reply.stream->cancel(QStringLiteral("stopped"));
                throw ApiError::network();
            }
            all += *chunk;
        }
    } catch (const HttpTransportError&) {
        throw ApiError::network();
    }
    co_return all;
}

namespace {

QCoro::Task<QByteArray> readCapped(HttpResponse reply, std::int64_t limit) {
    return FileService::readStreamCapped(std::move(reply), limit);
}

void removeQuietly(const QString& path) { QFile::remove(path); }

}  // namespace

// Hands the failure back instead of throwing it, so a download can go on without its mark; null
// means that the mark was written.
std::exception_ptr tryMarkInternetZone(const ZoneMarker& marker, const QString& path, const QString& origin) {
    try {
        marker(path, origin);
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

std::shared_ptr<FileService> FileService::create(std::shared_ptr<ApiClient> api, std::function<QUrl()> serverUrl,
                                                 ZoneMarker marker) {
    return std::shared_ptr<FileService>(new FileService(std::move(api), std::move(serverUrl), std::move(marker)));
}

// An empty marker is replaced by writeZoneIdentifier, so marker_ can be called without a test.
// With a thread each, a slow decode does not hold up the writing of a download.
FileService::FileService(std::shared_ptr<ApiClient> api, std::function<QUrl()> serverUrl, ZoneMarker marker)
    : api_(std::move(api)), serverUrl_(std::move(serverUrl)),
      marker_(marker ? std::move(marker) : ZoneMarker(writeZoneIdentifier)), writer_(std::make_unique<WorkerThread>()),
      decoder_(std::make_unique<WorkerThread>()) {}

FileService::~FileService() = default;

// Clearing the maps does not strand anyone who waits: callers and loads hold their own pointers to
// the entries. The flag keeps loads that finish later from filling the picture cache again.
void FileService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    scope_.end(QStringLiteral("signed out"));
    thumbnails_.clear();
    pictureLoads_.clear();
    pictureCache_.clear();
    pictureCacheBytes_ = 0;
    unmarked_.clear();
}

QString FileService::filePath(const QString& id) { return QStringLiteral("/api/files/") + encodePathSegment(id); }

QString FileService::originOf(const QString& id) const { return originOfPath(filePath(id)); }

// The address is only a label for the file, so a failure to get it falls back to the bare path;
// the session's address function throws once the state container has ended.
QString FileService::originOfPath(const QString& path) const {
    if (!serverUrl_) return path;
    try {
        return resolveServerUrl(serverUrl_(), path).toString(QUrl::FullyEncoded);
    } catch (...) {
        return path;
    }
}

// The job owns the bytes, and self keeps the decoder thread's owner alive until the image is back.
QCoro::Task<QImage> FileService::decodePicture(QByteArray bytes, int targetSide) {
    auto self = shared_from_this();
    std::function<QImage()> job = [bytes = std::move(bytes), targetSide] { return decodePictureBytes(bytes, targetSide); };
    QImage image = co_await decoder_->run(std::move(job));
    co_return image;
}

// ---- thumbnails ------------------------------------------------------------------------------

QCoro::Task<std::optional<QByteArray>> FileService::thumbnailFor(QString id) {
    auto self = shared_from_this();
    if (disposed_ || !isValidFileId(id)) co_return std::nullopt;
    // The entry is also the cache: once done it stays in the map, and a later call returns without
    // a request. The lookup inserts an empty pointer for a new id, which is filled right below.
    std::shared_ptr<PendingThumbnail> pending = thumbnails_[id];
    if (!pending) {
        pending = thumbnails_[id] = std::make_shared<PendingThumbnail>();
        // Detached, so the load belongs to no single caller and serves all who wait for this id.
        runDetached(loadThumbnail(id, pending), QStringLiteral("썸네일"));
    }
    while (!pending->done) co_await pending->wake.wait();
    std::optional<QByteArray> bytes = pending->bytes;
    co_return bytes;
}

QCoro::Task<void> FileService::loadThumbnail(QString id, std::shared_ptr<PendingThumbnail> pending) {
    auto self = shared_from_this();
    bool keep = true;
    try {
        HttpResponse reply = co_await api_->getStream(filePath(id) + QStringLiteral("/thumbnail"), {}, childHandle(scope_.cancelHandle()));
        QByteArray bytes = co_await readCapped(std::move(reply), kMaxFileBytes);
        if (!bytes.isEmpty()) pending->bytes = std::move(bytes);
    } catch (const ApiError& e) {
        // 404 and 410 count as lasting answers: the entry stays without bytes and the server is
        // not asked again. Other failures, a 500 for instance, drop the entry, so the next call
        // tries anew. An empty body is kept like a 404.
        keep = e.status() == 404 || e.status() == 410;
    } catch (...) {
        logError(QStringLiteral("썸네일 받기 실패: ") + id, std::current_exception());
        keep = false;
    }
    if (!keep) {
        auto it = thumbnails_.find(id);
        // Compared by pointer, so a load removes no entry but its own.
        if (it != thumbnails_.end() && it->second == pending) thumbnails_.erase(it);
    }
    // Set before the wake, as the waiters test it again and would otherwise go back to waiting.
    pending->done = true;
    pending->wake.fire();
}

// ---- pictures -------------------------------------------------------------------------------

QCoro::Task<QByteArray> FileService::sharedPictureLoad(QString key, std::function<QCoro::Task<QByteArray>()> load) {
    auto self = shared_from_this();
    if (disposed_) throw ApiError::network();
    if (auto hit = pictureCache_.find(key); hit != pictureCache_.end()) {
        // The counter stands in for a clock: the higher the number, the more recent the use, and
        // keepPicture evicts the lowest.
        hit->second.used = ++pictureUse_;
        co_return hit->second.bytes;
    }
    std::shared_ptr<SingleFlight<QByteArray>> flight = pictureLoads_[key];
    if (!flight) flight = pictureLoads_[key] = std::make_shared<SingleFlight<QByteArray>>();
    std::exception_ptr failure;
    QByteArray bytes;
    try {
        bytes = co_await flight->run(std::move(load));
    } catch (...) {
        failure = std::current_exception();
    }
    // The first caller back removes the entry; a later call starts a new load.
    if (auto it = pictureLoads_.find(key); it != pictureLoads_.end() && it->second == flight) {
        pictureLoads_.erase(it);
        // Whoever removes the entry also stores the bytes, so a shared load is cached once. After
        // dispose the bytes still go to the caller but are not kept.
        if (!failure && !disposed_) keepPicture(key, bytes);
    }
    if (failure) std::rethrow_exception(failure);
    co_return bytes;
}

// pictureCacheBytes_ must equal the sum of the stored sizes, so a key already present is left
// alone rather than counted twice. A picture larger than the whole cache is refused, as it would
// push out everything else. The new entry has the highest use number and goes last, so the loop
// ends before reaching it.
void FileService::keepPicture(const QString& key, const QByteArray& bytes) {
    if (bytes.size() > kPictureCacheBytes || pictureCache_.count(key)) return;
    pictureCache_[key] = CachedPicture{bytes, ++pictureUse_};
    pictureCacheBytes_ += bytes.size();
    // A linear search for the oldest: the cache holds a few hundred pictures at most.
    while (pictureCacheBytes_ > kPictureCacheBytes) {
        auto oldest = pictureCache_.begin();
        for (auto it = pictureCache_.begin(); it != pictureCache_.end(); ++it)
            if (it->second.used < oldest->second.used) oldest = it;
        // Subtracted before the erase, which invalidates the iterator.
        pictureCacheBytes_ -= oldest->second.bytes.size();
        pictureCache_.erase(oldest);
    }
}

namespace {
// A free coroutine with parameters by value: they live in its own frame. A capturing lambda
// written as a coroutine would read its captures from the closure, which may be gone after the
// first wait.
QCoro::Task<QByteArray> fetchServerPicture(std::shared_ptr<ApiClient> api, QString path, std::shared_ptr<CancelHandle> cancel) {
    HttpResponse reply = co_await api->getStream(path, {}, std::move(cancel));
    co_return co_await FileService::readStreamCapped(std::move(reply), FileService::kMaxFileBytes);
}
}  // namespace

QCoro::Task<QByteArray> FileService::loadServerPicture(QString path) {
    auto self = shared_from_this();
    if (!path.startsWith(QStringLiteral("/api/"))) throw std::invalid_argument("not a server path");
    std::shared_ptr<ApiClient> api = api_;
    // Signing out ends the load: the old session's client asks nothing more.
    std::shared_ptr<CancelHandle> cancel = lifetime();
    std::function<QCoro::Task<QByteArray>()> fetch = [api, path, cancel] { return fetchServerPicture(api, path, cancel); };
    // The path is the cache key, so the same picture under two different paths is loaded and kept
    // twice.
    co_return co_await sharedPictureLoad(path, std::move(fetch));
}

// ---- whole files -----------------------------------------------------------------------------

QCoro::Task<HttpResponse> FileService::openFileStream(QString path, std::shared_ptr<CancelHandle> cancel) {
    auto self = shared_from_this();
    try {
        co_return co_await api_->getStream(path, {}, childHandle(cancel));
    } catch (const ApiError& e) {
        // Only the message is replaced; status, code and details stay, so callers can still test
        // for 410.
        if (e.status() == 410) throw ApiError(e.status(), e.code(), kExpiredMessage, e.details());
        throw;
    }
}

QCoro::Task<QByteArray> FileService::fetchFileBytes(QString id) {
    auto self = shared_from_this();
    if (!isValidFileId(id)) throw InvalidFileIdError(id);
    HttpResponse reply = co_await openFileStream(filePath(id), scope_.cancelHandle());
    co_return co_await readCapped(std::move(reply), kMaxFileBytes);
}

QCoro::Task<void> FileService::openBrowserDownload(QString) {
    throw UnsupportedOperationError(QStringLiteral("브라우저에서만 받을 수 있습니다"));
    // Never reached, but it makes the function a coroutine: the exception is delivered through the
    // task instead of leaving the call itself.
    co_return;
}

// ---- downloads -------------------------------------------------------------------------------

QCoro::Task<QString> FileService::downloadAttachment(ChatFile file, DownloadFolder folder, DownloadProgress progress,
                                                     std::shared_ptr<CancelHandle> cancel) {
    auto self = shared_from_this();
    if (!isValidFileId(file.id)) throw InvalidFileIdError(file.id);
    // Settled before the request goes out, so a folder function that throws leaves no open reply
    // behind.
    const QString target = folder();
    QCoro::Task<HttpResponse> open = openFileStream(filePath(file.id), cancel);
    HttpResponse reply = co_await runCancellable(cancel, std::move(open));
    co_return co_await downloadToFile(std::move(reply), file.name, file.size, target, originOf(file.id), std::move(progress),
                                      std::move(cancel));
}

QCoro::Task<QString> FileService::downloadToFile(HttpResponse reply, QString name, std::int64_t size, QString folder,
                                                 QString origin, DownloadProgress progress,
                                                 std::shared_ptr<CancelHandle> cancel) {
    auto self = shared_from_this();
    std::shared_ptr<HttpBodyStream> stream = reply.stream;
    // From here on each early exit cancels the stream, or the body would be left open with nobody
    // reading it.
    if (cancel && cancel->isCancelled()) {
        if (stream) stream->cancel(QStringLiteral("stopped"));
        throw DownloadCancelled();
    }
    if (!QDir().mkpath(folder)) {
        if (stream) stream->cancel(QStringLiteral("stopped"));
        throw FileSystemError(QStringLiteral("cannot create the folder"), folder);
    }
    std::shared_ptr<QFile> file;
    try {
        file = std::shared_ptr<QFile>(createUniqueFile(folder, name));
    } catch (...) {
        if (stream) stream->cancel(QStringLiteral("stopped"));
        throw;
    }
    // Taken from the file, since a counter may have been added: "a.pdf" can have become "a
    // (1).pdf".
    const QString target = file->fileName();
    // Marked before the first byte: a file opened half-written still carries its origin.
    const std::exception_ptr firstMark = tryMarkInternetZone(marker_, target, origin);

    // The cancel signal stops the listening at once: the stream's next read ends.
    auto cancelled = std::make_shared<bool>(false);
    QMetaObject::Connection onCancel;
    if (cancel) {
        std::weak_ptr<HttpBodyStream> weakStream = stream;
        std::function<void(const QString&)> stop = [cancelled, weakStream](const QString&) {
            *cancelled = true;
            if (auto s = weakStream.lock()) s->cancel(QStringLiteral("stopped"));
        };
        onCancel = QObject::connect(cancel.get(), &CancelHandle::cancelled, cancel.get(), stop);
    }

    std::int64_t received = 0;
    std::exception_ptr networkError, writeError;
    try {
        if (!stream) throw ApiError::network();
        while (!*cancelled) {
            std::optional<QByteArray> chunk = co_await stream->next();
            // Tested again after each wait, because the cancel may have come during it.
            if (*cancelled || !chunk) break;
            // Runs on the writer thread; the captured pointer keeps the file open until the write
            // is done.
            std::function<void()> write = [file, bytes = *chunk] {
                if (file->write(bytes) != bytes.size()) throw FileSystemError(file->errorString(), file->fileName());
            };
            try {
                co_await writer_->run(std::move(write));
            } catch (...) {
                // Kept apart from network errors, because the caller gets a disk failure as it is,
                // while a broken connection becomes the general network error.
                writeError = std::current_exception();
                break;
            }
            if (*cancelled) break;
            received += chunk->size();
            // A size below 1 turns both length checks off. With size 1000, chunks of 600 and 500
            // stop here at 1100, and a body that ends at 900 fails after the loop.
            if (size >= 1 && received > size) throw ApiError::network();  // more than the file holds
            if (progress) progress(received, size);
        }
        // A body that ends early without an error is a broken download all the same.
        if (!*cancelled && !writeError && size >= 1 && received != size) throw ApiError::network();
    } catch (...) {
        // An error that follows the caller's own cancel is its consequence and is not reported as
        // a broken connection.
        if (!*cancelled) networkError = std::current_exception();
    }
    // From here a late cancel no longer counts: the flag stays as it is during the waits below, so
    // a complete file is not deleted.
    QObject::disconnect(onCancel);
    if (stream && (networkError || writeError)) stream->cancel(QStringLiteral("stopped"));

    // Closed on the same thread that wrote, and before any removal, since Windows normally refuses
    // to delete a file that is open.
    std::function<void()> close = [file] { file->close(); };
    try {
        co_await writer_->run(std::move(close));
    } catch (...) {
    }
    if (*cancelled || networkError || writeError) {
        std::function<void()> remove = [target] { removeQuietly(target); };
        try {
            co_await writer_->run(std::move(remove));
        } catch (...) {
            // If the worker did not carry out the removal, the partial file is deleted right here.
            removeQuietly(target);
        }
    }
    // The order decides what the caller hears: a cancel comes before a disk error, and a disk
    // error before a network error.
    if (*cancelled) throw DownloadCancelled();
    if (writeError) {
        logError(QStringLiteral("받기 저장 실패: ") + target, writeError);
        std::rethrow_exception(writeError);
    }
    if (networkError) {
        logError(QStringLiteral("받기 연결 끊김: ") + name, networkError);
        throw ApiError::network();
    }
    // A failed first mark gets one more try now that the file is closed. If that fails too, the
    // download still succeeds and the path is remembered in unmarked_.
    if (firstMark) {
        if (std::exception_ptr second = tryMarkInternetZone(marker_, target, origin)) {
            logError(QStringLiteral("인터넷 출처 표시를 붙이지 못했습니다: ") + target, second);
            unmarked_.insert(target);
        }
    }
    co_return target;
}

// ---- holder ----------------------------------------------------------------------------------

const Provider<std::shared_ptr<FileService>> fileServiceProvider{"fileServiceProvider", [](Ref& ref) {
    // Watched, so a new session brings its own service; without a session the pointer is null and
    // users must test it.
    std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    return session ? session->files : std::shared_ptr<FileService>();
}};

}  // namespace kesto
