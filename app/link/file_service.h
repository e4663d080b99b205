#pragma once

// The session's reads of files from the server: thumbnails shared per id, whole files for the
// viewer, and downloads streamed chunk by chunk into the download folder under a safe, unique
// name, marked as coming from the server before the first byte is written.

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "core/chat_records.h"
#include "core/api_error.h"
#include "core/api_http.h"
#include "core/async.h"
#include "core/state_container.h"
#include "link/intranet_files.h"

namespace kesto {

class ApiClient;

// A download stopped by its cancel signal; nobody is told.
class DownloadCancelled : public std::runtime_error {
public:
    DownloadCancelled() : std::runtime_error("download cancelled") {}
};

// A file id that may not enter a path; no request is made.
class InvalidFileIdError : public std::invalid_argument {
public:
    explicit InvalidFileIdError(const QString& id) : std::invalid_argument(("invalid file id: " + id).toStdString()) {}
};

// Called after each written chunk with the bytes so far and the file's size.
using DownloadProgress = std::function<void(std::int64_t received, std::int64_t total)>;
// Yields the folder downloads go into.
using DownloadFolder = std::function<QString()>;
// Marks a downloaded file as coming from the server address `origin`; throws when it cannot.
using ZoneMarker = std::function<void(const QString& path, const QString& origin)>;

// Runs the request; once the signal has completed, an ApiError it raises becomes DownloadCancelled.
template <class T>
QCoro::Task<T> runCancellable(std::shared_ptr<CancelHandle> cancel, QCoro::Task<T> request) {
    try {
        co_return co_await std::move(request);
    } catch (const ApiError&) {
        if (cancel && cancel->isCancelled()) throw DownloadCancelled();
        throw;
    }
}

// None on success, else the marker's error.
std::exception_ptr tryMarkInternetZone(const ZoneMarker& marker, const QString& path, const QString& origin);

class FileService : public std::enable_shared_from_this<FileService> {
public:
    // The viewer's whole-file read stops past this many bytes (the thumbnail stays instead).
    static constexpr std::int64_t kMaxFileBytes = 20971520;

    // `serverUrl` gives the address the marks name; `marker` writes the mark.
    static std::shared_ptr<FileService> create(std::shared_ptr<ApiClient> api, std::function<QUrl()> serverUrl = {},
                                               ZoneMarker marker = {});
    ~FileService();
    FileService(const FileService&) = delete;
    FileService& operator=(const FileService&) = delete;

    // Ends the reads in flight and empties the caches.
    void dispose();
    bool disposed() const { return disposed_; }
    const std::shared_ptr<ApiClient>& api() const { return api_; }
    // Cancelled by dispose: requests made for the service end with the session.
    std::shared_ptr<CancelHandle> lifetime() const { return scope_.cancelHandle(); }

    // GET "/api/files/<id>/thumbnail", one request per id shared by every caller; 404 and 410
    // are kept as none for the session, other failures are asked again next time.
    QCoro::Task<std::optional<QByteArray>> thumbnailFor(QString id);
    // The streamed GET of a path; 410 becomes "보관 기간이 지난 파일입니다".
    QCoro::Task<HttpResponse> openFileStream(QString path, std::shared_ptr<CancelHandle> cancel = nullptr);
    // The whole file joined; past kMaxFileBytes the network ApiError.
    QCoro::Task<QByteArray> fetchFileBytes(QString id);
    // The file streamed into the folder; the saved file's full path.
    QCoro::Task<QString> downloadAttachment(ChatFile file, DownloadFolder folder, DownloadProgress progress,
                                            std::shared_ptr<CancelHandle> cancel);
    QCoro::Task<QString> downloadToFile(HttpResponse reply, QString name, std::int64_t size, QString folder, QString origin,
                                        DownloadProgress progress, std::shared_ptr<CancelHandle> cancel);
    bool isUnmarked(const QString& path) const { return unmarked_.count(path) > 0; }
    // The web build's browser download; here it fails at once.
    QCoro::Task<void> openBrowserDownload(QString id);

    // "/api/files/<id>" (id percent-encoded) and its full server address for the mark.
    static QString filePath(const QString& id);
    QString originOf(const QString& id) const;

    // Successful picture bytes kept for the session, least recently used out past this.
    static constexpr std::int64_t kPictureCacheBytes = 64 * 1024 * 1024;
    // One picture load per key shared by every caller; the load's entry goes when it ends, its
    // bytes stay in the session's picture cache (a failure is asked again next time).
    QCoro::Task<QByteArray> sharedPictureLoad(QString key, std::function<QCoro::Task<QByteArray>()> load);
    bool pictureLoadPending(const QString& key) const { return pictureLoads_.count(key) > 0; }
    bool pictureCached(const QString& key) const { return pictureCache_.count(key) > 0; }
    std::int64_t pictureCacheBytes() const { return pictureCacheBytes_; }
    // A picture on our server ("/api/..."), streamed, at most kMaxFileBytes (past it the network
    // ApiError), through sharedPictureLoad; signing out ends it.
    QCoro::Task<QByteArray> loadServerPicture(QString path);
    // Every chunk of a streamed body joined, stopping past `limit` bytes with the network error.
    static QCoro::Task<QByteArray> readStreamCapped(HttpResponse reply, std::int64_t limit);

    // Picture bytes decoded on the service's decoding thread (a null image for no picture); the
    // thread ends with the service.
    // A target side above 0 fits the picture inside that square (never enlarged).
    QCoro::Task<QImage> decodePicture(QByteArray bytes, int targetSide = 0);

    // An intranet attachment streamed into the folder like every download (safe unique name,
    // the origin mark); the saved file's full path.
    QCoro::Task<QString> downloadIntranetFile(IntranetAttachment attachment, QString folder);
    // An inline picture of an intranet document; IntranetImageRefused for any other source.
    QCoro::Task<QByteArray> loadIntranetImage(QString source);

private:
    FileService(std::shared_ptr<ApiClient> api, std::function<QUrl()> serverUrl, ZoneMarker marker);
    struct PendingThumbnail {
        bool done = false;
        std::optional<QByteArray> bytes;
        Wakeup wake;
    };
    QCoro::Task<void> loadThumbnail(QString id, std::shared_ptr<PendingThumbnail> pending);

    std::shared_ptr<ApiClient> api_;
    std::function<QUrl()> serverUrl_;
    ZoneMarker marker_;
    QString originOfPath(const QString& path) const;

    std::map<QString, std::shared_ptr<PendingThumbnail>> thumbnails_;
    std::map<QString, std::shared_ptr<SingleFlight<QByteArray>>> pictureLoads_;
    void keepPicture(const QString& key, const QByteArray& bytes);
    struct CachedPicture {
        QByteArray bytes;
        std::uint64_t used = 0;
    };
    std::map<QString, CachedPicture> pictureCache_;
    std::int64_t pictureCacheBytes_ = 0;
    std::uint64_t pictureUse_ = 0;
    std::set<QString> unmarked_;
    std::unique_ptr<WorkerThread> writer_;  // disk writes of downloads, off the loop thread
    std::unique_ptr<WorkerThread> decoder_;  // picture decoding, beside the writes
    TaskScope scope_;
    bool disposed_ = false;
};

// The current session's file service, none while nobody is signed in.
extern const Provider<std::shared_ptr<FileService>> fileServiceProvider;

}  // namespace kesto
