#include <gtest/gtest.h>

#include "store/chat_queries.h"
#include "store/message_store.h"
#include "store/read_store.h"
#include "store/room_store.h"
#include "store_fixture.h"

using namespace kesto;
using kesto::test::message;
using kesto::test::person;
using kesto::test::roomDetail;

namespace {

class Watches : public test::OpenStoreTest {
protected:
    void SetUp() override {
        OpenStoreTest::SetUp();
        RoomStore::saveRoomDetail(*db, roomDetail("r", {person("me", "나"), person("u2", "너")}));
    }
    void setUnread(const QString& room, int n) { db->execute("UPDATE rooms SET unread_count = ? WHERE id = ?", {n, room}, {"rooms"}); }
};

}  // namespace

TEST_F(Watches, OneResultPerCommit) {
    std::vector<std::int64_t> seen;
    Subscription sub = RoomStore::watchTotalUnread(*db, [&](const std::int64_t& n) { seen.push_back(n); });
    EXPECT_EQ(seen, std::vector<std::int64_t>{0});  // once when listened to

    setUnread("r", 1);  // a plain write commits by itself
    db->transaction([&] {
        setUnread("r", 2);
        setUnread("r", 3);
        db->transaction([&] { setUnread("r", 4); });  // a savepoint: no commit yet
        EXPECT_EQ(seen.size(), 2u);
    });
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 4}));

    // Rolled back: nothing committed, nothing heard, nothing kept.
    EXPECT_THROW(db->transaction([&] {
        setUnread("r", 9);
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(RoomStore::totalUnread(*db), 4);

    // A failed inner step rolls back only its savepoint when the caller handles it.
    db->transaction([&] {
        setUnread("r", 5);
        try {
            db->transaction([&] {
                setUnread("r", 6);
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
    });
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 4, 5}));

    // Other tables do not wake it; a closed subscription hears nothing more.
    MessageStore::saveServerMessages(*db, {message("r", 1, "u2")});
    EXPECT_EQ(seen.size(), 4u);
    sub.close();
    setUnread("r", 7);
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Watches, CompositeWritesSignalOnce) {
    int roomLists = 0, totals = 0;
    std::vector<std::size_t> memberCounts;
    Subscription lists = db->watchUsersRoomsMembers([&](const std::vector<RoomWithMembers>& rooms) {
        ++roomLists;
        memberCounts.push_back(rooms.empty() ? 0 : rooms[0].members.size());
    });
    Subscription byKind = watchUnreadTotalsByKind(*db, [&](const UnreadTotalsByKind&) { ++totals; });
    ASSERT_EQ(roomLists, 1);
    ASSERT_EQ(totals, 1);

    RoomStore::saveRoomDetail(*db, roomDetail("r", {person("me", "나"), person("u2", "너"), person("u3", "셋")}));
    EXPECT_EQ(roomLists, 2);  // rooms, users and members in one commit
    EXPECT_EQ(totals, 2);
    EXPECT_EQ(memberCounts.back(), 3u);

    const ChatMessage m = message("r", 1, "u2");
    MessageStore::saveServerMessages(*db, {m});
    RoomStore::noteMessageArrived(*db, m);
    EXPECT_EQ(roomLists, 3);
    ReadStore::markMyRead(*db, "r", "me", 0);
    EXPECT_EQ(roomLists, 4);
    // The members' read marks are a plain statement: the room list does not run again.
    ReadStore::applyReadMarks(*db, "r", {{"u2", 1}});
    EXPECT_EQ(roomLists, 4);
    EXPECT_EQ(totals, 4);
}

TEST_F(Watches, ListenersMayWriteAndResultsStayInOrder) {
    std::vector<std::int64_t> seen;
    bool bumped = false;
    Subscription sub = RoomStore::watchTotalUnread(*db, [&](const std::int64_t& n) {
        seen.push_back(n);
        if (n == 1 && !bumped) {
            bumped = true;
            setUnread("r", 2);  // a write from inside a listener is heard after this result
        }
    });
    setUnread("r", 1);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2}));
}

TEST_F(Watches, FailuresGoToTheErrorCallbackAndCloseEndsTheWatch) {
    int data = 0, errors = 0;
    bool failNext = false;
    Subscription sub = db->watch<int>(
        {"rooms"},
        [&] {
            if (failNext) throw std::runtime_error("query failed");
            return 1;
        },
        [&](const int&) { ++data; }, [&](std::exception_ptr) { ++errors; });
    failNext = true;
    setUnread("r", 1);
    EXPECT_EQ(data, 1);
    EXPECT_EQ(errors, 1);
    db->close();
    EXPECT_THROW(setUnread("r", 2), StateError);
    EXPECT_EQ(errors, 1);
    sub.close();  // after close: harmless
    db.reset();   // and after the database is gone
}
