/*
 * Checks how companions (partial rows) and whole row records turn into column maps, text and JSON,
 * and how those maps are written to SQLite and read back. The first tests need no database: they
 * work on the table descriptors and on values in memory. The RowsOnFile tests open a store, write
 * inside onWorker and read back with test::select, mostly through readRows. The difference between
 * a field left unset and one set to null runs through all of this: the first is left out of a
 * write, the second writes NULL.
 */
#include <gtest/gtest.h>

#include "store_fixture.h"

using namespace kesto;
using kesto::test::await;
using kesto::test::onWorker;
using kesto::test::at;

namespace {
// Keeps the map's own order, so the callers check the order of columns as well as which are
// present. That order is not alphabetical: id comes before employee_no.
std::vector<QString> names(const ColumnMap& m) {
    std::vector<QString> out;
    for (const auto& [name, value] : m) out.push_back(name);
    return out;
}
// Turns the exception of a failed check into its field-to-message map, so an empty result means
// the row passed. Any other exception type goes on to the test.
std::map<QString, QString> checkErrors(const TableInfo& t, const ColumnMap& m, bool insert) {
    try {
        t.validate(m, insert);
    } catch (const InvalidDataError& e) {
        return e.errors();
    }
    return {};
}
}  // namespace

TEST(PartialRows, InsertFormGivesOnlyTheRequiredColumns) {
    const auto c = MessagesCompanion::insert("r", "c", "u", "text", at(5));
    EXPECT_EQ(names(companionColumns(c)), (std::vector<QString>{"room_id", "client_id", "sender_id", "kind", "created_at"}));
    EXPECT_TRUE(checkErrors(schema::messages(), companionColumns(c), true).empty());
    // Nine arguments give nine columns; the columns that were not passed do not appear, not even
    // as NULL.
    EXPECT_EQ(names(companionColumns(UploadsCompanion::insert("f", "r", "c", "/p", "n", 1, "m", 2, at(1)))).size(), 9u);
}

TEST(PartialRows, WriteChecks) {
    // Insert without last_seq: the error is keyed by the row field.
    const ColumnMap noLastSeq{{"id", "r"}, {"type", "group"}};
    EXPECT_EQ(checkErrors(schema::rooms(), noLastSeq, true), (std::map<QString, QString>{{"lastSeq", "is required"}}));
    // NULL in a NOT NULL column fails on update too; every error is collected.
    const ColumnMap nulls{{"employee_no", SqlValue()}, {"name", SqlValue()}, {"title", SqlValue()}};
    const auto errors = checkErrors(schema::users(), nulls, false);
    // Three nulls make two errors, because title may be NULL.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors.count("employeeNo") && errors.count("name"));
    // Nothing is required on update; defaults and nullable columns are never missing.
    EXPECT_TRUE(checkErrors(schema::rooms(), {}, false).empty());
    // Both presence and active are NOT NULL and not given here, but they have defaults, so the
    // insert passes.
    EXPECT_TRUE(checkErrors(schema::users(), companionColumns(UsersCompanion::insert("u", "1", "n")), true).empty());
}

TEST(PartialRows, TextForm) {
    auto c = RoomMembersCompanion::insert("r", "u");
    EXPECT_EQ(companionText(c), QStringLiteral("RoomMembersCompanion(roomId: Value(r), userId: Value(u), "
                                               "lastReadSeq: Value.absent(), rowid: Value.absent())"));
    MessagesCompanion m;
    // Assigning an empty optional sets the field to null, which prints as Value(null). A field
    // never assigned prints as Value.absent().
    m.body = std::optional<QString>();
    EXPECT_TRUE(companionText(m).contains(QStringLiteral("body: Value(null)")));
    // In messages the local_id column is an INTEGER PRIMARY KEY and so already is the row id. The
    // text of room_members, whose key is two text columns, does list rowid.
    EXPECT_FALSE(companionText(m).contains(QStringLiteral("rowid")));
}

