#pragma once

// The update prompt over the whole app, inside the app-lock gate: a required update (which
// holds the app until it is installed), and with automatic updates off the newer version the
// start-up check found. "업데이트" downloads in the foreground and installs at once. It also
// activates the update controller once it is on screen.

#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "core/async.h"
#include "session/root_wrappers.h"
#include "update/auto_update.h"

namespace kesto {

class AppButton;
class Scrim;
class UpdateDownloadJob;

enum class PromptStage { ask, download, browser, ready };

// "약 N MB" with N the size in MiB rounded, at least 1; none for no size or 0.
std::optional<QString> updateSizeLine(std::optional<std::int64_t> size);
// floor(progress × 100) + "%".
QString downloadPercentText(double progress);
// The bytes received in MB with one decimal, with " / " and the total when one is known.
QString downloadAmountText(std::int64_t received, std::optional<std::int64_t> total);
// What the progress dialog shows of a download: an indeterminate bar while the total is
// unknown, then the percentage; always the amount.
struct DownloadProgressView {
    bool indeterminate = true;
    std::optional<QString> percent;
    QString amount;
    bool operator==(const DownloadProgressView&) const = default;
};
DownloadProgressView downloadProgressView(std::int64_t received, std::optional<std::int64_t> total);
// "•  " + each of the first five notes.
QStringList updateNoteLines(const QStringList& notes);
// "지금 " + running + " → 새 버전 " + version.
QString updateVersionLine(const UpdateNotice& notice);

class UpdatePromptOverlay : public BackAwareWrapper {
    Q_OBJECT
public:
    UpdatePromptOverlay(Container& container, Router* backDispatcher, QWidget* child, QWidget* parent = nullptr);
    ~UpdatePromptOverlay() override;

    const UpdateNoticeRef& shownNotice() const { return shown_; }
    PromptStage stage() const { return stage_; }
    const std::shared_ptr<UpdateDownloadJob>& job() const { return job_; }
    bool busy() const { return busy_; }
    bool backHandlerRegistered() const { return backHandler_; }
    Scrim* barrier() const { return barrier_; }
    QWidget* dialog() const { return card_; }

    // The dialog's actions.
    void dismiss();
    void startUpdate();
    void retryDownload();
    void cancelAndClose();
    void closeDownload();
    // The back action while shown: always taken, so the app beneath does not go back.
    bool handleBack();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activateOnScreen();
    QCoro::Task<void> showStartupNotice();
    void syncFromController();
    void showNotice(UpdateNoticeRef notice, PromptStage stage);
    void closePrompt();
    void tapBarrier();
    void listenTo(const std::shared_ptr<UpdateDownloadJob>& job);
    void dropJob();
    void onJobChanged();
    QCoro::Task<void> installFromJob(std::shared_ptr<UpdateDownloadJob> job);
    void render();
    void rebuildCard();
    void retireCard();
    void refreshProgress();
    void placeCard();
    void updateBackHandler();
    bool canDismiss() const;

    Container& container_;
    std::shared_ptr<AutoUpdateController> controller_;
    TaskScope scope_;
    bool activated_ = false;
    UpdateNoticeRef shown_;
    PromptStage stage_ = PromptStage::ask;
    std::shared_ptr<UpdateDownloadJob> job_;
    QMetaObject::Connection jobConnection_;
    bool busy_ = false;
    bool backHandler_ = false;
    bool locked_ = false;
    std::set<const UpdateNotice*> seen_;
    std::vector<UpdateNoticeRef> seenKept_;  // keeps the seen objects' addresses unique
    QPointer<QWidget> previousFocus_;
    QWidget* layer_ = nullptr;
    Scrim* barrier_ = nullptr;
    QWidget* card_ = nullptr;
    QString cardShape_;
    // The progress dialog's parts that follow the job without a rebuild.
    QPointer<QWidget> bar_;
    QPointer<QWidget> percent_;
    QPointer<QWidget> amount_;
};

}  // namespace kesto
