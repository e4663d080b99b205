// The database's worker: tasks in order, whole transactions, closing, commit reports, and
// watches that run off the loop thread and coalesce.

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

#include "store/chat_queries.h"
#include "store/message_store.h"
#include "store/read_store.h"
#include "store/room_store.h"
#include "store_fixture.h"

using namespace kesto;
using kesto::test::await;
using kesto::test::message;
using kesto::test::onWorker;
using kesto::test::person;
using kesto::test::roomDetail;

namespace {

// Each test starts with an open store and one room, "r", with two members. Most tests change that
// room's unread count, because a single number shows clearly which commits a watch has seen.
class Watches : public test::OpenStoreTest {
protected:
    void SetUp() override {
        OpenStoreTest::SetUp();
        await(RoomStore::saveRoomDetail(*db, roomDetail("r", {person("me", "나"), person("u2", "너")})));
    }
    // For use inside a task that already holds the connection, so it can take part in a
    // transaction or savepoint. The last argument names the changed table; watches on "rooms" are
    // woken by it.
    static void setUnread(SqlConnection& c, int n) {
        c.execute("UPDATE rooms SET unread_count = ? WHERE id = ?", {n, QStringLiteral("r")}, {"rooms"});
    }
    // For use from the test itself: it hands the write to the worker as a task of its own. On a
    // closed store the StateError comes out of this call.
    void setUnread(int n) {
        onWorker(*db, [n](SqlConnection& c) { setUnread(c, n); });
    }
    std::int64_t count(const QString& table) { return test::select(*db, "SELECT COUNT(*) FROM " + table).at(0, 0).toInteger(); }
};

// Notes a result at the moment its caller resumes, so the vector shows the order in which results
// arrive, not the order in which they are awaited. The coroutine owns the task, but the vector is
// only pointed to and must outlive it.
QCoro::Task<void> recordWhenDone(QCoro::Task<int> task, std::vector<int>* order) {
    order->push_back(co_await std::move(task));
}

}  // namespace

TEST_F(Watches, OneResultPerCommitAndNoneForARollback) {
    std::vector<std::int64_t> seen;
    // A watch first delivers the current state, here 0, without waiting for a commit.
    Subscription sub = RoomStore::watchTotalUnread(*db, [&](const std::int64_t& n) { seen.push_back(n); });
    EXPECT_TRUE(seen.empty());  // delivered from the loop, never inside the call
    settle();
    EXPECT_EQ(seen, std::vector<std::int64_t>{0});

    setUnread(1);  // a plain write commits by itself
    settle();
    // Three writes in one transaction, the last in a savepoint, make one commit. The watch
    // therefore goes from 1 to 4 and never sees 2 or 3.
    await(db->transaction([](SqlConnection& c) {
        setUnread(c, 2);
        setUnread(c, 3);
        c.transaction([&] { setUnread(c, 4); });  // a savepoint inside
    }));
    settle();
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 4}));

    // Rolled back: nothing committed, nothing heard, nothing kept; the caller gets the error.
    try {
        await(db->transaction([](SqlConnection& c) {
            setUnread(c, 9);
            throw std::runtime_error("stop");
        }));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "stop");
    }
    settle();
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(await(RoomStore::totalUnread(*db)), 4);

    // A failed inner step rolls back only its savepoint when the body handles it.
    await(db->transaction([](SqlConnection& c) {
        setUnread(c, 5);
        try {
            // The savepoint takes back the 6 only. The error is caught inside the body, so the
            // outer transaction still commits the 5.
            c.transaction([&] {
                setUnread(c, 6);
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
    }));
    settle();
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 4, 5}));

    // Other tables do not wake it; a closed subscription hears nothing more.
    await(MessageStore::saveServerMessages(*db, {message("r", 1, "u2")}));
    settle();
    EXPECT_EQ(seen.size(), 4u);
    // Three results came from commits and one from the start. The write of 7 after this must not
    // add a fifth.
    sub.close();
    setUnread(7);
    settle();
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Watches, CompositeWritesSignalOnce) {
    int roomLists = 0, totals = 0;
    std::vector<std::size_t> memberCounts;
    // Counts how often the query delivers, not just what it delivers: a write that touches several
    // tables in several commits would show here as extra results.
    Subscription lists = db->watchUsersRoomsMembers([&](const RoomList& rooms) {
        ++roomLists;
        memberCounts.push_back(rooms.empty() ? 0 : rooms[0].members.size());
    });
    Subscription byKind = watchUnreadTotalsByKind(*db, [&](const UnreadTotalsByKind&) { ++totals; });
    settle();
    ASSERT_EQ(roomLists, 1);
    ASSERT_EQ(totals, 1);

    await(RoomStore::saveRoomDetail(*db, roomDetail("r", {person("me", "나"), person("u2", "너"), person("u3", "셋")})));
    settle();
    EXPECT_EQ(roomLists, 2);  // rooms, users and members in one commit
    EXPECT_EQ(totals, 2);
    EXPECT_EQ(memberCounts.back(), 3u);

    const ChatMessage m = message("r", 1, "u2");
    // Two commits follow each other before the loop settles, and the room list runs once more for
    // both.
    await(MessageStore::saveServerMessages(*db, {m}));
    await(RoomStore::noteMessageArrived(*db, m));
    settle();
    EXPECT_EQ(roomLists, 3);
    await(ReadStore::markMyRead(*db, "r", "me", 0));
    settle();
    EXPECT_EQ(roomLists, 4);
    // The members' read marks are a plain statement: the room list does not run again.
    await(ReadStore::applyReadMarks(*db, "r", {{"u2", 1}}));
    settle();
    EXPECT_EQ(roomLists, 4);
    // The totals ran at the start and for the same three writes as the room list; the members'
    // read marks left them alone too.
    EXPECT_EQ(totals, 4);
}

