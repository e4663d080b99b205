/*
 * Shows the arrived-message card above the routed content, times it and moves it in and out. The
 * root watches the preview, the session and the chat state, and creates, updates or removes a host
 * that covers its whole area. The host works out where the card goes and masks itself to that
 * spot, while the overlay inside it runs the countdown and the slide. Closing does not remove
 * widgets directly: the overlay dismisses the item in the preview provider, and the root takes the
 * host away once no item is left. The item's number tells one arrival from another throughout.
 */
#include "chat/arrival_preview.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/bind.h"
#include "core/router.h"
#include "frame_model/frame_holders.h"
#include "frame_model/frame_sections.h"
#include "chat/arrival_card.h"
#include "platform/chat_window_registry.h"
#include "session/session_notifier.h"
#include "link/chat_session.h"
#include "ui/motion.h"
#include "ui/toast.h"

namespace kesto {

// One value shared by the whole program, made on the first call. The host places the card again
// when it changes.
const std::shared_ptr<OptionalRect>& composerRectNotifier() {
    static const auto rect = std::make_shared<OptionalRect>(std::nullopt);  // never disposed
    return rect;
}

const std::shared_ptr<OptionalRect>& roomSidePanelRectNotifier() {
    static const auto rect = std::make_shared<OptionalRect>(std::nullopt);
    return rect;
}

// ---- overlay --------------------------------------------------------------------------------

ArrivalPreviewOverlay::ArrivalPreviewOverlay(Container& container, ArrivalPreviewItem item, QWidget* parent)
    : QWidget(parent), container_(container), item_(std::move(item)) {
    setObjectName(QStringLiteral("arrival-preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callbacks check this guard, so one that runs after the overlay is gone does nothing.
    QPointer<ArrivalPreviewOverlay> self = this;
    card_ = new ArrivalCard(
        &container_, item_, [self] { if (self) self->openRoom(); },
        [self] {  // at once, without the slide-out
            if (self) self->container_.read(arrivalPreviewProvider.notifier()).dismiss();
        },
        this);
    layout->addWidget(card_);
    controller_ = new MotionController(kMotionTime, this);
    connect(controller_, &MotionController::valueChanged, this, [this] { motionChanged(); });
    // The value is also put to 0 when show() restarts the entrance, but closing_ is false by then,
    // so only a slide-out ends in finishClose().
    connect(controller_, &MotionController::statusChanged, this, [this](MotionController::Status status) {
        if (status == MotionController::Status::dismissed && closing_) finishClose();
    });
    // Focus anywhere inside the card pauses it like the pointer does.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
        const bool inside = now && (now == this || isAncestorOf(now));
        // Remembered only when the focus comes in from outside; moving between the body and the
        // close button keeps the earlier widget.
        if (inside && before && before != this && !isAncestorOf(before)) focusBefore_ = before;
        if (inside != focused_) setHoverFocus(std::nullopt, inside);
    });
    show(true);
}

ArrivalPreviewOverlay::~ArrivalPreviewOverlay() {
    // Disconnected first: handing the focus back emits focusChanged, which must not reach an
    // object being destroyed.
    disconnect(qApp, nullptr, this, nullptr);
    hideTimer_ = {};
    handFocusBack();
}

// Acts only if the focus is inside the card, so it never takes it from a widget elsewhere. If the
// earlier widget is gone, hidden or disabled, the focus is simply cleared.
void ArrivalPreviewOverlay::handFocusBack() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus))) return;
    // Without this the focus would move on to whatever follows the card in the tab chain.
    if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled()) focusBefore_->setFocus(Qt::OtherFocusReason);
    else focus->clearFocus();
}

// The same number means the same arrival: a refresh caused by a session change must not restart
// its display time.
void ArrivalPreviewOverlay::setItem(const ArrivalPreviewItem& item) {
    if (item.number == item_.number) return;
    item_ = item;
    card_->setItem(item_);
    show(false);
}

// Starts a full display period; unlike QWidget::show() it does not make the widget visible. A card
// at rest (value 1) that gets a new item keeps its place and only has its time renewed, while one
// still entering or already closing slides in from the start.
void ArrivalPreviewOverlay::show(bool fromStart) {
    // A slide-out that has begun, even before its first frame, enters again from the start.
    const bool wasClosing = closing_;
    closing_ = false;
    remaining_ = kShowTime;
    if (isReducedMotion()) {
        controller_->setValue(1);
    } else if (fromStart || wasClosing || controller_->value() < 1) {
        controller_->setValue(0);
        controller_->animateTo(1, kMotionTime);
    }
    // A running timer has to be dropped first, since startDismissTimer() returns when one exists.
    // Under the pointer or with the focus inside, none starts until both have left.
    hideTimer_ = {};
    startDismissTimer();
    motionChanged();
}

