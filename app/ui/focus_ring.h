#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

namespace kesto {

// The keys that alone never turn keyboard mode on: Control, Shift, Alt, Meta (either side), Caps
// Lock, Num Lock and Fn (which reaches Qt, when at all, as an unknown key).
bool isKeyboardModeKey(int key);

// Marks a control that shows keyboard focus itself: no ring is drawn for it or anything inside it.
// Use it as a wrapper (it holds one child) or mark an existing widget with apply().
class FocusRingOptOut : public QWidget {
    Q_OBJECT
public:
    explicit FocusRingOptOut(QWidget* child, QWidget* parent = nullptr);
    static void apply(QWidget* widget);
    // True when the widget or one above it opted out.
    static bool covers(const QWidget* widget);
};

// What the eligibility test found: the rectangle to ring and, inside a scrolling view, its clip.
struct FocusRingTarget {
    QRectF rect;
    std::optional<QRectF> clip;
};

// The eligibility test for the focused widget, in `scope` coordinates (keyboard mode not included).
std::optional<FocusRingTarget> focusRingTarget(const QWidget* scope, const QWidget* focus);
// Corner radius for an already inflated ring rectangle: a circle or pill for small round things, else 10.
double focusRingRadius(const QRectF& inflated);

// One ring over a whole window's content that follows keyboard focus while the keyboard is in use.
// It is a child of `content`, shown over the ring's area alone, above its siblings, and takes no pointer input.
class FocusRingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit FocusRingOverlay(QWidget* content);
    ~FocusRingOverlay() override;

    // True after the last input was a key press, false after a pointer press (process-wide).
    static bool keyboardMode();
    static void setKeyboardMode(bool on);

    std::optional<QRectF> ringRect() const { return ringRect_; }
    std::optional<QRectF> clipRect() const { return clipRect_; }
    bool remeasurePending() const { return remeasurePending_; }

    // Measures now and once more after the current frame.
    void refreshRing();
    void measureRing();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mounted() const;
    void setRing(std::optional<QRectF> ring, std::optional<QRectF> clip);
    QRect ringPaintArea(const std::optional<QRectF>& ring, const std::optional<QRectF>& clip) const;
    void watchWindow();

    QPointer<QWidget> content_;
    QPointer<QWidget> window_;
    std::optional<QRectF> ringRect_;
    std::optional<QRectF> clipRect_;
    bool remeasurePending_ = false;
    bool afterFrameScheduled_ = false;
};

}  // namespace kesto