TEST_F(Watches, ManyCommitsInOneTurnRunTheWatchOnceWithTheLastState) {
    std::vector<std::int64_t> seen;
    Subscription sub = RoomStore::watchTotalUnread(*db, [&](const std::int64_t& n) { seen.push_back(n); });
    std::vector<QCoro::Task<void>> writes;
    // The writes are handed over without waiting. The watch's first query was given before them
    // and so still reads 0.
    for (int n = 1; n <= 10; ++n) writes.push_back(db->write([n](SqlConnection& c) { setUnread(c, n); }));
    // The loop is busy meanwhile: every commit is reported before the loop turns again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (auto& w : writes) await(std::move(w));
    settle();
    // The ten reports are waiting when the loop turns again, and one query answers them all. It
    // reads the state of that moment, 10, so the values between are never delivered.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 10}));
}

TEST_F(Watches, ListenersMayWriteAndResultsStayInOrder) {
    std::vector<std::int64_t> seen;
    bool bumped = false;
    Subscription sub = RoomStore::watchTotalUnread(*db, [&](const std::int64_t& n) {
        seen.push_back(n);
        // The flag keeps the listener from writing again should another 1 arrive; without such a
        // limit, a listener that writes to the table it watches could go on waking itself.
        if (n == 1 && !bumped) {
            bumped = true;
            // A listener cannot wait for its own write, so the task runs detached. Its result, 2,
            // comes as a later call, after the one for 1.
            runDetached(db->write([](SqlConnection& c) { setUnread(c, 2); }), "test write");
        }
    });
    settle();
    setUnread(1);
    settle();
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2}));
}

