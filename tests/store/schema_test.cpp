/*
 * Pins the SQL text that creates the tables, the match between columns and row records, and what
 * SQLite holds and enforces in a newly opened file. The SchemaText tests work on the descriptors
 * alone, while the SchemaFile tests open a store and query it. Because the statements are compared
 * as text and the fields are counted against the columns, a changed column has to be changed in
 * its descriptor, its row record and the expectations here together.
 */
#include <gtest/gtest.h>

#include "store/sqlite_error.h"
#include "store_fixture.h"

using namespace kesto;
using kesto::test::await;
using kesto::test::onWorker;
using kesto::test::at;

TEST(SchemaText, CreateStatements) {
    // The whole statement is compared, so column order, defaults and spacing all count. A truth
    // value is an INTEGER column with a CHECK that admits only 0 and 1.
    EXPECT_EQ(schema::users().createStatement(),
              QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "users" ("id" TEXT NOT NULL, "employee_no" TEXT NOT NULL, )"
                             R"("name" TEXT NOT NULL, "department_name" TEXT NULL, "position" TEXT NULL, "title" TEXT NULL, )"
                             R"("photo_url" TEXT NULL, "presence" TEXT NOT NULL DEFAULT 'offline', )"
                             R"("active" INTEGER NOT NULL DEFAULT 1 CHECK ("active" IN (0, 1)), "status_message" TEXT NULL, )"
                             R"(PRIMARY KEY ("id"));)"));
    EXPECT_EQ(schema::roomMembers().createStatement(),
              QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "room_members" ("room_id" TEXT NOT NULL, "user_id" TEXT NOT NULL, )"
                             R"("last_read_seq" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY ("room_id", "user_id"));)"));
    // SQLite allows AUTOINCREMENT only in a column's own INTEGER PRIMARY KEY clause, so the key
    // stands with local_id and the statement ends without the separate key clause that users has.
    // Only the start and the end are compared.
    const QString messages = schema::messages().createStatement();
    EXPECT_TRUE(messages.startsWith(QStringLiteral(
        R"(CREATE TABLE IF NOT EXISTS "messages" ("local_id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "id" TEXT NULL UNIQUE, )")))
        << messages.toStdString();
    EXPECT_TRUE(messages.endsWith(QStringLiteral(
        R"("mentions_json" TEXT NOT NULL DEFAULT '[]', "deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("deleted" IN (0, 1)), )"
        R"("created_at" INTEGER NOT NULL, "status" TEXT NOT NULL DEFAULT 'sent', "unread_count" INTEGER NOT NULL DEFAULT 0);)")))
        << messages.toStdString();
    // The added column is nullable: SQLite refuses to add a NOT NULL column without a default
    // other than NULL.
    EXPECT_EQ(schema::rooms().addColumnStatement(QStringLiteral("first_seen_at")),
              QStringLiteral(R"(ALTER TABLE "rooms" ADD COLUMN "first_seen_at" INTEGER NULL;)"));
    // A quote inside the text is doubled, so it's becomes 'it''s' and does not end the literal
    // early.
    EXPECT_EQ(sqlLiteral(SqlValue("it's")), QStringLiteral("'it''s'"));
}

TEST(SchemaText, RecordsFollowTheColumns) {
    // Each record lists one field per column, in column order, named by the column's row field.
    EXPECT_EQ(rowJson(UserRow{}).size(), schema::users().columns().size());
    // Counting works on an empty record because unset fields are still written, as null.
    EXPECT_EQ(rowJson(RoomRow{}).size(), schema::rooms().columns().size());
    EXPECT_EQ(rowJson(RoomMemberRow{}).size(), schema::roomMembers().columns().size());
    EXPECT_EQ(rowJson(MessageRow{}).size(), schema::messages().columns().size());
    EXPECT_EQ(rowJson(UploadRow{}).size(), schema::uploads().columns().size());
    // The tuple's size comes from the return type of fields() alone, so no companion is built.
    // Only the number of fields is compared here, not their names.
    EXPECT_EQ(std::tuple_size_v<decltype(RoomsCompanion::fields())>, schema::rooms().columns().size());
    EXPECT_EQ(std::tuple_size_v<decltype(MessagesCompanion::fields())>, schema::messages().columns().size());
    EXPECT_EQ(std::tuple_size_v<decltype(UploadsCompanion::fields())>, schema::uploads().columns().size());
}

