/*
 * Lays an update dialog over the whole app and carries one update from the offer through the
 * download to the start of the installer. A notice comes from the update controller or, when
 * automatic updates are off or there is no update platform, from a one-time start-up check.
 * Methods change shown_, stage_, job_ and busy_ and then call render, which rebuilds the card or
 * just moves its progress. Job signals arrive in onJobChanged, and a finished download goes on to
 * installFromJob. The coroutines run in scope_, which the destructor ends before the members go.
 */
#include "update/update_prompt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/async_value.h"
#include "core/bind.h"
#include "core/errors.h"
#include "core/log.h"
#include "session/app_lock_state.h"
#include "ui/buttons.h"
#include "ui/dialogs.h"
#include "ui/paint_utils.h"
#include "ui/palette.h"
#include "ui/progress_ring.h"
#include "ui/scrim.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/tabular_line.h"
#include "update/update_check.h"
#include "update/update_download.h"
#include "update/update_install.h"

namespace kesto {

namespace {

const QString kWindows = QStringLiteral("windows");
const QString kPromptContext = QStringLiteral("업데이트 안내");
const QString kStartFailed = QStringLiteral("설치 파일을 실행하지 못했습니다: ");
const QString kInstalling = QStringLiteral("설치를 시작해요. KESTO가 잠시 닫혔다가 다시 열려요.");
// Time to read the kInstalling text before the installer starts and the app exits.
constexpr std::chrono::milliseconds kInstallPause{800};
constexpr int kNotesShown = 5;
// Sizes are divided by 1024 × 1024 although the text says MB, so 10,000,000 bytes read as 9.5MB.
constexpr double kMiB = 1048576.0;

// The dialog's card: the kit's raised surface with corner radius 16.
class PromptCard : public QWidget {
public:
    explicit PromptCard(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("update-prompt-dialog"));
        // paintEvent looks the theme up at paint time, so a palette change needs no more than a
        // repaint.
        repaintOnPaletteChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = themeOf(this);
        paintRaisedBox(p, QRectF(rect()), 16, AppPalette::of(theme).raisedSurface, theme);
    }
};

// The status part of the card's shape key in render. Cancelled shares its word with downloading
// because rebuildCard draws the same card for both, so a cancel causes no rebuild.
QString statusShape(DownloadJobStatus s) {
    switch (s) {
    case DownloadJobStatus::downloading:
    case DownloadJobStatus::cancelled: return QStringLiteral("downloading");
    case DownloadJobStatus::done: return QStringLiteral("done");
    case DownloadJobStatus::corrupt: return QStringLiteral("corrupt");
    case DownloadJobStatus::failed: return QStringLiteral("failed");
    }
    return {};
}

// The button is also the context of the connection, so the callback goes away with it. The
// callers' lambdas hold the overlay's this, which is fine because the buttons sit below the
// overlay in the widget tree.
AppButton* keyedButton(ButtonKind kind, const QString& label, const QString& key, std::function<void()> onPress, QWidget* parent) {
    auto* b = new AppButton(kind, label, parent);
    b->setObjectName(key);
    QObject::connect(b, &QAbstractButton::clicked, b, [onPress = std::move(onPress)] { onPress(); });
    return b;
}

}  // namespace

std::optional<QString> updateSizeLine(std::optional<std::int64_t> size) {
    if (!size || *size <= 0) return std::nullopt;
    // Rounds to the nearest whole number: 5,767,168 bytes are 5.5 and give 6. A size of 300,000
    // bytes would round to 0 and is raised to 1.
    const auto mb = std::max<long long>(1, std::llround(double(*size) / kMiB));
    return QStringLiteral("약 %1MB").arg(mb);
}

QString downloadPercentText(double progress) {
    // Rounding down keeps 100% for a complete download: 0.999 gives 99%. The clamp covers a
    // received count that runs past the announced total.
    return QString::number(int(std::floor(std::clamp(progress, 0.0, 1.0) * 100))) + QStringLiteral("%");
}

// With 1,572,864 bytes received of 10,485,760 this gives "1.5MB / 10.0MB". A total that is missing
// or below 1 gives just "1.5MB".
QString downloadAmountText(std::int64_t received, std::optional<std::int64_t> total) {
    const QString got = QString::number(double(received) / kMiB, 'f', 1);
    if (total && *total >= 1) return got + QStringLiteral("MB / ") + QString::number(double(*total) / kMiB, 'f', 1) + QStringLiteral("MB");
    return got + QStringLiteral("MB");
}

