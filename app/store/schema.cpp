/*
 * Describes the chat tables as lists of columns. Small helpers each fill in a ColumnInfo, pairing
 * a snake_case column name with a camelCase field name, and the table functions assemble these
 * into a TableInfo with its key columns. Every descriptor is a function-local static, built on the
 * first call and shared from then on, so the references and the pointers in allTables() stay valid
 * for the rest of the program's normal run.
 */
#include "store/schema.h"

namespace kesto::schema {

namespace {

// Both names are read as Latin-1. A def of nullopt means that no default is given, which is
// different from passing a value such as 0 or an empty text.
ColumnInfo col(const char* name, const char* field, ValueKind kind, bool nullable,
               std::optional<SqlValue> def = std::nullopt, QString constraint = {}) {
    return ColumnInfo{QString::fromLatin1(name), QString::fromLatin1(field), kind, nullable, std::move(def), std::move(constraint), false};
}
ColumnInfo text(const char* name, const char* field) { return col(name, field, ValueKind::text, false); }
ColumnInfo optText(const char* name, const char* field) { return col(name, field, ValueKind::text, true); }
// Without def the column is non-null and has no default, so an insert has to supply it, as with
// last_seq in rooms().
ColumnInfo integer(const char* name, const char* field, std::optional<SqlValue> def = std::nullopt) {
    return col(name, field, ValueKind::integer, false, std::move(def));
}
// SQLite has no boolean storage class, so the CHECK keeps the column to 0 and 1. For the name
// pinned the constraint reads CHECK ("pinned" IN (0, 1)).
ColumnInfo truth(const char* name, const char* field, bool def) {
    return col(name, field, ValueKind::truth, false, SqlValue(def),
               QStringLiteral("CHECK (\"%1\" IN (0, 1))").arg(QString::fromLatin1(name)));
}

}  // namespace

const TableInfo& users() {
    static const TableInfo t(QStringLiteral("users"),
                             {text("id", "id"), text("employee_no", "employeeNo"), text("name", "name"),
                              optText("department_name", "departmentName"), optText("position", "position"),
                              optText("title", "title"), optText("photo_url", "photoUrl"),
                              col("presence", "presence", ValueKind::text, false, SqlValue("offline")),
                              truth("active", "active", true), optText("status_message", "statusMessage")},
                             {QStringLiteral("id")});
    return t;
}

const TableInfo& rooms() {
    static const TableInfo t(
        QStringLiteral("rooms"),
        {text("id", "id"), text("type", "type"), optText("name", "name"), optText("owner_id", "ownerId"),
         integer("last_seq", "lastSeq"), integer("synced_seq", "syncedSeq", 0), integer("change_seq", "changeSeq", 0),
         integer("my_last_read_seq", "myLastReadSeq", 0), integer("unread_count", "unreadCount", 0),
         truth("pinned", "pinned", false), truth("muted", "muted", false),
         col("last_message_at", "lastMessageAt", ValueKind::time, true),
         optText("last_message_preview", "lastMessagePreview"), truth("hidden", "hidden", false),
         optText("department_id", "departmentId"), optText("pinned_message_json", "pinnedMessageJson"),
         col("first_seen_at", "firstSeenAt", ValueKind::time, true)},
        {QStringLiteral("id")});
    return t;
}

// The key is the pair of ids: a user has at most one row per room but may appear in many rooms.
const TableInfo& roomMembers() {
    static const TableInfo t(QStringLiteral("room_members"),
                             {text("room_id", "roomId"), text("user_id", "userId"), integer("last_read_seq", "lastReadSeq", 0)},
                             {QStringLiteral("room_id"), QStringLiteral("user_id")});
    return t;
}

// Rows are keyed by a local number, so a message can be stored while its id and seq are still
// null. UNIQUE in SQLite lets several rows have a null id, whereas client_id is both required and
// unique.
const TableInfo& messages() {
    static const TableInfo t = [] {
        // SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY column, so the key is part
        // of this column's own constraint, and keyOnColumn is passed as true below. A second key
        // clause on the table would be an error.
        ColumnInfo localId = col("local_id", "localId", ValueKind::integer, false, std::nullopt,
                                 QStringLiteral("PRIMARY KEY AUTOINCREMENT"));
        localId.autoNumbered = true;
        return TableInfo(QStringLiteral("messages"),
                         {localId, col("id", "id", ValueKind::text, true, std::nullopt, QStringLiteral("UNIQUE")),
                          text("room_id", "roomId"), col("seq", "seq", ValueKind::integer, true),
                          col("client_id", "clientId", ValueKind::text, false, std::nullopt, QStringLiteral("UNIQUE")),
                          text("sender_id", "senderId"), text("kind", "kind"), optText("body", "body"),
                          optText("file_json", "fileJson"), optText("reply_to_id", "replyToId"),
                          col("mentions_json", "mentionsJson", ValueKind::text, false, SqlValue("[]")),
                          truth("deleted", "deleted", false), col("created_at", "createdAt", ValueKind::time, false),
                          col("status", "status", ValueKind::text, false, SqlValue("sent")),
                          integer("unread_count", "unreadCount", 0)},
                         {QStringLiteral("local_id")}, /*keyOnColumn=*/true);
    }();
    return t;
}

const TableInfo& uploads() {
    static const TableInfo t(QStringLiteral("uploads"),
                             {text("file_id", "fileId"), text("room_id", "roomId"), text("client_id", "clientId"),
                              text("path", "path"), text("name", "name"), integer("size", "size"), text("mime", "mime"),
                              integer("total_chunks", "totalChunks"), col("created_at", "createdAt", ValueKind::time, false)},
                             {QStringLiteral("file_id")});
    return t;
}

// Points at the same statics the functions above return. A new table has to be added here to reach
// code that walks this list.
const std::vector<const TableInfo*>& allTables() {
    static const std::vector<const TableInfo*> all{&users(), &rooms(), &roomMembers(), &messages(), &uploads()};
    return all;
}

}  // namespace kesto::schema
