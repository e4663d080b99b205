/*
 * Checks what the message, room and user stores leave in the database after writes, and what their
 * watches deliver. Most tests write through the stores, read the rows back and compare them; where
 * a store has no call for a state, plain SQL sets it up. The later tests follow a room's watch,
 * whose lists must equal a fresh read while rows that did not change stay the same objects.
 * Watches deliver through the event loop, so settle() comes between a write and a look at what was
 * delivered.
 */
#include <gtest/gtest.h>

#include "store/message_store.h"
#include "store/room_store.h"
#include "store/sqlite_error.h"
#include "store/user_store.h"
#include "store_fixture.h"

using namespace kesto;
using kesto::test::await;
using kesto::test::message;
using kesto::test::person;
using kesto::test::roomDetail;

namespace {

class CacheStore : public test::OpenStoreTest {
protected:
    // The rows share one creation time, so the order the tests expect among unsent rows cannot
    // come from the clock.
    PendingMessage pending(const QString& clientId, const QString& room = "r") {
        PendingMessage p{clientId, test::at(5), "text", room, "me", QStringLiteral("보내는 중")};
        return p;
    }
    // A direct read of the room, independent of any watch, in the order the store returns it.
    QStringList clientIdsOf(const QString& room) {
        QStringList out;
        for (const MessageRow& r : await(db->read([room](SqlConnection& c) { return MessageStore::roomMessages(c, room); })))
            out << r.clientId;
        return out;
    }
};

// The room has the single member u2, which lets a test see whether a saved summary replaced an
// earlier member list.
RoomSummary summary(const QString& id, std::int64_t lastSeq, std::int64_t unread, bool pinned, bool muted) {
    RoomSummary s;
    s.room = roomDetail(id, {person("u2", "둘")}, lastSeq);
    s.unreadCount = unread;
    s.pinned = pinned;
    s.muted = muted;
    return s;
}

}  // namespace

