#include "ui/focus_swap_transition.h"

#include <QPainter>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/log.h"
#include "ui/effects.h"
#include "ui/motion.h"

namespace kesto {

namespace {
constexpr std::chrono::milliseconds kSwapTime{280};
constexpr std::chrono::milliseconds kSimpleSwapTime{150};
constexpr double kBlur = 12;
// The old look has faded out after 100 ms of the 280.
constexpr double kOldShare = 5.0 / 14.0;

// Draws the captured old look at the logical size it had, from the top-left corner, clipped.
class SnapshotView : public QWidget {
public:
    explicit SnapshotView(const QImage* image, QWidget* parent) : QWidget(parent), image_(image) {
        setObjectName(QStringLiteral("focus-swap-old"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (image_->isNull()) return;
        QPainter p(this);
        p.setClipRect(rect());
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QPointF(0, 0), *image_);
    }

private:
    const QImage* image_;
};

QVBoxLayout* bareLayout(QWidget* w) {
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}
}  // namespace

FocusSwapTransition::FocusSwapTransition(QWidget* content, QVariant identity, QWidget* parent)
    : QWidget(parent), content_(content), identity_(std::move(identity)), host_(new QWidget) {
    host_->setObjectName(QStringLiteral("focus-swap-content"));
    bareLayout(host_);
    if (content) host_->layout()->addWidget(content);
    newBox_ = new BlurFadeBox(host_, 0, 1, this);
    bareLayout(this)->addWidget(newBox_);
    oldView_ = new SnapshotView(&snapshot_, nullptr);
    oldBox_ = new BlurFadeBox(oldView_, 0, 1, this);
    oldBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
    oldBox_->hide();
    swap_ = new MotionController(kSwapTime, this);
    swap_->setFollowsReducedMotion(false);  // the short form still runs its 150 ms
    swap_->setValue(1);
    connect(swap_, &MotionController::valueChanged, this, [this] { apply(); });
    connect(swap_, &MotionController::statusChanged, this, [this](MotionController::Status s) {
        if (s == MotionController::Status::completed && !tearingDown_) releaseSnapshot();
        apply();
    });
}

QWidget* FocusSwapTransition::setContent(QWidget* content, const QVariant& identity) {
    // The old look is taken before the content changes.
    const bool run = identity != identity_ && beginSwap();
    QWidget* previous = nullptr;
    if (content != content_) {
        if (content_) {
            previous = content_;
            host_->layout()->removeWidget(previous);
            previous->hide();
            previous->setParent(nullptr);
        }
        content_ = content;
        if (content) {
            host_->layout()->addWidget(content);
            content->show();
        }
    }
    identity_ = identity;
    if (run) swap_->forward(0);
    apply();
    return previous;
}

void FocusSwapTransition::setIdentity(const QVariant& identity) {
    if (identity == identity_) return;
    const bool run = beginSwap();
    identity_ = identity;
    if (run) swap_->forward(0);
    apply();
}

bool FocusSwapTransition::beginSwap() {
    // Off screen nothing animates: drop any old look and rest at the end.
    if (!isVisible()) {
        forceEnd();
        return false;
    }
    const bool running = isRunning();
    const double presentOpacity = newOpacity();
    const double presentBlur = newBlur();
    capture();
    oldStartOpacity_ = running ? presentOpacity : 1;
    oldStartBlur_ = running ? presentBlur : 0;
    simple_ = isReducedMotion();
    swap_->setDuration(simple_ ? kSimpleSwapTime : kSwapTime);
    return true;
}

void FocusSwapTransition::capture() {
    releaseSnapshot();
    if (!host_->isVisible() || host_->width() <= 0 || host_->height() <= 0) return;
    try {
        const QPixmap pm = host_->grab();
        if (pm.isNull()) throw std::runtime_error("the old content gave no image");
        snapshot_ = pm.toImage();
        snapshotRatio_ = pm.devicePixelRatio() > 0 ? pm.devicePixelRatio() : 1;
        snapshot_.setDevicePixelRatio(snapshotRatio_);
    } catch (...) {
        // The swap still runs; only the old layer is missing.
        snapshot_ = QImage();
        logError(QStringLiteral("화면 전환: 옛 화면 그림 뜨기"), std::current_exception());
    }
}

void FocusSwapTransition::releaseSnapshot() {
    snapshot_ = QImage();
    snapshotRatio_ = 1;
    oldView_->update();
}

void FocusSwapTransition::forceEnd() {
    releaseSnapshot();
    tearingDown_ = true;
    swap_->setValue(1);
    tearingDown_ = false;
    apply();
}

bool FocusSwapTransition::isRunning() const {
    const double t = swap_->value();
    return swap_->isAnimating() || (t > 0 && t < 1);
}

double FocusSwapTransition::newOpacity() const {
    if (!isRunning()) return 1;
    const double t = swap_->value();
    return simple_ ? t : easeOutCubic().valueForProgress(t);
}

double FocusSwapTransition::newBlur() const {
    if (!isRunning() || simple_) return 0;
    return (1 - easeOutCubic().valueForProgress(swap_->value())) * kBlur;
}

double FocusSwapTransition::oldProgress() const {
    const double t = swap_->value();
    return simple_ ? t : easeIn().valueForProgress(std::min(t / kOldShare, 1.0));
}

bool FocusSwapTransition::oldLayerShown() const {
    if (!isRunning() || snapshot_.isNull()) return false;
    return simple_ || oldProgress() < 1;
}

double FocusSwapTransition::oldOpacity() const { return oldStartOpacity_ * (1 - oldProgress()); }

double FocusSwapTransition::oldBlur() const {
    const double u = oldProgress();
    return simple_ ? oldStartBlur_ * (1 - u) : oldStartBlur_ + (kBlur - oldStartBlur_) * u;
}

void FocusSwapTransition::apply() {
    newBox_->setOpacity(newOpacity());
    newBox_->setBlur(newBlur());
    const bool shown = oldLayerShown();
    if (shown) {
        oldBox_->setOpacity(oldOpacity());
        oldBox_->setBlur(oldBlur());
        oldBox_->setGeometry(rect());
        oldBox_->raise();
    }
    oldBox_->setVisible(shown);
}

void FocusSwapTransition::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    oldBox_->setGeometry(rect());
}

void FocusSwapTransition::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (isRunning() || hasSnapshot()) forceEnd();
}

}  // namespace kesto
