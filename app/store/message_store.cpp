#include "store/message_store.h"

#include "store/search_grams.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <iterator>

#include <sqlite3.h>

#include "store/chat_database.h"
#include "store/read_store.h"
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

// The client id a message is stored under when another sender's or room's row holds its own.
QString serverClientId(const ChatMessage& m) { return QStringLiteral("srv:") + m.id; }

}  // namespace

void MessageStore::insertPending(SqlConnection& c, const PendingMessage& p) {
    MessagesCompanion row = MessagesCompanion::insert(
        p.roomId, p.clientId, p.senderId, p.kind, p.createdAt, {}, p.body,
        p.file ? std::optional<QString>(QString::fromUtf8(json::dump(p.file->toJson()))) : std::nullopt, p.replyToId,
        jsonTextArray(p.mentions), QStringLiteral("sending"));
    c.insert(schema::messages(), companionColumns(row));
}

QCoro::Task<void> MessageStore::insertPending(ChatDatabase& db, PendingMessage message) {
    return db.write([message = std::move(message)](SqlConnection& c) { insertPending(c, message); });
}

std::optional<MessageRow> MessageStore::findByClientId(SqlConnection& c, const QString& clientId) {
    auto rows = readRows<MessageRow>(c.select(QStringLiteral("SELECT * FROM messages WHERE client_id = ?"), {clientId}));
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

QCoro::Task<std::optional<MessageRow>> MessageStore::findByClientId(ChatDatabase& db, QString clientId) {
    return db.read([clientId](SqlConnection& c) { return findByClientId(c, clientId); });
}

void MessageStore::setStatusByClientId(SqlConnection& c, const QString& clientId, const QString& status) {
    MessagesCompanion row;
    row.status = status;
    c.update(schema::messages(), companionColumns(row), QStringLiteral("client_id = ?"), {clientId});
}

QCoro::Task<void> MessageStore::setStatusByClientId(ChatDatabase& db, QString clientId, QString status) {
    return db.write([clientId, status](SqlConnection& c) { setStatusByClientId(c, clientId, status); });
}

void MessageStore::deleteFailed(SqlConnection& c, const QString& clientId) {
    c.execute(QStringLiteral("DELETE FROM messages WHERE client_id = ? AND status = ?"), {clientId, QStringLiteral("failed")},
              {schema::messages().tableName()});
}

QCoro::Task<void> MessageStore::deleteFailed(ChatDatabase& db, QString clientId) {
    return db.write([clientId](SqlConnection& c) { deleteFailed(c, clientId); });
}

std::vector<MessageRow> MessageStore::roomMessages(SqlConnection& c, const QString& roomId) {
    return readRows<MessageRow>(c.select(
        QStringLiteral("SELECT * FROM messages WHERE room_id = ? ORDER BY seq IS NULL ASC, seq ASC, local_id ASC"), {roomId}));
}

namespace {

// The order of a room's rows: those with a seq by seq, then the others; local_id breaks ties.
bool comesBefore(const MessageRow& a, const MessageRow& b) {
    if (a.seq.has_value() != b.seq.has_value()) return a.seq.has_value();
    if (a.seq && *a.seq != *b.seq) return *a.seq < *b.seq;
    return a.localId < b.localId;
}

using HeldRows = QHash<std::int64_t, const MessageRows::Row*>;

// The rows as the list holds them: a row equal to the held one with its local id is that same
// object, the others new ones; `same` stays true only when every row was held.
MessageRows::Rows shareRows(std::vector<MessageRow> read, const HeldRows& held, bool& same) {
    MessageRows::Rows out;
    out.reserve(read.size());
    for (MessageRow& r : read) {
        const MessageRows::Row* old = held.value(r.localId);
        if (old && **old == r) {
            out.push_back(*old);
        } else {
            out.push_back(std::make_shared<const MessageRow>(std::move(r)));
            same = false;
        }
    }
    return out;
}

}  // namespace

MessageRows MessageStore::roomMessagesAfter(SqlConnection& c, const QString& roomId, const MessageRows& before,
                                            const CommitReport* changed) {
    const TableChange* rows = nullptr;
    if (changed) {
        const auto it = changed->tables.find(schema::messages().tableName());
        if (it == changed->tables.end()) return before;
        if (!it->second.allRows) rows = &it->second;
    }
    HeldRows held;
    if (!rows) {
        // Everything read again; rows equal to the ones held stay shared.
        held.reserve(qsizetype(before.size()));
        for (const MessageRows::Row& r : before.shared()) held.insert(r->localId, &r);
        bool same = true;
        MessageRows::Rows out = shareRows(roomMessages(c, roomId), held, same);
        if (same && out.size() == before.size()) return before;
        return MessageRows(std::move(out));
    }
    if (rows->rowIds.empty()) return before;
    QString ids = QStringLiteral("[");
    for (std::int64_t id : rows->rowIds) {
        if (ids.size() > 1) ids += QLatin1Char(',');
        ids += QString::number(id);
    }
    ids += QLatin1Char(']');
    std::vector<MessageRow> fresh;
    for (MessageRow& r : readRows<MessageRow>(
             c.select(QStringLiteral("SELECT * FROM messages WHERE local_id IN (SELECT value FROM json_each(?))"), {ids})))
        if (r.roomId == roomId) fresh.push_back(std::move(r));
    // The named rows leave the list; their stored state (when it is still the room's) comes
    // back in order. An unchanged row keeps its shared copy.
    MessageRows::Rows kept;
    kept.reserve(before.size() + fresh.size());
    std::vector<const MessageRows::Row*> left;
    for (const MessageRows::Row& r : before.shared()) {
        if (rows->rowIds.count(r->localId)) left.push_back(&r);
        else kept.push_back(r);
    }
    if (left.empty() && fresh.empty()) return before;
    for (const MessageRows::Row* r : left) held.insert((*r)->localId, r);
    std::sort(fresh.begin(), fresh.end(), comesBefore);
    bool same = left.size() == fresh.size();
    const MessageRows::Rows added = shareRows(std::move(fresh), held, same);
    if (same) return before;
    MessageRows::Rows out;
    out.reserve(kept.size() + added.size());
    std::merge(kept.begin(), kept.end(), added.begin(), added.end(), std::back_inserter(out),
               [](const MessageRows::Row& a, const MessageRows::Row& b) { return comesBefore(*a, *b); });
    return MessageRows(std::move(out));
}

Subscription MessageStore::watchRoomMessages(ChatDatabase& db, QString roomId, std::function<void(const MessageRows&)> onData,
                                             std::function<void(std::exception_ptr)> onError) {
    // The window the watch last gave, kept on the worker: each run reads only what changed.
    auto window = std::make_shared<MessageRows>();
    return db.watchChanges<MessageRows>(
        {db.messages().tableName()},
        [roomId, window](SqlConnection& c, const CommitReport* changed) {
            *window = roomMessagesAfter(c, roomId, *window, changed);
            return *window;
        },
        std::move(onData), std::move(onError));
}

void MessageStore::saveServerMessages(SqlConnection& db, const std::vector<ChatMessage>& messages) {
    if (messages.empty()) return;
    const QString byClientId = QStringLiteral("client_id = ?");
    const TableInfo& table = schema::messages();
    db.transaction([&] {
        // Which client ids and ids are stored already, in one read: an update that can match no
        // row is skipped (it would change nothing), so a new message costs one insert. The sets
        // follow this batch's own writes; a row deleted meanwhile only costs the skipped update.
        std::vector<QString> clientIds, ids;
        for (const ChatMessage& m : messages) {
            clientIds.push_back(m.clientId);
            clientIds.push_back(serverClientId(m));
            ids.push_back(m.id);
        }
        const SqlResult stored = db.select(
            QStringLiteral("SELECT client_id, id, sender_id, room_id FROM messages WHERE client_id IN (SELECT value FROM json_each(?))"
                           " OR id IN (SELECT value FROM json_each(?))"),
            {jsonTextArray(clientIds), jsonTextArray(ids)});
        // Client ids travel in every message: a row is this message's only when its sender and
        // room are the message's, else a peer reusing one of ours would overwrite our row.
        QHash<QString, std::pair<QString, QString>> knownClientIds;
        QSet<QString> knownIds;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            knownClientIds.insert(stored.at(i, 0).toText(), {stored.at(i, 2).toText(), stored.at(i, 3).toText()});
            if (!stored.at(i, 1).isNull()) knownIds.insert(stored.at(i, 1).toText());
        }
        for (const ChatMessage& given : messages) {
            ChatMessage m = given;
            const auto holder = knownClientIds.constFind(m.clientId);
            if (holder != knownClientIds.cend() && *holder != std::pair(m.senderId, m.roomId)) m.clientId = serverClientId(m);
            MessagesCompanion values = serverValues(m);
            if (knownClientIds.contains(m.clientId)) {
                const ColumnMap columns = companionColumns(values);
                std::int64_t changed = 0;
                try {
                    changed = db.update(table, columns, byClientId, {m.clientId});
                } catch (const SqliteError& e) {
                    if (e.extendedCode() != SQLITE_CONSTRAINT_UNIQUE) throw;
                    // The server's id already sits on another row (a copy stored under another
                    // client id): that copy gives way, or the whole page would fail on every try.
                    db.execute(QStringLiteral("DELETE FROM messages WHERE id = ? AND client_id != ?"), {m.id, m.clientId},
                               {table.tableName()});
                    changed = db.update(table, columns, byClientId, {m.clientId});
                }
                if (changed > 0) {
                    knownIds.insert(m.id);
                    continue;
                }
            }
            values.clientId = m.clientId;
            const ColumnMap withClientId = companionColumns(values);
            knownClientIds.insert(m.clientId, {m.senderId, m.roomId});
            if (knownIds.contains(m.id) && db.update(table, withClientId, QStringLiteral("id = ?"), {m.id}) > 0) continue;
            db.insert(table, withClientId);
            knownIds.insert(m.id);
        }
        ReadStore::capUnreadByMarks(db, ids);
    });
}

