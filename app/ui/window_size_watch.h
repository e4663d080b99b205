#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>

namespace kesto {

// Narrower than 600 logical pixels: the phone layout. A width that is not a number is not below.
inline bool isPhoneWidth(double logicalWidth) { return logicalWidth < 600; }
// Narrower than 1100: the rail stays narrow and the right panel floats.
inline bool isNarrowWidth(double logicalWidth) { return logicalWidth < 1100; }
// The same for the window a widget is in (no window: not below).
bool isNarrowWidth(const QWidget* context);

// Calls back when the window a widget sits in changes size, and when the widget moves into
// another window (reparented or first shown). Owned by the widget.
class WindowSizeWatch : public QObject {
    Q_OBJECT
public:
    WindowSizeWatch(QWidget* host, std::function<void(QSize)> changed);
    QSize windowSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    QWidget* host_;
    QPointer<QWidget> window_;
    std::function<void(QSize)> changed_;
    QSize last_;
};

}  // namespace kesto
