#pragma once

// The holders through which screens read chat: a room's cached messages, the cached users, the
// total unread count, the unsent drafts, where a room was opened from, and the room the user is
// looking at, reported to the server.

#include <QRect>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/async_value.h"
#include "core/clock.h"
#include "core/state_container.h"
#include "store/message_rows.h"
#include "store/rows.h"

namespace kesto {

using UsersById = std::map<QString, UserRow>;
template <class T>
using StreamNotifier = ValueNotifier<AsyncValue<T>>;

// The room's cached rows, now and after every change; one empty list without a session.
extern const NotifierProviderFamily<StreamNotifier<MessageRows>, QString> messagesProvider;
// The cached users by id; one empty map without a session.
extern const NotifierProvider<StreamNotifier<UsersById>> usersByIdProvider;
// The sum of the visible rooms' unread counts; 0 without a session.
extern const NotifierProvider<StreamNotifier<std::int64_t>> totalUnreadProvider;

// Picked mention names and their user ids, in the order first picked (a name picked again keeps
// its place and takes the new id).
using MentionPicks = std::vector<std::pair<QString, QString>>;

// What the user has typed and not sent, by room: the text and the mentioned names' user ids.
struct RoomDraft {
    QString text;
    MentionPicks mentions;  // mention name -> user id
    bool operator==(const RoomDraft&) const = default;
};
using RoomDrafts = std::map<QString, RoomDraft>;

class RoomDraftsNotifier : public Notifier<RoomDrafts> {
public:
    RoomDraftsNotifier() : Notifier({}) {}
    // An empty draft removes the room's entry.
    void setDraft(const QString& roomId, RoomDraft draft);
    void clearDraft(const QString& roomId);
    void clearAll();
};
// In memory only; emptied when the chat session's user changes.
extern const NotifierProvider<RoomDraftsNotifier> roomDraftsProvider;

// The room-list row a room was opened from (in window coordinates) for the opening animation.
struct RoomOpenOrigin {
    QRect rect;
    QString roomId;
    bool operator==(const RoomOpenOrigin&) const = default;
};

class RoomOpenOriginNotifier : public Notifier<std::optional<RoomOpenOrigin>> {
public:
    static constexpr std::chrono::milliseconds kLifetime{500};
    explicit RoomOpenOriginNotifier(std::shared_ptr<Clock> clock) : Notifier(std::nullopt), clock_(std::move(clock)) {}
    // Records the row; it clears itself after half a second (a new record restarts that).
    void record(const QRect& rect, const QString& roomId);
    void clear();

private:
    std::shared_ptr<Clock> clock_;
    TimerHandle timer_;  // cancelled with the holder
};
// Emptied when the signed-in user changes.
extern const NotifierProvider<RoomOpenOriginNotifier> roomOpenOriginProvider;

// The room the user is looking at: none while they are away from the machine; else the pop-out
// window in front (none for a conversation not created yet); else, while the main window has
// the focus, the room of its location; else none.
std::optional<QString> currentlyViewedRoomId(bool userPresent, const std::optional<QString>& focusedPopOut,
                                             bool mainWindowFocused, const QString& mainLocation);

}  // namespace kesto
