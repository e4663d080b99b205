/*
 * Stores what is known of each chat room: its details, members, preview, sync cursors and unread
 * count. Where a method has two forms, the one taking the database hands the work to the one
 * taking the connection, as a read, a write or a transaction. Several sources write the same row,
 * so sequence numbers are mostly raised with MAX, and last_seq decides whether the preview may be
 * replaced. Raw statements name the tables they change, which is what watchers such as the total
 * unread count depend on.
 */
#include "store/room_store.h"

#include "store/chat_database.h"
#include "store/user_store.h"
#include "core/clock.h"

namespace kesto {

std::optional<RoomRow> RoomStore::findRoom(SqlConnection& c, const QString& roomId) {
    auto rows = readRows<RoomRow>(c.select(QStringLiteral("SELECT * FROM rooms WHERE id = ?"), {roomId}));
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// The columns are read by position, so the order in the SELECT has to match both the indexes below
// and the order of the fields in Counters.
std::map<QString, RoomStore::Counters> RoomStore::roomCounters(SqlConnection& c) {
    const SqlResult r = c.select(QStringLiteral("SELECT id, synced_seq, change_seq, unread_count FROM rooms"));
    std::map<QString, Counters> out;
    for (std::size_t i = 0; i < r.size(); ++i)
        out.emplace(r.at(i, 0).toText(), Counters{r.at(i, 1).toInteger(), r.at(i, 2).toInteger(), r.at(i, 3).toInteger()});
    return out;
}

QCoro::Task<std::optional<RoomRow>> RoomStore::findRoom(ChatDatabase& db, QString roomId) {
    return db.read([roomId](SqlConnection& c) { return findRoom(c, roomId); });
}

// Each cursor rises on its own, so pages applied twice or out of order do no harm: stored 10 and 4
// with a call for 8 and 6 become 10 and 6. A room that is not stored is not created.
void RoomStore::advanceSyncCursor(SqlConnection& c, const QString& roomId, std::int64_t seq, std::int64_t changeSeq) {
    c.execute(QStringLiteral("UPDATE rooms SET synced_seq = MAX(synced_seq, ?), change_seq = MAX(change_seq, ?) WHERE id = ?"),
              {seq, changeSeq, roomId}, {schema::rooms().tableName()});
}

void RoomStore::followServerSeq(SqlConnection& c, const QString& roomId, std::int64_t lastSeq) {
    // The stored copies cannot be matched to the server's new numbers: the room is fetched again
    // from the start; messages not yet sent stay.
    c.execute(QStringLiteral("DELETE FROM messages WHERE room_id = ? AND status NOT IN ('sending', 'failed')"), {roomId},
              {schema::messages().tableName()});
    // last_seq and the user's mark have to come down too. With last_seq 50, mark 48 and a server
    // at 20, both become 20; a mark of 12 stays 12. Left at 50, last_seq would make
    // refreshRoomPreview refuse every message up to 49, and a mark of 48 would make markMyRead
    // count new messages from 21 on as read.
    c.execute(QStringLiteral("UPDATE rooms SET synced_seq = 0, change_seq = 0, last_seq = MIN(last_seq, ?),"
                             " my_last_read_seq = MIN(my_last_read_seq, ?) WHERE id = ?"),
              {lastSeq, lastSeq, roomId}, {schema::rooms().tableName()});
}

QCoro::Task<void> RoomStore::advanceSyncCursor(ChatDatabase& db, QString roomId, std::int64_t seq, std::int64_t changeSeq) {
    return db.write([roomId, seq, changeSeq](SqlConnection& c) { advanceSyncCursor(c, roomId, seq, changeSeq); });
}

void RoomStore::insertGapNotice(SqlConnection& c, const QString& roomId, std::int64_t seq) {
    // The client id is built from room and seq alone, so the same gap always gives the same id:
    // room "r1" at 42 gives "notice:r1:42". That is what lets the insert below ignore a second
    // notice for one gap.
    const QString clientId = QStringLiteral("notice:") + roomId + QLatin1Char(':') + QString::number(seq);
    const MessagesCompanion notice =
        MessagesCompanion::insert(roomId, clientId, QStringLiteral("system"), QStringLiteral("notice"),
                                  systemClock()->now(), std::optional<std::int64_t>(seq),
                                  std::optional<QString>(kGapNoticeText));
    c.insertOrIgnore(schema::messages(), companionColumns(notice), {QStringLiteral("client_id")});
}

QCoro::Task<void> RoomStore::insertGapNotice(ChatDatabase& db, QString roomId, std::int64_t seq) {
    return db.write([roomId, seq](SqlConnection& c) { insertGapNotice(c, roomId, seq); });
}

QCoro::Task<void> RoomStore::hideRoom(ChatDatabase& db, QString roomId, std::function<void(std::exception_ptr)> reportError) {
    auto hide = [roomId](SqlConnection& c) {
        RoomsCompanion row;
        row.hidden = true;
        c.update(schema::rooms(), companionColumns(row), QStringLiteral("id = ?"), {roomId});
    };
    try {
        // Awaited here rather than returned, so that a failure on the worker is thrown inside this
        // try. The caller's task then ends normally, and the failure reaches only `reportError`;
        // without one it is dropped.
        co_await db.write(std::move(hide));
    } catch (...) {
        if (reportError) reportError(std::current_exception());
    }
}

QCoro::Task<void> RoomStore::setRoomPrefs(ChatDatabase& db, QString roomId, std::optional<bool> pinned, std::optional<bool> muted) {
    return db.write([roomId, pinned, muted](SqlConnection& c) {
        RoomsCompanion row;
        // An empty flag is not assigned, so a call that only mutes the room does not touch its
        // pinned state.
        if (pinned) row.pinned = *pinned;
        if (muted) row.muted = *muted;
        c.update(schema::rooms(), companionColumns(row), QStringLiteral("id = ?"), {roomId});
    });
}

// The message has to be stored before this call. last_seq is raised first, and the refresh then
// compares the newest stored message with it: with last_seq 10 and message 12 stored, both are 12
// and the preview changes. Were 12 not stored yet, 10 would be below 12 and the old preview would
// stay. A hidden room is shown again.
void RoomStore::noteMessageArrived(SqlConnection& c, const ChatMessage& message) {
    c.transaction([&] {
        c.execute(QStringLiteral("UPDATE rooms SET last_seq = MAX(last_seq, ?), hidden = 0 WHERE id = ?"),
                  {message.seq, message.roomId}, {schema::rooms().tableName()});
        refreshRoomPreview(c, message.roomId);
    });
}

QCoro::Task<void> RoomStore::noteMessageArrived(ChatDatabase& db, ChatMessage message) {
    return db.transaction([message](SqlConnection& c) { noteMessageArrived(c, message); });
}

void RoomStore::refreshRoomPreview(SqlConnection& c, const QString& roomId) {
    c.transaction([&] {
        const auto room = findRoom(c, roomId);
        if (!room) return;
        // Only rows with a seq are asked for, which lets the check below read it without testing.
        // Gap notices carry a seq as well and are left out by kind, so they never become the
        // preview. A newest row equal to last_seq passes the check, so calling again picks up a
        // change to that row.
        const auto newest = readRows<MessageRow>(
            c.select(QStringLiteral("SELECT * FROM messages WHERE room_id = ? AND seq IS NOT NULL AND NOT (kind = ?)"
                                    " ORDER BY seq DESC LIMIT 1"),
                     {roomId, QStringLiteral("notice")}));
        // Never back to an older message while newer ones are known but not stored.
        if (newest.empty() || *newest.front().seq < room->lastSeq) return;
        RoomsCompanion row;
        row.lastMessageAt = std::optional<QDateTime>(newest.front().createdAt);
        row.lastMessagePreview = std::optional<QString>(newest.front().toChatMessage().previewText());
        c.update(schema::rooms(), companionColumns(row), QStringLiteral("id = ?"), {roomId});
    });
}

QCoro::Task<void> RoomStore::refreshRoomPreview(ChatDatabase& db, QString roomId) {
    return db.transaction([roomId](SqlConnection& c) { refreshRoomPreview(c, roomId); });
}

// The two updates together cover every stored room: with a, b and c stored and a and c listed, b
// is hidden and the others are shown. An empty list hides them all. Listed ids that are not stored
// add no row.
void RoomStore::setListedRooms(SqlConnection& c, const std::vector<QString>& roomIds) {
    const QString ids = jsonTextArray(roomIds);
    c.transaction([&] {
        RoomsCompanion shown;
        shown.hidden = false;
        c.update(schema::rooms(), companionColumns(shown), QStringLiteral("id IN (SELECT value FROM json_each(?))"), {ids});
        RoomsCompanion hidden;
        hidden.hidden = true;
        c.update(schema::rooms(), companionColumns(hidden), QStringLiteral("id NOT IN (SELECT value FROM json_each(?))"), {ids});
    });
}

QCoro::Task<void> RoomStore::setListedRooms(ChatDatabase& db, std::vector<QString> roomIds) {
    return db.transaction([roomIds](SqlConnection& c) { setListedRooms(c, roomIds); });
}

// A room that is not stored and a room without stored members both give an empty set.
std::set<QString> RoomStore::memberIds(SqlConnection& c, const QString& roomId) {
    const SqlResult r = c.select(QStringLiteral("SELECT user_id FROM room_members WHERE room_id = ?"), {roomId});
    std::set<QString> out;
    for (std::size_t i = 0; i < r.size(); ++i) out.insert(r.at(i, 0).toText());
    return out;
}

QCoro::Task<std::set<QString>> RoomStore::memberIds(ChatDatabase& db, QString roomId) {
    return db.read([roomId](SqlConnection& c) { return memberIds(c, roomId); });
}

void RoomStore::saveRoomDetail(SqlConnection& c, const RoomDetail& d) {
    c.transaction([&] {
        // The insert only matters for a new room; for a stored one it is ignored and the update
        // below brings the values in. That update leaves the unread count, pinned and muted flags
        // and sync cursors alone, and keeps the higher last_seq: 12 stored by a newer message
        // survives a detail that says 10.
        const RoomsCompanion row = RoomsCompanion::insert(d.id, d.type, d.lastSeq, d.name, d.ownerId, d.departmentId,
                                                          std::optional<QDateTime>(systemClock()->now()));
        c.insertOrIgnore(schema::rooms(), companionColumns(row), {QStringLiteral("id")});
        c.execute(QStringLiteral("UPDATE rooms SET type = ?, name = ?, owner_id = ?, department_id = ?, pinned_message_json = ?,"
                                 " last_seq = MAX(last_seq, ?), hidden = 0 WHERE id = ?"),
                  {d.type, d.name, d.ownerId, d.departmentId, pinnedMessageJsonText(d.pinnedMessage), d.lastSeq, d.id},
                  {schema::rooms().tableName()});
        ChatDatabase::setRoomMembers(c, d.id, d.members);
    });
}

QCoro::Task<void> RoomStore::saveRoomDetail(ChatDatabase& db, RoomDetail detail) {
    return db.transaction([detail](SqlConnection& c) { saveRoomDetail(c, detail); });
}

void RoomStore::saveRoomSummaries(SqlConnection& c, const std::vector<RoomSummary>& summaries) {
    // The columns that a summary overwrites in a stored room. synced_seq, change_seq,
    // my_last_read_seq and hidden are not among them, so a refreshed list neither restarts the
    // sync nor shows a hidden room; showing and hiding is the work of setListedRooms.
    static const std::vector<QString> updated{
        QStringLiteral("type"),          QStringLiteral("name"),
        QStringLiteral("owner_id"),      QStringLiteral("last_seq"),
        QStringLiteral("unread_count"),  QStringLiteral("pinned"),
        QStringLiteral("muted"),         QStringLiteral("last_message_at"),
        QStringLiteral("last_message_preview"), QStringLiteral("department_id"),
        QStringLiteral("pinned_message_json")};
    c.transaction([&] {
        // A user is in many rooms of one list: stored once (the last copy in the list wins, as
        // when each room stored its own), and a room's members are rewritten only when they changed.
        std::vector<Person> users;
        // Maps a user's id to the position in `users`. For A, B and then a later copy of A, the
        // third emplace finds position 0 and the copy replaces the first there, leaving two users.
        std::map<QString, std::size_t> userAt;
        for (const RoomSummary& s : summaries)
            for (const Person& p : s.room.members) {
                auto [it, fresh] = userAt.emplace(p.id, users.size());
                if (fresh) users.push_back(p);
                else users[it->second] = p;
            }
        UserStore::upsertUsers(c, users);
        std::map<QString, std::set<QString>> storedMembers;
        // One query fetches the members of all rooms, instead of one query for each summary in the
        // loop.
        const SqlResult m = c.select(QStringLiteral("SELECT room_id, user_id FROM room_members"));
        for (std::size_t i = 0; i < m.size(); ++i) storedMembers[m.at(i, 0).toText()].insert(m.at(i, 1).toText());
        for (const RoomSummary& s : summaries) {
            const RoomDetail& d = s.room;
            RoomsCompanion row = RoomsCompanion::insert(d.id, d.type, d.lastSeq, d.name, d.ownerId, d.departmentId,
                                                        std::optional<QDateTime>(systemClock()->now()));
            row.unreadCount = s.unreadCount;
            row.pinned = s.pinned;
            row.muted = s.muted;
            // A summary without a last message assigns empty values, so an old time and preview do
            // not linger in the row.
            row.lastMessageAt = s.lastMessage ? std::optional<QDateTime>(s.lastMessage->createdAt) : std::nullopt;
            row.lastMessagePreview = s.lastMessage ? std::optional<QString>(s.lastMessage->previewText()) : std::nullopt;
            row.pinnedMessageJson = pinnedMessageJsonText(d.pinnedMessage);
            c.upsert(schema::rooms(), companionColumns(row), {QStringLiteral("id")}, updated);
            if (d.members.empty()) continue;  // an empty list leaves the members as they are
            std::vector<QString> ids;
            ids.reserve(d.members.size());
            for (const Person& p : d.members) ids.push_back(p.id);
            const auto known = storedMembers.find(d.id);
            // Compared as sets, so order and repeated ids do not count: stored a and b match a
            // list of b, a. A member's changed name is not lost by skipping here, since the users
            // were stored above.
            if (known != storedMembers.end() && known->second == std::set<QString>(ids.begin(), ids.end())) continue;
            ChatDatabase::setRoomMemberIds(c, d.id, ids);
        }
    });
}

QCoro::Task<void> RoomStore::saveRoomSummaries(ChatDatabase& db, std::vector<RoomSummary> summaries) {
    return db.transaction([summaries = std::move(summaries)](SqlConnection& c) { saveRoomSummaries(c, summaries); });
}

void RoomStore::clearPinnedMessage(SqlConnection& c, const QString& roomId) {
    RoomsCompanion row;
    // Assigned on purpose even though it is empty: an assigned empty text clears the column, while
    // members left unassigned stay out of the update.
    row.pinnedMessageJson = std::optional<QString>();
    c.update(schema::rooms(), companionColumns(row), QStringLiteral("id = ?"), {roomId});
}

QCoro::Task<void> RoomStore::clearPinnedMessage(ChatDatabase& db, QString roomId) {
    return db.write([roomId](SqlConnection& c) { clearPinnedMessage(c, roomId); });
}

std::int64_t RoomStore::totalUnread(SqlConnection& c) {
    const SqlResult r =
        c.select(QStringLiteral("SELECT SUM(unread_count) FROM rooms WHERE hidden = ? AND muted = ?"), {false, false});
    // SUM over no rows is null in SQL, which happens when every room is hidden or muted or none is
    // stored; that reads as 0.
    return r.at(0, 0).isNull() ? 0 : r.at(0, 0).toInteger();
}

QCoro::Task<std::int64_t> RoomStore::totalUnread(ChatDatabase& db) {
    return db.read([](SqlConnection& c) { return totalUnread(c); });
}

// The total comes from the rooms table alone, so watching that table is enough. It relies on
// writers of unread_count naming rooms as changed, as markMyRead does.
Subscription RoomStore::watchTotalUnread(ChatDatabase& db, std::function<void(const std::int64_t&)> onData,
                                         std::function<void(std::exception_ptr)> onError) {
    return db.watch<std::int64_t>({db.rooms().tableName()}, [](SqlConnection& c) { return totalUnread(c); }, std::move(onData),
                                  std::move(onError));
}

}  // namespace kesto