DownloadProgressView downloadProgressView(std::int64_t received, std::optional<std::int64_t> total) {
    DownloadProgressView v;
    v.amount = downloadAmountText(received, total);
    // A total of 0 counts as unknown, which also avoids dividing by zero. Percent is set exactly
    // when indeterminate is false, and refreshProgress relies on that when it dereferences both
    // percent and total.
    if (total && *total > 0) {
        v.indeterminate = false;
        v.percent = downloadPercentText(double(received) / double(*total));
    }
    return v;
}

QStringList updateNoteLines(const QStringList& notes) {
    QStringList lines;
    // mid accepts a list shorter than the limit. The prefix is three characters, a bullet and two
    // spaces, and rebuildCard cuts the line at that same position, so both must change together.
    for (const QString& note : notes.mid(0, kNotesShown)) lines << QStringLiteral("•  ") + note;
    return lines;
}

QString updateVersionLine(const UpdateNotice& notice) {
    return QStringLiteral("지금 ") + notice.currentVersion + QStringLiteral(" → 새 버전 ") + notice.manifest.version;
}

UpdatePromptOverlay::UpdatePromptOverlay(Container& container, Router* backDispatcher, QWidget* child, QWidget* parent)
    : BackAwareWrapper(backDispatcher, child, parent), container_(container),
      controller_(container.read(autoUpdateControllerProvider.notifier()).shared_from_this()),
      scope_(container.read(clockProvider)) {
    setObjectName(QStringLiteral("update-prompt-overlay"));
    // The layer and its barrier are made before the bindings below, because syncFromController can
    // lead to showNotice and render, which use both.
    layer_ = new QWidget(this);
    layer_->setObjectName(QStringLiteral("update-prompt-layer"));
    layer_->hide();
    ScrimOptions o;
    o.key = QStringLiteral("update-prompt-barrier");
    o.coverParent = true;
    barrier_ = new Scrim(o, layer_);
    connect(barrier_, &QAbstractButton::clicked, this, [this] { tapBarrier(); });

    bindView(this, container, autoUpdateControllerProvider, [this](const UpdateState&) { syncFromController(); });
    bindView(this, container, appLockProvider, [this](const AppLockState& s) {
        // While the app lock covers the app, the key filter is taken out, so Back and Escape no
        // longer act on a prompt the user cannot see.
        locked_ = s.covered();
        updateBackHandler();
    });
}

UpdatePromptOverlay::~UpdatePromptOverlay() {
    // Leaving the screen: no handler, no job, and the controller rests until a prompt is back.
    if (backHandler_ && qApp) qApp->removeEventFilter(this);
    backHandler_ = false;
    // Disconnected before the dispose, so that a change signalled during it cannot run
    // onJobChanged on an overlay that is being destroyed.
    QObject::disconnect(jobConnection_);
    if (auto job = std::exchange(job_, nullptr)) job->dispose();
    scope_.end();
    controller_->deactivate();
}

void UpdatePromptOverlay::showEvent(QShowEvent* event) {
    BackAwareWrapper::showEvent(event);
    // Show events come again whenever the widget is hidden and shown, but activation must happen
    // once.
    if (activated_) return;
    activated_ = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { activateOnScreen(); });
}

// With automatic updates on and a platform present, the notices come through the controller's
// state. Otherwise the start-up check is awaited once and its result is offered.
void UpdatePromptOverlay::activateOnScreen() {
    controller_->activate();
    if (container_.read(autoUpdateProvider) && container_.read(updatePlatformProvider)) {
        syncFromController();
        return;
    }
    scope_.start(showStartupNotice(), kPromptContext);
}

QCoro::Task<void> UpdatePromptOverlay::showStartupNotice() {
    LifeGuard alive = scope_.guard();
    std::optional<UpdateNotice> notice;
    try {
        notice = co_await awaitValue(container_, startupUpdateNoticeProvider);
    } catch (const CancelledError&) {
        // Cancellation is passed on to the scope, while any other failure ends the task quietly
        // with no prompt.
        throw;
    } catch (...) {
        co_return;  // the check logs its own failures
    }
    // The guard is tested first because shown_ belongs to the overlay, which may be gone after the
    // await. If a controller notice took the screen meanwhile, the start-up notice is dropped.
    if (!alive || !notice || shown_) co_return;
    showNotice(std::make_shared<const UpdateNotice>(*notice), PromptStage::ask);
}