QCoro::Task<void> MessageStore::saveServerMessages(ChatDatabase& db, std::vector<ChatMessage> messages) {
    return db.transaction([messages = std::move(messages)](SqlConnection& c) { saveServerMessages(c, messages); });
}

void MessageStore::markDeleted(SqlConnection& db, const std::vector<QString>& ids) {
    if (ids.empty()) return;
    MessagesCompanion c;
    c.body = std::optional<QString>();
    c.fileJson = std::optional<QString>();
    c.deleted = true;
    db.update(schema::messages(), companionColumns(c), QStringLiteral("id IN (SELECT value FROM json_each(?))"),
              {jsonTextArray(ids)});
}

QCoro::Task<void> MessageStore::markDeleted(ChatDatabase& db, std::vector<QString> ids) {
    return db.write([ids = std::move(ids)](SqlConnection& c) { markDeleted(c, ids); });
}

std::vector<MessageRow> MessageStore::pendingRows(SqlConnection& c) {
    return readRows<MessageRow>(
        c.select(QStringLiteral("SELECT * FROM messages WHERE status = ? ORDER BY local_id ASC"), {QStringLiteral("sending")}));
}

QCoro::Task<std::vector<MessageRow>> MessageStore::pendingRows(ChatDatabase& db) {
    return db.read([](SqlConnection& c) { return pendingRows(c); });
}