void ArrivalPreviewOverlay::startDismissTimer() {
    if (hovered_ || focused_ || closing_ || hideTimer_) return;
    const std::shared_ptr<Clock> clock = container_.read(clockProvider);
    // The start time lets pauseDismissTimer() work out how much of remaining_ was used.
    stopwatch_ = clock->now();
    QPointer<ArrivalPreviewOverlay> self = this;
    hideTimer_ = clock->startTimer(remaining_, [self] {
        if (self) self->expire();
    });
}

// With 5000 ms left and 2000 ms shown since the start, 3000 ms stay for the next start. A clock
// that jumps far ahead leaves 0, not a negative time.
void ArrivalPreviewOverlay::pauseDismissTimer() {
    if (!hideTimer_) return;
    hideTimer_ = {};
    if (stopwatch_) {
        // A wall clock set back never adds display time.
        const qint64 shown = std::max<qint64>(0, stopwatch_->msecsTo(container_.read(clockProvider)->now()));
        remaining_ = std::max(std::chrono::milliseconds(0), remaining_ - std::chrono::milliseconds(shown));
    }
    stopwatch_.reset();
}

// An absent argument leaves that state unchanged. If the pointer leaves while the focus is still
// inside, the countdown stays paused.
void ArrivalPreviewOverlay::setHoverFocus(std::optional<bool> hovered, std::optional<bool> focused) {
    if (hovered) hovered_ = *hovered;
    if (focused) focused_ = *focused;
    if (hovered_ || focused_) pauseDismissTimer();
    else startDismissTimer();
}

void ArrivalPreviewOverlay::expire() {
    hideTimer_ = {};
    stopwatch_.reset();
    if (hovered_ || focused_ || closing_) return;
    remaining_ = std::chrono::milliseconds(0);
    close();
}

void ArrivalPreviewOverlay::close() {
    closing_ = true;
    // Kept so that finishClose() can tell whether the item it is about to dismiss is still the one
    // that was closing.
    closingNumber_ = item_.number;
    hideTimer_ = {};
    // At 0 there is nothing left to animate, so the end is called directly instead of waiting for
    // a status change.
    if (isReducedMotion() || controller_->value() <= 0) {
        finishClose();
        return;
    }
    controller_->animateTo(0, kMotionTime);
}

void ArrivalPreviewOverlay::finishClose() {
    // A new arrival during the slide-out started a new show: it stays.
    if (!closing_ || item_.number != closingNumber_) return;
    container_.read(arrivalPreviewProvider.notifier()).dismissIfCurrent(closingNumber_);
}

// The copies are taken before dismiss() because both are used after it. A room already open in its
// own window is brought forward there, and the main window does not navigate.
void ArrivalPreviewOverlay::openRoom() {
    const ArrivalPreviewItem item = item_;  // dismissing deletes this overlay soon after
    Navigate navigate = navigate_;
    container_.read(arrivalPreviewProvider.notifier()).dismiss();
    if (container_.read(chatWindowRegistryProvider.notifier()).focusExisting(item.roomId)) return;
    if (navigate) navigate(roomRoutePath(item.roomId, item.roomKind));
}

// Eased progress, shared by the fade and the slide: a controller value of 0.5 gives 1 - 0.5³ =
// 0.875, so the card is 87.5% opaque with an eighth of the slide left.
double ArrivalPreviewOverlay::motionValue() const {
    static const QEasingCurve curve = easeOutCubic();
    return curve.valueForProgress(std::clamp(controller_->value(), 0.0, 1.0));
}

void ArrivalPreviewOverlay::motionChanged() {
    const double v = motionValue();
    // The fade composes only while it runs: a resting card paints without an effect.
    if (v < 1) {
        if (!fade_) {
            fade_ = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(fade_);
        }
        fade_->setOpacity(v);
    } else if (fade_) {
        setGraphicsEffect(nullptr);  // deletes it
        fade_ = nullptr;
    }
    // The host sets the geometry, so each step of the motion asks it to place the card again.
    if (auto* host = qobject_cast<ArrivalPreviewHost*>(parentWidget())) host->place();
}

int ArrivalPreviewOverlay::heightForWidth(int width) const { return card_->heightForWidth(width); }

