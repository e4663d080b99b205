#pragma once

#include "ui/icons/icon_motion.h"
#include "ui/icons/icon_playback.h"

#include <QGraphicsEffect>
#include <QTransform>
#include <QWidget>

namespace kesto {

// The transform (in pixels of a glyph box of `size`) and opacity of a whole-icon motion.
struct WholeIconFrame {
    QTransform matrix;
    double opacity = 1;
};

// At rest: no transform, opacity 1. Playing: the root's pose at `elapsed`, about its pivot (or
// the box centre) moved to where the glyph stands, computed in icon units.
WholeIconFrame wholeIconFrame(const IconMotion& definition, bool playing, double elapsed, double size);

// Moves the widget it is set on by a whole-icon motion while its play state plays. Disabled at
// rest, so a resting icon costs nothing extra.
class WholeIconMotionView : public QGraphicsEffect {
    Q_OBJECT
public:
    WholeIconMotionView(IconPlayback* source, IconMotionRef definition, double size, QObject* parent = nullptr);

    void setDefinition(IconMotionRef definition) { definition_ = std::move(definition); }
    void setSize(double size) { size_ = size; }
    WholeIconFrame currentFrame() const;

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    QPointer<IconPlayback> source_;
    IconMotionRef definition_;
    double size_;
};

// Plays a whole-icon motion on any child widget, with the same play cycle, triggers and
// registration as an animated icon. The child is kept centred in a square of `size`.
class LineIconMotionWrapper : public QWidget {
    Q_OBJECT
public:
    LineIconMotionWrapper(IconMotionRef definition, QWidget* child, double size, QWidget* parent = nullptr);

    // A different definition restarts a playing motion with it, or stops it under reduced motion.
    void setDefinition(IconMotionRef definition);
    const IconMotionRef& definition() const { return state_->definition(); }

    void play(bool leadIn = false) { state_->play(leadIn); }
    void stopIfWaiting() { state_->stopIfWaiting(); }
    IconPlayback& playState() { return *state_; }
    QWidget* child() const { return child_; }
    WholeIconMotionView* motionView() const { return view_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    IconPlayback* state_;
    QWidget* child_;
    WholeIconMotionView* view_;
    double size_;
};

}  // namespace kesto
