#pragma once

// What the frame uses of chat before the chat screens exist: the arrival counter of the
// arrival preview, the live presence map and the step that opens a direct room.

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

// User id to live presence text ("online", "away", "busy", "offline").
using LivePresenceMap = std::map<QString, QString>;
class LivePresenceNotifier : public Notifier<LivePresenceMap> {
public:
    LivePresenceNotifier() : Notifier(LivePresenceMap{}) {}
    void set(const QString& userId, const QString& presence);
    void clear() { setState({}); }
};
// Empty without a chat session; rebuilt with each session.
extern const NotifierProvider<LivePresenceNotifier> livePresenceProvider;
// The user's live presence, else the fallback.
QString watchUserPresence(const LivePresenceMap& live, const QString& userId, const QString& fallback);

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
