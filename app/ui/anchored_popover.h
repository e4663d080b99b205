#pragma once

// A small card opened next to the control that was clicked: placed beside or below its anchor,
// kept inside the window, faded in, closed by a click outside (no value) or by popWithResult
// (a value). The focus goes back to where it was after every close.

#include <QCoroTask>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "ui/palette.h"

namespace kesto {

class MotionController;

enum class PopoverPlacement { rightUp, rightDown, belowStart, leftDown, belowEnd };
QString popoverPlacementName(PopoverPlacement placement);

// Where the card goes in a window of the given size. Exactly one of top and bottom (the distance
// of the card's bottom from the window's bottom) is set. Ranges whose bounds cross (a window
// smaller than the margins, an anchor that was never laid out) take the lower bound, and the
// maximum height is never negative.
struct PopoverGeometry {
    double left = 0;
    double width = 0;
    std::optional<double> top;
    std::optional<double> bottom;
    double maxHeight = 0;
    bool operator==(const PopoverGeometry&) const = default;
};
PopoverGeometry placePopover(const QRectF& anchor, const QSizeF& window, double width, PopoverPlacement placement);

// A layer over the whole window while it is open: a barrier (clear or in a palette colour) under
// its page, which fills the layer. A press that reaches the barrier, or Escape, closes it without
// a value; popWithResult or close closes it with one. Its animation runs from 0 to 1 over the
// opening time and back over the closing time (both 0 under reduced motion); the layer goes when
// it is back at 0.
class PopoverRoute : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString key;                                 // the layer is keyed key + "-barrier"
        QString barrierLabel;                        // spoken for the barrier
        QColor AppPalette::*barrierColor = nullptr;  // none: clear
        std::chrono::milliseconds openTime{120};
        std::chrono::milliseconds closeTime{120};
    };
    PopoverRoute(QWidget* window, Options options);
    ~PopoverRoute() override;

    // The page fills the layer; presses it leaves unhandled reach the barrier.
    void setPage(QWidget* page);
    QWidget* page() const { return page_; }
    MotionController* animation() const { return animation_; }
    bool isClosing() const { return closing_; }
    // Closes with a value (none: dismissed); later calls do nothing.
    void close(std::optional<QString> value);
    std::function<void(std::optional<QString>)> onClosed;

protected:
    // Whether a press that reached the layer at the point falls on the barrier.
    virtual bool isBarrierAt(const QPoint& point) const;
    // Lays the page out again for the layer's new size.
    virtual void relayout();
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Starts the opening; subclasses call it once they are built.
    void open();

private:
    Options o_;
    QWidget* page_ = nullptr;
    MotionController* animation_;
    bool closing_ = false;
};

// Opens a route over the context's window with the page the builder makes for it and gives the
// value it was closed with (none when dismissed). The focus goes back where it was.
QCoro::Task<std::optional<QString>> showPopoverRoute(QWidget* context, PopoverRoute::Options options,
                                                     std::function<QWidget*(PopoverRoute& route)> page);

// The anchored popover's layer: a clear barrier under the card, faded in and out.
class PopoverBarrier : public PopoverRoute {
    Q_OBJECT
public:
    PopoverBarrier(QWidget* window, const QRectF& anchor, double width, PopoverPlacement placement, const QString& key,
                   const QString& barrierLabel, QWidget* content);
    QWidget* card() const { return card_; }
    QWidget* content() const { return content_; }

protected:
    bool isBarrierAt(const QPoint& point) const override;
    void relayout() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF anchor_;
    double width_;
    PopoverPlacement placement_;
    QWidget* card_;
    QWidget* content_;
};

// Opens the popover anchored at the widget and gives the value it was closed with.
QCoro::Task<std::optional<QString>> showAnchoredPopover(QWidget* anchor, double width, PopoverPlacement placement,
                                                        QString key, QString barrierLabel,
                                                        std::function<QWidget*()> content);
// Closes the popover route that holds the widget (else the top one of its window) with the text.
void popWithResult(QWidget* context, const QString& text);
// The open anchored popover of a window that was opened last; none when none is open.
PopoverBarrier* topPopover(QWidget* window);
// The same for any popover route.
PopoverRoute* topPopoverRoute(QWidget* window);

}  // namespace kesto