// One prompt at a time: a notice that arrives while another is shown waits until dismiss calls
// this again. A required notice goes before an install offer. Notices are told apart by address,
// so an equal notice in a new object counts as unseen.
void UpdatePromptOverlay::syncFromController() {
    if (shown_) return;
    const UpdateState& s = controller_->state();
    if (s.requiredNotice && !seen_.contains(s.requiredNotice.get())) showNotice(s.requiredNotice, PromptStage::ask);
    else if (s.installOffer && !seen_.contains(s.installOffer.get())) showNotice(s.installOffer, PromptStage::ready);
}

void UpdatePromptOverlay::showNotice(UpdateNoticeRef notice, PromptStage stage) {
    if (!notice) return;
    // Focus already inside the layer is not recorded, or closePrompt would try to hand it back to
    // a widget of the dialog itself.
    if (QWidget* focus = QApplication::focusWidget(); focus && !layer_->isAncestorOf(focus)) previousFocus_ = focus;
    // Both records are made before the move below empties notice. Keeping a reference stops a
    // later notice from getting the same address and being mistaken for a seen one.
    seen_.insert(notice.get());
    seenKept_.push_back(notice);
    shown_ = std::move(notice);
    stage_ = stage;
    render();
}

// Decides for the barrier and the back key. A required update never closes this way, and neither
// does a running download, which has its own cancel button.
bool UpdatePromptOverlay::canDismiss() const {
    if (!shown_ || isRequiredUpdate(*shown_)) return false;
    return stage_ == PromptStage::ask || (stage_ == PromptStage::ready && !busy_);
}

void UpdatePromptOverlay::dismiss() {
    if (!shown_ || isRequiredUpdate(*shown_)) return;
    // closePrompt queues its focus return before the sync below is queued, so a second prompt can
    // remember the same widget as its previous focus.
    closePrompt();
    // A second pending notice comes next.
    QTimer::singleShot(0, this, [this] { syncFromController(); });
}

void UpdatePromptOverlay::tapBarrier() {
    if (canDismiss()) dismiss();
}

bool UpdatePromptOverlay::handleBack() {
    if (canDismiss()) dismiss();
    // Taken even when nothing closes: during a download Back leaves the dialog as it is, and the
    // app beneath does not move either.
    return true;
}

void UpdatePromptOverlay::closePrompt() {
    // Cleared before render, which takes an empty shown_ as the order to hide the layer and enable
    // the app again.
    shown_.reset();
    stage_ = PromptStage::ask;
    render();
    // Copied and cleared now, so that a prompt opened before the timer fires can record its own
    // widget. The QPointer turns null if the widget is destroyed in between.
    QPointer<QWidget> back = previousFocus_;
    previousFocus_.clear();
    QTimer::singleShot(0, this, [back] {
        if (back && back->isVisible() && back->isEnabled() && back->focusPolicy() != Qt::NoFocus) back->setFocus(Qt::OtherFocusReason);
    });
}

void UpdatePromptOverlay::listenTo(const std::shared_ptr<UpdateDownloadJob>& job) {
    // The old connection goes first, so that one job at a time drives the dialog.
    QObject::disconnect(jobConnection_);
    jobConnection_ = connect(job.get(), &UpdateDownloadJob::changed, this, [this] { onJobChanged(); });
}

// Lets go of the job in silence: with the connection cut and job_ already empty, nothing that
// dispose signals can render. An install in progress holds its own shared pointer, so the object
// outlives this call there.
void UpdatePromptOverlay::dropJob() {
    QObject::disconnect(jobConnection_);
    if (auto job = std::exchange(job_, nullptr)) job->dispose();
}

