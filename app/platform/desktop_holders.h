#pragma once

// Desktop-integration holders the root views keep alive or read, before that subsystem's own.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/person.h"
#include "store/chat_database.h"
#include "ui/theme.h"

namespace kesto {

// The main window as the application steers it; so far its title-bar brightness. The host
// reads the window's "KestoTitleBar" (1 light, 2 dark) whenever it themes the title bar, so the
// title bar and the content follow the one brightness.
class MainWindowController {
public:
    // `window` finds the main window; it may find none yet (asked again at the next change).
    explicit MainWindowController(std::function<QWidget*()> window = {}) : findWindow_(std::move(window)) {}
    void setTitleBarBrightness(Brightness brightness);
    // Writes the stored brightness to the window, once one is stored and the window is known.
    void applyTitleBarBrightness();
    // From now on writes the main window's focus, its visibility and its restores from minimised
    // into the frame's three holders (starting with the state it has now). False while the
    // window is not known yet; ask again later.
    bool watchWindowState(Container& container);

private:
    QWidget* window();
    std::function<QWidget*()> findWindow_;
    QPointer<QWidget> window_;
    QPointer<QObject> stateWatcher_;
    std::optional<Brightness> brightness_;
};

// Start-up supplies the real one (the window-manager plug-in's window); without a desktop
// there is no window and nothing is written.
extern const Provider<std::shared_ptr<MainWindowController>> mainWindowControllerProvider;

// They work by themselves once created: the window's title bar follows the app's brightness,
// new messages are announced. The root view keeps them alive.
extern const BackgroundHolder windowThemeSyncProvider;
// Keeps the frame's main-window holders (focused, visible, restore count) in step with the window.
extern const BackgroundHolder mainWindowStateSyncProvider;
extern const BackgroundHolder messageArrivalProvider;

// A pop-out window's title: the room's title followed by " - KESTO v2".
QString chatWindowTitleFor(const RoomWithMembers& room, const std::optional<UserProfile>& account);

}  // namespace kesto
