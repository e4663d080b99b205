#pragma once

// The small wrappers the route table and page headers put around or beside their content: the back
// button, the guard that turns a back request into the app's own back step, the phone or desktop
// switch, and the shell that puts the main frame around every page of the shell route.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "frame/shell_frame.h"
#include "ui/buttons.h"

class QStackedLayout;

namespace kesto {

class NavigationShell;
class ShortcutDispatcher;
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

// The shell route's page: the shortcut dispatcher around the frame, which shows the routed content.
// A location change hands the frame the new path; crossing 600 pixels of window width replaces the
// frame by the other form and moves the same content into it.
class RouteShell : public QWidget {
    Q_OBJECT
public:
    // Makes the frame of a form (phone or desktop).
    using FrameFactory = std::function<ShellFrame*(NavigationShell& shell, bool phone)>;
    RouteShell(Container& container, NavigationShell& shell, FrameFactory makeFrame, QWidget* parent = nullptr);
    ShellFrame* frame() const { return frame_; }
    bool phoneForm() const { return phone_; }
    QWidget* content() const;
    ShortcutDispatcher* shortcutDispatcher() const { return host_; }

private:
    void build(bool phone);
    NavigationShell& shell_;
    FrameFactory makeFrame_;
    ShortcutDispatcher* host_;
    QWidget* holder_;
    QPointer<ShellFrame> frame_;
    bool phone_ = false;
    WindowSizeWatch* watch_;
};

}  // namespace kesto
