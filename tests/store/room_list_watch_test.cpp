// The room list's watch reads again only the rooms a commit touched: after every kind of change
// it must hold exactly what a whole read gives, keep every unchanged row as the same object,
// and give back the very same list when nothing it shows changed.

#include <QHash>
#include <functional>

#include "store/message_store.h"
#include "store/room_store.h"
#include "store/user_store.h"
#include "store_fixture.h"

using namespace kesto;
using kesto::test::await;
using kesto::test::execute;
using kesto::test::message;
using kesto::test::onWorker;
using kesto::test::person;
using kesto::test::roomDetail;

namespace {

// Ids that differ only where UTF-16 order and SQLite's order of text disagree.
const QString kAstral = QStringLiteral("z") + QString::fromUcs4(U"\U0001F600");
// U+FF01 is EF BC 81 in UTF-8 and the emoji F0 9F 98 80, so by bytes this id sorts first. In
// UTF-16 the emoji starts with the unit D83D, which is below FF01, so comparing QStrings directly
// gives the opposite order.
const QString kHighBmp = QStringLiteral("z") + QChar(0xFF01);

// Pads to three digits, so 7 gives "g007" and text order matches number order below 1000. The ids
// g200 and g300 used later lie outside the seeded range 0 to 119.
QString groupId(int i) { return QStringLiteral("g%1").arg(i, 3, 10, QLatin1Char('0')); }

QStringList idsOf(const RoomList& rooms) {
    QStringList ids;
    for (const RoomWithMembers& r : rooms) ids << r.room.id;
    return ids;
}

// Seeds 122 rooms, subscribes to the list and keeps the latest one delivered in last. A test
// writes, calls settle() and then compares last with wholeRead().
class RoomListWatch : public test::OpenStoreTest {
protected:
    void SetUp() override {
        OpenStoreTest::SetUp();
        onWorker(*db, [](SqlConnection& c) {
            // Members repeat in cycles of five and three, so each user is in many rooms and one
            // rename touches many rows. Room 50, for example, gets u1, u2 (50 % 5 = 0) and u9 (50
            // % 3 = 2).
            for (int i = 0; i < 120; ++i)
                RoomStore::saveRoomDetail(c, roomDetail(groupId(i), {person("u1", "나"), person(QStringLiteral("u%1").arg(2 + i % 5), QStringLiteral("동료 %1").arg(i % 5)),
                                                                     person(QStringLiteral("u%1").arg(7 + i % 3), QStringLiteral("손님 %1").arg(i % 3))}));
            RoomStore::saveRoomDetail(c, roomDetail(kAstral, {person("u1", "나")}));
            RoomStore::saveRoomDetail(c, roomDetail(kHighBmp, {person("u1", "나")}));
            // One moment for every room, so that ties fall to the ids.
            c.execute(QStringLiteral("UPDATE rooms SET first_seen_at = ?, last_message_at = NULL"), {SqlValue(test::at(1000))},
                      {schema::rooms().tableName()});
            return 0;
        });
        // The callback only replaces last, so when a commit brings no new list the earlier object
        // stays there for the identity checks.
        watch = db->watchUsersRoomsMembers([this](const RoomList& rooms) { last = rooms; });
        settle();
    }
    RoomList wholeRead() { return await(db->usersRoomsMembers()); }
    // Names rooms as the written table whatever the SQL says, so use it only for statements that
    // write rooms.
    void write(const QString& sql, SqlArgs args = {}) { execute(*db, sql, std::move(args), {schema::rooms().tableName()}); }
    // Stores the message first and then notes its arrival on the room, as two awaited writes. The
    // "messages alone" step does only the first and expects the list to stay as it was.
    void arrive(const QString& roomId, std::int64_t seq, qint64 at) {
        ChatMessage m = message(roomId, seq, "u2");
        m.createdAt = test::at(at);
        await(MessageStore::saveServerMessages(*db, {m}));
        await(RoomStore::noteMessageArrived(*db, m));
    }

    RoomList last;
    // Declared after last, so it is destroyed first, while the list its callback writes to still
    // exists.
    Subscription watch;
};

}  // namespace

