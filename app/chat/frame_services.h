#pragma once

// What the frame uses of chat before the chat screens exist: the arrival counter of the
// arrival preview and the step that opens a direct room.

#include <QCoroTask>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "core/chat_records.h"
#include "core/state_container.h"

namespace kesto {

class ChatSession;

// A message the arrival preview shows: its room, its number in the room and what the card says.
struct ArrivalPreviewItem {
    QString roomId;
    qint64 seq = 0;
    QString title;
    QString text;
    bool operator==(const ArrivalPreviewItem&) const = default;
};

// The arrival preview's state: a counter that grows by one for every arriving message allowed to
// pulse the chat entry, and the message shown, if any.
struct ArrivalPreviewState {
    int arrivalCounter = 0;
    std::optional<ArrivalPreviewItem> item;
    bool operator==(const ArrivalPreviewState&) const = default;
};
class ArrivalPreviewNotifier : public Notifier<ArrivalPreviewState> {
public:
    ArrivalPreviewNotifier() : Notifier(ArrivalPreviewState{}) {}
    void countArrival() { setState({state().arrivalCounter + 1, state().item}); }
    void show(ArrivalPreviewItem item) { setState({state().arrivalCounter, std::move(item)}); }
    void dismiss() { setState({state().arrivalCounter, std::nullopt}); }
};
// Starts again for each signed-in user.
extern const NotifierProvider<ArrivalPreviewNotifier> arrivalPreviewProvider;
// The arrival counter alone: a shown or dismissed card changes nothing for its readers.
extern const Provider<int> arrivalCounterProvider;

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
