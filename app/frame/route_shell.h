#pragma once

// The shell route's page: the shortcut dispatcher around the frame, which shows the routed content.
// A location change hands the frame the new path; crossing 600 pixels of window width replaces the
// frame by the other form and moves the same content into it.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/state_container.h"
#include "frame/shell_frame.h"

namespace kesto {

class NavigationShell;
class ShortcutDispatcher;
class WindowSizeWatch;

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
