#include "chat/arrival_preview.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/bind.h"
#include "core/router.h"
#include "frame/frame_holders.h"
#include "frame/frame_sections.h"
#include "session/session_notifier.h"
#include "store/chat_session.h"
#include "ui/motion.h"
#include "ui/palette.h"
#include "ui/text_block.h"
#include "ui/theme.h"
#include "ui/toast.h"

namespace kesto {

namespace {
constexpr std::chrono::milliseconds kEntrance{260};
constexpr int kPadX = 16;
constexpr int kPadY = 12;
}  // namespace

const std::shared_ptr<OptionalRect>& composerRectNotifier() {
    static const auto rect = std::make_shared<OptionalRect>(std::nullopt);  // never disposed
    return rect;
}

const std::shared_ptr<OptionalRect>& roomSidePanelRectNotifier() {
    static const auto rect = std::make_shared<OptionalRect>(std::nullopt);
    return rect;
}

// ---- card -----------------------------------------------------------------------------------

ArrivalPreviewOverlay::ArrivalPreviewOverlay(Container& container, ArrivalPreviewItem item, QWidget* parent)
    : QWidget(parent), container_(container), item_(std::move(item)) {
    setObjectName(QStringLiteral("arrival-preview"));
    setCursor(Qt::PointingHandCursor);
    const AppTheme& theme = themeOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(kPadX, kPadY, kPadX, kPadY);
    col->setSpacing(2);
    title_ = new TextBlock(item_.title, theme.font(14, 700), &AppPalette::textPrimary, this);
    title_->setMaximumLines(1);
    text_ = new TextBlock(item_.text, theme.font(13, 400), &AppPalette::textSecondary, this);
    text_->setMaximumLines(2);
    col->addWidget(title_);
    col->addWidget(text_);
    entrance_ = new MotionController(kEntrance, this);
    connect(entrance_, &MotionController::valueChanged, this, [this] {
        if (auto* host = qobject_cast<ArrivalPreviewHost*>(parentWidget())) host->place();
    });
    bindTheme(this, [this] { update(); });
    restart(true);
}

ArrivalPreviewOverlay::~ArrivalPreviewOverlay() { hideTimer_ = {}; }

void ArrivalPreviewOverlay::setItem(const ArrivalPreviewItem& item) {
    if (item.seq == item_.seq && item.roomId == item_.roomId) return;
    item_ = item;
    title_->setText(item_.title);
    text_->setText(item_.text);
    restart(false);
}

void ArrivalPreviewOverlay::restart(bool first) {
    closing_ = false;
    remaining_ = kShowTime;
    if (isReducedMotion()) {
        entrance_->setValue(1);
    } else if (first || entrance_->value() < 1) {
        entrance_->setValue(0);
        entrance_->animateTo(1, kEntrance, easeOutCubic());
    }
    hideTimer_ = {};
    startDismissTimer();
}

void ArrivalPreviewOverlay::startDismissTimer() {
    if (hovered_ || focused_ || closing_ || hideTimer_) return;
    const std::shared_ptr<Clock> clock = container_.read(clockProvider);
    visibleSince_ = clock->now();
    QPointer<ArrivalPreviewOverlay> self = this;
    hideTimer_ = clock->startTimer(remaining_, [self] {
        if (self) self->close();
    });
}

void ArrivalPreviewOverlay::pause() {
    if (!hideTimer_) return;
    hideTimer_ = {};
    if (visibleSince_) {
        const qint64 shown = visibleSince_->msecsTo(container_.read(clockProvider)->now());
        remaining_ = std::max(std::chrono::milliseconds(0), remaining_ - std::chrono::milliseconds(shown));
    }
}

void ArrivalPreviewOverlay::close() {
    closing_ = true;
    hideTimer_ = {};
    container_.read(arrivalPreviewProvider.notifier()).dismiss();
}

int ArrivalPreviewOverlay::heightForWidth(int width) const {
    return layout() ? layout()->totalHeightForWidth(width) : sizeHint().height();
}

void ArrivalPreviewOverlay::paintEvent(QPaintEvent*) {
    const AppPalette& pal = AppPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(pal.raisedOutline, 1));
    p.setBrush(pal.raisedSurface);
    p.drawRoundedRect(r, 16, 16);
}

