#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "chat/chat_records.h"
#include "core/state_container.h"
#include "store/rows.h"

namespace kesto {

class ChatDatabase;

inline const QString kGapNoticeText = QStringLiteral("보관 기간이 지나 일부 메시지를 받지 못했습니다");

class RoomStore {
public:
    static std::optional<RoomRow> findRoom(ChatDatabase& db, const QString& roomId);
    // Both counters only grow.
    static void advanceSyncCursor(ChatDatabase& db, const QString& roomId, std::int64_t seq, std::int64_t changeSeq = 0);
    // The notice for messages the server no longer keeps, at `seq`; once per room and seq.
    static void insertGapNotice(ChatDatabase& db, const QString& roomId, std::int64_t seq);
    // A failure goes to `reportError` and is not raised.
    static void hideRoom(ChatDatabase& db, const QString& roomId, const std::function<void(std::exception_ptr)>& reportError);
    // Writes only the values given.
    static void setRoomPrefs(ChatDatabase& db, const QString& roomId, std::optional<bool> pinned, std::optional<bool> muted);
    // In one transaction: last_seq rises, the room is shown, its summary refreshed.
    static void noteMessageArrived(ChatDatabase& db, const ChatMessage& message);
    // Last-message time and preview from the newest stored message, unless newer ones are known.
    static void refreshRoomSummary(ChatDatabase& db, const QString& roomId);
    // The listed rooms are shown and all others hidden.
    static void setVisibleRooms(ChatDatabase& db, const std::vector<QString>& roomIds);
    static std::set<QString> memberIds(ChatDatabase& db, const QString& roomId);
    // In one transaction: the room row made or updated (counters, read state and prefs kept),
    // then its members.
    static void saveRoomDetail(ChatDatabase& db, const RoomDetail& detail);

    // Unread messages of the visible, unmuted rooms; now and after every change of `rooms`.
    static std::int64_t totalUnread(ChatDatabase& db);
    static Subscription watchTotalUnread(ChatDatabase& db, std::function<void(const std::int64_t&)> onData,
                                         std::function<void(std::exception_ptr)> onError = {});
};

}  // namespace kesto