// Two ways lead to the installer. A file the controller can reuse goes straight to installFromJob;
// otherwise a new job downloads and onJobChanged starts the installation when it is done.
void UpdatePromptOverlay::startUpdate() {
    if (!shown_) return;
    dropJob();
    stage_ = PromptStage::download;
    if (const std::optional<QString> path = controller_->reusableInstaller(*shown_)) {
        job_ = UpdateDownloadJob::forFile(*shown_, *path);
        listenTo(job_);
        // Set before the install task starts, so that a change signal with status done does not
        // make onJobChanged start a second one.
        busy_ = true;
        render();
        scope_.start(installFromJob(job_), kPromptContext);
        return;
    }
    job_ = newUpdateDownloadJob(container_, *shown_);
    // Connected before start, so that the first change of the job is not missed.
    listenTo(job_);
    render();
    scope_.start(job_->start(), kPromptContext);
}

void UpdatePromptOverlay::retryDownload() {
    // A busy_ left at true would stop onJobChanged from installing the new download.
    busy_ = false;
    startUpdate();
}

void UpdatePromptOverlay::cancelAndClose() {
    // The job is still connected here, so a change signalled by cancel renders once more. The card
    // stays as it is, since cancelled and downloading have the same shape.
    if (job_) job_->cancel();
    closeDownload();
}

void UpdatePromptOverlay::closeDownload() {
    // The job is dropped before the stage changes, so no late signal of it can draw over the first
    // dialog.
    dropJob();
    busy_ = false;
    stage_ = PromptStage::ask;
    // A required update goes back to its first dialog.
    if (shown_ && !isRequiredUpdate(*shown_)) closePrompt();
    else render();
}

void UpdatePromptOverlay::onJobChanged() {
    if (!job_) return;
    // A finished download installs without another click.
    if (job_->status() == DownloadJobStatus::done && !busy_) {
        // Raised before the task starts: further signals with status done find it set and just
        // render.
        busy_ = true;
        scope_.start(installFromJob(job_), kPromptContext);
    }
    render();
}

// Takes the job by value, so the file's owner survives even if dropJob clears job_ during an
// await. On success the process exits; a failed start or digest leaves the dialog on its error
// card with a retry.
QCoro::Task<void> UpdatePromptOverlay::installFromJob(std::shared_ptr<UpdateDownloadJob> job) {
    LifeGuard alive = scope_.guard();
    if (job->notice().platform != kWindows) {
        // The phone's package installer is not part of this build.
        busy_ = false;
        render();
        co_return;
    }
    co_await scope_.sleep(kInstallPause);  // the dialog says the app closes and comes back
    const ProcessStarter starter = container_.read(processStarterProvider);
    // The guard is checked again right before the process starts, because the overlay may go away
    // while the file is verified. The captures live in the lambda object, which is moved into
    // launchVerified for the length of the call.
    InstallerLaunch launch = [starter, alive](QString path) -> QCoro::Task<void> {
        alive.check();
        co_await starter(std::move(path), installerSwitches());
    };
    bool ok = false;
    try {
        ok = co_await launchVerified(job, std::move(launch));
    } catch (const CancelledError&) {
        // Cancelled means the scope has ended, so no member is touched on the way out.
        co_return;
    } catch (...) {
        // Logged before the guard is asked: the log line needs nothing from the overlay and is
        // kept even if the overlay is gone.
        logDebugLine(kStartFailed, describeException(std::current_exception()));
        if (!alive) co_return;
        // Cleared before markFailed, because the render that follows from it puts busy_ into the
        // shape key.
        busy_ = false;
        job->markFailed();  // shows the failure through onJobChanged
        co_return;
    }
    if (!alive) co_return;
    if (!ok) {
        busy_ = false;  // the file failed its digest: the job is corrupt now
        render();
        co_return;
    }
    job->removeFolderIfEmpty();
    // The exit function may be empty; then the app keeps running with the installing card on
    // screen.
    if (const AppExit exit = container_.read(appExitProvider)) exit(0);
}

// ---- screen -------------------------------------------------------------------------------------

