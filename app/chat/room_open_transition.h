#pragma once

// An opened room's page grows out of the room-list row it was opened from: clipped to a
// rectangle moving from the row to the whole page while it fades in from 35 %, over 220 ms.

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

namespace kesto {

class Container;
class MotionController;

class RoomOpenTransition : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 220;
    RoomOpenTransition(Container& container, const QString& roomId, QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    bool active() const;
    // The eased value shown (1: complete).
    double value() const;
    std::optional<QRect> sourceRect() const { return source_; }
    // The source in this page's coordinates (the window rectangle unshifted before layout).
    QRectF roomOpenSourceRect() const;
    // The clip for the value a: from the source to the whole page.
    QRect clipFor(double a) const;
    MotionController* controller() const { return controller_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    QWidget* child_;
    std::optional<QRect> source_;
    MotionController* controller_ = nullptr;
};

}  // namespace kesto
