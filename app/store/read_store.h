#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/chat_records.h"

namespace kesto {

class ChatDatabase;
class SqlConnection;

// Tasks on the database's worker; the overloads taking the connection run inside one there.
class ReadStore {
public:
    // Raises the user's own mark (never lowers it) and recounts the room's unread messages.
    static QCoro::Task<void> markMyRead(ChatDatabase& db, QString roomId, QString myUserId, std::int64_t seq);
    static void markMyRead(SqlConnection& c, const QString& roomId, const QString& myUserId, std::int64_t seq);
    // Raises members' marks (an unknown pair becomes a member) and recounts each message's
    // unread count in the room.
    static QCoro::Task<void> applyReadMarks(ChatDatabase& db, QString roomId, std::vector<ReadMark> marks);
    static void applyReadMarks(SqlConnection& c, const QString& roomId, const std::vector<ReadMark>& marks);
    // Lowers the stored messages' unread counts to what the stored marks allow. A server copy
    // counted before a mark this database already holds (a late push, a page fetched earlier)
    // must not bring back a count the mark has cleared. Rooms without stored members keep the
    // server's count.
    static void capUnreadByMarks(SqlConnection& c, const std::vector<QString>& messageIds);
};

}  // namespace kesto