void UpdatePromptOverlay::render() {
    // Brings the screen in line with the members and may be called at any time, also when nothing
    // has changed.
    QWidget* app = child();
    if (!shown_) {
        layer_->hide();
        if (app) app->setEnabled(true);
        // Forgetting the shape makes the next prompt build a card even if its key would be the
        // same.
        cardShape_.clear();
        retireCard();
        updateBackHandler();
        return;
    }
    // The app stays mounted underneath and takes no input while the prompt lies over it.
    if (app) app->setEnabled(false);
    // The key names what the card's structure depends on: stage, notice address, job status and
    // busy. Received bytes are left out, so progress keeps the key at "1/address/downloading" and
    // the card with its focus survives; reaching "1/address/done/busy" rebuilds it.
    QString shape = QString::number(int(stage_)) + QLatin1Char('/') + QString::number(quintptr(shown_.get()));
    if (stage_ == PromptStage::download && job_) shape += QLatin1Char('/') + statusShape(job_->status()) + (busy_ ? QStringLiteral("/busy") : QString());
    if (stage_ == PromptStage::ready) shape += busy_ ? QStringLiteral("/busy") : QString();
    if (shape != cardShape_) {
        cardShape_ = shape;
        rebuildCard();
    }
    // Runs after a rebuild too, because new percent and amount lines start out empty.
    refreshProgress();
    layer_->setGeometry(rect());
    layer_->show();
    layer_->raise();
    placeCard();
    updateBackHandler();
}

// Leaves card_ null, which placeCard and rebuildCard accept, so a second call does nothing.
void UpdatePromptOverlay::retireCard() {
    // Later: the change may come from a click on one of the card's own buttons.
    if (QWidget* old = std::exchange(card_, nullptr)) {
        old->hide();
        // Its keys go at once, so that nothing looks the old card's buttons up meanwhile.
        old->setObjectName(QString());
        for (QObject* part : old->findChildren<QObject*>()) part->setObjectName(QString());
        old->deleteLater();
    }
}