TEST_F(CacheStore, PendingRowsStatusAndFailedDeletion) {
    PendingMessage p = pending("c1");
    p.file = ChatFile{"f", "a.txt", 3, "text/plain", false, test::at(9), false};
    p.mentions = {"u2"};
    await(MessageStore::insertPending(*db, p));
    // Client ids are unique: a second pending row with the same one is refused with an error and
    // leaves the first as it was.
    EXPECT_THROW(await(MessageStore::insertPending(*db, pending("c1"))), SqliteError);
    auto row = await(MessageStore::findByClientId(*db, "c1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, QStringLiteral("sending"));
    // Both are empty, since the server has given the message neither a number nor an id yet.
    EXPECT_FALSE(row->seq || row->id);
    EXPECT_EQ(row->fileOrNull(), p.file);
    EXPECT_EQ(row->toChatMessage().mentions, p.mentions);
    EXPECT_FALSE(await(MessageStore::findByClientId(*db, "nope")));
    // One row, so the refused insert left nothing behind.
    EXPECT_EQ(await(MessageStore::pendingRows(*db)).size(), 1u);

    // Only a failed row can be deleted.
    await(MessageStore::deleteFailed(*db, "c1"));
    EXPECT_TRUE(await(MessageStore::findByClientId(*db, "c1")));
    await(MessageStore::setStatusByClientId(*db, "c1", "failed"));
    // A failed row no longer counts as pending, though it stays in the table until it is deleted.
    EXPECT_TRUE(await(MessageStore::pendingRows(*db)).empty());
    await(MessageStore::deleteFailed(*db, "c1"));
    EXPECT_FALSE(await(MessageStore::findByClientId(*db, "c1")));
}

TEST_F(CacheStore, RoomMessagesBySeqThenUnsentByLocalId) {
    // Written before the server's messages, so it has the lowest local id of the room and must
    // still come after the rows that have a seq.
    await(MessageStore::insertPending(*db, pending("local-1")));
    await(MessageStore::saveServerMessages(*db, {message("r", 3, "u"), message("r", 1, "u"), message("x", 2, "u")}));
    await(MessageStore::insertPending(*db, pending("local-2")));
    // Shares seq 3 with a message stored earlier. The tie is broken by local id, which puts the
    // notice second.
    test::execute(*db, "INSERT INTO messages (room_id, seq, client_id, sender_id, kind, body, created_at) "
                       "VALUES ('r', 3, 'notice:r:3', 'system', 'notice', 'gap', 0)");
    EXPECT_EQ(clientIdsOf("r"), (QStringList{"c-r-1", "c-r-3", "notice:r:3", "local-1", "local-2"}));

    std::vector<QStringList> seen;
    Subscription watch = MessageStore::watchRoomMessages(*db, "r", [&](const MessageRows& rows) {
        QStringList ids;
        for (const MessageRow& r : rows) ids << r.clientId;
        seen.push_back(ids);
    });
    // Lets the first list arrive before the next write, so that the two are delivered separately.
    settle();
    await(MessageStore::saveServerMessages(*db, {message("r", 2, "u")}));
    settle();
    ASSERT_GE(seen.size(), 2u);
    // The message with seq 2 arrives last but belongs between 1 and 3; the unsent rows stay at the
    // end.
    EXPECT_EQ(seen.back(), (QStringList{"c-r-1", "c-r-2", "c-r-3", "notice:r:3", "local-1", "local-2"}));
}

// A peer's message that carries a client id one of my rows holds never overwrites that row.
TEST_F(CacheStore, ClientIdOfAnotherSenderOrRoomIsNotTaken) {
    await(MessageStore::insertPending(*db, pending("mine")));
    // Two near misses for the pending row "mine": the first has the right room but another sender,
    // the second the right sender but another room. Neither may touch it.
    ChatMessage peer = message("r", 7, "u2", "가로채기");
    peer.clientId = QStringLiteral("mine");
    ChatMessage otherRoom = message("x", 8, "me", "다른 방");
    otherRoom.clientId = QStringLiteral("mine");
    await(MessageStore::saveServerMessages(*db, {peer, otherRoom}));
    await(MessageStore::saveServerMessages(*db, {peer}));  // again: still one row for it

    const auto mine = await(MessageStore::findByClientId(*db, "mine"));
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->status, QStringLiteral("sending"));
    EXPECT_EQ(mine->body, QStringLiteral("보내는 중"));
    // A message whose client id is taken is stored under "srv:" and its server id, here srv:m-r-7.
    const auto stored = await(MessageStore::findByClientId(*db, "srv:m-r-7"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->senderId, QStringLiteral("u2"));
    EXPECT_TRUE(await(MessageStore::findByClientId(*db, "srv:m-x-8")));
    // The pending row plus one for each of the two messages; saving the peer's message twice did
    // not add a fourth.
    EXPECT_EQ(test::select(*db, "SELECT COUNT(*) FROM messages").at(0, 0).toInteger(), 3);

    // My own server copy still takes my row.
    ChatMessage own = message("r", 9, "me", "보냄");
    own.clientId = QStringLiteral("mine");
    // Room, sender and client id all agree this time, so the pending row itself becomes the sent
    // message.
    await(MessageStore::saveServerMessages(*db, {own}));
    EXPECT_EQ(await(MessageStore::findByClientId(*db, "mine"))->status, QStringLiteral("sent"));
}

TEST_F(CacheStore, RoomSummariesKeepCursorsReadPositionAndHidden) {
    await(RoomStore::saveRoomDetail(*db, roomDetail("r", {person("u1", "하나")}, 50)));
    // The cursors, the read position and the hidden flag are set before the summary is saved, with
    // values that differ from the summary's, so an overwrite would show.
    await(RoomStore::advanceSyncCursor(*db, "r", 40, 6));
    test::execute(*db, "UPDATE rooms SET my_last_read_seq = 30, hidden = 1 WHERE id = 'r'", {}, {QStringLiteral("rooms")});
    RoomSummary s = summary("r", 20, 4, true, true);
    ChatMessage last = message("r", 20, "u2", "마지막");
    s.room.pinnedMessage = PinnedMessage{"m", 3, "u2", "text", QStringLiteral("공지"), std::nullopt, test::at(3), std::nullopt};
    s.lastMessage = last;
    await(RoomStore::saveRoomSummaries(*db, {s, summary("new", 2, 0, false, false)}));

    const RoomRow r = await(RoomStore::findRoom(*db, "r")).value();
    EXPECT_EQ(r.lastSeq, 20);  // as the server says, even lower
    // The sync cursor stays at 40 although the summary's last seq is just 20: how far this client
    // has read the room is not the summary's to say.
    EXPECT_EQ(r.syncedSeq, 40);
    EXPECT_EQ(r.changeSeq, 6);
    EXPECT_EQ(r.myLastReadSeq, 30);
    EXPECT_TRUE(r.hidden);
    EXPECT_EQ(r.unreadCount, 4);
    EXPECT_TRUE(r.pinned && r.muted);
    EXPECT_EQ(r.lastMessagePreview, QStringLiteral("마지막"));
    EXPECT_EQ(r.lastMessageAt, last.createdAt);
    EXPECT_EQ(r.pinnedMessageJson, pinnedMessageJsonText(s.room.pinnedMessage));
    // The summary lists u2 alone, and that replaces u1 from the earlier detail.
    EXPECT_EQ(await(RoomStore::memberIds(*db, "r")), (std::set<QString>{"u2"}));
    const RoomRow fresh = await(RoomStore::findRoom(*db, "new")).value();
    // A room without a last or pinned message keeps these fields empty instead of holding blank
    // text; the time it was first seen is still filled in.
    EXPECT_FALSE(fresh.lastMessageAt || fresh.lastMessagePreview || fresh.pinnedMessageJson);
    EXPECT_TRUE(fresh.firstSeenAt);

    await(RoomStore::clearPinnedMessage(*db, "r"));
    EXPECT_FALSE(await(RoomStore::findRoom(*db, "r"))->pinnedMessageJson);
}

TEST_F(CacheStore, UsersById) {
    std::map<QString, UserRow> last;
    Subscription watch = UserStore::watchUsersById(*db, [&](const std::map<QString, UserRow>& users) { last = users; });
    await(UserStore::upsertUsers(*db, {person("u1", "하나"), person("u2", "둘")}));
    // The watch delivers through the loop, so the map is looked at after settling.
    settle();
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last.at("u2").name, QStringLiteral("둘"));
}

TEST_F(CacheStore, RoomListMembersAndUsersEndAsEachRoomSaysWhetherTheyChangedOrNot) {
    auto withMembers = [](const QString& id, std::vector<Person> members) {
        RoomSummary s = summary(id, 5, 0, false, false);
        s.room.members = std::move(members);
        return s;
    };
    await(RoomStore::saveRoomSummaries(*db, {withMembers("a", {person("u1", "하나"), person("u2", "둘")}),
                                             withMembers("b", {person("u2", "둘"), person("u3", "셋")})}));
    CommitReport seen;
    // Listening starts after the first save, so the report covers the later writes alone, merged
    // into one.
    Subscription commits = db->listenCommits([&](const CommitReport& r) { seen.merge(r); });
    // The same list again: nothing about the members changes.
    await(RoomStore::saveRoomSummaries(*db, {withMembers("a", {person("u1", "하나"), person("u2", "둘")}),
                                             withMembers("b", {person("u2", "둘"), person("u3", "셋")})}));
    // Saving an identical list must not report the member table, or those who watch it would be
    // woken for nothing.
    EXPECT_FALSE(seen.tables.count(QStringLiteral("room_members")));
    // One room loses a member and gains one, another keeps its members and has none listed; a
    // user named anew in two rooms ends with the name of the later one.
    await(RoomStore::saveRoomSummaries(*db, {withMembers("a", {person("u1", "하나"), person("u4", "넷"), person("u2", "둘!")}),
                                             withMembers("b", {}), withMembers("c", {person("u2", "둘!!")})}));
    EXPECT_EQ(await(RoomStore::memberIds(*db, "a")), (std::set<QString>{"u1", "u2", "u4"}));
    // The empty list given for room b means that its members were not listed, not that it has
    // none, so u2 and u3 stay.
    EXPECT_EQ(await(RoomStore::memberIds(*db, "b")), (std::set<QString>{"u2", "u3"}));
    EXPECT_EQ(await(RoomStore::memberIds(*db, "c")), (std::set<QString>{"u2"}));
    const auto users = await(db->read([](SqlConnection& c) { return UserStore::usersById(c); }));
    // The same save names u2 "둘!" in room a and "둘!!" in room c; c comes later in the list.
    EXPECT_EQ(users.at("u2").name, QStringLiteral("둘!!"));
    EXPECT_EQ(users.at("u4").name, QStringLiteral("넷"));
}

// The room's watch reads again only the rows a commit names: after every kind of change its list
// is what a whole read gives, rows the change did not touch are the same objects as before, and
// a change elsewhere gives the same list back (its watchers are told nothing new).
TEST_F(CacheStore, TheRoomsWatchReadsOnlyWhatChangedAndSharesTheRest) {
    // Seq 2 is left free in room r, so that a later step can bring in an older message between two
    // known ones.
    await(MessageStore::saveServerMessages(*db, {message("r", 1, "u"), message("r", 3, "u"), message("x", 1, "u")}));
    std::vector<MessageRows> seen;
    Subscription watch = MessageStore::watchRoomMessages(*db, "r", [&](const MessageRows& rows) { seen.push_back(rows); });
    settle();
    ASSERT_EQ(seen.size(), 1u);

    // The reference for the watch: a read that knows nothing of earlier lists.
    const auto wholeRead = [&] { return await(db->read([](SqlConnection& c) { return MessageStore::roomMessages(c, "r"); })); };
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList order;       // client ids after the step
        QStringList untouched;   // rows that must stay the same objects
    };
    // The steps build on one another, so each expected order starts from the previous one and the
    // steps cannot be reordered. Rows absent from the untouched list are those the step adds,
    // changes or removes.
    const std::vector<Step> steps{
        {"an arrival goes last", [&] { await(MessageStore::saveServerMessages(*db, {message("r", 4, "u")})); },
         {"c-r-1", "c-r-3", "c-r-4"}, {"c-r-1", "c-r-3"}},
        {"a row being sent follows the rows with a seq",
         [&] {
             await(MessageStore::insertPending(*db, pending("p1")));
             await(MessageStore::insertPending(*db, pending("p2")));
         },
         {"c-r-1", "c-r-3", "c-r-4", "p1", "p2"}, {"c-r-1", "c-r-3", "c-r-4"}},
        {"a sent row takes its place by seq",
         [&] {
             ChatMessage sent = message("r", 6, "me");
             // Taking p2's client id turns that unsent row into the message with seq 6. It moves
             // ahead of p1, which was queued before it but still has no seq.
             sent.clientId = "p2";
             await(MessageStore::saveServerMessages(*db, {sent}));
         },
         {"c-r-1", "c-r-3", "c-r-4", "p2", "p1"}, {"c-r-1", "c-r-3", "c-r-4", "p1"}},
        {"an old row deleted changes in place", [&] { await(MessageStore::markDeleted(*db, {"m-r-1"})); },
         {"c-r-1", "c-r-3", "c-r-4", "p2", "p1"}, {"c-r-3", "c-r-4", "p2", "p1"}},
        {"a late older message goes between", [&] { await(MessageStore::saveServerMessages(*db, {message("r", 2, "u")})); },
         {"c-r-1", "c-r-2", "c-r-3", "c-r-4", "p2", "p1"}, {"c-r-1", "c-r-3", "c-r-4", "p2", "p1"}},
        {"a failed row deleted leaves",
         [&] {
             // The status has to change first, because a row that is still being sent would not be
             // deleted.
             await(MessageStore::setStatusByClientId(*db, "p1", "failed"));
             await(MessageStore::deleteFailed(*db, "p1"));
         },
         {"c-r-1", "c-r-2", "c-r-3", "c-r-4", "p2"}, {"c-r-1", "c-r-2", "c-r-3", "c-r-4", "p2"}},
        {"a row moved to another room leaves",
         [&] { test::execute(*db, "UPDATE messages SET room_id = 'x' WHERE client_id = 'c-r-2'", {}, {"messages"}); },
         {"c-r-1", "c-r-3", "c-r-4", "p2"}, {"c-r-1", "c-r-3", "c-r-4", "p2"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A copy, not a reference: the step makes the watch append to seen, which may move its
        // elements. The copied list still shares its rows, so addresses can be compared below.
        const MessageRows before = seen.back();
        step.act();
        settle();
        const MessageRows& now = seen.back();
        QStringList order;
        for (const MessageRow& r : now) order << r.clientId;
        EXPECT_EQ(order, step.order);
        // Compares contents with a fresh read, so a row that kept its place but carries old values
        // is caught too.
        EXPECT_EQ(std::vector<MessageRow>(now.begin(), now.end()), wholeRead());
        for (const QString& id : step.untouched) {
            // Returns the row's address, since the question is whether it is the same object, not
            // whether it is equal.
            const auto find = [&](const MessageRows& rows) -> const MessageRow* {
                for (const MessageRow& r : rows)
                    if (r.clientId == id) return &r;
                return nullptr;
            };
            // The first test rules out a row absent from both lists, where two null pointers would
            // compare equal.
            EXPECT_TRUE(find(before) && find(before) == find(now)) << id.toStdString();
        }
    }

    // Writes elsewhere or rewriting a row as it was: the same list comes back.
    const MessageRows last = seen.back();
    await(MessageStore::saveServerMessages(*db, {message("x", 2, "u")}));
    // The statement touches the row and the commit names its table, yet no value differs, so the
    // watch has nothing new to tell.
    test::execute(*db, "UPDATE messages SET body = body WHERE client_id = 'c-r-3'", {}, {"messages"});
    settle();
    // Same rows and same length: the list was handed back instead of being built again from equal
    // values.
    EXPECT_TRUE(seen.back().sharedAt(0) == last.sharedAt(0) && seen.back().size() == last.size());
    for (std::size_t i = 0; i < last.size(); ++i) EXPECT_TRUE(seen.back().sameRowAt(i, last, i));
}

// Whatever the watch missed in between (more commits than it keeps, a report too big to list
// rows, writes given while its run was on its way), it ends as a whole read.
TEST_F(CacheStore, TheRoomsWatchCatchesUpAfterManyCommitsAndWholeTableChanges) {
    MessageRows last;
    Subscription watch = MessageStore::watchRoomMessages(*db, "r", [&](const MessageRows& rows) { last = rows; });
    settle();
    std::vector<QCoro::Task<void>> writes;
    // The writes are all started before the first one is awaited, so commits pile up while the
    // watch is at work. Numbers divisible by 3 go to room x, which leaves 54 of the 80 messages
    // for r.
    for (int i = 1; i <= 80; ++i) writes.push_back(MessageStore::saveServerMessages(*db, {message(i % 3 ? "r" : "x", i, "u")}));
    for (auto& w : writes) await(std::move(w));
    settle();
    const auto wholeRead = [&] { return await(db->read([](SqlConnection& c) { return MessageStore::roomMessages(c, "r"); })); };
    // How many lists were delivered on the way does not matter, as long as the last one is
    // complete.
    EXPECT_EQ(std::vector<MessageRow>(last.begin(), last.end()), wholeRead());

    // A report without row ids reads everything again; equal rows stay shared.
    const MessageRows before = last;
    CommitReport all;
    // Says that the whole table may have changed, without naming rows, so the earlier list cannot
    // be patched and must be read again.
    all.tables["messages"].allRows = true;
    const MessageRows again = await(db->read([before, all](SqlConnection& c) {
        return MessageStore::roomMessagesAfter(c, "r", before, &all);
    }));
    ASSERT_EQ(again.size(), before.size());
    // The rows were read afresh, but those equal to the earlier ones are replaced by the earlier
    // objects, so that a viewer sees no change.
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(again.sameRowAt(i, before, i));
    // No report at all (a first read) gives the rows as well.
    const MessageRows first = await(db->read([](SqlConnection& c) { return MessageStore::roomMessagesAfter(c, "r", {}, nullptr); }));
    EXPECT_EQ(first, before);
}
