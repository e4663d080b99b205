#pragma once

// What the frame uses of chat before the chat screens exist: the arrival counter of the
// arrival preview and the step that opens a direct room.

#include <QCoroTask>
#include <QString>
#include <map>
#include <memory>

#include "core/chat_records.h"
#include "core/state_container.h"

namespace kesto {

class ChatSession;

// The arrival preview's state as far as the frame reads it: a counter that grows by one for
// every arriving message allowed to pulse the chat entry.
struct ArrivalPreviewState {
    int arrivalCounter = 0;
    bool operator==(const ArrivalPreviewState&) const = default;
};
class ArrivalPreviewNotifier : public Notifier<ArrivalPreviewState> {
public:
    ArrivalPreviewNotifier() : Notifier(ArrivalPreviewState{}) {}
    void countArrival() { setState({state().arrivalCounter + 1}); }
};
// Starts again for each signed-in user.
extern const NotifierProvider<ArrivalPreviewNotifier> arrivalPreviewProvider;

// A room by its key.
struct RoomRef {
    QString id;
    RoomKind kind = RoomKind::direct;
    bool operator==(const RoomRef&) const = default;
};
// The direct room with the person, made by the server when missing; the room is stored in the
// session's database. Server failures raise ApiError.
QCoro::Task<RoomRef> openDirectRoom(std::shared_ptr<ChatSession> session, QString personId);

}  // namespace kesto
