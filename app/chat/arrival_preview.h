#pragma once

// The new-message preview card over the whole window and its host, which keeps the card clear of
// the composer, the room's side panel, the phone tab bar and a visible snack message; and the
// root chain's entry that stacks the host over the application while a card is to be shown.

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <memory>

#include "chat/arrival_preview_placement.h"
#include "chat/frame_services.h"
#include "core/clock.h"
#include "core/state_container.h"
#include "ui/reporters.h"

namespace kesto {

class MotionController;
class TextBlock;

// The room view's composer area and its sliding side panel, in window coordinates; none while
// not shown. One each for the whole process.
const std::shared_ptr<OptionalRect>& composerRectNotifier();
const std::shared_ptr<OptionalRect>& roomSidePanelRectNotifier();

// The card ("arrival-preview"): the message's title and text, shown for four seconds.
class ArrivalPreviewOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShowTime{4000};
    ArrivalPreviewOverlay(Container& container, ArrivalPreviewItem item, QWidget* parent = nullptr);
    ~ArrivalPreviewOverlay() override;
    // A new message number restarts the display; the same one changes nothing.
    void setItem(const ArrivalPreviewItem& item);
    const ArrivalPreviewItem& item() const { return item_; }
    std::chrono::milliseconds remaining() const { return remaining_; }
    bool hideTimerRunning() const { return bool(hideTimer_); }
    bool isClosing() const { return closing_; }
    MotionController* entrance() const { return entrance_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void restart(bool first);
    void startDismissTimer();
    void pause();
    void close();

    Container& container_;
    ArrivalPreviewItem item_;
    TextBlock* title_;
    TextBlock* text_;
    MotionController* entrance_;
    std::chrono::milliseconds remaining_ = kShowTime;
    std::optional<QDateTime> visibleSince_;
    TimerHandle hideTimer_;
    bool hovered_ = false;
    bool focused_ = false;
    bool closing_ = false;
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
    ArrivalPreviewOverlay* card_;
};

// The root chain's entry: holds the application's content and, while a user is signed in, a
// chat session exists and the arrival preview has an item, the host over it.
class ArrivalPreviewOverlayEntry : public QWidget {
    Q_OBJECT
public:
    ArrivalPreviewOverlayEntry(Container& container, QWidget* child, QWidget* parent = nullptr);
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