TEST(SchemaText, TheUsersRowIsAPersonWithItsStatusMessage) {
    // The person's field list leads the users table: its JSON names are the row fields' names,
    // and the row's JSON holds the person's JSON.
    const auto& columns = schema::users().columns();
    // The person has nine fields and the table ten columns; the extra one is the status message,
    // which must come last for the indexes in the loop to line up.
    ASSERT_EQ(columns.size(), Person::kFieldNames.size() + 1);
    for (std::size_t i = 0; i < Person::kFieldNames.size(); ++i)
        EXPECT_EQ(columns[i].field, QString::fromLatin1(Person::kFieldNames[i])) << i;
    EXPECT_EQ(columns.back().field, QStringLiteral("statusMessage"));

    UserRow row;
    row.id = QStringLiteral("u1");
    row.employeeNo = QStringLiteral("1001");
    row.name = QStringLiteral("김민준");
    row.title = QStringLiteral("팀장");
    row.presence = QStringLiteral("online");
    row.active = false;
    row.statusMessage = QStringLiteral("회의 중");
    // Copying the row into a Person leaves the status message behind, so its JSON needs that one
    // entry added to equal the row's.
    const Person person = row;
    const Json personJson = person.toJson();
    EXPECT_EQ(Person::fromJson(personJson), person);
    Json expected = personJson;
    expected["statusMessage"] = "회의 중";
    EXPECT_EQ(rowJson(row), expected);
}

class SchemaFile : public test::StoreTest {};

TEST_F(SchemaFile, NewFileHasTheTablesTheIndexAndVersion3) {
    auto db = open();
    EXPECT_EQ(test::select(*db, "PRAGMA user_version").at(0, 0).toInteger(), 3);
    // Ordering by rowid lists the objects as they were created, so the order is checked too. The
    // filter drops what SQLite adds by itself: sqlite_sequence for AUTOINCREMENT and the automatic
    // indexes behind the keys.
    const SqlResult objects = test::select(*db, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid");
    QStringList names;
    for (std::size_t i = 0; i < objects.size(); ++i) names << objects.at(i, 1).toText();
    // The body search indexes (trigrams, and the grams of short texts) with their shadow
    // tables, the mark of the rows they cover and the triggers that keep those rows.
    EXPECT_EQ(names, (QStringList{"users", "rooms", "room_members", "messages", "uploads", "messages_room_seq", "messages_search",
                                  "messages_search_data", "messages_search_idx", "messages_search_docsize",
                                  "messages_search_config", "messages_short_search", "messages_short_search_data",
                                  "messages_short_search_idx", "messages_short_search_config", "messages_search_mark",
                                  "messages_search_covered_update", "messages_search_covered_delete",
                                  "messages_short_search_covered_update", "messages_short_search_covered_delete"}));
    const SqlResult info = test::select(*db, "SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info('rooms')");
    ASSERT_EQ(info.size(), 17u);
    // With 17 columns, index 16 is the last. ALTER TABLE also puts a new column at the end, so
    // adding it to an existing table gives the same position.
    EXPECT_EQ(info.at(16, 0).toText(), QStringLiteral("first_seen_at"));
    EXPECT_EQ(info.at(5, 3).toText(), QStringLiteral("0"));
}

TEST_F(SchemaFile, DefaultsOfMinimalRows) {
    auto db = open();
    onWorker(*db, [&](SqlConnection& conn) { return conn.insert(schema::rooms(), companionColumns(RoomsCompanion::insert("r1", "direct", 5))); });
    const auto rooms = readRows<RoomRow>(test::select(*db, "SELECT * FROM rooms"));
    ASSERT_EQ(rooms.size(), 1u);
    // Only three of the 17 columns are set here. The other fourteen keep the initial values of
    // RoomRow, so these must agree with the defaults in the SQL.
    RoomRow expected;
    expected.id = "r1";
    expected.type = "direct";
    expected.lastSeq = 5;
    EXPECT_EQ(rooms[0], expected) << rowText(rooms[0]).toStdString();

    onWorker(*db, [&](SqlConnection& conn) { return conn.insert(schema::messages(), companionColumns(MessagesCompanion::insert("r1", "c1", "u1", "text", at(100)))); });
    const auto msgs = readRows<MessageRow>(test::select(*db, "SELECT * FROM messages"));
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].mentionsJson, QStringLiteral("[]"));
    EXPECT_EQ(msgs[0].status, QStringLiteral("sent"));
    EXPECT_FALSE(msgs[0].deleted);
    EXPECT_EQ(msgs[0].unreadCount, 0);
    // Neither column was given a value, so both read back as empty optionals and not as "" or 0.
    EXPECT_FALSE(msgs[0].id || msgs[0].seq);
}

