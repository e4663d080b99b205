#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <chrono>

#include "ui/buttons.h"

namespace kesto {

class MotionController;
class TextBlock;

// On/off switch. The hit area is 40 by 32 with a 36 by 20 track centred in it; off: `surface`
// with a 1.5-pixel `textSecondary` outline and a 12-pixel knob, on: `accentFill` with a 16-pixel
// `onAccent` knob; 140 ms between them. Disabled it is drawn at 38 % and takes no focus. It
// draws its own keyboard focus, so the app-wide ring leaves it alone.
class ToggleSwitch : public HoverButton {
    Q_OBJECT
public:
    static constexpr QSize kHitArea{40, 32};
    static constexpr QSizeF kTrack{36, 20};
    static constexpr std::chrono::milliseconds kDuration{140};

    explicit ToggleSwitch(QWidget* parent = nullptr);
    // The drawing reaches one pixel beyond the hit area on each side (the focus ring).
    QSize sizeHint() const override { return {kHitArea.width() + 2, kHitArea.height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    double position() const;  // 0 off .. 1 on, animated
    // False: never takes the keyboard focus.
    void setFocusable(bool focusable);
    bool isFocusable() const { return focusable_; }
    QRectF hitArea() const;
    QRectF trackRect() const;
    // The knob at the current position: its box in widget coordinates.
    QRectF thumbRect() const;
    bool hoverHighlight() const;
    bool focusHighlight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;

private:
    void refreshInteraction();
    MotionController* motion_;
    bool focusable_ = true;
};

// Filter chip: `surface`, `accentSoft` when selected, 1-pixel `border` outline, 12 / 400 label.
// Shows its own focus, so the focus ring leaves it alone.
class ChipButton : public HoverButton {
    Q_OBJECT
public:
    explicit ChipButton(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Card: `surface`, corner radius 14, no shadow; outlined with `raisedOutline` in the dark theme.
class CardFrame : public QFrame {
    Q_OBJECT
public:
    explicit CardFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A plain title bar: `surface` with a 20 / 700 title in `textPrimary` and a 1-pixel `divider` bottom line.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(const QString& title, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    // Widgets at the end of the bar.
    void addAction(QWidget* action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextBlock* title_;
};

// A 1-pixel divider line in `border`.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kesto
