#pragma once

// What the frame uses of chat: the arrival preview's state, the follower that announces new
// messages in the window, and the step that opens a direct room.

#include <QCoroTask>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "core/chat_records.h"
#include "core/state_container.h"
#include "platform/message_arrival.h"

namespace kesto {

class ChatSession;

// A message the arrival card announces. `number` comes from the notifier's counter, which room
// pulses share.
struct ArrivalPreviewItem {
    int number = 0;
    QString messageId{};
    QString roomId{};
    QString roomKind{};  // "direct" or "group"
    QString senderId{};
    QString senderName{};
    std::optional<QString> senderPhotoUrl{};
    QString previewText{};
    bool operator==(const ArrivalPreviewItem&) const = default;
};

// The arrival preview's state, replaced as a whole: the card shown, each room's pulse token for
// the unread badge, and the rail's bump counter.
struct ArrivalPreviewState {
    std::optional<ArrivalPreviewItem> item;
    std::map<QString, int> pulses;
    int bump = 0;
    bool operator==(const ArrivalPreviewState&) const = default;
};

class ArrivalPreviewNotifier : public Notifier<ArrivalPreviewState> {
public:
    ArrivalPreviewNotifier() : Notifier(ArrivalPreviewState{}) {}
    // One arrival in one step: the card (numbered here) when given, the room's pulse token (the
    // next number) and the rail bump when asked. Gives the card's number, else the pulse's; refused
    // (none) while the session state blocks announcements.
    std::optional<int> post(std::optional<ArrivalPreviewItem> card, const QString& pulseRoomId = {}, bool bump = false);
    // The user it was built for; none when signed out.
    const std::optional<QString>& userId() const { return userId_; }
    void setUserId(std::optional<QString> id) { userId_ = std::move(id); }
    // The card goes; pulses and bump stay.
    void dismiss();
    // Dismisses only the card with this number.
    void dismissIfCurrent(int number);
    void reset() { setState(ArrivalPreviewState{}); }
    void setBlocked(bool blocked) { blocked_ = blocked; }
    bool blocked() const { return blocked_; }

private:
    int counter_ = 0;
    bool blocked_ = false;
    std::optional<QString> userId_;
};
// Starts again for each signed-in user; cleared when the session state blocks, the card dismissed
// when the main window stops being visible (and, off Windows, when it loses the focus).
extern const NotifierProvider<ArrivalPreviewNotifier> arrivalPreviewProvider;
// The rail bump alone: a shown or dismissed card changes nothing for its readers.
extern const Provider<int> arrivalCounterProvider;

// A classified arrival in the window: nothing for another user, under the app lock or without
// motion; else the card, the room's pulse and the rail bump as decided.
void applyArrival(ArrivalPreviewNotifier& notifier, const MessageArrival& arrival, bool lockCovers);
// Follows the current chat session: each new message classified and applied (a new card with its
// sound), the card dismissed when its room is read or its message deleted. The root view keeps it.
extern const BackgroundHolder messageArrivalProvider;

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
