#include "store/room_store.h"

#include "store/chat_database.h"

namespace kesto {

std::optional<RoomRow> RoomStore::findRoom(ChatDatabase& db, const QString& roomId) {
    auto rows = readRows<RoomRow>(db.select(QStringLiteral("SELECT * FROM rooms WHERE id = ?"), {roomId}));
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

void RoomStore::advanceSyncCursor(ChatDatabase& db, const QString& roomId, std::int64_t seq, std::int64_t changeSeq) {
    db.execute(QStringLiteral("UPDATE rooms SET synced_seq = MAX(synced_seq, ?), change_seq = MAX(change_seq, ?) WHERE id = ?"),
               {seq, changeSeq, roomId}, {db.rooms().tableName()});
}

void RoomStore::insertGapNotice(ChatDatabase& db, const QString& roomId, std::int64_t seq) {
    const QString clientId = QStringLiteral("notice:") + roomId + QLatin1Char(':') + QString::number(seq);
    const MessagesCompanion notice =
        MessagesCompanion::insert(roomId, clientId, QStringLiteral("system"), QStringLiteral("notice"),
                                  QDateTime::currentDateTimeUtc(), std::optional<std::int64_t>(seq),
                                  std::optional<QString>(kGapNoticeText));
    db.insertOrIgnore(db.messages(), companionColumns(notice), {QStringLiteral("client_id")});
}

void RoomStore::hideRoom(ChatDatabase& db, const QString& roomId, const std::function<void(std::exception_ptr)>& reportError) {
    try {
        RoomsCompanion c;
        c.hidden = true;
        db.update(db.rooms(), companionColumns(c), QStringLiteral("id = ?"), {roomId});
    } catch (...) {
        if (reportError) reportError(std::current_exception());
    }
}

void RoomStore::setRoomPrefs(ChatDatabase& db, const QString& roomId, std::optional<bool> pinned, std::optional<bool> muted) {
    RoomsCompanion c;
    if (pinned) c.pinned = *pinned;
    if (muted) c.muted = *muted;
    db.update(db.rooms(), companionColumns(c), QStringLiteral("id = ?"), {roomId});
}

void RoomStore::noteMessageArrived(ChatDatabase& db, const ChatMessage& message) {
    db.transaction([&] {
        db.execute(QStringLiteral("UPDATE rooms SET last_seq = MAX(last_seq, ?), hidden = 0 WHERE id = ?"),
                   {message.seq, message.roomId}, {db.rooms().tableName()});
        refreshRoomSummary(db, message.roomId);
    });
}

void RoomStore::refreshRoomSummary(ChatDatabase& db, const QString& roomId) {
    db.transaction([&] {
        const auto room = findRoom(db, roomId);
        if (!room) return;
        const auto newest = readRows<MessageRow>(
            db.select(QStringLiteral("SELECT * FROM messages WHERE room_id = ? AND seq IS NOT NULL AND NOT (kind = ?)"
                                     " ORDER BY seq DESC LIMIT 1"),
                      {roomId, QStringLiteral("notice")}));
        // Never back to an older message while newer ones are known but not stored.
        if (newest.empty() || *newest.front().seq < room->lastSeq) return;
        RoomsCompanion c;
        c.lastMessageAt = std::optional<QDateTime>(newest.front().createdAt);
        c.lastMessagePreview = std::optional<QString>(newest.front().toChatMessage().previewText());
        db.update(db.rooms(), companionColumns(c), QStringLiteral("id = ?"), {roomId});
    });
}

void RoomStore::setVisibleRooms(ChatDatabase& db, const std::vector<QString>& roomIds) {
    const QString ids = jsonTextArray(roomIds);
    db.transaction([&] {
        RoomsCompanion shown;
        shown.hidden = false;
        db.update(db.rooms(), companionColumns(shown), QStringLiteral("id IN (SELECT value FROM json_each(?))"), {ids});
        RoomsCompanion hidden;
        hidden.hidden = true;
        db.update(db.rooms(), companionColumns(hidden), QStringLiteral("id NOT IN (SELECT value FROM json_each(?))"), {ids});
    });
}

std::set<QString> RoomStore::memberIds(ChatDatabase& db, const QString& roomId) {
    const SqlResult r = db.select(QStringLiteral("SELECT user_id FROM room_members WHERE room_id = ?"), {roomId});
    std::set<QString> out;
    for (std::size_t i = 0; i < r.size(); ++i) out.insert(r.at(i, 0).toText());
    return out;
}

void RoomStore::saveRoomDetail(ChatDatabase& db, const RoomDetail& d) {
    db.transaction([&] {
        const RoomsCompanion row = RoomsCompanion::insert(d.id, d.type, d.lastSeq, d.name, d.ownerId, d.departmentId,
                                                          std::optional<QDateTime>(QDateTime::currentDateTimeUtc()));
        db.insertOrIgnore(db.rooms(), companionColumns(row), {QStringLiteral("id")});
        db.execute(QStringLiteral("UPDATE rooms SET type = ?, name = ?, owner_id = ?, department_id = ?, pinned_message_json = ?,"
                                  " last_seq = MAX(last_seq, ?), hidden = 0 WHERE id = ?"),
                   {d.type, d.name, d.ownerId, d.departmentId, pinnedMessageJsonText(d.pinnedMessage), d.lastSeq, d.id},
                   {db.rooms().tableName()});
        db.setRoomMembers(d.id, d.members);
    });
}

std::int64_t RoomStore::totalUnread(ChatDatabase& db) {
    const SqlResult r =
        db.select(QStringLiteral("SELECT SUM(unread_count) FROM rooms WHERE hidden = ? AND muted = ?"), {false, false});
    return r.at(0, 0).isNull() ? 0 : r.at(0, 0).toInteger();
}

Subscription RoomStore::watchTotalUnread(ChatDatabase& db, std::function<void(const std::int64_t&)> onData,
                                         std::function<void(std::exception_ptr)> onError) {
    ChatDatabase* target = &db;
    return db.watch<std::int64_t>({db.rooms().tableName()}, [target] { return totalUnread(*target); }, std::move(onData),
                                  std::move(onError));
}

}  // namespace kesto
