#include "store/chat_database.h"

#include <QStringList>

#include "core/helpers.h"

#include <QHash>

#include "store/chat_queries.h"
#include "store/search_grams.h"
#include "store/user_store.h"

namespace kesto {

namespace {

// Every connection knows the short texts' tokenizer before its index is touched.
std::function<void(sqlite3*)> withSearchGrams(std::function<void(sqlite3*)> setup) {
    return [setup = std::move(setup)](sqlite3* connection) {
        if (setup) setup(connection);
        registerSearchGrams(connection);
    };
}

}  // namespace

ChatDatabase::ChatDatabase(QString path, std::function<void(sqlite3*)> setup)
    : SqlDatabase(Options{std::move(path), withSearchGrams(std::move(setup)), kChatSchemaVersion, createChatSchema,
                          upgradeChatSchema, openChatSchema,
                          {QByteArrayLiteral("messages_search"), QByteArrayLiteral("messages_short_search")}, fillSearchIndex}) {
    for (const TableInfo* t : schema::allTables()) tables_.push_back(t->forDatabase(this));
}

void createChatSchema(SqlConnection& c) {
    for (const TableInfo* t : schema::allTables()) c.execute(t->createStatement());
    c.execute(schema::kMessagesRoomSeqIndex);
}

void upgradeChatSchema(SqlConnection& c, int from) {
    const TableInfo& rooms = schema::rooms();
    if (from < 2) {
        c.execute(rooms.addColumnStatement(QStringLiteral("first_seen_at")));
        c.execute(QStringLiteral("UPDATE rooms SET first_seen_at = COALESCE(last_message_at, ?)"),
                  {SqlValue(QDateTime::currentDateTimeUtc())});
    }
    if (from < 3) {
        c.execute(rooms.addColumnStatement(QStringLiteral("department_id")));
        c.execute(rooms.addColumnStatement(QStringLiteral("pinned_message_json")));
    }
    // Files first made before version 3 never got the index the per-room reads rely on.
    c.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS messages_room_seq ON messages (room_id, seq)"));
}

void openChatSchema(SqlConnection& c) {
    // The body's trigram index picks the candidates of a search. Indexing row by row from a
    // trigger made the index write a segment of its own for every statement (each opens a
    // savepoint, and the index flushes at each): a page of 200 messages wrote 200 segments and
    // merged them. New rows are indexed once per transaction instead (`fillSearchIndex`, before
    // the commit): local ids only grow, so the index covers every row up to the id kept in
    // messages_search_mark and none above it. Changes and deletions of covered rows leave the
    // index at once through the triggers, as the index needs the old text to take it out.
    // A file that had no index yet gets it filled once from the stored rows.
    // Texts of one or two characters have an index of their own (store/search_grams.h), kept
    // the same way; a file that lacks either index gets both filled anew.
    const auto missing = [&c](const char* table) {
        return c.select(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {QString::fromLatin1(table)})
            .empty();
    };
    const bool fresh = missing("messages_search") || missing("messages_short_search");
    c.execute(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS messages_search USING fts5("
                             "body, content = 'messages', content_rowid = 'local_id', tokenize = 'trigram')"));
    c.execute(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS messages_short_search USING fts5("
                             "body, content = 'messages', content_rowid = 'local_id', tokenize = '%1', detail = 'none', columnsize = 0)")
                  .arg(QLatin1String(kSearchGramsTokenizer)));
    c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS messages_search_mark (local_id INTEGER NOT NULL)"));
    // The per-row triggers of earlier versions kept every row in the index.
    for (const char* old : {"messages_search_insert", "messages_search_delete", "messages_search_update"})
        c.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(old));
    const bool unmarked = fresh || c.select(QStringLiteral("SELECT 1 FROM messages_search_mark")).empty();
    if (fresh) c.execute(QStringLiteral("INSERT INTO messages_search (messages_search) VALUES ('rebuild')"));
    // The per-row triggers of a file without the mark kept the trigram index only.
    if (unmarked) c.execute(QStringLiteral("INSERT INTO messages_short_search (messages_short_search) VALUES ('rebuild')"));
    if (unmarked) {
        c.execute(QStringLiteral("DELETE FROM messages_search_mark"));
        c.execute(QStringLiteral("INSERT INTO messages_search_mark (local_id) SELECT COALESCE(MAX(local_id), 0) FROM messages"));
    }
    const QString covered = QStringLiteral("old.local_id <= (SELECT local_id FROM messages_search_mark)");
    const QString takeOut =
        QStringLiteral(" INSERT INTO messages_search (messages_search, rowid, body) VALUES ('delete', old.local_id, old.body);");
    c.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS messages_search_covered_update AFTER UPDATE OF body ON messages"
                             " WHEN old.body IS NOT new.body AND ") + covered + QStringLiteral(" BEGIN") + takeOut +
              QStringLiteral(" INSERT INTO messages_search (rowid, body) VALUES (new.local_id, new.body); END"));
    c.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS messages_search_covered_delete AFTER DELETE ON messages WHEN ") + covered +
              QStringLiteral(" BEGIN") + takeOut + QStringLiteral(" END"));
    const QString takeOutShort = QStringLiteral(
        " INSERT INTO messages_short_search (messages_short_search, rowid, body) VALUES ('delete', old.local_id, old.body);");
    c.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS messages_short_search_covered_update AFTER UPDATE OF body ON messages"
                             " WHEN old.body IS NOT new.body AND ") + covered + QStringLiteral(" BEGIN") + takeOutShort +
              QStringLiteral(" INSERT INTO messages_short_search (rowid, body) VALUES (new.local_id, new.body); END"));
    c.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS messages_short_search_covered_delete AFTER DELETE ON messages WHEN ") +
              covered + QStringLiteral(" BEGIN") + takeOutShort + QStringLiteral(" END"));
    fillSearchIndex(c);
}