TEST_F(RoomListWatch, EveryChangeEndsAsAWholeReadWithUnchangedRowsShared) {
    ASSERT_EQ(last.size(), 122u);
    ASSERT_EQ(idsOf(last), idsOf(wholeRead()));
    // SQLite puts U+FF01 before U+1F600 (by their UTF-8 bytes); UTF-16 units would not.
    ASSERT_LT(idsOf(last).indexOf(kHighBmp), idsOf(last).indexOf(kAstral));

    // A step's changes stay for the steps after it, so their order matters: g020 must be hidden
    // before a message can bring it back, and g200 must exist before it is deleted.
    struct Step {
        const char* what;
        std::function<void()> write;
        bool listUnchanged = false;
    };
    const std::vector<Step> steps = {
        {"a message in a room far down moves it to the top", [&] { arrive(groupId(100), 1, 5000); }},
        {"a new unread count", [&] { write("UPDATE rooms SET unread_count = 3 WHERE id = ?", {groupId(50)}); }},
        {"pinning", [&] { await(RoomStore::setRoomPrefs(*db, groupId(70), true, std::nullopt)); }},
        {"muting", [&] { await(RoomStore::setRoomPrefs(*db, groupId(10), std::nullopt, true)); }},
        {"leaving hides the room", [&] { await(RoomStore::hideRoom(*db, groupId(20), {})); }},
        {"a hidden room's change shows nowhere", [&] { await(RoomStore::setRoomPrefs(*db, groupId(20), true, std::nullopt)); }, true},
        {"a message brings a hidden room back", [&] { arrive(groupId(20), 1, 4000); }},
        {"a new room", [&] { await(RoomStore::saveRoomDetail(*db, roomDetail("g200", {person("u1", "나"), person("u4", "동료 2")}))); }},
        {"a renamed member moves among every room's members", [&] { await(UserStore::upsertUsers(*db, {person("u3", "가가")})); }},
        {"a member leaves a room", [&] { await(db->setRoomMembers(groupId(30), {person("u1", "나"), person("u2", "동료 0")})); }},
        {"a user in no room", [&] { await(UserStore::upsertUsers(*db, {person("u99", "외부")})); }, true},
        {"a deleted room's row id goes to a new room",
         [&] {
             onWorker(*db, [](SqlConnection& c) {
                 // SQLite gives a new row the largest row id plus one, so deleting the newest room
                 // frees its number for g300. Both happen in one job, so a row id alone cannot
                 // tell that the room behind it is another one.
                 c.execute(QStringLiteral("DELETE FROM rooms WHERE id = ?"), {QStringLiteral("g200")}, {schema::rooms().tableName()});
                 RoomStore::saveRoomDetail(c, roomDetail("g300", {person("u1", "나")}));
                 return 0;
             });
         }},
        {"a deleted member's row id goes to another room's member",
         [&] {
             onWorker(*db, [](SqlConnection& c) {
                 // Removes the newest member row, so that the next member inserted takes over its
                 // number.
                 c.execute(QStringLiteral("DELETE FROM room_members WHERE rowid = (SELECT MAX(rowid) FROM room_members)"), {},
                           {schema::roomMembers().tableName()});
                 // Room 5 was seeded with u1, u2 and u9 (5 % 5 = 0, 5 % 3 = 2), so u5 and u8 are
                 // new to it and need new rows.
                 ChatDatabase::setRoomMembers(c, groupId(5), {person("u1", "나"), person("u5", "동료 3"), person("u8", "손님 1"),
                                                              person("u9", "손님 2")});
                 return 0;
             });
         }},
        {"two rooms at one moment", [&] { write("UPDATE rooms SET last_message_at = ? WHERE id IN (?, ?)", {SqlValue(test::at(6000)), kAstral, kHighBmp}); }},
        {"a tie with a kept room falls to the ids as SQLite orders them",
         [&] { write("UPDATE rooms SET unread_count = 1 WHERE id = ?", {kAstral}); }},
        {"more rooms than are read one by one", [&] { write("UPDATE rooms SET unread_count = unread_count + 1 WHERE id LIKE 'g%'"); }},
        {"many rows written with what they held", [&] { write("UPDATE rooms SET unread_count = unread_count WHERE id LIKE 'g%'"); }, true},
        {"one row written with what it held", [&] { write("UPDATE rooms SET muted = muted WHERE id = ?", {groupId(3)}); }, true},
        {"messages alone", [&] { await(MessageStore::saveServerMessages(*db, {message(groupId(40), 1, "u2")})); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // This copy shares its list with last and keeps the old rows alive. Without it a freed
        // address could be used again and make the pointer comparisons below meaningless.
        const RoomList before = last;
        step.write();
        settle();
        const RoomList whole = wholeRead();
        EXPECT_EQ(idsOf(last), idsOf(whole));
        EXPECT_TRUE(last == whole);
        // Works both ways: a step not marked as unchanged must really alter the list, so a write
        // that did nothing fails too.
        EXPECT_EQ(last == before, step.listUnchanged);
        if (step.listUnchanged) { EXPECT_EQ(&last.shared(), &before.shared()); }  // the very same list
        // Every room that did not change is the row object it was.
        QHash<QString, const RoomList::Row*> held;
        // Holds pointers into the rows of before, which outlives the hash. A room missing from it
        // gives a null pointer below and is skipped as new.
        for (const RoomList::Row& r : before.shared()) held.insert(r->room.id, &r);
        for (const RoomList::Row& r : last.shared()) {
            const RoomList::Row* old = held.value(r->room.id);
            // Compares by value first and only then by address, since a row that did change may be
            // a new object.
            if (old && **old == *r) { EXPECT_EQ(old->get(), r.get()) << r->room.id.toStdString(); }
        }
    }
    // Pinning goes before time: g020 (4000) and g070 (no message) lead, although the two z rooms
    // hold 6000 and g100 holds 5000 without a pin. The pin on g020 was set while it was hidden and
    // outlasted its return.
    EXPECT_EQ(idsOf(last).mid(0, 2), (QStringList{groupId(20), groupId(70)}));  // pinned, the newest first
    EXPECT_FALSE(idsOf(last).contains("g200"));
    EXPECT_TRUE(idsOf(last).contains("g300"));
}

// Without a report (a first run, or after a failure) or with one too big to list rows, the
// whole list is read again, and rows equal to the held ones stay the same objects.
TEST_F(RoomListWatch, AnUnknownChangeReadsEverythingAndSharesEqualRows) {
    // The first pass hands over a null report, the second one that marks users as changed in all
    // rows but names none.
    for (const bool report : {false, true}) {
        SCOPED_TRACE(report ? "a report without row ids" : "no report");
        RoomListWindow window;
        window.rooms = last;
        CommitReport all;
        all.tables[schema::users().tableName()].allRows = true;
        // The job captures copies, so the report pointer it passes on points to its own copy,
        // which lives as long as the job.
        const RoomList again = await(db->read([window, all, report](SqlConnection& c) mutable {
            return ChatDatabase::roomListAfter(c, window, report ? &all : nullptr);
        }));
        // Every row equals the held one here, so even the list object must be the old one and not
        // merely an equal list.
        EXPECT_EQ(&again.shared(), &last.shared());
    }
}
