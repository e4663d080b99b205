/*
 * Takes one installer from request to checked file on disk. start() resets the job, makes a fresh
 * folder, lets transfer() stream the body through the disk_ worker, hashes the result there and
 * settles the status; verifyFile() repeats the hash later. A cancel reaches a running start()
 * through two shared objects, the cancel handle and a stop flag for the hashing, and start() looks
 * at the handle again after each wait. Cleanup removes the file first, then the folder, and the
 * folder only when it is empty.
 */
#include "update/update_download.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <stdexcept>

#include "core/api_http.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/log.h"
#include "update/prepared_update.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

namespace kesto {

namespace {

const QString kDownloadFailed = QStringLiteral("새 버전을 받지 못했습니다: ");
const QString kTooBig = QStringLiteral("알려 준 크기보다 큽니다");
// Bounds the memory a hash takes, whatever the installer's size, and sets how often the stop flag
// is looked at: once per MiB.
constexpr qint64 kHashChunk = 1024 * 1024;

std::runtime_error failure(const QString& text) { return std::runtime_error(text.toStdString()); }

// A compressed body's length says nothing of the bytes that reach the file.
bool isCompressed(const QByteArray& encoding) {
    const QByteArray e = encoding.trimmed().toLower();
    // A substring match, so a list such as "deflate, gzip" or the name "x-gzip" counts too; an
    // empty header does not.
    return e.contains("gzip") || e.contains("deflate") || e.contains("compress");
}

// Closing in a destructor covers a normal return as well as each throw in transfer().
struct ClosesClient {
    std::shared_ptr<HttpAdapter> client;
    ~ClosesClient() { client->close(true); }
};

}  // namespace

QString downloadJobStatusName(DownloadJobStatus status) {
    switch (status) {
    case DownloadJobStatus::downloading: return QStringLiteral("DownloadJobStatus.downloading");
    case DownloadJobStatus::done: return QStringLiteral("DownloadJobStatus.done");
    case DownloadJobStatus::corrupt: return QStringLiteral("DownloadJobStatus.corrupt");
    case DownloadJobStatus::failed: return QStringLiteral("DownloadJobStatus.failed");
    case DownloadJobStatus::cancelled: return QStringLiteral("DownloadJobStatus.cancelled");
    }
    return {};
}

// total_ reads the member notice_, not the parameter, which has been moved from by then. This
// relies on notice_ being declared before total_ in the class.
UpdateDownloadJob::UpdateDownloadJob(UpdateNotice notice, TempFolder tempFolder, ClientMaker makeClient,
                                     std::shared_ptr<Clock> clock)
    : notice_(std::move(notice)), tempFolder_(std::move(tempFolder)), makeClient_(std::move(makeClient)),
      clock_(std::move(clock)), total_(notice_.manifest.size), disk_(std::make_unique<WorkerThread>()) {}

// Defined here because the header only forward-declares WorkerThread, and the unique_ptr needs the
// complete type to delete it.
UpdateDownloadJob::~UpdateDownloadJob() = default;

std::shared_ptr<UpdateDownloadJob> UpdateDownloadJob::create(UpdateNotice notice, TempFolder tempFolder, ClientMaker makeClient,
                                                             std::shared_ptr<Clock> clock) {
    // The constructor is private, so make_shared cannot reach it. Shared ownership is required:
    // start() and verifyFile() call shared_from_this().
    return std::shared_ptr<UpdateDownloadJob>(
        new UpdateDownloadJob(std::move(notice), std::move(tempFolder), std::move(makeClient), std::move(clock)));
}

std::shared_ptr<UpdateDownloadJob> UpdateDownloadJob::forFile(UpdateNotice notice, QString path) {
    const QString folder = QFileInfo(path).path();
    const QString above = QFileInfo(folder).path();
    // For "/tmp/kesto-v2-update-ab12cd/setup.exe" this gives "/tmp", so a later start() makes its
    // new folder beside the old one, not inside it.
    TempFolder tempFolder = [above] { return above; };
    auto job = create(std::move(notice), std::move(tempFolder));
    job->status_ = DownloadJobStatus::done;
    job->path_ = path;
    job->folder_ = folder;
    job->total_ = job->notice_.manifest.size;
    // With a known size the progress reads 1.0 at once; without one received is 0 and progress()
    // gives none.
    job->received_ = job->notice_.manifest.size.value_or(0);
    return job;
}

std::optional<double> UpdateDownloadJob::progress() const {
    // A zero or negative total counts as unknown, which also avoids a division by zero. More bytes
    // than the total may arrive, so 105 of 100 is clamped to 1.0.
    if (!total_ || *total_ <= 0) return std::nullopt;
    return std::clamp(double(received_) / double(*total_), 0.0, 1.0);
}

void UpdateDownloadJob::notify() {
    // A disposed job can still have a start() running to its end, so the silence is enforced here
    // and not at each caller.
    if (!disposed_) emit changed();
}

void UpdateDownloadJob::stopTransfer(const QString& reason) {
    // The handle is null before the first start(). One already cancelled is left alone, so the
    // first reason stands.
    if (cancel_ && !cancel_->isCancelled()) cancel_->cancel(reason);
}

QCoro::Task<void> UpdateDownloadJob::start() {
    // Keeps the job alive across the waits even when the caller drops its last pointer.
    auto self = shared_from_this();
    auto cancel = std::make_shared<CancelHandle>();
    auto stopHash = std::make_shared<std::atomic<bool>>(false);
    // This run works with its own local handle and flag. The members are for cancel(), discard()
    // and dispose(), and another start() would replace them.
    cancel_ = cancel;
    stopHash_ = stopHash;
    // The hash runs on the worker thread and polls this atomic flag instead of the handle. The
    // flag is shared, so it lives as long as either side needs it.
    std::function<void(const QString&)> onCancel = [stopHash](const QString&) { *stopHash = true; };
    QObject::connect(cancel.get(), &CancelHandle::cancelled, cancel.get(), onCancel);
    status_ = DownloadJobStatus::downloading;
    received_ = 0;
    total_ = notice_.manifest.size;
    path_.reset();
    tooBig_ = false;
    notify();

    std::optional<std::int64_t> limit;
    // Integer arithmetic: 1000 announced bytes allow 1100, and 5 allow just 5, since 5 / 10 is 0.
    // Without an announced size there is no limit.
    if (const auto size = notice_.manifest.size) limit = *size + *size / 10;
    std::optional<QString> target;
    std::exception_ptr error;
    try {
        // An earlier run's empty folder goes before folder_ is overwritten with the new one.
        removeFolderIfEmpty();
        const QString folder = makeUpdateFolder(tempFolder_());
        folder_ = folder;
        // Set before the transfer begins, so the error path below can delete a partial file. It
        // stays empty when the folder could not be made, and then nothing is deleted.
        target = QDir(folder).filePath(installerFileName(notice_.platform, notice_.manifest.version));
        co_await transfer(*target, limit, cancel);
        // transfer() returns normally after a cancel; throwing here sends that case through the
        // same cleanup as an error.
        if (cancel->isCancelled()) throw failure(QStringLiteral("cancelled"));
        if (const auto expected = notice_.manifest.sha256) {
            const QString file = *target;
            std::function<QString()> hash = [file, stopHash] { return sha256OfFile(file, stopHash.get()); };
            const QString digest = co_await disk_->run(std::move(hash));
            if (cancel->isCancelled()) throw failure(QStringLiteral("cancelled"));
            // The comparison is case-sensitive and the computed digest is lower-case hex, so the
            // notice's digest must be lower-case too.
            if (digest != *expected) {
                deleteFileThenFolder(*target);
                status_ = DownloadJobStatus::corrupt;
                notify();
                co_return;
            }
        }
        // Set only now, so path() never names a partial or unchecked download.
        path_ = *target;
        status_ = DownloadJobStatus::done;
        notify();
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (target) deleteFileThenFolder(*target);
    // Whoever cancelled has set the status already.
    if (cancel->isCancelled() && !tooBig_) co_return;
    // Passing the limit also cancels the handle, so the exception held here says just "cancelled";
    // tooBig_ supplies the real cause.
    logDebugLine(kDownloadFailed, tooBig_ ? kTooBig : describeException(error));
    status_ = DownloadJobStatus::failed;
    notify();
}

QCoro::Task<void> UpdateDownloadJob::transfer(QString target, std::optional<std::int64_t> limit,
                                              std::shared_ptr<CancelHandle> cancel) {
    // Declared before the reply and its stream, hence destroyed after them: the client is closed
    // last.
    const ClosesClient closes{makeClient_ ? makeClient_() : createDefaultHttpAdapter()};
    HttpRequest request;
    request.url = notice_.fileUri;
    request.form = HttpBodyForm::stream;
    HttpOptions options;
    options.connectTimeout = std::chrono::seconds(15);
    options.receiveTimeout = std::chrono::seconds(60);
    options.clock = clock_;
    HttpResponse reply = co_await closes.client->fetch(std::move(request), options, cancel);
    std::shared_ptr<HttpBodyStream> stream = reply.stream;
    if (reply.status < 200 || reply.status > 299) {
        if (stream) stream->cancel(QStringLiteral("status"));
        throw failure(QStringLiteral("HTTP %1").arg(reply.status));
    }
    if (!stream) throw failure(QStringLiteral("no body"));
    std::optional<std::int64_t> transferTotal;
    bool lengthOk = false;
    // A missing or malformed header fails to parse and leaves transferTotal empty, so the total
    // stays the size from the notice.
    const qint64 length = reply.header("content-length").trimmed().toLongLong(&lengthOk);
    if (lengthOk && length > 0 && !isCompressed(reply.header("content-encoding"))) transferTotal = length;

    auto file = std::make_shared<QFile>(target);
    std::function<void()> open = [file] {
        // NewOnly makes the open fail when the name exists, so nothing already there is
        // overwritten.
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw failure(file->errorString() + QStringLiteral(": ") + file->fileName());
    };
    try {
        co_await disk_->run(std::move(open));
    } catch (...) {
        stream->cancel(QStringLiteral("stopped"));
        throw;
    }
    std::int64_t received = 0;
    std::exception_ptr error;
    try {
        while (!cancel->isCancelled()) {
            std::optional<QByteArray> chunk = co_await stream->next();
            // The cancel may have come during the wait, so it is looked at again; an empty
            // optional is the end of the body.
            if (cancel->isCancelled() || !chunk) break;
            const std::int64_t next = received + chunk->size();
            // Checked before the bytes reach the disk: nothing past the limit is ever written.
            if (limit && next > *limit) {
                // With a limit of 1100 and 1090 bytes written, a chunk of 20 would make 1110 and
                // is dropped. The flag lets start() tell this stop from a user's cancel.
                tooBig_ = true;
                cancel->cancel(QStringLiteral("too_big"));
                break;
            }
            std::function<void()> write = [file, bytes = *chunk] {
                if (file->write(bytes) != bytes.size()) throw failure(file->errorString() + QStringLiteral(": ") + file->fileName());
            };
            // Waiting for each write keeps the chunks in order and holds at most one in memory
            // here.
            co_await disk_->run(std::move(write));
            if (cancel->isCancelled()) break;
            received = next;
            received_ = received;
            // The server's length replaces the announced size for the progress only; the limit is
            // not recomputed.
            if (transferTotal) total_ = transferTotal;
            notify();
        }
    } catch (...) {
        // Held until the file is closed: closing needs a co_await, which C++ does not allow inside
        // a catch handler.
        error = std::current_exception();
    }
    if (error || cancel->isCancelled()) stream->cancel(QStringLiteral("stopped"));
    std::function<void()> close = [file] {
        // close() returns nothing, so the explicit flush is what brings a late write error, such
        // as a full disk, to light.
        if (!file->flush()) throw failure(file->errorString() + QStringLiteral(": ") + file->fileName());
        file->close();
    };
    try {
        co_await disk_->run(std::move(close));
    } catch (...) {
        // The first error wins; a failing close must not hide why the transfer stopped.
        if (!error) error = std::current_exception();
    }
    if (error) std::rethrow_exception(error);
}

void UpdateDownloadJob::cancel() {
    // Only a running transfer can be cancelled; a finished job keeps its file and status.
    if (status_ != DownloadJobStatus::downloading) return;
    // The status is still downloading while the digest is computed, so this stops a running hash
    // as well.
    stopTransfer(QStringLiteral("cancelled"));
    status_ = DownloadJobStatus::cancelled;
    notify();
}

void UpdateDownloadJob::discard() {
    stopTransfer(QStringLiteral("discarded"));
    // Without a finished path, a partial file is left to the running start(), which deletes it
    // when it sees the cancel. The status is not changed and no signal is sent.
    const std::optional<QString> file = path_;
    path_.reset();
    if (file) deleteFileThenFolder(*file);
    else removeFolderIfEmpty();
}

void UpdateDownloadJob::markCorrupt(const std::optional<QString>& file) {
    // Deleted before path_ is reset, because a caller may pass path() itself, and the reference
    // would be empty afterwards.
    if (file) deleteFileThenFolder(*file);
    path_.reset();
    status_ = DownloadJobStatus::corrupt;
    notify();
}

void UpdateDownloadJob::markFailed() {
    status_ = DownloadJobStatus::failed;
    notify();
}

QCoro::Task<bool> UpdateDownloadJob::verifyFile() {
    auto self = shared_from_this();
    if (!path_) co_return false;
    const auto expected = notice_.manifest.sha256;
    if (!expected) co_return true;
    // A copy, since path_ may be reset by discard() during the wait.
    const QString file = *path_;
    bool same = false;
    try {
        std::function<QString()> hash = [file] { return sha256OfFile(file); };
        same = co_await disk_->run(std::move(hash)) == *expected;
    } catch (...) {
        // A file that cannot be read counts as a mismatch, so it is marked corrupt as well.
        same = false;
    }
    if (!same) markCorrupt(file);
    co_return same;
}

void UpdateDownloadJob::dispose() {
    if (disposed_) return;
    // Set before the transfer is stopped, so nothing the cancel triggers can still emit. A
    // finished installer survives, because its folder is not empty.
    disposed_ = true;
    stopTransfer(QStringLiteral("disposed"));
    removeFolderIfEmpty();
    disconnect(this, nullptr, nullptr, nullptr);
}

void UpdateDownloadJob::removeFolderIfEmpty() {
    if (!folder_) return;
    try {
        const QString folder = *folder_;
        const QFileInfo info(folder);
        // Hidden and system entries count as content, and a link is left alone. rmdir itself
        // refuses a folder that has gained a file since the listing.
        if (info.exists() && !info.isSymLink() && !info.isJunction() && info.isDir() &&
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
            QDir().rmdir(folder);
        // Forgotten only when it is really gone, so a later call can try again. exists() follows
        // links, hence the extra test for a dangling one.
        if (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink()) folder_.reset();
    } catch (...) {
    }
}

void UpdateDownloadJob::deleteFileThenFolder(const QString& file) {
    try {
        // isFile() is false for a dangling link, so links are asked for separately; remove() takes
        // the link, not its target.
        if (QFileInfo(file).isFile() || QFileInfo(file).isSymLink()) QFile::remove(file);
    } catch (...) {
    }
    removeFolderIfEmpty();
}

bool fileIsPresent(const QString& path) {
    try {
        if (path.isEmpty()) return false;
        const QFileInfo file(path);
        const QFileInfo folder(file.path());
        return folder.exists() && folder.isDir() && !file.isSymLink() && file.isFile();
    } catch (...) {
        return false;
    }
}

QString sha256OfFile(const QString& path, const std::atomic<bool>* stop) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw failure(file.errorString() + QStringLiteral(": ") + path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(kHashChunk, Qt::Uninitialized);
    for (;;) {
        if (stop && stop->load()) throw failure(QStringLiteral("cancelled"));
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0) throw failure(file.errorString() + QStringLiteral(": ") + path);
        if (n == 0) break;
        hash.addData(QByteArrayView(buffer.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

QCoro::Task<QString> sha256OfFileInBackground(QString path) {
    WorkerThread worker;
    std::function<QString()> hash = [path] { return sha256OfFile(path); };
    co_return co_await worker.run(std::move(hash));
}

QString makeUpdateFolder(const QString& parent) {
    if (parent.isEmpty()) throw failure(QStringLiteral("no temporary folder"));
#ifdef Q_OS_UNIX
    // mkdtemp makes the folder with mode 0700 under a name nobody else can take first.
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(kUpdateFolderPrefix + QStringLiteral("XXXXXX")));
    // mkdtemp writes the suffix into the buffer itself, so afterwards pattern holds the real name,
    // for example "kesto-v2-update-a1B2c3".
    if (!::mkdtemp(pattern.data())) throw failure(QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + parent);
    return QFile::decodeName(pattern);
#else
    // The user's own temporary folder; a name already taken is never reused.
    for (int i = 0; i < 16; ++i) {
        const QString name = kUpdateFolderPrefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
        const QString folder = QDir(parent).filePath(name);
        // mkdir returns false for a name that exists, and the loop draws another. A missing parent
        // fails all 16 times and ends in the throw below.
        if (QDir(parent).mkdir(name)) return folder;
    }
    throw failure(QStringLiteral("cannot create a download folder: ") + parent);
#endif
}

}  // namespace kesto