void fillSearchIndex(SqlConnection& c) {
    const SqlResult marked = c.select(QStringLiteral("SELECT local_id FROM messages_search_mark"));
    if (marked.empty()) return;  // not since this version opened the file: the next opening sets it
    const std::int64_t mark = marked.at(0, 0).toInteger();
    const std::int64_t last = c.select(QStringLiteral("SELECT COALESCE(MAX(local_id), 0) FROM messages")).at(0, 0).toInteger();
    if (last <= mark) return;
    for (const char* index : {"messages_search", "messages_short_search"})
        c.execute(QStringLiteral("INSERT INTO %1 (rowid, body) SELECT local_id, body FROM messages"
                                 " WHERE local_id > ? AND local_id <= ?")
                      .arg(QLatin1String(index)),
                  {mark, last});
    c.execute(QStringLiteral("UPDATE messages_search_mark SET local_id = ?"), {last});
}

void ChatDatabase::setRoomMembers(SqlConnection& c, const QString& roomId, const std::vector<Person>& people) {
    if (people.empty()) return;
    c.transaction([&] {
        UserStore::upsertUsers(c, people);
        std::vector<QString> ids;
        ids.reserve(people.size());
        for (const Person& p : people) ids.push_back(p.id);
        setRoomMemberIds(c, roomId, ids);
    });
}

void ChatDatabase::setRoomMemberIds(SqlConnection& c, const QString& roomId, const std::vector<QString>& ids) {
    const TableInfo& members = schema::roomMembers();
    c.transaction([&] {
        c.execute(QStringLiteral("DELETE FROM room_members WHERE room_id = ? AND user_id NOT IN (SELECT value FROM json_each(?))"),
                  {roomId, jsonTextArray(ids)}, {members.tableName()});
        for (const QString& id : ids)
            c.insertOrIgnore(members, companionColumns(RoomMembersCompanion::insert(roomId, id)),
                             {QStringLiteral("room_id"), QStringLiteral("user_id")});
    });
}

QCoro::Task<void> ChatDatabase::setRoomMembers(QString roomId, std::vector<Person> people) {
    return transaction([roomId, people](SqlConnection& c) { setRoomMembers(c, roomId, people); });
}

