#pragma once

// The new-message preview card over the whole window and its host, which keeps the card clear of
// the composer, the room's side panel, the phone tab bar and a visible snack message; and the
// root chain's entry that stacks the host over the application while a card is to be shown.

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <memory>

#include "chat/arrival_preview_placement.h"
#include "chat/frame_services.h"
#include "core/clock.h"
#include "core/state_container.h"
#include "ui/reporters.h"

class QGraphicsOpacityEffect;

namespace kesto {

class ArrivalCard;
class MotionController;

// The room view's composer area and its sliding side panel, in window coordinates; none while
// not shown. One each for the whole process.
const std::shared_ptr<OptionalRect>& composerRectNotifier();
const std::shared_ptr<OptionalRect>& roomSidePanelRectNotifier();

// The overlay ("arrival-preview") around the arrival card: it slides in from 192 pixels to the
// right while fading in, stays for four seconds of time neither hovered nor focused, and slides
// out again. The item's number guards every close, so an older card's timer never removes a
// newer arrival.
class ArrivalPreviewOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShowTime{4000};
    static constexpr std::chrono::milliseconds kMotionTime{220};
    static constexpr double kSlide = 192;
    using Navigate = std::function<void(const QString& location)>;

    ArrivalPreviewOverlay(Container& container, ArrivalPreviewItem item, QWidget* parent = nullptr);
    ~ArrivalPreviewOverlay() override;
    // Another number shows it again (a card fully in stays in place); the same one changes nothing.
    void setItem(const ArrivalPreviewItem& item);
    // How the main window goes to a room.
    void setNavigator(Navigate navigate) { navigate_ = std::move(navigate); }

    void show(bool fromStart);
    void close();
    void openRoom();
    void startDismissTimer();
    void pauseDismissTimer();
    void setHoverFocus(std::optional<bool> hovered, std::optional<bool> focused);

    // Gives the keyboard focus back to where it was before the card took it, when it holds it.
    void handFocusBack();

    const ArrivalPreviewItem& item() const { return item_; }
    ArrivalCard* card() const { return card_; }
    std::chrono::milliseconds remaining() const { return remaining_; }
    bool hideTimerRunning() const { return bool(hideTimer_); }
    bool isClosing() const { return closing_; }
    MotionController* controller() const { return controller_; }
    // The eased value: the card's opacity; it sits (1 - value) x 192 pixels to the right.
    double motionValue() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void expire();
    void motionChanged();
    void finishClose();

    Container& container_;
    ArrivalPreviewItem item_;
    ArrivalCard* card_;
    MotionController* controller_;
    QGraphicsOpacityEffect* fade_ = nullptr;
    Navigate navigate_;
    std::chrono::milliseconds remaining_ = kShowTime;
    std::optional<QDateTime> stopwatch_;  // started when the timer was last started
    TimerHandle hideTimer_;
    bool hovered_ = false;
    bool focused_ = false;
    bool closing_ = false;
    int closingNumber_ = 0;
    QPointer<QWidget> focusBefore_;  // outside the card, when the card took the focus
};

// Fills the window above the application and places the card for the location, the window
// size, the composer, the side panel, the tab bar and the snack message; only the card takes
// input.
class ArrivalPreviewHost : public QWidget {
    Q_OBJECT
public:
    ArrivalPreviewHost(Container& container, ArrivalPreviewItem item, QWidget* parent = nullptr);
    void setItem(const ArrivalPreviewItem& item);
    ArrivalPreviewOverlay* card() const { return card_; }
    // What the placement read last.
    ArrivalPreviewInputs inputs() const;
    void place();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Container& container_;
    ArrivalPreviewOverlay* card_ = nullptr;
};

// The root chain's overlay entry: holds the application's content and, while a user is signed
// in, a chat session exists without a recorded failure and the arrival preview has an item, the
// host over it. The pages beneath stay in place.
class AppOverlayRoot : public QWidget {
    Q_OBJECT
public:
    AppOverlayRoot(Container& container, QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    ArrivalPreviewHost* host() const { return host_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    Container& container_;
    QPointer<QWidget> child_;
    QPointer<ArrivalPreviewHost> host_;
};

}  // namespace kesto
