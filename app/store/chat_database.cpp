#include "store/chat_database.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <set>

#include "core/helpers.h"

#include <QHash>

#include <sqlite3.h>

#include "store/chat_queries.h"
#include "store/search_grams.h"
#include "store/sqlite_error.h"
#include "store/user_store.h"
#include "core/clock.h"

namespace kesto {

namespace {

// Every connection knows the short texts' tokenizer before its index is touched. Its page cache
// is 512 KiB instead of SQLite's 2 MB: the lists are kept on the worker and read again only where
// a commit changed them, so a bigger cache bought no speed, only resident memory. Commits go to a
// write-ahead log: one flush each, where the rollback journal took four and a file made and deleted.
// A connection opened while the last one still closes (a sign-in right after a sign-out) waits for
// the close to fold the log back instead of failing as locked.
std::function<void(sqlite3*)> withConnectionSetup(std::function<void(sqlite3*)> setup) {
    return [setup = std::move(setup)](sqlite3* connection) {
        if (setup) setup(connection);
        for (const char* pragma : {"PRAGMA busy_timeout = 5000", "PRAGMA cache_size = -512", "PRAGMA journal_mode = WAL"})
            if (sqlite3_exec(connection, pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
                throw SqliteError(sqlite3_extended_errcode(connection), QString::fromUtf8(sqlite3_errmsg(connection)));
        registerSearchGrams(connection);
    };
}

}  // namespace

ChatDatabase::ChatDatabase(QString path, std::function<void(sqlite3*)> setup)
    : SqlDatabase(Options{std::move(path), withConnectionSetup(std::move(setup)), kChatSchemaVersion, createChatSchema,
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
                  {SqlValue(systemClock()->now())});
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

namespace {

// SQLite orders text by its UTF-8 bytes, which is code point order; UTF-16 units differ from it
// only where a surrogate meets a unit from U+E000 on, so surrogates are moved above those.
int compareCodePoints(const QString& a, const QString& b) {
    const auto rank = [](char16_t u) -> std::uint32_t {
        if (u >= 0xE000) return u - 0x800u;
        if (u >= 0xD800) return u + 0x2000u;
        return u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x != y) return rank(x) < rank(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QString rowidArray(const std::set<std::int64_t>& ids) {
    QString out = QStringLiteral("[");
    for (std::int64_t id : ids) {
        if (out.size() > 1) out += QLatin1Char(',');
        out += QString::number(id);
    }
    return out + QLatin1Char(']');
}

QString idArray(const QSet<QString>& ids) { return jsonTextArray(std::vector<QString>(ids.begin(), ids.end())); }

// Past this many changed rooms one read of the whole list is cheaper than reading them by key.
constexpr qsizetype kRoomsReadByKey = 100;

struct ListedMembers {
    QHash<QString, std::vector<UserRow>> byRoom;
    std::vector<std::pair<std::int64_t, QString>> memberRows;  // row id, room
    std::vector<std::pair<std::int64_t, QString>> userRows;    // row id, user
};

// The members (with their users, by name) of the rooms in `roomIds`, or of every room.
ListedMembers readMembers(SqlConnection& c, const QSet<QString>* roomIds) {
    const TableInfo& members = schema::roomMembers();
    const TableInfo& users = schema::users();
    QString sql = QStringLiteral("SELECT room_members.rowid, users.rowid, ") + members.prefixedSelectList() +
                  QStringLiteral(", ") + users.prefixedSelectList() +
                  QStringLiteral(" FROM room_members INNER JOIN users ON users.id = room_members.user_id");
    SqlArgs args;
    if (roomIds) {
        sql += QStringLiteral(" WHERE room_members.room_id IN (SELECT value FROM json_each(?))");
        args.push_back(idArray(*roomIds));
    }
    const SqlResult pairs = c.select(sql + QStringLiteral(" ORDER BY users.name ASC, users.id ASC"), args);
    const std::vector<RoomMemberRow> memberRows = readRows<RoomMemberRow>(pairs, members.actualName());
    std::vector<UserRow> userRows = readRows<UserRow>(pairs, users.actualName());
    ListedMembers out;
    out.memberRows.reserve(memberRows.size());
    out.userRows.reserve(memberRows.size());
    for (std::size_t i = 0; i < memberRows.size(); ++i) {
        out.memberRows.emplace_back(pairs.at(i, 0).toInteger(), memberRows[i].roomId);
        out.userRows.emplace_back(pairs.at(i, 1).toInteger(), userRows[i].id);
        out.byRoom[memberRows[i].roomId].push_back(std::move(userRows[i]));
    }
    return out;
}

struct ListedRoom {
    std::int64_t rowid = 0;
    RoomRow row;
};

// The visible rooms among `roomIds` (or all of them), in list order.
std::vector<ListedRoom> readVisibleRooms(SqlConnection& c, const QSet<QString>* roomIds) {
    QString sql = QStringLiteral("SELECT rowid AS listed_rowid, * FROM rooms WHERE hidden = ?");
    SqlArgs args{false};
    if (roomIds) {
        sql += QStringLiteral(" AND id IN (SELECT value FROM json_each(?))");
        args.push_back(idArray(*roomIds));
    }
    const SqlResult result = c.select(sql + QStringLiteral(" ORDER BY ") + roomListOrder(), args);
    std::vector<RoomRow> rows = readRows<RoomRow>(result);
    std::vector<ListedRoom> out;
    out.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) out.push_back({result.at(i, 0).toInteger(), std::move(rows[i])});
    return out;
}

// The ids of the rooms whose listed row a commit may have changed; none when it cannot tell.
std::optional<QSet<QString>> touchedRooms(SqlConnection& c, const RoomListWindow& w, const CommitReport& changed) {
    QSet<QString> rooms;
    const auto rowsOf = [&](const TableInfo& t) -> std::optional<const TableChange*> {
        const auto it = changed.tables.find(t.tableName());
        if (it == changed.tables.end()) return nullptr;
        if (it->second.allRows) return std::nullopt;
        return &it->second;
    };
    const std::optional<const TableChange*> roomRows = rowsOf(schema::rooms());
    const std::optional<const TableChange*> memberRows = rowsOf(schema::roomMembers());
    const std::optional<const TableChange*> userRows = rowsOf(schema::users());
    if (!roomRows || !memberRows || !userRows) return std::nullopt;
    // A row id names the row now and, when it was deleted or reused, the one the list held.
    if (const TableChange* t = *roomRows; t && !t->rowIds.empty()) {
        for (std::int64_t id : t->rowIds)
            if (const auto held = w.roomOfRowid.constFind(id); held != w.roomOfRowid.cend()) rooms.insert(*held);
        const SqlResult r = c.select(QStringLiteral("SELECT id FROM rooms WHERE rowid IN (SELECT value FROM json_each(?))"),
                                     {rowidArray(t->rowIds)});
        for (std::size_t i = 0; i < r.size(); ++i) rooms.insert(r.at(i, 0).toText());
    }
    if (const TableChange* t = *memberRows; t && !t->rowIds.empty()) {
        for (std::int64_t id : t->rowIds)
            if (const auto held = w.memberRoomOfRowid.constFind(id); held != w.memberRoomOfRowid.cend()) rooms.insert(*held);
        const SqlResult r = c.select(
            QStringLiteral("SELECT room_id FROM room_members WHERE rowid IN (SELECT value FROM json_each(?))"), {rowidArray(t->rowIds)});
        for (std::size_t i = 0; i < r.size(); ++i) rooms.insert(r.at(i, 0).toText());
    }
    if (const TableChange* t = *userRows; t && !t->rowIds.empty()) {
        QSet<QString> users;
        for (std::int64_t id : t->rowIds)
            if (const auto held = w.userOfRowid.constFind(id); held != w.userOfRowid.cend()) users.insert(*held);
        const SqlResult r = c.select(QStringLiteral("SELECT id FROM users WHERE rowid IN (SELECT value FROM json_each(?))"),
                                     {rowidArray(t->rowIds)});
        for (std::size_t i = 0; i < r.size(); ++i) users.insert(r.at(i, 0).toText());
        // A user's rows show in every room they belong to.
        const SqlResult in = c.select(
            QStringLiteral("SELECT DISTINCT room_id FROM room_members WHERE user_id IN (SELECT value FROM json_each(?))"),
            {idArray(users)});
        for (std::size_t i = 0; i < in.size(); ++i) rooms.insert(in.at(i, 0).toText());
    }
    return rooms;
}

void noteListed(RoomListWindow& w, const std::vector<ListedRoom>& rooms, const ListedMembers& members,
                const QSet<QString>& listed) {
    for (const ListedRoom& r : rooms) w.roomOfRowid.insert(r.rowid, r.row.id);
    for (const auto& [rowid, room] : members.memberRows)
        if (listed.contains(room)) w.memberRoomOfRowid.insert(rowid, room);
    for (const auto& [rowid, user] : members.userRows) w.userOfRowid.insert(rowid, user);
}

using HeldRooms = QHash<QString, const RoomList::Row*>;

// The room as the list holds it: the held row when nothing in it changed, else a new one.
RoomList::Row shareRoom(RoomWithMembers fresh, const HeldRooms& held, bool& same) {
    const RoomList::Row* old = held.value(fresh.room.id);
    if (old && **old == fresh) return *old;
    same = false;
    return std::make_shared<const RoomWithMembers>(std::move(fresh));
}

RoomList readWholeList(SqlConnection& c, RoomListWindow& w) {
    const std::vector<ListedRoom> rooms = readVisibleRooms(c, nullptr);
    ListedMembers members = readMembers(c, nullptr);
    HeldRooms held;
    held.reserve(qsizetype(w.rooms.size()));
    for (const RoomList::Row& r : w.rooms.shared()) held.insert(r->room.id, &r);
    bool same = rooms.size() == w.rooms.size();
    RoomList::Rows out;
    out.reserve(rooms.size());
    QSet<QString> listed;
    listed.reserve(qsizetype(rooms.size()));
    for (const ListedRoom& r : rooms) {
        listed.insert(r.row.id);
        RoomList::Row row = shareRoom(RoomWithMembers{r.row, members.byRoom.take(r.row.id)}, held, same);
        same = same && row == w.rooms.sharedAt(out.size());
        out.push_back(std::move(row));
    }
    w.roomOfRowid.clear();
    w.memberRoomOfRowid.clear();
    w.userOfRowid.clear();
    noteListed(w, rooms, members, listed);
    if (!same) w.rooms = RoomList(std::move(out));
    return w.rooms;
}

}  // namespace

bool roomListBefore(const RoomRow& a, const RoomRow& b) {
    if (a.pinned != b.pinned) return a.pinned;
    const std::optional<QDateTime>& atA = a.lastMessageAt ? a.lastMessageAt : a.firstSeenAt;
    const std::optional<QDateTime>& atB = b.lastMessageAt ? b.lastMessageAt : b.firstSeenAt;
    if (atA.has_value() != atB.has_value()) return atA.has_value();
    if (atA && *atA != *atB) return *atA > *atB;
    return compareCodePoints(a.id, b.id) < 0;
}

RoomList ChatDatabase::roomListAfter(SqlConnection& c, RoomListWindow& w, const CommitReport* changed) {
    std::optional<QSet<QString>> touched;
    if (changed) touched = touchedRooms(c, w, *changed);
    if (!touched || touched->size() > kRoomsReadByKey) return readWholeList(c, w);
    if (touched->isEmpty()) return w.rooms;
    const std::vector<ListedRoom> rooms = readVisibleRooms(c, &*touched);
    ListedMembers members = readMembers(c, &*touched);

    // The touched rooms leave the list; their stored state (while visible) comes back in order.
    HeldRooms held;
    RoomList::Rows kept;
    kept.reserve(w.rooms.size() + rooms.size());
    for (const RoomList::Row& r : w.rooms.shared()) {
        if (touched->contains(r->room.id)) held.insert(r->room.id, &r);
        else kept.push_back(r);
    }
    bool same = held.size() == qsizetype(rooms.size());
    RoomList::Rows fresh;
    fresh.reserve(rooms.size());
    QSet<QString> listed;
    for (const ListedRoom& r : rooms) {
        listed.insert(r.row.id);
        fresh.push_back(shareRoom(RoomWithMembers{r.row, members.byRoom.take(r.row.id)}, held, same));
    }

    // The row ids of the touched rooms are noted anew.
    w.roomOfRowid.removeIf([&](const auto& e) { return touched->contains(e.value()); });
    w.memberRoomOfRowid.removeIf([&](const auto& e) { return touched->contains(e.value()); });
    noteListed(w, rooms, members, listed);
    if (same) return w.rooms;

    std::sort(fresh.begin(), fresh.end(), [](const RoomList::Row& a, const RoomList::Row& b) {
        return roomListBefore(a->room, b->room);
    });
    RoomList::Rows out;
    out.reserve(kept.size() + fresh.size());
    std::merge(kept.begin(), kept.end(), fresh.begin(), fresh.end(), std::back_inserter(out),
               [](const RoomList::Row& a, const RoomList::Row& b) { return roomListBefore(a->room, b->room); });
    w.rooms = RoomList(std::move(out));
    return w.rooms;
}

RoomList ChatDatabase::usersRoomsMembers(SqlConnection& c) {
    RoomListWindow w;
    return readWholeList(c, w);
}

QCoro::Task<RoomList> ChatDatabase::usersRoomsMembers() {
    return read([](SqlConnection& c) { return usersRoomsMembers(c); });
}

Subscription ChatDatabase::watchUsersRoomsMembers(std::function<void(const RoomList&)> onData,
                                                  std::function<void(std::exception_ptr)> onError) {
    // The window the watch last gave, kept on the worker: each run reads only the changed rooms.
    auto window = std::make_shared<RoomListWindow>();
    return watchChanges<RoomList>({users().tableName(), rooms().tableName(), roomMembers().tableName()},
                                  [window](SqlConnection& c, const CommitReport* changed) {
                                      try {
                                          return roomListAfter(c, *window, changed);
                                      } catch (...) {
                                          *window = RoomListWindow();  // the next run reads everything
                                          throw;
                                      }
                                  },
                                  std::move(onData), std::move(onError));
}

}  // namespace kesto