bool ChatDatabase::isRoomMember(SqlConnection& c, const QString& roomId, const QString& userId) {
    return !c.select(QStringLiteral("SELECT 1 FROM room_members WHERE room_id = ? AND user_id = ? LIMIT 1"), {roomId, userId})
                .empty();
}

QCoro::Task<bool> ChatDatabase::isRoomMember(QString roomId, QString userId) {
    return read([roomId, userId](SqlConnection& c) { return isRoomMember(c, roomId, userId); });
}

std::int64_t ChatDatabase::lastMessageSeq(SqlConnection& c, const QString& roomId) {
    const SqlResult r = c.select(QStringLiteral("SELECT MAX(seq) FROM messages WHERE room_id = ? AND NOT (kind = ?)"),
                                 {roomId, QStringLiteral("notice")});
    return r.at(0, 0).isNull() ? 0 : r.at(0, 0).toInteger();
}

QCoro::Task<std::int64_t> ChatDatabase::lastMessageSeq(QString roomId) {
    return read([roomId](SqlConnection& c) { return lastMessageSeq(c, roomId); });
}

namespace {

bool isBlank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

}  // namespace

QString RoomWithMembers::displayName(const QString& myId) const {
    if (!isBlank(room.name)) return *room.name;
    QStringList others;
    for (const UserRow& u : members)
        if (u.id != myId) others << u.name;
    if (roomKindFromText(room.type) == RoomKind::direct) {
        if (!others.isEmpty()) return others.front();
        if (!members.empty()) return members.front().name;
    } else if (!others.isEmpty()) {
        return others.join(QStringLiteral(", "));
    }
    return QStringLiteral("대화방");
}

QString RoomWithMembers::title(const QString& myId) const {
    if (roomKindFromText(room.type) == RoomKind::direct && isBlank(room.name) && !members.empty()) {
        const UserRow* partner = &members.front();
        for (const UserRow& u : members)
            if (u.id != myId) {
                partner = &u;
                break;
            }
        return appendTitleToName(partner->name, partner->position, partner->title);
    }
    return displayName(myId);
}

std::vector<RoomWithMembers> ChatDatabase::usersRoomsMembers(SqlConnection& c) {
    const TableInfo& members = schema::roomMembers();
    const TableInfo& users = schema::users();
    const std::vector<RoomRow> visible = readRows<RoomRow>(c.select(
        QStringLiteral("SELECT * FROM rooms WHERE hidden = ? ORDER BY ") + roomListOrder(), {false}));
    const SqlResult pairs = c.select(QStringLiteral("SELECT ") + members.prefixedSelectList() + QStringLiteral(", ") +
                                     users.prefixedSelectList() +
                                     QStringLiteral(" FROM room_members INNER JOIN users ON users.id = room_members.user_id"
                                                    " ORDER BY users.name ASC, users.id ASC"));
    const std::vector<RoomMemberRow> memberRows = readRows<RoomMemberRow>(pairs, members.actualName());
    std::vector<UserRow> userRows = readRows<UserRow>(pairs, users.actualName());
    QHash<QString, std::vector<UserRow>> byRoom;
    for (std::size_t i = 0; i < memberRows.size(); ++i) byRoom[memberRows[i].roomId].push_back(std::move(userRows[i]));
    std::vector<RoomWithMembers> out;
    out.reserve(visible.size());
    for (const RoomRow& room : visible) out.push_back(RoomWithMembers{room, byRoom.take(room.id)});
    return out;
}

QCoro::Task<std::vector<RoomWithMembers>> ChatDatabase::usersRoomsMembers() {
    return read([](SqlConnection& c) { return usersRoomsMembers(c); });
}

Subscription ChatDatabase::watchUsersRoomsMembers(std::function<void(const std::vector<RoomWithMembers>&)> onData,
                                                  std::function<void(std::exception_ptr)> onError) {
    return watch<std::vector<RoomWithMembers>>({users().tableName(), rooms().tableName(), roomMembers().tableName()},
                                               [](SqlConnection& c) { return usersRoomsMembers(c); }, std::move(onData),
                                               std::move(onError));
}

}  // namespace kesto
