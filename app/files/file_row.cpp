/*
 * Carries out the press of a file row: a link row awaits its own action, while another row opens
 * its saved copy or downloads it. The button starts that task and, for download rows, mirrors the
 * entry under the item's key in the shared download map, so its state follows the download and not
 * the press. A link row does not follow that map, so the button wraps the link to set busy and
 * idle itself.
 */
#include "files/file_row.h"

#include <QFileInfo>
#include <QPointer>

#include "core/bind.h"
#include "files/file_card.h"
#include "ui/toast.h"

namespace kesto {

void showFileRowError(QWidget* view, const FileRowItem& item, std::exception_ptr error) {
    // The row's own handler comes first and runs even when the view is gone; the message needs a
    // view.
    if (item.onError) {
        item.onError(error);
        return;
    }
    if (view) showSnackMessage(view, downloadErrorMessage(error), std::nullopt);
}

// The item is taken by value because a link written as a coroutine lambda reads its captures from
// the function object, which must stay alive in this frame while the link is suspended.
QCoro::Task<void> runFileRowAction(QWidget* view, Container& container, FileRowItem item) {
    QPointer<QWidget> place = view;
    if (item.link) {
        try {
            co_await item.link();
        } catch (...) {
            showFileRowError(place, item, std::current_exception());
        }
        co_return;
    }
    DownloadsNotifier& downloads = container.read(downloadsProvider.notifier());
    // Keeps the notifier alive across the awaits below.
    std::shared_ptr<DownloadsNotifier> notifier = downloads.shared_from_this();
    std::optional<QString> saved;
    if (const std::optional<DownloadEntry> e = notifier->entry(item.key)) {
        if (e->phase == DownloadProgressState::busy) co_return;
        if (e->phase == DownloadProgressState::done) {
            // An entry can outlast its file: if the file was deleted, the entry is dropped and the
            // code goes on to download it again.
            if (QFileInfo::exists(e->file)) saved = e->file;
            else notifier->forgetUnlessBusy(item.key);
        }
    }
    if (!place) co_return;
    if (saved) {
        co_await openDownloadedFile(place, container, *saved);
        co_return;
    }
    try {
        std::optional<QString> file = co_await notifier->run(item.key, item.download, item.size);
        // The view may have gone during the download, in which case the callback is skipped
        // although the file was saved.
        if (file && place && item.onSaved) item.onSaved(*file);
    } catch (...) {
        showFileRowError(place, item, std::current_exception());
    }
}

namespace {
MorphButton::Options rowButtonOptions(const QString& key, int height) {
    MorphButton::Options o;
    o.key = key;
    o.style = MorphStyle::collapse;
    o.labels = {QStringLiteral("받기"), QStringLiteral("받는 중"), QStringLiteral("열기"), QStringLiteral("다시 받기")};
    o.width = 84;
    o.height = height;
    o.doneHold = std::chrono::milliseconds(1200);
    return o;
}
}  // namespace

FileRowDownloadButton::FileRowDownloadButton(Container& container, FileRowItem item, const QString& key, int height,
                                             QWidget* parent)
    : MorphButton(rowButtonOptions(key, height), parent), container_(container), item_(std::move(item)) {
    QPointer<FileRowDownloadButton> self = this;
    setOnPressed([self] {
        if (!self) return;
        QWidget* view = self->parentWidget() ? self->parentWidget() : self.data();
        if (self->item_.link) {
            FileRowItem linked = self->item_;
            auto inner = linked.link;
            linked.link = [self, inner]() -> QCoro::Task<void> {
                if (self) {
                    self->linkBusy_ = true;
                    self->setState(MorphState::busy);
                }
                try {
                    co_await inner();
                } catch (...) {
                    if (self) {
                        self->linkBusy_ = false;
                        self->setState(MorphState::idle);
                    }
                    // Passed on so that runFileRowAction can report it; the button only resets its
                    // own state.
                    throw;
                }
                if (self) {
                    self->linkBusy_ = false;
                    self->setState(MorphState::idle);
                }
            };
            self->scope_.start(runFileRowAction(view, self->container_, linked), QStringLiteral("파일 받기"));
            return;
        }
        self->scope_.start(runFileRowAction(view, self->container_, self->item_), QStringLiteral("파일 받기"));
    });
    if (item_.link) return;
    // The key and the container pointer are copied so that cancelling does not go through the
    // button.
    const QString k = item_.key;
    Container* c = &container_;
    setOnCancel([c, k] { c->read(downloadsProvider.notifier()).cancel(k); });
    bindView(this, container_, downloadsProvider, [this, k](const DownloadMap& map) {
        auto it = map.find(k);
        if (it == map.end()) {
            setState(MorphState::idle);
            setProgress(std::nullopt);
            return;
        }
        const DownloadEntry& e = it->second;
        // Any phase other than busy or done shows as failed; idle is kept for a key with no entry.
        setState(e.phase == DownloadProgressState::busy   ? MorphState::busy
                 : e.phase == DownloadProgressState::done ? MorphState::done
                                                          : MorphState::failed);
        setProgress(e.progress);
    });
}

}  // namespace kesto
