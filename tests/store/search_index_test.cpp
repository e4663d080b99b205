/*
 * Checks in-room message search by running the same text through MessageStore::searchInRoom and
 * through a plain LIKE query, then comparing the ids and their order. One fixture fills three
 * rooms with awkward bodies, and the tests then change the rows in different ways: server edits,
 * raw SQL, an open transaction, or a file reshaped and reopened. After those changes the
 * comparison runs again, and SQLite is asked whether the index still matches the messages table.
 * The LIKE query is the reference, so its filters, order and limit have to stay in step with what
 * the search promises.
 */
#include <gtest/gtest.h>

#include "store/message_store.h"
#include "store/rows.h"
#include "store_fixture.h"

using namespace kesto;
using kesto::test::await;
using kesto::test::message;

namespace {

// The in-room search with the index must find exactly what the plain scan finds.
class SearchIndex : public test::OpenStoreTest {
protected:
    // The reference result. It leaves out deleted rows and notices, puts the highest seq first,
    // breaks ties by local_id and stops at 100 rows. Rows not yet sent have a NULL seq, which
    // SQLite sorts last in descending order, so they are the first to drop out when a text has
    // more than 100 matches.
    std::vector<std::int64_t> scanned(const QString& room, const QString& text) {
        // The text is escaped before the wildcards go around it, so that % and _ typed by a user
        // match themselves: "50%" has to find "50% 할인" but not "500개", and "a_b" must not find
        // "axb".
        const SqlResult r = test::select(
            *db,
            QStringLiteral("SELECT local_id FROM messages WHERE room_id = ? AND deleted = ? AND kind != ? AND body LIKE ? ESCAPE '\\'"
                           " ORDER BY seq DESC, local_id DESC LIMIT 100"),
            {room, false, QStringLiteral("notice"), QLatin1Char('%') + escapeLikePattern(text) + QLatin1Char('%')});
        std::vector<std::int64_t> ids;
        for (std::size_t i = 0; i < r.size(); ++i) ids.push_back(r.at(i, 0).toInteger());
        return ids;
    }
    // The search returns messages without a local id, so each hit is looked up again by its client
    // id. The search's order is kept, which makes the later comparison check ranking as well as
    // membership.
    std::vector<std::int64_t> searched(const QString& room, const QString& text) {
        std::vector<std::int64_t> ids;
        for (const ChatMessage& m : await(MessageStore::searchInRoom(*db, room, text))) {
            const auto row = await(MessageStore::findByClientId(*db, m.clientId));
            // A hit with no row behind it becomes -1, so it shows up as a difference instead of
            // being dropped.
            ids.push_back(row ? row->localId : -1);
        }
        return ids;
    }
    // The index holds exactly what the table says (SQLite's own check of an index over a table).
    void expectIndexWhole() {
        // With rank 1 the check also compares the index with the rows of the messages table, not
        // just with itself. A mismatch comes back as an SQL error, so the absence of an exception
        // is the whole result.
        EXPECT_NO_THROW(test::execute(*db, "INSERT INTO messages_search (messages_search, rank) VALUES ('integrity-check', 1)"));
    }
    void expectSameAsScan(const char* when) {
        // The texts aim at places where an index and LIKE could part: wildcards, backslashes,
        // quotes, words of the index's own query language, blanks, emoji outside the 16-bit range,
        // and case. LIKE folds ASCII letters only, so "caf" finds both "café" and "CAFÉ", while
        // "café" finds just the first.
        const QStringList texts = {
            "50%", "50% 할", "a_b", "a_", "\\", "\\_x", "C:\\te", "abc", "ABC", "aBc", "CAFÉ", "café", "caf",
            "회의록", "회의", "점심 드", "😀", "😀a", "😀😀", "a😀b", "hit", "hit 1", "find me", "없는 말", "\"quo", "a\"b",
            "OR", "NEAR(", "*", "ab*", "-x-", " ", "   ", "%_%", "many", "many 2",
            // One or two characters: the grams index leads.
            "A", "b", "é", "É", "회", "의록", "😀", "a😀", "%", "_", "\\", "\"", "5", "0%", "y", "점 ", " 점", "\t"};
        // A text that suits one room may have no match in another, so an empty result is compared
        // too, and a hit leaking in from a different room would show.
        for (const QString& room : {QStringLiteral("r"), QStringLiteral("other"), QStringLiteral("busy")})
            for (const QString& text : texts)
                EXPECT_EQ(searched(room, text), scanned(room, text)) << when << ": " << room.toStdString() << " / "
                                                                       << text.toStdString();
    }
    // The first 21 bodies take seq 1 to 21 in room r and the numbered hits take 22 to 151. The
    // tests address rows by these numbers (seq 11 is "회의록", seq 30 is "hit 9"), so a body added in
    // the middle shifts what their later edits and deletions touch.
    void fill() {
        std::int64_t seq = 0;
        std::vector<ChatMessage> page;
        for (const char* body : {"50% 할인", "500개", "a_b", "axb", R"(C:\temp)", "ABC", "abc", "aBc 섞임", "café", "CAFÉ",
                                 "회의록", "점심 드셨어요?", "😀a😀b", "a😀b", "😀😀😀", "50%의 \\_x", "say \"quote\"", "a\"b",
                                 "OR NEAR( * ab* -x-", "   ", "%_%"})
            page.push_back(message("r", ++seq, "u", QString::fromUtf8(body)));
        // More than 100 matches, so that the limit cuts the result.
        for (int i = 1; i <= 130; ++i) page.push_back(message("r", ++seq, "u", QStringLiteral("hit %1").arg(i)));
        page.push_back(message("other", 1, "u", "50% 다른 방 hit"));
        // More candidates than the index leads with: the room is walked instead.
        for (int i = 1; i <= 2100; ++i) page.push_back(message("busy", i, "u", QStringLiteral("many %1").arg(i)));
        // This row and the next ones all contain "find me" but differ in standing: deleted,
        // system, notice and pending. The deleted one and the notice must stay out of the results,
        // the other two must be found.
        ChatMessage deleted = message("r", ++seq, "u", "find me deleted");
        deleted.deleted = true;
        page.push_back(deleted);
        page.push_back(message("r", ++seq, "system", "find me joined", "system"));
        await(MessageStore::saveServerMessages(*db, page));
        // Written with plain SQL at seq 4, a number that "axb" already has in this room.
        test::execute(*db, "INSERT INTO messages (room_id, seq, client_id, sender_id, kind, body, created_at) "
                           "VALUES ('r', 4, 'n', 'system', 'notice', 'find me notice', 0)");
        await(MessageStore::insertPending(*db, PendingMessage{"p1", test::at(1), "text", "r", "me", QStringLiteral("find me pending")}));
        await(MessageStore::insertPending(*db, PendingMessage{"p2", test::at(2), "text", "r", "me", QStringLiteral("hit pending")}));
    }
};

}  // namespace