TEST(RowRecords, JsonTextEqualityAndHash) {
    RoomMemberRow a{"r", "u", 3};
    EXPECT_EQ(rowText(a), QStringLiteral("RoomMemberRow(roomId: r, userId: u, lastReadSeq: 3)"));
    EXPECT_EQ(rowJson(a).dump(), R"({"roomId":"r","userId":"u","lastReadSeq":3})");
    RoomMemberRow b = a;
    EXPECT_EQ(a, b);
    // Equal rows must hash alike. Nothing is asked of the hashes of unequal rows, since those may
    // collide.
    EXPECT_EQ(qHash(a), qHash(b));
    b.lastReadSeq = 4;
    EXPECT_NE(a, b);

    MessageRow m;
    m.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'123);
    const Json j = rowJson(m);
    // JSON carries milliseconds: 1,700,000,123 seconds times 1000. The database column holds whole
    // seconds, so the two numbers must not be mixed.
    EXPECT_EQ(j["createdAt"], 1'700'000'123'000LL);
    // An empty optional is written as null and not left out, so a record's JSON has the same
    // number of fields whatever it holds.
    EXPECT_TRUE(j["id"].is_null());
    EXPECT_EQ(j["deleted"], false);
    MessageRow utc = m;
    utc.createdAt = m.createdAt.toUTC();  // the same instant in another zone
    EXPECT_EQ(m, utc);
    EXPECT_EQ(qHash(m), qHash(utc));
    EXPECT_TRUE(rowText(m).contains(QStringLiteral("id: null")));
}

TEST(RowRecords, WholeRecordWritesNoNulls) {
    UserRow u{"u", "1", "n", std::nullopt, QStringLiteral("대리"), std::nullopt, std::nullopt, "online", true, std::nullopt};
    // Four of the ten fields are empty, which leaves six columns. An update from such a map leaves
    // a stored value in place where the record has none; clearing it takes a companion with the
    // field set to null.
    EXPECT_EQ(names(rowColumns(u)), (std::vector<QString>{"id", "employee_no", "name", "position", "presence", "active"}));
}

TEST(TableDescriptors, EqualityFollowsTableAliasAndDatabase) {
    // The two ints serve only as distinct addresses that stand for two databases.
    int a = 0, b = 0;
    const TableInfo ra = schema::rooms().forDatabase(&a);
    EXPECT_EQ(ra, schema::rooms().forDatabase(&a));
    EXPECT_EQ(qHash(ra), qHash(schema::rooms().forDatabase(&a)));
    EXPECT_FALSE(ra == schema::rooms().forDatabase(&b));
    EXPECT_FALSE(ra == ra.aliased("excluded"));
    EXPECT_EQ(ra.aliased("excluded").qualified("last_seq"), QStringLiteral(R"("excluded"."last_seq")"));
    EXPECT_FALSE(ra == schema::users().forDatabase(&a));
}

// Adds only the suite's name to StoreTest; each test opens its database itself with open().
class RowsOnFile : public test::StoreTest {};

TEST_F(RowsOnFile, UpdateWithNoneWritesNull) {
    auto db = open();
    auto c = RoomsCompanion::insert("r", "group", 1);
    c.name = std::optional<QString>(QStringLiteral("팀방"));
    onWorker(*db, [&](SqlConnection& conn) { return conn.insert(schema::rooms(), companionColumns(c)); });
    RoomsCompanion clear;
    clear.name = std::optional<QString>();
    onWorker(*db, [&](SqlConnection& conn) { return conn.update(schema::rooms(), companionColumns(clear), "id = ?", {"r"}); });
    EXPECT_TRUE(test::select(*db, "SELECT name FROM rooms").at(0, 0).isNull());
    // No user "u" exists, so SQLite would update no row and raise nothing. The exception therefore
    // has to come from the check of the values.
    EXPECT_THROW(onWorker(*db, [&](SqlConnection& conn) { return conn.update(schema::users(), {{"employee_no", SqlValue()}}, "id = ?", {"u"}); }), InvalidDataError);
}

