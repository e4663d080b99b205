#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace kesto {

class MotionController;
class SourceTransformEffect;

// One row of a list whose order can change while shown: when its index changes, the row starts
// where it was and slides to its new place in 220 ms. A row coming down from above is painted on
// `surface` (and above its neighbours) so the rows it passes do not show through.
class SlidingListRow : public QWidget {
    Q_OBJECT
public:
    SlidingListRow(QWidget* child, int index, bool animate = true, QVariant key = {}, QWidget* parent = nullptr);

    void setIndex(int index);
    int index() const { return index_; }
    void setAnimate(bool animate) { animate_ = animate; }
    QVariant key() const { return key_; }
    QWidget* child() const { return child_; }

    // Vertical shift in logical pixels: 0 when resting.
    double currentShift() const;
    double startOffset() const { return startOffset_; }
    MotionController* controller() const { return controller_; }
    bool paintsBackground() const;

private:
    void apply();

    QPointer<QWidget> child_;
    int index_;
    bool animate_;
    QVariant key_;
    double startOffset_ = 0;
    MotionController* controller_ = nullptr;
    SourceTransformEffect* effect_;
};

}  // namespace kesto