void UpdatePromptOverlay::rebuildCard() {
    // Read before retireCard, since hiding the card takes the focus away from its buttons.
    const bool hadFocus = card_ && card_->isAncestorOf(QApplication::focusWidget());
    retireCard();
    // The old card is deleted later, so these pointers would still reach its hidden widgets and
    // refreshProgress would write to them.
    bar_.clear();
    percent_.clear();
    amount_.clear();
    const AppTheme& theme = themeOf(this);
    auto* card = new PromptCard(layer_);
    card_ = card;
    // The radius has to match the one PromptCard paints with, or the shadow's corners would not
    // follow the card.
    barrier_->setShadowOf(card, 16);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);
    auto title = [&](const QString& text) {
        auto* t = new TextBlock(text, theme.font(TextRole::titleMedium), &AppPalette::textPrimary, card);
        t->setObjectName(QStringLiteral("update-prompt-title"));
        col->addWidget(t);
        col->addSpacing(12);
    };
    auto body = [&](const QString& text, const QString& key = {}, bool bold = false) {
        QFont f = theme.font(TextRole::bodyMedium);
        if (bold) f.setBold(true);
        auto* t = new TextBlock(text, f, &AppPalette::textPrimary, card);
        if (!key.isEmpty()) t->setObjectName(key);
        col->addWidget(t);
        return t;
    };
    // Stays null for the installing card, which has no buttons to focus.
    QWidget* focusFirst = nullptr;
    auto actionsRow = [&](std::vector<AppButton*> buttons) {
        col->addSpacing(20);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch();
        for (AppButton* b : buttons) row->addWidget(b);
        col->addLayout(row);
    };
    const UpdateNotice& notice = *shown_;
    const bool required = isRequiredUpdate(notice);

    if (stage_ == PromptStage::ask || stage_ == PromptStage::ready) {
        const bool ready = stage_ == PromptStage::ready;
        title(ready ? QStringLiteral("새 버전을 받아 두었어요") : QStringLiteral("새 버전이 있어요"));
        if (required) {
            body(QStringLiteral("이 버전은 더 이상 쓸 수 없어요. 업데이트해 주세요."), QStringLiteral("update-prompt-required"), true);
            col->addSpacing(8);
        }
        auto* version = new TabularLine(updateVersionLine(notice), theme.font(TextRole::bodyMedium), &AppPalette::textPrimary, Qt::AlignLeft, card);
        version->setObjectName(QStringLiteral("update-prompt-version"));
        col->addWidget(version);
        const QStringList notes = updateNoteLines(notice.manifest.notes);
        if (!notes.isEmpty()) col->addSpacing(8);
        for (const QString& line : notes) {
            // The bullet hangs: a wrapped note lines up under its own first word.
            auto* note = new QWidget(card);
            note->setObjectName(QStringLiteral("update-prompt-note"));
            // The line is split into two text blocks below, so the row carries the whole text for
            // screen readers.
            note->setAccessibleName(line);
            auto* row = new QHBoxLayout(note);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            const QFont f = theme.font(TextRole::bodyMedium);
            auto* bullet = new TextBlock(line.left(3), f, &AppPalette::textSecondary, note);
            // Rounded up to a whole pixel, so that the bullet and its two spaces are not cut off.
            bullet->setFixedWidth(int(std::ceil(QFontMetricsF(f).horizontalAdvance(line.left(3)))));
            row->addWidget(bullet, 0, Qt::AlignTop);
            row->addWidget(new TextBlock(line.mid(3), f, &AppPalette::textSecondary, note), 1);
            col->addWidget(note);
        }
        if (ready) {
            col->addSpacing(8);
            body(QStringLiteral("설치를 누르면 설치 화면이 열려요."));
        } else if (const std::optional<QString> size = updateSizeLine(notice.manifest.size)) {
            col->addSpacing(8);
            body(*size, QStringLiteral("update-prompt-size"))->setColor(&AppPalette::textSecondary);
        }
        // A required update gets no button for later, in line with dismiss, which refuses to close
        // it.
        if (required) {
            auto* update = keyedButton(ButtonKind::solid, QStringLiteral("업데이트"), QStringLiteral("update-prompt-confirm"),
                                       [this] { startUpdate(); }, card);
            actionsRow({update});
            focusFirst = update;
        } else {
            auto* later = keyedButton(ButtonKind::text, QStringLiteral("나중에"), QStringLiteral("update-prompt-later"),
                                      [this] { dismiss(); }, card);
            AppButton* confirm = ready ? keyedButton(ButtonKind::solid, QStringLiteral("설치"), QStringLiteral("update-prompt-confirm"),
                                                     [this] { if (!busy_) closePrompt(); }, card)
                                       : keyedButton(ButtonKind::solid, QStringLiteral("업데이트"), QStringLiteral("update-prompt-confirm"),
                                                     [this] { startUpdate(); }, card);
            confirm->setEnabled(!(ready && busy_));
            actionsRow({later, confirm});
            focusFirst = confirm;
        }
    } else if (stage_ == PromptStage::browser) {
        body(QStringLiteral("브라우저에서 받아 설치해 주세요."), QStringLiteral("update-prompt-message"));
        auto* close = keyedButton(ButtonKind::solid, QStringLiteral("닫기"), QStringLiteral("update-prompt-close"),
                                  [this] { closeDownload(); }, card);
        actionsRow({close});
        focusFirst = close;
    } else if (job_) {
        switch (job_->status()) {
        case DownloadJobStatus::downloading:
        case DownloadJobStatus::cancelled: {
            title(QStringLiteral("새 버전을 받고 있어요"));
            auto* bar = new QProgressBar(card);
            bar->setObjectName(QStringLiteral("update-prompt-progress"));
            bar->setAccessibleName(QStringLiteral("새 버전 받는 중"));
            bar->setTextVisible(false);
            bar->setFixedHeight(6);
            bar_ = bar;
            col->addWidget(bar);
            col->addSpacing(10);
            QFont strong = theme.font(TextRole::bodyMedium);
            strong.setBold(true);
            auto* percent = new TabularLine(QString(), strong, &AppPalette::textPrimary, Qt::AlignLeft, card);
            percent->setObjectName(QStringLiteral("update-prompt-percent"));
            percent_ = percent;
            col->addWidget(percent);
            auto* amount = new TabularLine(QString(), theme.font(TextRole::bodyMedium), &AppPalette::textSecondary, Qt::AlignLeft, card);
            amount->setObjectName(QStringLiteral("update-prompt-amount"));
            amount_ = amount;
            col->addWidget(amount);
            auto* cancel = keyedButton(ButtonKind::text, QStringLiteral("취소"), QStringLiteral("update-prompt-cancel"),
                                       [this] { cancelAndClose(); }, card);
            actionsRow({cancel});
            focusFirst = cancel;
            break;
        }
        case DownloadJobStatus::done: {
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            auto* ring = new ProgressRing(20, card);
            row->addWidget(ring, 0, Qt::AlignTop);
            const QString text = notice.platform == kWindows ? kInstalling : QStringLiteral("설치 화면을 열고 있어요.");
            auto* t = new TextBlock(text, theme.font(TextRole::bodyMedium), &AppPalette::textPrimary, card);
            t->setObjectName(QStringLiteral("update-prompt-message"));
            row->addWidget(t, 1);
            col->addLayout(row);
            break;
        }
        case DownloadJobStatus::corrupt:
        case DownloadJobStatus::failed: {
            // Both failures share one card and differ in the message; retryDownload starts again
            // from the top in either case.
            const bool corrupt = job_->status() == DownloadJobStatus::corrupt;
            body(corrupt ? QStringLiteral("받은 파일이 손상됐어요. 다시 받아 주세요.")
                         : QStringLiteral("업데이트를 받지 못했어요. 인터넷 연결을 확인하고 다시 해 주세요."),
                 QStringLiteral("update-prompt-message"));
            auto* close = keyedButton(ButtonKind::text, QStringLiteral("닫기"), QStringLiteral("update-prompt-close"),
                                      [this] { closeDownload(); }, card);
            auto* retry = keyedButton(ButtonKind::solid, QStringLiteral("다시 받기"), QStringLiteral("update-prompt-retry"),
                                      [this] { retryDownload(); }, card);
            actionsRow({close, retry});
            focusFirst = retry;
            break;
        }
        }
    }
    // Placed before it is shown, so that it does not flash at its default position. A child added
    // to a visible parent stays hidden in Qt until show is called.
    placeCard();
    card->show();
    // The keys stay in the dialog: the first action takes the focus.
    if (focusFirst && (hadFocus || isVisible())) focusFirst->setFocus(Qt::OtherFocusReason);
}

