#include "store/chat_database.h"

#include <QHash>

#include "store/chat_queries.h"
#include "store/user_store.h"

namespace kesto {

ChatDatabase::ChatDatabase(QString path, std::function<void(sqlite3*)> setup)
    : SqlDatabase(Options{std::move(path), std::move(setup), kChatSchemaVersion, createChatSchema, upgradeChatSchema}) {
    for (const TableInfo* t : schema::allTables()) tables_.push_back(t->forDatabase(this));
}

void createChatSchema(SqlDatabase& db) {
    for (const TableInfo* t : schema::allTables()) db.execute(t->createStatement());
    db.execute(schema::kMessagesRoomSeqIndex);
}

void upgradeChatSchema(SqlDatabase& db, int from) {
    const TableInfo& rooms = schema::rooms();
    if (from < 2) {
        db.execute(rooms.addColumnStatement(QStringLiteral("first_seen_at")));
        db.execute(QStringLiteral("UPDATE rooms SET first_seen_at = COALESCE(last_message_at, ?)"),
                   {SqlValue(QDateTime::currentDateTimeUtc())});
    }
    if (from < 3) {
        db.execute(rooms.addColumnStatement(QStringLiteral("department_id")));
        db.execute(rooms.addColumnStatement(QStringLiteral("pinned_message_json")));
    }
    // Files first made before version 3 never got the index the per-room reads rely on.
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS messages_room_seq ON messages (room_id, seq)"));
}

void ChatDatabase::setRoomMembers(const QString& roomId, const std::vector<Person>& people) {
    if (people.empty()) return;
    transaction([&] {
        UserStore::upsertUsers(*this, people);
        std::vector<QString> ids;
        ids.reserve(people.size());
        for (const Person& p : people) ids.push_back(p.id);
        execute(QStringLiteral("DELETE FROM room_members WHERE room_id = ? AND user_id NOT IN (SELECT value FROM json_each(?))"),
                {roomId, jsonTextArray(ids)}, {roomMembers().tableName()});
        for (const QString& id : ids)
            insertOrIgnore(roomMembers(), companionColumns(RoomMembersCompanion::insert(roomId, id)),
                           {QStringLiteral("room_id"), QStringLiteral("user_id")});
    });
}

bool ChatDatabase::isRoomMember(const QString& roomId, const QString& userId) {
    return !select(QStringLiteral("SELECT 1 FROM room_members WHERE room_id = ? AND user_id = ? LIMIT 1"), {roomId, userId})
                .empty();
}

std::int64_t ChatDatabase::lastMessageSeq(const QString& roomId) {
    const SqlResult r = select(QStringLiteral("SELECT MAX(seq) FROM messages WHERE room_id = ? AND NOT (kind = ?)"),
                               {roomId, QStringLiteral("notice")});
    return r.at(0, 0).isNull() ? 0 : r.at(0, 0).toInteger();
}

std::vector<RoomWithMembers> ChatDatabase::usersRoomsMembers() {
    const std::vector<RoomRow> visible = readRows<RoomRow>(select(
        QStringLiteral("SELECT * FROM rooms WHERE hidden = ? ORDER BY ") + roomListOrder(), {false}));
    const SqlResult pairs = select(QStringLiteral("SELECT ") + roomMembers().prefixedSelectList() + QStringLiteral(", ") +
                                   users().prefixedSelectList() +
                                   QStringLiteral(" FROM room_members INNER JOIN users ON users.id = room_members.user_id"
                                                  " ORDER BY users.name ASC, users.id ASC"));
    const std::vector<RoomMemberRow> memberRows = readRows<RoomMemberRow>(pairs, roomMembers().actualName());
    std::vector<UserRow> userRows = readRows<UserRow>(pairs, users().actualName());
    QHash<QString, std::vector<UserRow>> byRoom;
    for (std::size_t i = 0; i < memberRows.size(); ++i) byRoom[memberRows[i].roomId].push_back(std::move(userRows[i]));
    std::vector<RoomWithMembers> out;
    out.reserve(visible.size());
    for (const RoomRow& room : visible) out.push_back(RoomWithMembers{room, byRoom.take(room.id)});
    return out;
}

Subscription ChatDatabase::watchUsersRoomsMembers(std::function<void(const std::vector<RoomWithMembers>&)> onData,
                                                  std::function<void(std::exception_ptr)> onError) {
    return watch<std::vector<RoomWithMembers>>({users().tableName(), rooms().tableName(), roomMembers().tableName()},
                                               [this] { return usersRoomsMembers(); }, std::move(onData), std::move(onError));
}

}  // namespace kesto
