#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/chat_records.h"
#include "core/state_container.h"
#include "store/rows.h"

namespace kesto {

class ChatDatabase;
class SqlConnection;

inline const QString kGapNoticeText = QStringLiteral("보관 기간이 지나 일부 메시지를 받지 못했습니다");

// Each operation is a task on the database's worker; the overload taking the connection is the
// same steps inside a task already running there (to compose one transaction of several).
class RoomStore {
public:
    static QCoro::Task<std::optional<RoomRow>> findRoom(ChatDatabase& db, QString roomId);
    static std::optional<RoomRow> findRoom(SqlConnection& c, const QString& roomId);
    // Every stored room's counters in one query (the room-list load compares them for 1,000 rooms).
    struct Counters {
        std::int64_t syncedSeq = 0;
        std::int64_t changeSeq = 0;
        std::int64_t unreadCount = 0;
    };
    static std::map<QString, Counters> roomCounters(SqlConnection& c);
    // A server restored from a backup numbers the room below what is stored: the room's stored
    // messages are dropped (unsent ones kept) and its counters restart from the server's numbers.
    static void followServerSeq(SqlConnection& c, const QString& roomId, std::int64_t lastSeq);
    // Both counters only grow.
    static QCoro::Task<void> advanceSyncCursor(ChatDatabase& db, QString roomId, std::int64_t seq, std::int64_t changeSeq = 0);
    static void advanceSyncCursor(SqlConnection& c, const QString& roomId, std::int64_t seq, std::int64_t changeSeq = 0);
    // The notice for messages the server no longer keeps, at `seq`; once per room and seq.
    static QCoro::Task<void> insertGapNotice(ChatDatabase& db, QString roomId, std::int64_t seq);
    static void insertGapNotice(SqlConnection& c, const QString& roomId, std::int64_t seq);
    // A failure goes to `reportError` and is not raised.
    static QCoro::Task<void> hideRoom(ChatDatabase& db, QString roomId, std::function<void(std::exception_ptr)> reportError);
    // Writes only the values given.
    static QCoro::Task<void> setRoomPrefs(ChatDatabase& db, QString roomId, std::optional<bool> pinned, std::optional<bool> muted);
    // In one transaction: last_seq rises, the room is shown, its summary refreshed.
    static QCoro::Task<void> noteMessageArrived(ChatDatabase& db, ChatMessage message);
    static void noteMessageArrived(SqlConnection& c, const ChatMessage& message);
    // Last-message time and preview from the newest stored message, unless newer ones are known.
    static QCoro::Task<void> refreshRoomPreview(ChatDatabase& db, QString roomId);
    static void refreshRoomPreview(SqlConnection& c, const QString& roomId);
    // The listed rooms are shown and all others hidden.
    static QCoro::Task<void> setListedRooms(ChatDatabase& db, std::vector<QString> roomIds);
    static void setListedRooms(SqlConnection& c, const std::vector<QString>& roomIds);
    static QCoro::Task<std::set<QString>> memberIds(ChatDatabase& db, QString roomId);
    static std::set<QString> memberIds(SqlConnection& c, const QString& roomId);
    // In one transaction, for each room of the server's list: the row made or rewritten with the
    // list's values (last_seq as it comes; the sync cursors, my read position and hidden kept),
    // then its members (each user of the list stored once; a membership rewritten only when it
    // changed).
    static QCoro::Task<void> saveRoomSummaries(ChatDatabase& db, std::vector<RoomSummary> summaries);
    static void saveRoomSummaries(SqlConnection& c, const std::vector<RoomSummary>& summaries);
    // The room notice was taken down.
    static QCoro::Task<void> clearPinnedMessage(ChatDatabase& db, QString roomId);
    static void clearPinnedMessage(SqlConnection& c, const QString& roomId);
    // In one transaction: the room row made or updated (counters, read state and prefs kept),
    // then its members.
    static QCoro::Task<void> saveRoomDetail(ChatDatabase& db, RoomDetail detail);
    static void saveRoomDetail(SqlConnection& c, const RoomDetail& detail);

    // Unread messages of the visible, unmuted rooms; now and after every change of `rooms`.
    static QCoro::Task<std::int64_t> totalUnread(ChatDatabase& db);
    static std::int64_t totalUnread(SqlConnection& c);
    static Subscription watchTotalUnread(ChatDatabase& db, std::function<void(const std::int64_t&)> onData,
                                         std::function<void(std::exception_ptr)> onError = {});
};

}  // namespace kesto
