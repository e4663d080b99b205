#pragma once

// The room view's actions that outlive a tap: leaving, removing the room notice, inviting people
// (a direct room turns into a new group room) and opening a room in its own window. Each checks
// after every wait that its screen is still there; a server refusal shows its message.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/chat_records.h"
#include "chat/people_picker.h"
#include "store/chat_database.h"

class QWidget;

namespace kesto {

class ChatSession;
class Container;

// A pop-out window for the room when the desktop has them; else (or when none is shown) the
// room's route in the context's window. A failing opener is only written to the debug log.
void openRoomPreferWindow(QWidget* context, Container& container, const RoomDetail& room);

struct RoomInvite {
    // The picker's note for a direct room.
    static const QString kDirectRoomNote;
    // Who is chosen for the picker's options; none: the people picker (`showInviteDialog`).
    using Chooser = std::function<QCoro::Task<std::optional<std::vector<Person>>>(QWidget* context, PeoplePicker options)>;
    // The picker without the room's members; a group room gets the chosen people, a direct room
    // stays as it is and a new group of its partner and them is made and opened.
    static QCoro::Task<void> inviteToRoom(QPointer<QWidget> context, Container* container,
                                          std::shared_ptr<ChatSession> session, RoomWithMembers room, Chooser choose = {});
};

}  // namespace kesto
