#pragma once

// What the frame uses of chat: the arrival preview's state and the step that opens a direct room.

#include <QCoroTask>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "core/chat_records.h"
#include "core/state_container.h"

namespace kesto {

class ChatSession;

// A message the arrival preview announces. `number` is unique per posting (the notifier's counter).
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
    // One arrival in one step: the card (numbered here) when given, the room's pulse token and the
    // rail bump when asked. Refused (none) while the session state blocks announcements.
    std::optional<int> post(std::optional<ArrivalPreviewItem> card, const QString& pulseRoomId = {}, bool bump = false);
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
};
// Starts again for each signed-in user; cleared when the session state blocks, the card dismissed
// when the main window stops being visible (and, off Windows, when it loses the focus).
extern const NotifierProvider<ArrivalPreviewNotifier> arrivalPreviewProvider;
// The rail bump alone: a shown or dismissed card changes nothing for its readers.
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
