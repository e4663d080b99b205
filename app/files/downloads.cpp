/*
 * Runs downloads under a key and publishes their state as a map that views can follow. A run
 * registers a cancel signal, marks its key busy, awaits the caller's action and then turns the
 * entry into done or failed, or removes it after a cancel. Disposal silences the notifier first
 * and then cancels what is pending, so a run that outlives it publishes nothing.
 */
#include "files/downloads.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

#include "core/known_folders.h"

namespace kesto {

QString downloadKeyOf(const QString& fileId) { return QStringLiteral("file:") + fileId; }

std::optional<DownloadEntry> DownloadsNotifier::entry(const QString& key) const {
    auto it = state().find(key);
    if (it == state().end()) return std::nullopt;
    return it->second;
}

// Publishes a changed copy of the whole map; no entry means the key is removed. After disposal it
// does nothing.
void DownloadsNotifier::setEntry(const QString& key, std::optional<DownloadEntry> entry) {
    if (disposed_) return;
    DownloadMap next = state();
    if (entry) next[key] = *entry;
    else next.erase(key);
    setState(std::move(next));
}

// Only raises the signal. The busy entry stays until the action ends and run() clears it.
void DownloadsNotifier::cancel(const QString& key) {
    auto it = cancels_.find(key);
    if (it != cancels_.end() && !it->second->isCancelled()) it->second->cancel(QStringLiteral("stopped"));
}

void DownloadsNotifier::forgetUnlessBusy(const QString& key) {
    const std::optional<DownloadEntry> e = entry(key);
    if (e && e->phase != DownloadProgressState::busy) setEntry(key, std::nullopt);
}

void DownloadsNotifier::dispose() {
    if (disposed_) return;
    // Set before the signals go out, so a run that ends because of them can't publish. The map is
    // moved out because such a run erases from cancels_, which must not be the map being walked.
    disposed_ = true;
    std::map<QString, std::shared_ptr<CancelHandle>> pending = std::move(cancels_);
    cancels_.clear();
    for (auto& [key, signal] : pending)
        if (!signal->isCancelled()) signal->cancel(QStringLiteral("stopped"));
}

void DownloadsNotifier::reportProgress(const QString& key, const std::shared_ptr<CancelHandle>& signal,
                                       std::uint64_t generation, std::int64_t received, std::int64_t total) {
    // Without a known total there is no fraction, so the entry keeps its starting progress.
    if (total < 1 || signal->isCancelled() || !current(generation)) return;
    const double fraction = std::clamp(double(received) / double(total), 0.0, 1.0);
    std::optional<double>& last = lastFraction_[key];
    // Steps under one percent are dropped to spare the views: after 0.50, 0.505 is skipped and
    // 0.52 is shown. The end, 1.0, passes however small the step, but the next test lets it
    // through once.
    if (last && std::abs(fraction - *last) < 0.01 && fraction != 1.0) return;
    if (last && *last == fraction) return;
    last = fraction;
    setEntry(key, DownloadEntry{DownloadProgressState::busy, fraction, {}});
}

QCoro::Task<std::optional<QString>> DownloadsNotifier::run(QString key, Action action, std::int64_t size) {
    if (disposed_) co_return std::nullopt;
    if (const std::optional<DownloadEntry> e = entry(key); e && e->phase == DownloadProgressState::busy) co_return std::nullopt;
    auto signal = std::make_shared<CancelHandle>();
    cancels_[key] = signal;
    const std::optional<double> start = size >= 1 ? std::optional<double>(0.0) : std::nullopt;
    setEntry(key, DownloadEntry{DownloadProgressState::busy, start, {}});
    const std::uint64_t generation = generation_;
    lastFraction_[key] = start;


    // The holder keeps the notifier; a run keeps it too, so a rebuild while it runs only
    // silences it (the alive and generation tests below).
    auto self = shared_from_this();
    std::weak_ptr<DownloadsNotifier> weak = self;
    DownloadProgress progress = [weak, key, signal, generation](std::int64_t received, std::int64_t total) {
        if (auto n = weak.lock()) n->reportProgress(key, signal, generation, received, total);
    };
    std::optional<QString> saved;
    // Held back so that the signal and the entry are tidied before the caller sees the error.
    std::exception_ptr failure;
    bool wasCancelled = false;
    try {
        saved = co_await action(std::move(progress), signal);
    } catch (const DownloadCancelled&) {
        wasCancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    auto it = cancels_.find(key);
    // Only this run's own signal is removed; after disposal the map is already empty.
    if (it != cancels_.end() && it->second == signal) cancels_.erase(it);
    const bool publish = current(generation);
    if (publish) {
        lastFraction_.erase(key);
        if (failure) {
            // An error that follows a cancel leaves no failed entry, though it is still rethrown
            // below.
            if (signal->isCancelled()) setEntry(key, std::nullopt);
            else setEntry(key, DownloadEntry{DownloadProgressState::failed, std::nullopt, {}});
        } else if (wasCancelled) {
            setEntry(key, std::nullopt);
        } else {
            // Here the action returned normally, so `saved` has a value, even if a cancel came too
            // late to stop it.
            setEntry(key, DownloadEntry{DownloadProgressState::done, std::nullopt, *saved});
        }
    }
    if (failure) std::rethrow_exception(failure);
    if (!publish || wasCancelled) co_return std::nullopt;
    co_return saved;
}

namespace {
std::uint64_t nextGeneration() {
    static std::uint64_t counter = 0;
    return ++counter;
}
}  // namespace

const NotifierProvider<DownloadsNotifier> downloadsProvider{"downloadsProvider", [](Ref& ref) {
    ref.watch(fileServiceProvider);  // a new session starts with an empty map
    auto notifier = std::make_shared<DownloadsNotifier>(nextGeneration());
    std::weak_ptr<DownloadsNotifier> weak = notifier;
    // Held weakly, so the dispose hook doesn't itself keep the notifier alive.
    ref.onDispose([weak] {
        if (auto n = weak.lock()) n->dispose();
    });
    return notifier;
}};

QString desktopDownloadFolder() { return downloadsFolder(); }

// Hands out the function, not a path, so the folder is looked up when it is called.
const Provider<DownloadFolder> downloadFolderProvider{"downloadFolderProvider",
                                                      [](Ref&) -> DownloadFolder { return desktopDownloadFolder; }};

}  // namespace kesto