TEST_F(RowsOnFile, WritesOfOneShapeShareTheirTextAndEachBindsItsOwnValues) {
    auto db = open();
    // The same table and verbs with other column sets, conflict targets and WHERE texts in turn:
    // a statement text made for one shape must never serve another.
    onWorker(*db, [&](SqlConnection& conn) {
        auto named = RoomsCompanion::insert("a", "group", 1);
        named.name = std::optional<QString>(QStringLiteral("가"));
        conn.insert(schema::rooms(), companionColumns(named));
        conn.insert(schema::rooms(), companionColumns(RoomsCompanion::insert("b", "direct", 2)));
        // Room "a" is already there, so "direct" and 9 are dropped without an error.
        conn.insertOrIgnore(schema::rooms(), companionColumns(RoomsCompanion::insert("a", "direct", 9)), {"id"});
        auto renamed = RoomsCompanion::insert("a", "group", 3);
        renamed.name = std::optional<QString>(QStringLiteral("나"));
        // Only name is listed for the update, so the row keeps last_seq 1 and the 3 is not stored.
        conn.upsert(schema::rooms(), companionColumns(renamed), {"id"}, {"name"});
        // The update list names its columns in another order than the insert; b must still end
        // with type "group" and last_seq 4.
        conn.upsert(schema::rooms(), companionColumns(RoomsCompanion::insert("b", "group", 4)), {"id"}, {"last_seq", "type"});
        RoomsCompanion muted;
        muted.muted = true;
        conn.update(schema::rooms(), companionColumns(muted), "id = ?", {"a"});
        // The new value is bound before the two WHERE arguments. The row matches only because the
        // upsert above turned b from "direct" into "group".
        conn.update(schema::rooms(), companionColumns(muted), "type = ? AND id = ?", {"group", "b"});
        return 0;
    });
    const SqlResult r = test::select(*db, "SELECT id, type, name, last_seq, muted FROM rooms ORDER BY id");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r.at(0, 1).toText(), QStringLiteral("group"));
    EXPECT_EQ(r.at(0, 2).toText(), QStringLiteral("나"));
    EXPECT_EQ(r.at(0, 3).toInteger(), 1);  // the upsert set the name only
    EXPECT_EQ(r.at(1, 1).toText(), QStringLiteral("group"));
    EXPECT_TRUE(r.at(1, 2).isNull());
    EXPECT_EQ(r.at(1, 3).toInteger(), 4);
    EXPECT_EQ(r.at(0, 4).toInteger(), 1);
    EXPECT_EQ(r.at(1, 4).toInteger(), 1);
}

TEST_F(RowsOnFile, JoinedReadsKeepTheTablesApart) {
    auto db = open();
    onWorker(*db, [&](SqlConnection& conn) { return conn.insert(schema::users(), companionColumns(UsersCompanion::insert("u1", "1001", "김민준"))); });
    onWorker(*db, [&](SqlConnection& conn) { return conn.insert(schema::roomMembers(), companionColumns(RoomMembersCompanion::insert("r1", "u1"))); });
    // Each prefixed list labels its columns as table.column, and the second argument of readRows
    // then picks one table's columns out of the joined row.
    const SqlResult r = test::select(*db, "SELECT " + schema::roomMembers().prefixedSelectList() + ", " + schema::users().prefixedSelectList() +
                                   " FROM room_members JOIN users ON users.id = room_members.user_id");
    EXPECT_GE(r.indexOf("room_members.user_id"), 0);
    EXPECT_GE(r.indexOf("users.id"), 0);
    const auto members = readRows<RoomMemberRow>(r, "room_members");
    const auto users = readRows<UserRow>(r, "users");
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0], (RoomMemberRow{"r1", "u1", 0}));
    EXPECT_EQ(users[0].name, QStringLiteral("김민준"));
    EXPECT_THROW(readRows<UserRow>(r), FormatError);  // no unprefixed labels
}

TEST_F(RowsOnFile, NullInANotNullColumnFailsTheRead) {
    auto db = open();
    // The row comes from literals and no table, so only the read can object to the NULL. It must
    // throw and not hand back an empty room id.
    EXPECT_THROW(readRows<RoomMemberRow>(test::select(*db, "SELECT NULL AS room_id, 'u' AS user_id, 0 AS last_read_seq")), FormatError);
}
