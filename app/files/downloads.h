#pragma once

// Download progress by key ("file:" + id for attachments), shared by every view of the same
// file, and the folder downloads go into.

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/async.h"
#include "core/state_container.h"
#include "link/file_service.h"

namespace kesto {

enum class DownloadProgressState { busy, done, failed };

struct DownloadEntry {
    DownloadProgressState phase = DownloadProgressState::busy;
    std::optional<double> progress;  // none while the size is unknown
    QString file;                    // the saved file, with `done` only
    bool operator==(const DownloadEntry&) const = default;
};

using DownloadMap = std::map<QString, DownloadEntry>;

QString downloadKeyOf(const QString& fileId);

class DownloadsNotifier : public Notifier<DownloadMap>, public std::enable_shared_from_this<DownloadsNotifier> {
public:
    using Action = std::function<QCoro::Task<QString>(DownloadProgress, std::shared_ptr<CancelHandle>)>;

    explicit DownloadsNotifier(std::uint64_t generation) : Notifier({}), generation_(generation) {}

    // The saved file, or none: when the key is busy already, when cancelled, or when the holder
    // was rebuilt meanwhile. Other failures are published as `failed` and passed on.
    QCoro::Task<std::optional<QString>> run(QString key, Action action, std::int64_t size);
    void cancel(const QString& key);
    void forgetUnlessBusy(const QString& key);
    void setEntry(const QString& key, std::optional<DownloadEntry> entry);
    std::optional<DownloadEntry> entry(const QString& key) const;
    // Completes every pending cancel signal: running downloads stop and delete their files.
    void dispose();
    bool disposed() const { return disposed_; }
    std::uint64_t generation() const { return generation_; }
    bool hasCancelSignal(const QString& key) const { return cancels_.count(key) > 0; }

private:
    void reportProgress(const QString& key, const std::shared_ptr<CancelHandle>& signal, std::uint64_t generation,
                        std::int64_t received, std::int64_t total);
    bool current(std::uint64_t generation) const { return !disposed_ && generation == generation_; }

    std::map<QString, std::shared_ptr<CancelHandle>> cancels_;
    std::map<QString, std::optional<double>> lastFraction_;
    std::uint64_t generation_;
    bool disposed_ = false;
};

// Rebuilt (and emptied) with every change of session.
extern const NotifierProvider<DownloadsNotifier> downloadsProvider;

// The folder of downloads: the desktop's download folder and "KESTO v2" in it.
QString desktopDownloadFolder();
extern const Provider<DownloadFolder> downloadFolderProvider;

}  // namespace kesto
