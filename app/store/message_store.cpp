#include "store/message_store.h"

#include <sqlite3.h>

#include "store/chat_database.h"
#include "store/sqlite_error.h"

namespace kesto {

namespace {

MessagesCompanion serverValues(const ChatMessage& m) {
    MessagesCompanion c;
    c.id = std::optional<QString>(m.id);
    c.roomId = m.roomId;
    c.seq = std::optional<std::int64_t>(m.seq);
    c.senderId = m.senderId;
    c.kind = m.kind;
    c.body = m.deleted ? std::nullopt : m.body;
    c.fileJson = (m.deleted || !m.file) ? std::nullopt : std::optional<QString>(QString::fromUtf8(json::dump(m.file->toJson())));
    c.replyToId = m.replyToId;
    c.mentionsJson = jsonTextArray(m.mentions);
    c.deleted = m.deleted;
    c.createdAt = m.createdAt;
    c.status = QStringLiteral("sent");
    c.unreadCount = m.unreadCount;
    return c;
}

}  // namespace

void MessageStore::saveServerMessages(ChatDatabase& db, const std::vector<ChatMessage>& messages) {
    if (messages.empty()) return;
    const QString byClientId = QStringLiteral("client_id = ?");
    db.transaction([&] {
        for (const ChatMessage& m : messages) {
            MessagesCompanion values = serverValues(m);
            const ColumnMap columns = companionColumns(values);
            std::int64_t changed = 0;
            try {
                changed = db.update(db.messages(), columns, byClientId, {m.clientId});
            } catch (const SqliteError& e) {
                if (e.extendedCode() != SQLITE_CONSTRAINT_UNIQUE) throw;
                // The server's id already sits on another row (a copy stored under another
                // client id): that copy gives way, or the whole page would fail on every try.
                db.execute(QStringLiteral("DELETE FROM messages WHERE id = ? AND client_id != ?"), {m.id, m.clientId},
                           {db.messages().tableName()});
                changed = db.update(db.messages(), columns, byClientId, {m.clientId});
            }
            if (changed > 0) continue;
            values.clientId = m.clientId;
            const ColumnMap withClientId = companionColumns(values);
            if (db.update(db.messages(), withClientId, QStringLiteral("id = ?"), {m.id}) > 0) continue;
            db.insert(db.messages(), withClientId);
        }
    });
}

void MessageStore::markDeleted(ChatDatabase& db, const std::vector<QString>& ids) {
    if (ids.empty()) return;
    MessagesCompanion c;
    c.body = std::optional<QString>();
    c.fileJson = std::optional<QString>();
    c.deleted = true;
    db.update(db.messages(), companionColumns(c), QStringLiteral("id IN (SELECT value FROM json_each(?))"), {jsonTextArray(ids)});
}

std::vector<MessageRow> MessageStore::pendingMessages(ChatDatabase& db) {
    return readRows<MessageRow>(
        db.select(QStringLiteral("SELECT * FROM messages WHERE status = ? ORDER BY local_id ASC"), {QStringLiteral("sending")}));
}

}  // namespace kesto