TEST_F(SchemaFile, KeysAndConstraints) {
    auto db = open();
    // The row id is asked for in a second job on the same database, so it is right only while
    // nothing else inserts in between. A failed insert throws before that.
    auto insertMessage = [&](const QString& clientId) {
        onWorker(*db, [&](SqlConnection& conn) { return conn.insert(schema::messages(), companionColumns(MessagesCompanion::insert("r", clientId, "u", "text", at(1)))); });
        return onWorker(*db, [](SqlConnection& conn) { return conn.lastInsertRowid(); });
    };
    const auto first = insertMessage("c1");
    const auto second = insertMessage("c2");  // a second NULL id is fine
    EXPECT_GT(second, first);
    try {
        insertMessage("c1");
        // Reached only if the insert did not throw, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "duplicate client id stored";
    } catch (const SqliteError& e) {
        // SQLite's extended code for a broken UNIQUE rule is 2067, that is 8 * 256 + 19; the low
        // byte is the primary code.
        EXPECT_EQ(e.primaryCode(), 19);  // SQLITE_CONSTRAINT
    }
    test::execute(*db, "DELETE FROM messages");
    // The table is empty by now, so a plain row id would start again at 1.
    EXPECT_GT(insertMessage("c3"), second);  // AUTOINCREMENT never reuses a number

    // The presence column is left out but has a default, so only the 2 in active breaks a rule.
    EXPECT_THROW(test::execute(*db, "INSERT INTO users (id, employee_no, name, active) VALUES ('u', '1', 'n', 2)"), SqliteError);
    // A CHECK is tested for each row written. Without this room the update below would match
    // nothing and succeed.
    onWorker(*db, [&](SqlConnection& conn) { return conn.insert(schema::rooms(), companionColumns(RoomsCompanion::insert("r", "group", 0))); });
    EXPECT_THROW(test::execute(*db, "UPDATE rooms SET pinned = 2"), SqliteError);
}

TEST_F(SchemaFile, TimesKeepWholeSecondsAndTruthValuesRoundTrip) {
    auto db = open();
    // The 900 milliseconds show that the time is cut and not rounded: it reads back as 12:00:00,
    // not 12:00:01.
    const QDateTime noon = QDateTime::fromString("2026-05-01T12:00:00.900Z", Qt::ISODateWithMs);
    auto c = RoomsCompanion::insert("r", "group", 0, {}, {}, {}, std::optional<QDateTime>(noon));
    c.pinned = true;
    onWorker(*db, [&](SqlConnection& conn) { return conn.insert(schema::rooms(), companionColumns(c)); });
    // Reads the raw cells, so it shows the stored form: seconds as an integer and truth values as
    // 1 and 0.
    EXPECT_EQ(test::select(*db, "SELECT first_seen_at, pinned, muted FROM rooms").row(0),
              (std::vector<SqlValue>{noon.toSecsSinceEpoch(), 1, 0}));
    const RoomRow row = readRows<RoomRow>(test::select(*db, "SELECT * FROM rooms")).at(0);
    EXPECT_EQ(row.firstSeenAt, QDateTime::fromString("2026-05-01T12:00:00Z", Qt::ISODate));
    EXPECT_TRUE(row.pinned);
    EXPECT_FALSE(row.muted);
    // Stored values of other types read back by the column's kind.
    test::execute(*db, "UPDATE rooms SET last_seq = 7.9, name = 42, pinned = 1");
    const RoomRow odd = readRows<RoomRow>(test::select(*db, "SELECT * FROM rooms")).at(0);
    // An INTEGER column keeps 7.9 as a real number because converting it would lose the fraction;
    // the read then cuts it to 7.
    EXPECT_EQ(odd.lastSeq, 7);
    // Here the column converts on writing: a TEXT column stores the number 42 as the text "42".
    EXPECT_EQ(odd.name, QStringLiteral("42"));
}