TEST_F(Watches, FailuresGoToTheErrorCallbackAndCloseEndsTheWatch) {
    int data = 0, errors = 0;
    // The query runs on the worker's thread while the test sets the flag from the loop's thread,
    // hence the atomic. Shared ownership keeps it alive as long as the query may still run.
    auto failNext = std::make_shared<std::atomic<bool>>(false);
    Subscription sub = db->watch<int>(
        {"rooms"},
        [failNext](SqlConnection&) {
            if (*failNext) throw std::runtime_error("query failed");
            return 1;
        },
        [&](const int&) { ++data; }, [&](std::exception_ptr) { ++errors; });
    settle();
    *failNext = true;
    setUnread(1);
    settle();
    EXPECT_EQ(data, 1);
    // The failed query delivers no data, so the first result stays the only one. The failure goes
    // to the callback and not to whoever made the write.
    EXPECT_EQ(errors, 1);
    await(db->close());
    EXPECT_THROW(setUnread(2), StateError);
    // Closing the store is not a failed query, so the error callback does not hear of it.
    EXPECT_EQ(errors, 1);
    sub.close();  // after close: harmless
    db.reset();   // and after the database is gone
}

TEST_F(Watches, AWatchClosedWhileItsQueryRunsReceivesNothing) {
    auto started = std::make_shared<std::atomic<bool>>(false);
    int delivered = 0;
    // The query says that it has started and then sleeps, so the close below falls between its
    // start and its result. Without the flag, the close might come before the query had begun,
    // which is a different case.
    Subscription sub = db->watch<int>(
        {"rooms"},
        [started](SqlConnection&) {
            *started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return 1;
        },
        [&](const int&) { ++delivered; });
    while (!*started) std::this_thread::yield();
    sub.close();
    settle();
    // The query was allowed to finish, but its result is dropped: after close() the listener, and
    // whatever it refers to, is no longer touched.
    EXPECT_EQ(delivered, 0);
}

TEST_F(Watches, ResultsArriveInTheOrderOfTheCalls) {
    std::vector<int> order;
    std::vector<QCoro::Task<void>> running;
    for (int i = 0; i < 40; ++i) {
        // Reads and writes mixed; some take longer than others.
        QCoro::Task<int> task = i % 3 == 0 ? db->write([i](SqlConnection& c) {
            setUnread(c, i);
            return i;
        })
                                           : db->read([i](SqlConnection& c) {
                                                 if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                                 c.select("SELECT 1");
                                                 return i;
                                             });
        running.push_back(recordWhenDone(std::move(task), &order));
    }
    for (auto& t : running) await(std::move(t));
    std::vector<int> expected(40);
    for (int i = 0; i < 40; ++i) expected[std::size_t(i)] = i;
    // Callers may rely on this: of two tasks, the one given first also resumes its caller first,
    // whether it reads or writes.
    EXPECT_EQ(order, expected);
}

TEST_F(Watches, AReadSeesAWholeTransactionOrNoneOfIt) {
    // Two hundred separate inserts give a read plenty of chances to see a half-filled table if the
    // transaction did not keep them together.
    auto insertMany = [](SqlConnection& c) {
        for (int i = 0; i < 200; ++i) MessageStore::saveServerMessages(c, {message("r", i + 1, "u2")});
    };
    auto insertThenFail = [](SqlConnection& c) {
        MessageStore::saveServerMessages(c, {message("x", 1, "u2"), message("x", 2, "u2")});
        throw std::runtime_error("half-way");
    };
    auto counting = [](SqlConnection& c) { return c.select("SELECT COUNT(*) FROM messages").at(0, 0).toInteger(); };
    // All five tasks are given before the first is awaited, so the reads stand right before,
    // between and after the transactions.
    QCoro::Task<std::int64_t> before = db->read(counting);
    QCoro::Task<void> whole = db->transaction(insertMany);
    QCoro::Task<std::int64_t> between = db->read(counting);
    QCoro::Task<void> failing = db->transaction(insertThenFail);
    QCoro::Task<std::int64_t> after = db->read(counting);
    EXPECT_EQ(await(std::move(before)), 0);
    await(std::move(whole));
    EXPECT_EQ(await(std::move(between)), 200);
    EXPECT_THROW(await(std::move(failing)), std::runtime_error);
    // The failing transaction had already inserted two rows when it threw. They are gone, so the
    // count is 200 and not 202.
    EXPECT_EQ(await(std::move(after)), 200);
}