TEST_F(SearchIndex, EqualsThePlainScan) {
    fill();
    expectSameAsScan("stored");
    // Room r holds 131 matches here, the 130 numbered ones and "hit pending", and the limit leaves
    // 100.
    EXPECT_EQ(searched("r", "hit").size(), 100u);

    // Edits, deletions, a pending row that the server stored, rows removed.
    ChatMessage edited = message("r", 1, "u", "이제 회의록 아님");
    ChatMessage served = message("r", 500, "me", "find me pending, stored");
    // With the pending row's client id, and the same room and sender, this message takes over row
    // p1 instead of adding one, so the indexed body has to change with it.
    served.clientId = QStringLiteral("p1");
    await(MessageStore::saveServerMessages(*db, {edited, served}));
    await(MessageStore::markDeleted(*db, {QStringLiteral("m-r-11"), QStringLiteral("m-r-30")}));
    // No room is named, so this removes rows from "busy" as well as from r; the update of seq 7
    // below likewise reaches both rooms.
    test::execute(*db, "DELETE FROM messages WHERE seq BETWEEN 40 AND 60", {}, {QStringLiteral("messages")});
    test::execute(*db, "UPDATE messages SET body = 'abc again' WHERE seq = 7", {}, {QStringLiteral("messages")});
    expectSameAsScan("after changes");
    // Seq 11 held the word and is now deleted, while the edit of seq 1 brought it in, so exactly
    // one match is left.
    EXPECT_EQ(searched("r", "회의록").size(), 1u);
    expectIndexWhole();
}

// Rows a transaction writes reach the index at its commit; until then the search still finds
// them, and changes to them or to indexed rows in the same transaction count.
TEST_F(SearchIndex, ATransactionsOwnRowsAreFoundBeforeItsCommit) {
    fill();
    test::onWorker(*db, [](SqlConnection& c) {
        // Everything up to the end of this block runs on the worker inside one open transaction.
        // Both reads go through c as well, because that connection sees the rows before they are
        // committed.
        c.transaction([&] {
            std::vector<ChatMessage> page;
            for (int i = 1; i <= 30; ++i) page.push_back(message("r", 1000 + i, "u", QStringLiteral("fresh hit %1").arg(i)));
            MessageStore::saveServerMessages(c, page);
            // The changes mix rows born in this transaction (1001 to 1003) with seq 2, which was
            // stored before it. For "fresh" that leaves 29 matches: 1001, 1004 to 1030, and seq 2.
            c.execute(QStringLiteral("UPDATE messages SET body = 'fresh, now 회의록' WHERE seq = 1001"), {}, {QStringLiteral("messages")});
            c.execute(QStringLiteral("DELETE FROM messages WHERE seq = 1002"), {}, {QStringLiteral("messages")});
            c.execute(QStringLiteral("UPDATE messages SET body = 'fresh 50% old row' WHERE seq = 2"), {}, {QStringLiteral("messages")});
            MessageStore::markDeleted(c, {QStringLiteral("m-r-1003")});
            for (const QString& text : {QStringLiteral("fresh"), QStringLiteral("회의록"), QStringLiteral("50%"), QStringLiteral("hit 1")}) {
                std::vector<QString> found, scanned;
                for (const ChatMessage& m : MessageStore::searchInRoom(c, QStringLiteral("r"), text)) found.push_back(m.clientId);
                const SqlResult r = c.select(
                    QStringLiteral("SELECT client_id FROM messages WHERE room_id = 'r' AND deleted = 0 AND kind != 'notice'"
                                   " AND body LIKE ? ESCAPE '\\' ORDER BY seq DESC, local_id DESC LIMIT 100"),
                    {QLatin1Char('%') + escapeLikePattern(text) + QLatin1Char('%')});
                for (std::size_t i = 0; i < r.size(); ++i) scanned.push_back(r.at(i, 0).toText());
                EXPECT_EQ(found, scanned) << text.toStdString();
                // Two empty lists would be equal too, so each text must really find something.
                EXPECT_FALSE(found.empty()) << text.toStdString();
            }
        });
        return 0;
    });
    expectSameAsScan("committed");
    expectIndexWhole();
    // A write that commits statement by statement leaves the index whole as well.
    test::execute(*db, "INSERT INTO messages (room_id, seq, client_id, sender_id, kind, body, created_at) "
                       "VALUES ('r', 2000, 'loose', 'u', 'text', 'loose hit', 0)",
                  {}, {QStringLiteral("messages")});
    expectIndexWhole();
    expectSameAsScan("a loose write");
}

