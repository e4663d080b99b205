// The whole client against the dev server under stress: another user posts 500 messages into
// five rooms while the server cuts the client's websocket 20 times at random moments and
// restarts its websocket side once. At the end the client's database must hold every message
// exactly once, in sequence order, with the server's unread counts.

#include <QElapsedTimer>
#include <random>

#include "session_fixture.h"
#include "store/room_store.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRooms = 5;
constexpr int kMessages = 500;
constexpr int kDrops = 20;
// With a fixed seed the rooms, cuts, restart and pauses are the same in each run; only the real
// timing of the network and the event loop varies.
constexpr std::uint32_t kDefaultSeed = 20250601;

// KESTO_RELIABILITY_SEED picks other random moments for a repeat run.
std::uint32_t seed() {
    bool ok = false;
    // An unset variable, text that is not a number and a value too large for 32 bits all leave ok
    // false and fall back to the default seed.
    const std::uint32_t s = qEnvironmentVariable("KESTO_RELIABILITY_SEED").toUInt(&ok);
    return ok ? s : kDefaultSeed;
}

TEST_F(SessionTest, EveryMessageArrivesOnceThroughDropsAndARestart) {
    QElapsedTimer elapsed;
    elapsed.start();
    QStringList rooms;
    for (int i = 0; i < kRooms; ++i) {
        // The first room is a direct one and the other four are groups, so both kinds go through
        // the cuts.
        rooms << QStringLiteral("room-%1").arg(i);
        server.chat().createRoom(rooms.back(), i == 0 ? "direct" : "group", {"u001", "u002"});
    }
    seedTokens("u001");
    // The link's timers run ten times faster: reconnects after about 0.1 s instead of 1 s.
    makeContainer({clockProvider.overrideWithValue(acceleratedClock(10))});
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    auto session = this->session();
    ChatDatabase& db = *session->database;

    const std::uint32_t kSeed = seed();
    std::mt19937 random(kSeed);
    // A set, so a moment drawn twice counts once and the drawing goes on until there are 20
    // different ones. They lie between 10 and 489, which leaves the first and last ten messages
    // without a cut.
    std::set<int> dropAt;
    while (int(dropAt.size()) < kDrops) dropAt.insert(10 + int(random() % (kMessages - 20)));
    // This may coincide with a cut; in that case the loop cuts first and restarts right after.
    const int restartAt = 10 + int(random() % (kMessages - 20));
    const int readAt = kMessages / 2;

    PeerClient peer(server, "u002");
    int drops = 0;
    int restarts = 0;
    for (int i = 0; i < kMessages; ++i) {
        const QString room = rooms[int(random() % kRooms)];
        // Waiting for the post means that the server has taken message i before a cut or restart
        // planned for i happens.
        test::await(peer.post(room, QStringLiteral("peer-%1").arg(i), QStringLiteral("메시지 %1").arg(i)));
        if (dropAt.count(i)) {
            // A cut only counts while there is a link to cut.
            ASSERT_TRUE(waitFor([&] { return server.chat().hub().connectionCount("u001") > 0; }, 10000)) << "drop " << drops;
            // The return value is checked as well, since only a cut that really hit a connection
            // may count towards the 20 expected below.
            if (server.chat().hub().dropConnections("u001") > 0) ++drops;
        }
        if (i == restartAt) {
            server.chat().hub().restart(300ms);
            ++restarts;
        }
        // Reading the first room half-way, with posts still coming, makes its unread counts depend
        // on a read mark and not just on the number of messages.
        if (i == readAt) await(session->syncEngine->markRoomRead(rooms[0]));
        // After every seventh message the event loop runs for 0 to 3 ms, so the cuts catch the
        // client at different stages of its work.
        if (i % 7 == 0) test::pump(std::chrono::milliseconds(random() % 4));
    }
    // Fill in whatever the last cuts left out, then let everything settle.
    ASSERT_TRUE(waitFor(
        [&] {
            // A room has settled when its newest stored message, its synced mark and its unread
            // count all agree with the server. The newest message alone would not do, since it can
            // be stored while earlier ones are still absent.
            for (const QString& room : rooms) {
                const dev::DevRoom& r = *server.chat().room(room);
                const auto row = await(RoomStore::findRoom(db, room));
                // A room not stored yet has no row; testing that first keeps the later parts from
                // dereferencing an empty result.
                if (!row || test::await(db.lastMessageSeq(room)) != r.lastSeq || row->syncedSeq != r.lastSeq ||
                    row->unreadCount != server.chat().unreadFor(r, "u001"))
                    return false;
            }
            return session->realtime->status() == RealtimeLinkState::online;
        },
        30000));
    // A late extra write, such as a second copy of a message, gets the chance to land before the
    // rows are counted.
    test::pump(100ms);

    int stored = 0;
    int duplicates = 0;
    int missing = 0;
    int outOfOrder = 0;
    int wrongUnread = 0;
    for (const QString& room : rooms) {
        const dev::DevRoom& r = *server.chat().room(room);
        // local_id puts rows that share a sequence number into a fixed order.
        const SqlResult rows = test::select(db, "SELECT seq, id, body, unread_count FROM messages WHERE room_id = ? ORDER BY seq, local_id", {room});
        std::map<qint64, int> seen;
        qint64 previous = 0;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const qint64 seq = rows.at(k, 0).toInteger();
            if (seq < previous) ++outOfOrder;
            previous = seq;
            ++seen[seq];
        }
        for (const dev::DevMessage& m : r.messages) {
            // Looking up a number that was never stored yields 0, which is what marks the message
            // as missing.
            const int count = seen[m.seq];
            if (count == 0) ++missing;
            // Only the surplus counts: three rows for one number are two duplicates.
            if (count > 1) duplicates += count - 1;
        }
        stored += int(rows.size());
        EXPECT_EQ(qint64(rows.size()), r.lastSeq) << room.toStdString();
        // Together with the row count above, this shows that no message id is stored twice, not
        // even under two sequence numbers.
        EXPECT_EQ(test::select(db, "SELECT COUNT(DISTINCT id) FROM messages WHERE room_id = ?", {room}).at(0, 0).toInteger(), r.lastSeq);
        // Each message says how many of the others have not read it, as the server does.
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const qint64 seq = rows.at(k, 0).toInteger();
            const auto it = std::find_if(r.messages.begin(), r.messages.end(), [&](const dev::DevMessage& m) { return m.seq == seq; });
            // A stored row the server does not know ends the test here, because the iterator is
            // dereferenced below.
            ASSERT_NE(it, r.messages.end());
            // A row with the wrong text counts as missing too. A message without a body on the
            // server is compared as empty text.
            if (rows.at(k, 2).toText() != it->body.value_or(QString())) ++missing;
            if (rows.at(k, 3).toInteger() != server.chat().messageJson(r, *it).value("unreadCount").toInteger()) {
                ++wrongUnread;
                std::printf("WRONG room %s seq %lld local %lld server %lld sender %s\n", qPrintable(room), seq,
                            (long long)rows.at(k, 3).toInteger(), (long long)server.chat().messageJson(r, *it).value("unreadCount").toInteger(),
                            qPrintable(it->senderId));
                // The counts depend on who has read how far, so both sides' read marks are printed
                // to show which one differs.
                const SqlResult marks = test::select(db, "SELECT user_id, last_read_seq FROM room_members WHERE room_id = ?", {room});
                for (std::size_t q = 0; q < marks.size(); ++q) std::printf("  local mark %s %lld\n", qPrintable(marks.at(q, 0).toText()), (long long)marks.at(q, 1).toInteger());
                for (const auto& [u, n] : r.reads) std::printf("  server read %s %lld\n", qPrintable(u), (long long)n);
            }
        }
        const auto row = await(RoomStore::findRoom(db, room));
        EXPECT_EQ(row->unreadCount, server.chat().unreadFor(r, "u001")) << room.toStdString();
    }
    const qint64 notices = test::select(db, "SELECT COUNT(*) FROM messages WHERE kind = 'notice'").at(0, 0).toInteger();
    const qint64 unreadTotal = await(RoomStore::totalUnread(db));
    // Reported only: how many pages are fetched depends on where the cuts fall, so no number is
    // expected.
    int catchUpPages = 0;
    for (const dev::RecordedRequest& r : server.requests())
        if (r.method == "GET" && r.path.endsWith("/messages")) ++catchUpPages;
    // Printed and flushed ahead of the final checks, so the figures and the seed for a repeat run
    // are there when one of them fails.
    std::printf("[reliability] seed %u: messages %d stored %d, drops %d, restarts %d, duplicates %d, missing %d, "
                "out of order %d, wrong message unread counts %d, unread total %lld, catch-up pages %d, refused connections %d, %.1f s\n",
                kSeed, kMessages, stored, drops, restarts, duplicates, missing, outOfOrder, wrongUnread,
                static_cast<long long>(unreadTotal), catchUpPages, server.chat().hub().refusedConnections(),
                elapsed.elapsed() / 1000.0);
    std::fflush(stdout);
    EXPECT_EQ(stored, kMessages);
    EXPECT_EQ(drops, kDrops);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(duplicates, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(wrongUnread, 0);
    // A notice row stands for history the server no longer has. Nothing is trimmed in this test,
    // so a single one would be a gap recorded by mistake.
    EXPECT_EQ(notices, 0);
    EXPECT_GT(server.chat().room(rooms[0])->reads.at("u001"), 0);  // the read mark made half-way reached the server
}

}  // namespace
}  // namespace kesto::test