TEST_F(Watches, AReadTaskCannotWrite) {
    // The error comes from the connection during the task, and the count below shows that nothing
    // was written before it.
    EXPECT_THROW(await(db->read([](SqlConnection& c) { setUnread(c, 3); })), StateError);
    EXPECT_EQ(await(RoomStore::totalUnread(*db)), 0);
}

TEST_F(Watches, CloseWaitsForTheRunningTaskAndLaterTasksFail) {
    auto slow = [](SqlConnection& c) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return c.select("SELECT COUNT(*) FROM rooms").at(0, 0).toInteger();
    };
    // This task is given before the close and is still sleeping when the close is asked for.
    QCoro::Task<std::int64_t> running = db->read(slow);
    QCoro::Task<void> closing = db->close();
    // The store counts as closed from the call on, not from the moment the connection is gone, so
    // no new task can slip in behind the running one.
    EXPECT_TRUE(db->isClosed());
    // A second close is allowed while the first is still waiting, and it finishes as well.
    QCoro::Task<void> secondClose = db->close();
    await(std::move(closing));
    await(std::move(secondClose));
    EXPECT_EQ(await(std::move(running)), 1);  // finished before the connection closed
    try {
        await(RoomStore::findRoom(*db, "r"));
        ADD_FAILURE() << "a task ran after close";
    } catch (const StateError& e) {
        EXPECT_STREQ(e.what(), "the database is closed");
    }
    int heard = 0;
    // Watching a closed store does not throw; the listener is just never called.
    Subscription sub = RoomStore::watchTotalUnread(*db, [&](const std::int64_t&) { ++heard; });
    test::pump();
    EXPECT_EQ(heard, 0);
}

TEST_F(Watches, DroppedWithoutCloseTheConnectionStillClosesOnItsThread) {
    // The task has to be complete without the database object, which is destroyed on the next line
    // while the write may still be waiting its turn.
    QCoro::Task<void> write = db->write([](SqlConnection& c) { setUnread(c, 2); });
    db.reset();  // the write already given still runs and reports
    await(std::move(write));
    db = open();
    // A fresh connection to the same store reads the 2, so the write was committed and not just
    // reported as done.
    EXPECT_EQ(await(RoomStore::totalUnread(*db)), 2);
}

TEST_F(Watches, CommitsReportTheirTablesAndRows) {
    std::vector<CommitReport> reports;
    Subscription sub = db->listenCommits([&](const CommitReport& r) { reports.push_back(r); });
    await(MessageStore::saveServerMessages(*db, {message("r", 1, "u2"), message("r", 2, "u2")}));
    ASSERT_EQ(reports.size(), 1u);  // heard before the caller resumes
    const auto ids = test::select(*db, "SELECT local_id FROM messages ORDER BY local_id");
    const TableChange messages = reports[0].tables.at("messages");
    EXPECT_FALSE(messages.allRows);
    // The report names rows by their local id, which the database gives, not by the message
    // number.
    EXPECT_EQ(messages.rowIds, (std::set<std::int64_t>{ids.at(0, 0).toInteger(), ids.at(1, 0).toInteger()}));
    EXPECT_EQ(reports[0].tables.size(), 1u);

    // The members' read marks change room_members without saying so: only messages is reported,
    // and of them the rows whose count moved (u3 has read neither message; then the first).
    await(ReadStore::applyReadMarks(*db, "r", {{"u2", 1}, {"u3", 0}}));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].tables.count("room_members"), 0u);
    EXPECT_EQ(reports[1].tables.at("messages").rowIds, messages.rowIds);
    await(ReadStore::applyReadMarks(*db, "r", {{"u3", 1}}));
    ASSERT_EQ(reports.size(), 3u);
    // Moving u3 from 0 to 1 touches only the count of message 1, so message 2 is not named.
    EXPECT_EQ(reports[2].tables.at("messages").rowIds, (std::set<std::int64_t>{ids.at(0, 0).toInteger()}));

    // A rolled-back transaction and a read report nothing.
    EXPECT_THROW(await(db->transaction([](SqlConnection& c) {
        setUnread(c, 1);
        throw std::runtime_error("stop");
    })),
                 std::runtime_error);
    await(RoomStore::totalUnread(*db));
    EXPECT_EQ(reports.size(), 3u);

    // Too many rows to list: the whole table.
    std::vector<ChatMessage> page;
    for (int i = 0; i < 1200; ++i) page.push_back(message("big", i + 1, "u2"));
    await(MessageStore::saveServerMessages(*db, page));
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_TRUE(reports[3].tables.at("messages").allRows);
    // An empty set of rows next to allRows means that every row may have changed, not that none
    // did, so a listener has to look at allRows first.
    EXPECT_TRUE(reports[3].tables.at("messages").rowIds.empty());
}