namespace {

// Up to this many index candidates are fetched one by one; past it the room is walked.
constexpr int kIndexLedCandidates = 2000;

std::vector<ChatMessage> toMessages(const SqlResult& result) {
    std::vector<ChatMessage> out;
    out.reserve(result.size());
    for (const MessageRow& row : readRows<MessageRow>(result)) out.push_back(row.toChatMessage());
    return out;
}

}  // namespace

QString escapeLikePattern(const QString& text) {
    // Backslashes first, so that the escapes added for % and _ are not escaped again.
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('%'), QLatin1String("\\%"));
    out.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return out;
}

std::vector<ChatMessage> MessageStore::searchInRoom(SqlConnection& db, const QString& roomId, const QString& text) {
    const QString pattern = QLatin1Char('%') + escapeLikePattern(text) + QLatin1Char('%');
    const QString filters = QStringLiteral(
        "m.room_id = ? AND m.deleted = ? AND m.kind != ? AND m.body LIKE ? ESCAPE '\\'"
        " ORDER BY m.seq DESC, m.local_id DESC LIMIT %1")
                                .arg(kSearchResultLimit);
    const SqlArgs filterArgs{roomId, false, QStringLiteral("notice"), pattern};
    // Three characters make a trigram: from there the index picks the candidates (it folds all
    // case, so it finds at least what LIKE finds), together with the rows newer than what it
    // covers (see openChatSchema), and LIKE decides as in the scan. A few candidates lead the join
    // (CROSS JOIN keeps that order), so a rare text no longer reads the whole room; a text with
    // many candidates is found soonest by walking the room from its newest message, as without
    // the index.
    // One or two characters: the grams index picks them the same way.
    const bool trigrams = text.toUcs4().size() >= 3;
    if (trigrams || isSearchGramText(text)) {
        const QLatin1String index = trigrams ? QLatin1String("messages_search") : QLatin1String("messages_short_search");
        QString phrase = text;
        phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
        phrase = QLatin1Char('"') + phrase + QLatin1Char('"');
        const QString candidates = QStringLiteral(
            "SELECT rowid AS local_id FROM %1 WHERE %1 MATCH ?"
            " UNION ALL SELECT local_id FROM messages WHERE local_id > (SELECT local_id FROM messages_search_mark)")
                                       .arg(index);
        const std::int64_t count =
            db.select(QStringLiteral("SELECT COUNT(*) FROM (%1 LIMIT %2)").arg(candidates).arg(kIndexLedCandidates), {phrase})
                .at(0, 0)
                .toInteger();
        if (count < kIndexLedCandidates) {
            SqlArgs args{phrase};
            args.insert(args.end(), filterArgs.begin(), filterArgs.end());
            const SqlResult result = db.select(
                QStringLiteral("SELECT m.* FROM (%1) c CROSS JOIN messages m ON m.local_id = c.local_id WHERE ").arg(candidates) +
                    filters,
                args);
            return toMessages(result);
        }
    }
    return toMessages(db.select(QStringLiteral("SELECT * FROM messages m WHERE ") + filters, filterArgs));
}

QCoro::Task<std::vector<ChatMessage>> MessageStore::searchInRoom(ChatDatabase& db, QString roomId, QString text) {
    return db.read([roomId, text](SqlConnection& c) { return searchInRoom(c, roomId, text); });
}

}  // namespace kesto
