#pragma once

// The small wrappers the route table and page headers put around or beside their content: the back
// button, the guard that turns a back request into the app's own back step and the phone or
// desktop switch.

#include <QPointer>
#include <QWidget>

#include "ui/buttons.h"

class QStackedLayout;

namespace kesto {

class WindowSizeWatch;

// The leading control of page headers: a back arrow, "뒤로"; runs goBackFromRoom.
class BackButton : public AppIconButton {
    Q_OBJECT
public:
    explicit BackButton(QWidget* parent = nullptr);
};

// Takes the back request (the back key) for its child. With intercept the route is never popped
// by it and the app's back step runs instead; without, the route pops, and when nothing could pop
// the back step runs.
class RoomBackGuard : public QWidget {
    Q_OBJECT
public:
    RoomBackGuard(bool intercept, QWidget* child, QWidget* parent = nullptr);
    void setIntercept(bool intercept) { intercept_ = intercept; }
    bool intercept() const { return intercept_; }
    QWidget* child() const { return child_; }
    // A back request reached the guard: answers whether the route popped.
    bool backRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool intercept_;
    QPointer<QWidget> child_;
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