// Transactions given back to back while the worker is busy commit once; each still stands or
// falls alone, every caller hears its own outcome after that one commit, and a task given in
// between keeps its place (it splits them).
TEST_F(Watches, TransactionsGivenWhileTheWorkerIsBusyCommitOnceEachStandingAlone) {
    std::vector<CommitReport> reports;
    Subscription sub = db->listenCommits([&](const CommitReport& r) { reports.push_back(r); });
    auto counting = [](SqlConnection& c) { return c.select("SELECT COUNT(*) FROM messages").at(0, 0).toInteger(); };
    std::atomic<bool> go{false};
    // Holds the worker until the flag is set, so the tasks below pile up behind it. It refers to a
    // local variable, so the test waits for this task before it ends.
    QCoro::Task<int> busy = db->read([&go](SqlConnection&) {
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    });
    QCoro::Task<int> first = db->transaction([](SqlConnection& c) {
        MessageStore::saveServerMessages(c, {message("r", 1, "u2")});
        return 1;
    });
    // Stands between two transactions that succeed: its row must vanish while its neighbours,
    // which share the same commit, keep theirs.
    QCoro::Task<void> failing = db->transaction([](SqlConnection& c) {
        MessageStore::saveServerMessages(c, {message("r", 2, "u2")});
        throw std::runtime_error("its own");
    });
    QCoro::Task<int> third = db->transaction([](SqlConnection& c) {
        MessageStore::saveServerMessages(c, {message("r", 3, "u2")});
        return 3;
    });
    // The read may not be moved behind the fourth transaction, so it ends the group. It sees
    // messages 1 and 3 and so counts 2.
    QCoro::Task<std::int64_t> between = db->read(counting);
    QCoro::Task<void> fourth = MessageStore::saveServerMessages(*db, {message("r", 4, "u2")});
    // Released only once everything is queued. Set earlier, the worker might commit the first
    // transaction alone, and the number of reports below would depend on timing.
    go = true;
    await(std::move(busy));
    EXPECT_EQ(await(std::move(first)), 1);
    EXPECT_THROW(await(std::move(failing)), std::runtime_error);
    EXPECT_EQ(await(std::move(third)), 3);
    EXPECT_EQ(await(std::move(between)), 2);
    await(std::move(fourth));
    EXPECT_EQ(reports.size(), 2u);  // the three given together commit once, the fourth alone
    const SqlResult seqs = test::select(*db, "SELECT seq FROM messages ORDER BY seq");
    ASSERT_EQ(seqs.size(), 3u);
    EXPECT_EQ(seqs.at(0, 0).toInteger(), 1);
    EXPECT_EQ(seqs.at(1, 0).toInteger(), 3);
    EXPECT_EQ(seqs.at(2, 0).toInteger(), 4);

    // A lone transaction's failure is its own as before; a closed store refuses new ones.
    EXPECT_THROW(await(db->transaction([](SqlConnection&) { throw std::runtime_error("alone"); })), std::runtime_error);
    await(db->close());
    EXPECT_THROW(await(db->transaction([](SqlConnection&) { return 0; })), StateError);
}