void ArrivalPreviewOverlay::enterEvent(QEnterEvent*) { setHoverFocus(true, std::nullopt); }

void ArrivalPreviewOverlay::leaveEvent(QEvent*) { setHoverFocus(false, std::nullopt); }

// ---- host -----------------------------------------------------------------------------------

ArrivalPreviewHost::ArrivalPreviewHost(Container& container, ArrivalPreviewItem item, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("arrival-preview-host"));
    card_ = new ArrivalPreviewOverlay(container, std::move(item), this);
    std::shared_ptr<OptionalRect> composer = composerRectNotifier();
    std::shared_ptr<OptionalRect> side = roomSidePanelRectNotifier();
    std::shared_ptr<OptionalOffset> tabBar = phoneTabBarTopNotifier();
    // Where a toast scope exists, its top edge is followed too, so the card is placed again when
    // toasts move it.
    if (ToastPlacementScope* scope = ToastPlacementScope::of(parent ? parent : this))
        bindViewAll(this, [this] { place(); }, on(container, mainLocationProvider), *composer, *side, *tabBar,
                    scope->snackTopValue());
    else
        bindViewAll(this, [this] { place(); }, on(container, mainLocationProvider), *composer, *side, *tabBar);
}

void ArrivalPreviewHost::setItem(const ArrivalPreviewItem& item) { card_->setItem(item); }

// Gathers the current state afresh for each placement. The focused widget counts only if it is in
// this window, visible and not empty; its rectangle is mapped to window coordinates.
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
    if (!card_) return;  // the card's first show runs while it is being made
    QWidget* win = window();
    const ArrivalPreviewInputs in = inputs();
    const ArrivalPreviewPlacement placement = placeArrivalPreview(in);
    // Measured at the width it will take, then placed in window coordinates and moved into ours.
    const QRectF probe = arrivalPreviewRect(placement, in.width, in.height, 0);
    const int h = card_->heightForWidth(int(probe.width()));
    QRectF r = arrivalPreviewRect(placement, in.width, in.height, h);
    r.translate((1 - card_->motionValue()) * ArrivalPreviewOverlay::kSlide, 0);  // slides in from the right
    // With the host's corner at (0, 40) in the window, a card meant for (600, 60) goes to (600,
    // 20) in the host.
    const QPoint origin = win == this ? QPoint() : mapTo(win, QPoint(0, 0));
    const QRect local = r.translated(-origin).toAlignedRect();
    card_->setGeometry(local);
    // The host covers the whole content, so without the mask it would swallow clicks beside the
    // card. It also clips painting, so it must follow every move.
    setMask(QRegion(local));  // only the card takes input
}

void ArrivalPreviewHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// ---- root chain entry -----------------------------------------------------------------------

AppOverlayRoot::AppOverlayRoot(Container& container, QWidget* child, QWidget* parent)
    : QWidget(parent), container_(container), child_(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    // The host is not part of this layout; refresh() and resizeEvent() size it by hand so that it
    // lies over the child.
    bindViewAll(this, [this] { refresh(); }, on(container, arrivalPreviewProvider), on(container, sessionProvider),
                on(container, chatSessionProvider), on(container, chatSessionFailure));
}

void AppOverlayRoot::refresh() {
    const std::optional<ArrivalPreviewItem>& item = container_.read(arrivalPreviewProvider).item;
    const bool signedIn = container_.read(sessionProvider.notifier()).signedIn() != nullptr;
    const bool chat = container_.read(chatSessionProvider) != nullptr;
    // A recorded session failure shows its own screen: no card over it.
    const bool failed = container_.read(chatSessionFailure).has_value();
    if (!item || !signedIn || !chat || failed) {
        if (host_) {
            host_->card()->handFocusBack();  // before hiding moves it along the tab chain
            host_->hide();
            // Deleted later because the dismissal can begin in one of the card's own click
            // handlers, which must be able to return first. Clearing host_ below makes the next
            // arrival build a new host.
            host_->deleteLater();
        }
        host_ = nullptr;
        return;
    }
    if (host_) {
        host_->setItem(*item);
        return;
    }
    host_ = new ArrivalPreviewHost(container_, *item, this);
    // The navigator can be called after the child is gone; it then does nothing.
    QPointer<QWidget> routed = child_;
    host_->card()->setNavigator([routed](const QString& location) {
        if (routed) routerOf(routed).go(location);
    });
    host_->setGeometry(rect());
    host_->raise();
    host_->show();
}

void AppOverlayRoot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (host_) host_->setGeometry(rect());  // over the laid-out content
}

}  // namespace kesto