void UpdatePromptOverlay::refreshProgress() {
    // Cards without a progress bar leave bar_ null, so render can call this in every stage.
    if (!job_ || !bar_) return;
    const DownloadProgressView view = downloadProgressView(job_->received(), job_->total());
    auto* bar = static_cast<QProgressBar*>(bar_.data());
    if (view.indeterminate) {
        // Equal bounds of zero switch a QProgressBar to its busy animation.
        bar->setRange(0, 0);
        bar->setAccessibleDescription(QString());
    } else {
        // Thousandths let the bar move between whole percents: a third of the total sets 333 while
        // the text says 33%.
        bar->setRange(0, 1000);
        bar->setValue(int(std::floor(std::clamp(double(job_->received()) / double(*job_->total()), 0.0, 1.0) * 1000)));
        bar->setAccessibleDescription(*view.percent);
    }
    if (auto* percent = static_cast<TabularLine*>(percent_.data())) {
        percent->setVisible(view.percent.has_value());
        percent->setText(view.percent.value_or(QString()));
    }
    if (auto* amount = static_cast<TabularLine*>(amount_.data())) amount->setText(view.amount);
}

void UpdatePromptOverlay::placeCard() {
    if (!card_) return;
    const int margin = 16;
    // An overlay 800 wide gives a card of 400 at x 200; one 360 wide gives 328 at x 16. The lower
    // bound keeps the width from going negative before the overlay has a real size.
    const int w = std::max(0, std::min(400, width() - 2 * margin));
    QLayout* l = card_->layout();
    // The width must be fixed first, because wrapped text decides the height. The next line then
    // caps it so that the margin stays free above and below.
    int h = l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
    h = std::min(h, std::max(0, height() - 2 * margin));
    card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    barrier_->update();  // its shadow follows the card
}

void UpdatePromptOverlay::resizeEvent(QResizeEvent* event) {
    BackAwareWrapper::resizeEvent(event);
    layer_->setGeometry(rect());
    placeCard();
}

void UpdatePromptOverlay::updateBackHandler() {
    const bool on = shown_ && !locked_;
    // backHandler_ mirrors whether the filter is installed, so repeated renders neither install
    // nor remove it twice.
    if (on == backHandler_ || !qApp) return;
    backHandler_ = on;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

// As a filter on the application it sees the events of every object. Back is taken whoever
// receives it, while Escape counts only for a widget inside the layer; other events go on to the
// base class.
bool UpdatePromptOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (backHandler_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Back) return handleBack();
        // Escape inside the dialog is the desktop's back.
        if (key == Qt::Key_Escape && watched->isWidgetType() && layer_->isAncestorOf(static_cast<QWidget*>(watched)))
            return handleBack();
    }
    return BackAwareWrapper::eventFilter(watched, event);
}

}  // namespace kesto
