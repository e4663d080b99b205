#pragma once

// The main window's global keyboard shortcuts: one application event filter while the shell
// lives, which finds the binding of a key event, leaves it alone where the focused control or a
// popup should have it, and runs the action.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/platform_kind.h"
#include "frame_model/key_bindings.h"
#include "session/root_wrappers.h"
#include "core/state_container.h"
#include "settings_model/shortcut_settings.h"

class QKeyEvent;

namespace kesto {

class NavigationShell;

// Nothing has the focus: the main window is in front and no pop-out chat window is.
bool mainWindowShortcutFallback(Container& container);

// What the room steps see of a room.
struct NeighbourRoom {
    QString id;
    QString type;
    std::int64_t unreadCount = 0;
    bool operator==(const NeighbourRoom&) const = default;
};
// The room a step of +1 or -1 lands on: no wrap-around over all rooms; over unread rooms it wraps
// and never lands on the current room. None for an empty list or when nothing fits.
std::optional<NeighbourRoom> pickNeighbourRoom(const std::vector<NeighbourRoom>& rooms, const std::optional<QString>& currentId,
                                               int step, bool unreadOnly);
// The rooms in the order the room list shows them.
std::vector<NeighbourRoom> visibleRoomList(Container& container, const std::optional<QString>& currentId);

class ShortcutDispatcher : public PassThroughWrapper {
    Q_OBJECT
public:
    ShortcutDispatcher(Container& container, NavigationShell& shell, QWidget* child, QWidget* parent = nullptr);
    ~ShortcutDispatcher() override;

    // True when the event was taken (it then goes no further).
    bool dispatchGlobalShortcut(QKeyEvent& event);
    // The room the current location shows moves by the step; false when there is nowhere to go.
    bool moveToNeighbourRoom(int step, bool unreadOnly);
    // The rail's numbered item; false past the last one.
    bool openMenuByNumber(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The action the event would run, or none when it is left alone.
    std::function<bool()> plan(const QKeyEvent& event);
    std::function<bool()> roomStep(int step, bool unreadOnly);
    std::function<bool()> menuStep(int index);

    Container& container_;
    QPointer<NavigationShell> shell_;
};

}  // namespace kesto