void ArrivalPreviewOverlay::enterEvent(QEnterEvent*) {
    hovered_ = true;
    pause();
}

void ArrivalPreviewOverlay::leaveEvent(QEvent*) {
    hovered_ = false;
    startDismissTimer();
}

void ArrivalPreviewOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) close();
}

// ---- host -----------------------------------------------------------------------------------

ArrivalPreviewHost::ArrivalPreviewHost(Container& container, ArrivalPreviewItem item, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("arrival-preview-host"));
    card_ = new ArrivalPreviewOverlay(container, std::move(item), this);
    std::shared_ptr<OptionalRect> composer = composerRectNotifier();
    std::shared_ptr<OptionalRect> side = roomSidePanelRectNotifier();
    std::shared_ptr<OptionalOffset> tabBar = phoneTabBarTopNotifier();
    if (ToastPlacementScope* scope = ToastPlacementScope::of(parent ? parent : this))
        bindViewAll(this, [this] { place(); }, on(container, mainLocationProvider), *composer, *side, *tabBar,
                    scope->snackTopValue());
    else
        bindViewAll(this, [this] { place(); }, on(container, mainLocationProvider), *composer, *side, *tabBar);
}

void ArrivalPreviewHost::setItem(const ArrivalPreviewItem& item) { card_->setItem(item); }

ArrivalPreviewInputs ArrivalPreviewHost::inputs() const {
    ArrivalPreviewInputs in;
    QWidget* win = window();
    in.inRoom = roomIdOfPath(container_.read(mainLocationProvider)).has_value();
    in.width = win->width();
    in.height = win->height();
    in.composer = composerRectNotifier()->value();
    in.sidePanel = roomSidePanelRectNotifier()->value();
    in.tabBarTop = phoneTabBarTopNotifier()->value();
    if (ToastPlacementScope* scope = ToastPlacementScope::of(this)) in.snackTop = scope->snackTop();
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == win && focus->isVisible() &&
                                                      !focus->size().isEmpty())
        in.focused = QRectF(QPointF(focus->mapTo(win, QPoint(0, 0))), QSizeF(focus->size()));
    return in;
}

void ArrivalPreviewHost::place() {
    QWidget* win = window();
    const ArrivalPreviewInputs in = inputs();
    const ArrivalPreviewPlacement placement = placeArrivalPreview(in);
    // Measured at the width it will take, then placed in window coordinates and moved into ours.
    const QRectF probe = arrivalPreviewRect(placement, in.width, in.height, 0);
    const int h = card_->heightForWidth(int(probe.width()));
    QRectF r = arrivalPreviewRect(placement, in.width, in.height, h);
    const double t = card_->entrance()->value();
    r.translate(0, (1 - t) * 16);  // rises into place as it enters
    const QPoint origin = win == this ? QPoint() : mapTo(win, QPoint(0, 0));
    const QRect local = r.translated(-origin).toAlignedRect();
    card_->setGeometry(local);
    setMask(QRegion(local));  // only the card takes input
}

void ArrivalPreviewHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// ---- root chain entry -----------------------------------------------------------------------

ArrivalPreviewOverlayEntry::ArrivalPreviewOverlayEntry(Container& container, QWidget* child, QWidget* parent)
    : QWidget(parent), container_(container), child_(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    bindViewAll(this, [this] { refresh(); }, on(container, arrivalPreviewProvider), on(container, sessionProvider),
                on(container, chatSessionProvider));
}

void ArrivalPreviewOverlayEntry::refresh() {
    const std::optional<ArrivalPreviewItem>& item = container_.read(arrivalPreviewProvider).item;
    const bool signedIn = container_.read(sessionProvider.notifier()).signedIn() != nullptr;
    const bool chat = container_.read(chatSessionProvider) != nullptr;
    if (!item || !signedIn || !chat) {
        if (host_) host_->deleteLater();
        host_ = nullptr;
        return;
    }
    if (host_) {
        host_->setItem(*item);
        return;
    }
    host_ = new ArrivalPreviewHost(container_, *item, this);
    host_->setGeometry(rect());
    host_->raise();
    host_->show();
}

void ArrivalPreviewOverlayEntry::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (host_) host_->setGeometry(rect());  // over the laid-out content
}

}  // namespace kesto
