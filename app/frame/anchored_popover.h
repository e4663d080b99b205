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
#include <functional>
#include <memory>
#include <optional>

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

// The layer over the window while a popover is open: a transparent barrier under the card.
class PopoverBarrier : public QWidget {
    Q_OBJECT
public:
    PopoverBarrier(QWidget* window, const QRectF& anchor, double width, PopoverPlacement placement, const QString& key,
                   const QString& barrierLabel, QWidget* content);
    ~PopoverBarrier() override;
    QWidget* card() const { return card_; }
    QWidget* content() const { return content_; }
    bool isClosing() const { return closing_; }
    // Closes with a value (none: dismissed); later calls do nothing.
    void close(std::optional<QString> value);
    std::function<void(std::optional<QString>)> onClosed;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    QRectF anchor_;
    double width_;
    PopoverPlacement placement_;
    QWidget* card_;
    QWidget* content_;
    MotionController* fade_;
    bool closing_ = false;
};

// Opens the popover anchored at the widget and gives the value it was closed with.
QCoro::Task<std::optional<QString>> showAnchoredPopover(QWidget* anchor, double width, PopoverPlacement placement,
                                                        QString key, QString barrierLabel,
                                                        std::function<QWidget*()> content);
// Closes the popover that holds the widget (else the top one of its window) with the text.
void popWithResult(QWidget* context, const QString& text);
// The open popover of a window that was opened last; none when none is open.
PopoverBarrier* topPopover(QWidget* window);

}  // namespace kesto