// A file whose index per-row triggers kept (an earlier version) takes the new way over as it is.
TEST_F(SearchIndex, AFileKeptByPerRowTriggersKeepsItsIndex) {
    // Gives the empty file its older shape before any message is written, so that the rows from
    // fill() reach the index through the per-row triggers alone.
    test::onWorker(*db, [](SqlConnection& c) {
        c.execute(QStringLiteral("DROP TRIGGER messages_search_covered_update"));
        c.execute(QStringLiteral("DROP TRIGGER messages_search_covered_delete"));
        c.execute(QStringLiteral("DELETE FROM messages_search_mark"));
        c.execute(QStringLiteral("CREATE TRIGGER messages_search_insert AFTER INSERT ON messages BEGIN"
                                 " INSERT INTO messages_search (rowid, body) VALUES (new.local_id, new.body); END"));
        // The 'delete' command has to be given the old body, since the index finds the entries to
        // remove from that text.
        c.execute(QStringLiteral("CREATE TRIGGER messages_search_delete AFTER DELETE ON messages BEGIN"
                                 " INSERT INTO messages_search (messages_search, rowid, body) VALUES ('delete', old.local_id, old.body);"
                                 " END"));
        // IS NOT also compares NULL properly, and an update that leaves the body as it was does
        // not touch the index.
        c.execute(QStringLiteral("CREATE TRIGGER messages_search_update AFTER UPDATE OF body ON messages WHEN old.body IS NOT new.body"
                                 " BEGIN INSERT INTO messages_search (messages_search, rowid, body) VALUES ('delete', old.local_id, old.body);"
                                 " INSERT INTO messages_search (rowid, body) VALUES (new.local_id, new.body); END"));
        return 0;
    });
    fill();
    await(MessageStore::markDeleted(*db, {QStringLiteral("m-r-11")}));
    await(db->close());
    db = open();
    // Opening the file has removed the old insert trigger.
    EXPECT_TRUE(test::select(*db, "SELECT 1 FROM sqlite_master WHERE name = 'messages_search_insert'").empty());
    expectSameAsScan("reopened");
    expectIndexWhole();
    // One new row and one edit of a row indexed before the takeover; the edit needs the old body's
    // entries removed as well as the new ones added.
    await(MessageStore::saveServerMessages(*db, {message("r", 900, "u", "written later"), message("r", 5, "u", "edited 회의록")}));
    expectSameAsScan("written later");
    EXPECT_EQ(searched("r", "later").size(), 1u);
    expectIndexWhole();
}

TEST_F(SearchIndex, AFileWithoutTheIndexGetsItFilled) {
    fill();
    await(MessageStore::saveServerMessages(*db, {message("r", 900, "u", "written meanwhile")}));
    test::onWorker(*db, [](SqlConnection& c) {
        // After this the messages are still in the file but nothing is left of their index, its
        // triggers or its mark.
        for (const char* drop : {"DROP TRIGGER messages_search_covered_update", "DROP TRIGGER messages_search_covered_delete",
                                 "DROP TABLE messages_search", "DELETE FROM messages_search_mark"})
            c.execute(QString::fromLatin1(drop));
        return 0;
    });
    await(db->close());
    db = open();
    expectSameAsScan("reopened");
    // This message was stored before the index was dropped, so the reopened file must find it from
    // the table's own rows.
    EXPECT_EQ(searched("r", "meanwhile").size(), 1u);
    // None of the statements above changes user_version, so that number alone cannot tell the
    // opening that the index is gone.
    EXPECT_EQ(test::select(*db, "PRAGMA user_version").at(0, 0).toInteger(), 3);
    expectIndexWhole();
    // The next opening keeps the index as it is.
    await(db->close());
    db = open();
    expectSameAsScan("opened again");
}
