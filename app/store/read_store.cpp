/*
 * Keeps two unread figures in step with the read marks: the user's own count per room, and each
 * message's count of members who have yet to read it. Marks only rise; the counts are then worked
 * out again in SQL from the stored marks, in the same transaction. The forms taking the database
 * copy their arguments into the work and run the connection forms.
 */
#include "store/read_store.h"

#include "store/chat_database.h"

namespace kesto {

namespace {

// The members other than the sender whose mark is below the message.
const QString kUnreadByMarks = QStringLiteral(
    "(SELECT COUNT(*) FROM room_members rm WHERE rm.room_id = messages.room_id AND rm.user_id != messages.sender_id"
    " AND rm.last_read_seq < messages.seq)");

}  // namespace

void ReadStore::markMyRead(SqlConnection& db, const QString& roomId, const QString& myUserId, std::int64_t seq) {
    const TableSet rooms{schema::rooms().tableName()};
    db.transaction([&] {
        db.execute(QStringLiteral("UPDATE rooms SET my_last_read_seq = MAX(my_last_read_seq, ?) WHERE id = ?"), {seq, roomId},
                   rooms);
        // Reads the mark that the statement before has just written, so the order matters. With a
        // stored mark of 7 and a call for 5 the mark stays 7, and messages 6, 8 and 9 from others
        // count as 2.
        db.execute(QStringLiteral("UPDATE rooms SET unread_count = (SELECT COUNT(*) FROM messages m WHERE m.room_id = rooms.id"
                                  " AND m.seq IS NOT NULL AND m.seq > rooms.my_last_read_seq AND m.sender_id != ?"
                                  " AND m.kind NOT IN ('system', 'notice')) WHERE id = ?"),
                   {myUserId, roomId}, rooms);
    });
}

// The marks go in before the recount because the count is taken from them. A mark equal to a
// message's seq counts as read: with B at 5 and C at 3, message 4 from A gets the count 1, for C.
void ReadStore::applyReadMarks(SqlConnection& db, const QString& roomId, const std::vector<ReadMark>& marks) {
    db.transaction([&] {
        // A plain statement: it signals nothing of its own.
        for (const ReadMark& m : marks)
            db.execute(QStringLiteral("INSERT INTO room_members (room_id, user_id, last_read_seq) VALUES (?, ?, ?)"
                                      " ON CONFLICT (room_id, user_id) DO UPDATE SET"
                                      " last_read_seq = MAX(last_read_seq, excluded.last_read_seq)"),
                       {roomId, m.userId, m.lastReadSeq});
        // Only the rows whose count moves: rewriting every message of the room on each mark wrote
        // (and journalled and encrypted) all of its pages, and told every watcher all rows changed.
        db.execute(QStringLiteral("UPDATE messages SET unread_count = ") + kUnreadByMarks +
                       QStringLiteral(" WHERE room_id = ? AND seq IS NOT NULL AND kind != 'notice' AND unread_count IS NOT ") +
                       kUnreadByMarks,
                   {roomId}, {schema::messages().tableName()});
    });
}

// Without stored members the subquery would give 0 and MIN would wipe the count, hence the EXISTS.
// Otherwise the smaller figure stays: 3 against 1 by the marks becomes 1, while 0 against 1 stays
// 0.
void ReadStore::capUnreadByMarks(SqlConnection& db, const std::vector<QString>& messageIds) {
    if (messageIds.empty()) return;
    db.execute(QStringLiteral("UPDATE messages SET unread_count = MIN(unread_count, ") + kUnreadByMarks +
                   QStringLiteral(") WHERE id IN (SELECT value FROM json_each(?)) AND seq IS NOT NULL AND kind != 'notice'"
                                  " AND EXISTS (SELECT 1 FROM room_members rm WHERE rm.room_id = messages.room_id)"),
               {jsonTextArray(messageIds)}, {schema::messages().tableName()});
}

QCoro::Task<void> ReadStore::markMyRead(ChatDatabase& db, QString roomId, QString myUserId, std::int64_t seq) {
    return db.transaction([roomId, myUserId, seq](SqlConnection& c) { markMyRead(c, roomId, myUserId, seq); });
}

QCoro::Task<void> ReadStore::applyReadMarks(ChatDatabase& db, QString roomId, std::vector<ReadMark> marks) {
    return db.transaction([roomId, marks = std::move(marks)](SqlConnection& c) { applyReadMarks(c, roomId, marks); });
}

}  // namespace kesto
