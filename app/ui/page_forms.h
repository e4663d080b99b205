#pragma once

// The generic pieces of routed pages: the back arrow of page headers and the switch between a
// page's phone and desktop forms.

#include <QWidget>
#include <functional>

#include "ui/buttons.h"

class QStackedLayout;

namespace kesto {

class WindowSizeWatch;

// The leading control of page headers: a back arrow, "뒤로". Runs the back step it is given with
// itself, so the step can find the router above it when it is pressed.
class BackButton : public AppIconButton {
    Q_OBJECT
public:
    explicit BackButton(std::function<void(QWidget* button)> onBack, QWidget* parent = nullptr);
};

// The phone form on a window narrower than 600 logical pixels, else the desktop form; switches
// as the window's width crosses 600. Both forms are kept.
class PhoneOrDesktop : public QWidget {
    Q_OBJECT
public:
    PhoneOrDesktop(QWidget* phone, QWidget* desktop, QWidget* parent = nullptr);
    bool showsPhone() const;
    QWidget* phone() const { return phone_; }
    QWidget* desktop() const { return desktop_; }

private:
    void follow(QSize windowSize);
    QStackedLayout* stack_;
    QWidget* phone_;
    QWidget* desktop_;
    WindowSizeWatch* watch_;
};

}  // namespace kesto
