#pragma once

#include <QAbstractButton>
#include <QFrame>

#include "ui/buttons.h"

namespace kesto {

class MotionController;
class TextBlock;

// On/off switch: track `accentFill` with an `onAccent` knob when on; `surface` with a
// `textSecondary` outline and knob when off.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {52, 32}; }
    double position() const;  // 0 off .. 1 on, animated

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MotionController* motion_;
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

// The top bar: `surface` with a 20 / 700 title in `textPrimary` and a 1-pixel `divider` bottom line.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(const QString& title, QWidget* parent = nullptr);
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
