// Catch-up by sequence numbers: paging, the gap notice, deletions and read marks, the cursor
// rules, pushed messages, one catch-up per room and the read reports.

#include <QJsonArray>
#include <QUrlQuery>

#include "scripted_api_fixture.h"
#include "store/message_store.h"
#include "store/read_store.h"
#include "store/room_store.h"
#include "link/sync_engine.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// The ids are built from room and number, so the same pair gives the same ids in each reply. Room
// "r1" with number 2 gives "m-r1-2", which the deletion test names in its page. The number also
// ends the body, so a preview of "글 13" proves that message 13 was the last one stored.
QJsonObject messageJson(const QString& room, qint64 seq, const QString& sender = "u002") {
    return QJsonObject{{"id", QStringLiteral("m-%1-%2").arg(room).arg(seq)},
                       {"roomId", room},
                       {"seq", seq},
                       {"senderId", sender},
                       {"clientId", QStringLiteral("c-%1-%2").arg(room).arg(seq)},
                       {"kind", "text"},
                       {"body", QStringLiteral("글 %1").arg(seq)},
                       {"createdAt", "2025-06-01T00:00:00.000Z"}};
}

// One scripted reply to a message request. The defaults describe an empty last page. A negative
// changeSeq is never sent: answer() turns such a page into a 503. Tests fill the fields by
// position, as in Page{{11}, true, 7}, so a new field belongs at the end, or those lists change
// their meaning.
struct Page {
    std::vector<qint64> seqs;
    bool hasMore = false;
    qint64 changeSeq = 0;
    bool gap = false;
    std::vector<std::pair<QString, qint64>> reads{};
    QStringList deleted{};
};

// No sender is passed on, so each message on a page comes from u002 and counts as unread for u001,
// the engine's own user.
QByteArray pageBody(const QString& room, const Page& p) {
    QJsonArray messages;
    for (qint64 s : p.seqs) messages.append(messageJson(room, s));
    QJsonArray reads;
    for (const auto& [user, seq] : p.reads) reads.append(QJsonObject{{"userId", user}, {"lastReadSeq", seq}});
    return QJsonDocument(QJsonObject{{"messages", messages},
                                     {"hasMore", p.hasMore},
                                     {"changeSeq", p.changeSeq},
                                     {"gap", p.gap},
                                     {"reads", reads},
                                     {"deletedIds", QJsonArray::fromStringList(p.deleted)}})
        .toJson(QJsonDocument::Compact);
}

// A test stores rooms, scripts replies in pages and roomList, runs the engine and then looks at
// two things: the rows in the database and the requests that were sent. Replies are made when a
// request arrives, so a script can still be changed between two runs within one test.
class SyncTest : public ScriptedApiTest {
protected:
    void SetUp() override {
        // The base URL has a path of its own, so requests arrive under /base/, the prefix that
        // answer() compares with and counts segments from.
        baseUrl = QUrl("https://chat.example/base/");
        ScriptedApiTest::SetUp();
        // Errors handed to this callback are kept as text. Tests whose calls should all succeed
        // check that the list stayed empty, since such an error would not come out of the awaited
        // call.
        engine = std::make_shared<SyncEngine>(chatApi, db, "u001",
                                              [this](std::exception_ptr e) { reported.push_back(describeException(e)); }, clock);
    }

    // Serves the room list, the message pages and, for anything else, an empty object with status
    // 200. Read reports take that last way, so they succeed without a script.
    HttpResponse answer(const HttpRequest& r) override {
        const QString path = r.url.path(QUrl::FullyEncoded);
        if (path == "/base/api/rooms") return ScriptedAdapter::json(200, roomList);
        if (path.endsWith("/messages") && r.method == "GET") {
            // The path is split while still encoded, so a slash inside a room id cannot add a
            // segment. "/base/api/rooms/a%2Fb/messages" has an empty segment 0, then base, api,
            // rooms and, as segment 4, "a%2Fb", which is decoded to "a/b" for the lookup.
            const QString room = QUrl::fromPercentEncoding(path.section('/', 4, 4).toLatin1());
            auto& queue = pages[room];
            // A room without a script, or with its script used up, gets an empty last page. An
            // extra request therefore ends quietly, and only a check of messageQueries() shows it.
            if (queue.empty()) return ScriptedAdapter::json(200, pageBody(room, Page{}));
            Page p = queue.front();
            // The page is used up even when it stands for a failure, so a retry gets the next one.
            queue.erase(queue.begin());
            if (p.changeSeq < 0) return ScriptedAdapter::json(503, R"({"error":"busy","message":"x"})");
            return ScriptedAdapter::json(200, pageBody(room, p));
        }
        return ScriptedAdapter::json(200, "{}");
    }

    // Saves the room with its members, then sets the two cursors by SQL, so a test can start from
    // any state. lastSeq is the newest number known for the room, syncedSeq the number up to which
    // messages were fetched, and changeSeq the point from which changes are asked for.
    void storeRoom(const QString& id, qint64 lastSeq, qint64 syncedSeq = 0, qint64 changeSeq = 0,
                   std::vector<Person> members = {person("u001", "나"), person("u002", "이서연")}) {
        await(RoomStore::saveRoomDetail(*db, roomDetail(id, members, lastSeq)));
        test::execute(*db, "UPDATE rooms SET synced_seq = ?, change_seq = ? WHERE id = ?", {syncedSeq, changeSeq, id}, {"rooms"});
    }
    // Reads the row afresh at each call, so it shows what was committed. The room must already be
    // stored.
    RoomRow room(const QString& id) { return *await(RoomStore::findRoom(*db, id)); }
    // Collects the query strings for all rooms in the order of the requests. Comparing the whole
    // list checks the number of requests and the cursor each one carried.
    std::vector<QString> messageQueries() {
        std::vector<QString> out;
        for (const auto& r : http->requests)
            if (r.url.path().endsWith("/messages")) out.push_back(r.url.query(QUrl::FullyEncoded));
        return out;
    }
    // A failed catch-up throws from here, which the tests for errors rely on.
    void catchUp(const QString& id) { test::await(engine->loadRoomOnce(id)); }

    std::shared_ptr<SyncEngine> engine;
    std::map<QString, std::vector<Page>> pages;
    QByteArray roomList = "[]";
    std::vector<QString> reported;
};

TEST_F(SyncTest, PagesFollowTheCursorWithOneChangeNumber) {
    storeRoom("r1", 12, 10, 5);
    // The first page moves the cursor from 10 to 11, so the second request asks after 11. It still
    // sends changesSince=5, although the first page already named 7: one run keeps the change
    // number it began with, so all its pages describe the same span of changes.
    pages["r1"] = {Page{{11}, true, 7}, Page{{12, 13}, false, 7}};
    catchUp("r1");
    EXPECT_EQ(messageQueries(), (std::vector<QString>{"after=10&limit=200&changesSince=5", "after=11&limit=200&changesSince=5"}));
    EXPECT_EQ(room("r1").syncedSeq, 13);
    EXPECT_EQ(room("r1").changeSeq, 7);
    EXPECT_EQ(room("r1").lastMessagePreview, QStringLiteral("글 13"));
}

TEST_F(SyncTest, EmptyLastPageMovesTheCursorToTheKnownLastMessage) {
    storeRoom("r1", 9, 3);
    // The room knows of message 9 but the server has nothing after 3 and no further page. The
    // cursor goes to 9 all the same; left at 3, the room would still look behind.
    pages["r1"] = {Page{}};
    catchUp("r1");
    EXPECT_EQ(room("r1").syncedSeq, 9);
}

TEST_F(SyncTest, GapNoticeSitsAtTheOldCursorOnce) {
    storeRoom("r1", 4, 4);
    // Neither page brings a message, so both runs start at cursor 4 and both are told of a gap.
    // The notice's client id is made from room and cursor, "notice:r1:4", so the second run
    // arrives at the same id and adds no second row.
    pages["r1"] = {Page{{}, false, 0, true}, Page{{}, false, 0, true}};
    catchUp("r1");
    catchUp("r1");
    const auto notices = readRows<MessageRow>(test::select(*db, "SELECT * FROM messages WHERE kind = 'notice'"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().clientId, QStringLiteral("notice:r1:4"));
    EXPECT_EQ(notices.front().seq, 4);
    EXPECT_EQ(notices.front().senderId, QStringLiteral("system"));
    EXPECT_EQ(notices.front().body, kGapNoticeText);
}

TEST_F(SyncTest, PageReadsAndDeletionsApplyToStoredMembersOnly) {
    storeRoom("r1", 8, 0, 0, {person("u002", "이서연"), person("u003", "박지훈")});
    // The page carries marks for a member (u002), a stranger (u009) and ourselves (u001), who is
    // not in the member list here. The stranger's mark must not create a member row.
    pages["r1"] = {Page{{1, 2, 3, 4, 5, 6, 7, 8}, false, 3, false, {{"u002", 5}, {"u009", 7}, {"u001", 6}}, {"m-r1-2"}}};
    catchUp("r1");
    EXPECT_EQ(await(RoomStore::memberIds(*db, "r1")), (std::set<QString>{"u002", "u003"}));
    const auto u002 = test::select(*db, "SELECT last_read_seq FROM room_members WHERE room_id = 'r1' AND user_id = 'u002'");
    EXPECT_EQ(u002.at(0, 0).toInteger(), 5);
    // Our own read counts even though we are not a stored member here.
    EXPECT_EQ(room("r1").myLastReadSeq, 6);
    // Eight messages with our own mark at 6 leave 7 and 8 unread. The deleted message 2 lies below
    // the mark and does not change the count.
    EXPECT_EQ(room("r1").unreadCount, 2);
    const auto deleted = readRows<MessageRow>(test::select(*db, "SELECT * FROM messages WHERE id = 'm-r1-2'"));
    // A deletion keeps the row and its place in the room but removes the text.
    EXPECT_TRUE(deleted.front().deleted);
    EXPECT_EQ(deleted.front().body, std::nullopt);
}

TEST_F(SyncTest, PushedMessagesMoveTheCursorOrStartACatchUp) {
    storeRoom("r1", 5, 5);
    // 6 follows directly on cursor 5, so the message is stored and the cursor moved without any
    // request.
    test::await(engine->applyNewMessage(ChatMessage::fromJson(Json::parse(QJsonDocument(messageJson("r1", 6)).toJson().toStdString()))));
    EXPECT_EQ(room("r1").syncedSeq, 6);
    EXPECT_TRUE(messageQueries().empty());

    pages["r1"] = {Page{{7, 8, 9}, false, 0}};
    // 9 after cursor 6 means that 7 and 8 are not here yet. The cursor may not jump over them, so
    // a catch-up starts from 6 and fetches all three.
    test::await(engine->applyNewMessage(ChatMessage::fromJson(Json::parse(QJsonDocument(messageJson("r1", 9)).toJson().toStdString()))));
    EXPECT_EQ(messageQueries(), (std::vector<QString>{"after=6&limit=200&changesSince=0"}));
    EXPECT_EQ(room("r1").syncedSeq, 9);
    EXPECT_EQ(room("r1").lastSeq, 9);

    // A number below the cursor is stored and counted as unread, but it neither moves the cursor
    // back nor starts a request.
    test::await(engine->applyNewMessage(ChatMessage::fromJson(Json::parse(QJsonDocument(messageJson("r1", 4)).toJson().toStdString()))));
    EXPECT_EQ(room("r1").syncedSeq, 9);
    EXPECT_EQ(messageQueries().size(), 1u);
    EXPECT_EQ(room("r1").unreadCount, 5);  // 4, 6, 7, 8, 9 from someone else
    EXPECT_TRUE(reported.empty());
}

TEST_F(SyncTest, PushedMessageCommitsOnceOrWaitsForTheRunningCatchUp) {
    storeRoom("r1", 5, 5);
    int commits = 0;
    // Listening starts after the room is stored, so the commits of the setup are not counted.
    Subscription listening = db->listenCommits([&](const CommitReport&) { ++commits; });
    test::await(engine->applyNewMessage(message("r1", 6, "u002")));
    // The message, the room's preview and counters, the cursor and the unread count together.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(room("r1").syncedSeq, 6);
    EXPECT_EQ(room("r1").lastSeq, 6);
    EXPECT_EQ(room("r1").unreadCount, 1);
    EXPECT_EQ(room("r1").lastMessagePreview, QStringLiteral("hi"));

    // Pushed while the room's catch-up fetches 7 and 8: followed once those are stored.
    storeRoom("r2", 8);
    // The delay keeps the reply on its way long enough for the push to arrive in the middle of the
    // catch-up.
    http->delay = 20ms;
    pages["r2"] = {Page{{7, 8}}};
    test::execute(*db, "UPDATE rooms SET synced_seq = 6 WHERE id = 'r2'", {}, {"rooms"});
    // The loop that follows turns until the request is really in flight; only then is 9 pushed.
    auto catchingUp = engine->loadRoomOnce("r2");
    while (http->inFlight == 0) test::pump(std::chrono::milliseconds(1));
    // At this moment the cursor is still 6, so 9 would look like a gap. Because it waits until 7
    // and 8 are stored, it follows directly on 8, and the single request below is enough.
    auto pushed = engine->applyNewMessage(message("r2", 9, "u002"));
    test::await(std::move(catchingUp));
    test::await(std::move(pushed));
    EXPECT_EQ(room("r2").syncedSeq, 9);
    EXPECT_EQ(messageQueries(), (std::vector<QString>{"after=6&limit=200&changesSince=0"}));
    EXPECT_EQ(room("r2").unreadCount, 3);
    EXPECT_TRUE(reported.empty());
}

TEST_F(SyncTest, MessageOfAnUnknownRoomBringsInTheRoomList) {
    roomList = QJsonDocument(QJsonArray{QJsonObject{
                                 {"id", "r9"}, {"type", "group"}, {"lastSeq", 1},
                                 {"members", QJsonArray{QJsonObject{{"id", "u002"}, {"employeeNo", "2"}, {"name", "이서연"}}}}}})
                   .toJson(QJsonDocument::Compact);
    pages["r9"] = {Page{{1}, false, 0}};
    // Room r9 is not stored, so the message has no room to belong to until the list has been
    // loaded. Message 1 then comes twice, pushed and on the page, and must still end up as one
    // row.
    test::await(engine->applyNewMessage(ChatMessage::fromJson(Json::parse(QJsonDocument(messageJson("r9", 1)).toJson().toStdString()))));
    EXPECT_EQ(http->count("/base/api/rooms"), 1);
    EXPECT_EQ(room("r9").syncedSeq, 1);
    EXPECT_EQ(test::select(*db, "SELECT COUNT(*) FROM messages WHERE room_id = 'r9'").at(0, 0).toInteger(), 1);
}

TEST_F(SyncTest, PushedOwnReadMarkLowersTheUnreadCount) {
    storeRoom("r1", 0);
    std::vector<ChatMessage> five;
    for (int s = 1; s <= 5; ++s) five.push_back(message("r1", s, "u002"));
    await(MessageStore::saveServerMessages(*db, five));
    // A mark at 0 covers none of the five messages, so the count after it is 5. The later mark at
    // 3 leaves only 4 and 5.
    await(ReadStore::markMyRead(*db, "r1", "u001", 0));
    EXPECT_EQ(room("r1").unreadCount, 5);
    test::await(engine->applyReadUpdate("r1", "u001", 3));
    EXPECT_EQ(room("r1").unreadCount, 2);
    test::await(engine->applyReadUpdate("r1", "u404", 5));  // not a member: nothing
    EXPECT_EQ(room("r1").unreadCount, 2);
}

TEST_F(SyncTest, OneCatchUpPerRoomAtATime) {
    storeRoom("r1", 3);
    http->delay = 20ms;
    // The second, empty page is for the extra run that the third call asks for.
    pages["r1"] = {Page{{1, 2, 3}}, Page{}};
    auto first = engine->loadRoomOnce("r1");
    auto joining = engine->loadRoomOnce("r1");  // before the first request: joins only
    while (http->inFlight == 0) test::pump(std::chrono::milliseconds(1));
    // The request is already out, so its reply may lack whatever made this caller ask. Joining
    // alone could miss that; hence one more run, which starts from the cursor the first one
    // reached, 3.
    auto second = engine->loadRoomOnce("r1");  // joins, and asks for one more run
    test::await(std::move(first));
    test::await(std::move(joining));
    test::await(std::move(second));
    EXPECT_EQ(messageQueries(), (std::vector<QString>{"after=0&limit=200&changesSince=0", "after=3&limit=200&changesSince=0"}));
    // The extra run comes after the first, not beside it: two requests in all, but never two at
    // once.
    EXPECT_EQ(http->mostInFlight, 1);
    // A finished run must leave the map, or later calls would join something that is already over.
    EXPECT_TRUE(engine->roomRuns.empty());
}

TEST_F(SyncTest, RoomListCatchesUpRoomsBehindFourAtATime) {
    QJsonArray items;
    for (int i = 1; i <= 6; ++i) {
        const QString id = QStringLiteral("r%1").arg(i);
        // The unread count of 2 matches the two messages on the page. Were it different, the
        // second refresh below would see a difference and fetch the rooms again.
        items.append(QJsonObject{{"id", id}, {"type", "group"}, {"lastSeq", 2}, {"members", QJsonArray{}}, {"unreadCount", 2}});
        pages[id] = {Page{{1, 2}}};
    }
    storeRoom("old", 0);
    roomList = QJsonDocument(items).toJson(QJsonDocument::Compact);
    http->delay = 10ms;
    test::await(engine->loadRoomsOnce());
    EXPECT_EQ(messageQueries().size(), 6u);
    EXPECT_LE(http->mostInFlight, SyncEngine::kRoomsAtOnce);
    // The upper limit alone would also hold if the rooms ran one after another; this shows that
    // they overlap.
    EXPECT_GE(http->mostInFlight, 2);
    // A stored room that the server's list no longer names is hidden, not removed: its row can
    // still be read.
    EXPECT_TRUE(room("old").hidden);
    EXPECT_EQ(room("r6").syncedSeq, 2);
    // Everything in step now: a second refresh catches nothing up.
    test::await(engine->loadRoomsOnce());
    EXPECT_EQ(messageQueries().size(), 6u);
}

TEST_F(SyncTest, ARoomTheServerNumbersBelowTheCacheFollowsTheServer) {
    // Restored from a backup: "back" had reached 10 here, the server is at 6 (two of them new);
    // "same" is in step and is left alone.
    storeRoom("back", 10, 10, 4);
    storeRoom("same", 3, 3, 0);
    std::vector<ChatMessage> ten;
    for (int s = 1; s <= 10; ++s) ten.push_back(message("back", s, "u002"));
    // These rows stand for what was cached before the server went back. Numbers 7 to 10 no longer
    // exist there and have to go.
    await(MessageStore::saveServerMessages(*db, ten));
    // A message still waiting to be sent has no number from the server and exists only here, so
    // dropping the numbers above 6 must not take it along.
    PendingMessage unsent;
    unsent.roomId = "back";
    unsent.clientId = "c-unsent";
    unsent.senderId = "u001";
    unsent.kind = "text";
    unsent.body = "보내는 중";
    unsent.createdAt = QDateTime::currentDateTimeUtc();
    await(MessageStore::insertPending(*db, unsent));
    roomList = QJsonDocument(QJsonArray{
                                 QJsonObject{{"id", "back"}, {"type", "group"}, {"lastSeq", 6}, {"changeSeq", 1},
                                             {"members", QJsonArray{}}, {"unreadCount", 6}},
                                 QJsonObject{{"id", "same"}, {"type", "group"}, {"lastSeq", 3}, {"changeSeq", 0},
                                             {"members", QJsonArray{}}, {"unreadCount", 0}},
                             })
                   .toJson(QJsonDocument::Compact);
    pages["back"] = {Page{{1, 2, 3, 4, 5, 6}, false, 1}};
    test::await(engine->loadRoomsOnce());
    // The old cursor and change number mean nothing in the server's new numbering, so both start
    // again at 0. The single request also shows that "same" was not fetched.
    EXPECT_EQ(messageQueries(), (std::vector<QString>{"after=0&limit=200&changesSince=0"}));
    EXPECT_EQ(room("back").syncedSeq, 6);
    EXPECT_EQ(room("back").lastSeq, 6);
    EXPECT_EQ(room("back").changeSeq, 1);
    EXPECT_EQ(test::select(*db, "SELECT COUNT(*) FROM messages WHERE room_id = 'back' AND seq > 6").at(0, 0).toInteger(), 0);
    // The six fetched messages take the place of the cached ones with the same numbers; they are
    // not added beside them.
    EXPECT_EQ(test::select(*db, "SELECT COUNT(*) FROM messages WHERE room_id = 'back' AND status = 'sent'").at(0, 0).toInteger(), 6);
    EXPECT_EQ(test::select(*db, "SELECT COUNT(*) FROM messages WHERE client_id = 'c-unsent'").at(0, 0).toInteger(), 1);
    // The next message the server numbers 7 is followed, not hidden behind the old cursor.
    test::await(engine->applyNewMessage(message("back", 7, "u002")));
    EXPECT_EQ(room("back").syncedSeq, 7);
    EXPECT_EQ(room("same").syncedSeq, 3);
    EXPECT_TRUE(reported.empty());
}

TEST_F(SyncTest, RoomIdGoesIntoThePathPercentEncoded) {
    storeRoom("a/b?c%", 1);
    pages["a/b?c%"] = {Page{{1}}};
    catchUp("a/b?c%");
    ASSERT_FALSE(http->requests.empty());
    // Left as they are, the slash would split the path, the question mark would start the query,
    // and the percent sign would be read as the start of an escape.
    EXPECT_EQ(http->requests.back().url.path(QUrl::FullyEncoded), QStringLiteral("/base/api/rooms/a%2Fb%3Fc%25/messages"));
    EXPECT_EQ(room("a/b?c%").syncedSeq, 1);
}

TEST_F(SyncTest, PageThatNeverMovesIsAnErrorNotALoop) {
    storeRoom("r1", 10, 2);
    // Each page promises more but brings no message, so the cursor would stay at 2 and the same
    // request would repeat forever. The first such page already ends the run; the other two are
    // never fetched.
    pages["r1"] = {Page{{}, true}, Page{{}, true}, Page{{}, true}};
    EXPECT_THROW(catchUp("r1"), FormatError);
    EXPECT_EQ(messageQueries().size(), 1u);
}

TEST_F(SyncTest, FailureHalfWayKeepsThePagesAlreadyStored) {
    storeRoom("r1", 6);
    // The middle page stands for the 503. The third is what the second call to catchUp() gets.
    pages["r1"] = {Page{{1, 2, 3}, true, 2}, Page{{}, false, -1}, Page{{4, 5, 6}, false, 2}};
    EXPECT_THROW(catchUp("r1"), ApiError);
    EXPECT_EQ(room("r1").syncedSeq, 3);
    catchUp("r1");
    // Each page is stored with its cursors as it arrives, so the retry goes on after 3 and with
    // change number 2 instead of fetching 1 to 3 again.
    EXPECT_EQ(messageQueries().back(), QStringLiteral("after=3&limit=200&changesSince=2"));
    EXPECT_EQ(room("r1").syncedSeq, 6);
}

TEST_F(SyncTest, ReadMarkIsReportedHalfASecondLaterOnce) {
    storeRoom("r1", 3, 3, 0, {person("u001", "나"), person("u002", "이서연")});
    await(MessageStore::saveServerMessages(*db, {message("r1", 1, "u002"), message("r1", 2, "u002"), message("r1", 3, "u002")}));
    // The local mark and the unread count change at once; only the report to the server waits.
    await(engine->markRoomRead("r1"));
    EXPECT_EQ(room("r1").myLastReadSeq, 3);
    EXPECT_EQ(room("r1").unreadCount, 0);
    // The test moves the clock by hand, so both sides of the half second can be checked exactly:
    // nothing at 499 ms, the request at 500.
    clock->advance(499ms);
    EXPECT_EQ(http->count("/base/api/rooms/r1/read"), 0);
    clock->advance(1ms);
    settle();
    ASSERT_EQ(http->count("/base/api/rooms/r1/read"), 1);
    EXPECT_EQ(*http->requests.back().body, QByteArray(R"({"seq":3})"));
    await(engine->markRoomRead("r1"));  // already reported
    clock->advance(1s);
    EXPECT_EQ(http->count("/base/api/rooms/r1/read"), 1);

    // A new message gives the next mark a higher number, 4, so there really is something waiting
    // when the engine is disposed.
    await(MessageStore::saveServerMessages(*db, {message("r1", 4, "u002")}));
    await(engine->markRoomRead("r1"));
    engine->dispose();  // what waits for its report is dropped
    clock->advance(1s);
    EXPECT_EQ(http->count("/base/api/rooms/r1/read"), 1);
}

}  // namespace
}  // namespace kesto::test

namespace kesto::test {
namespace {

TEST_F(SyncTest, OneFailingRoomOfTenLetsTheOthersRunAndFailsTheLoadAfterwards) {
    QJsonArray items;
    for (int i = 1; i <= 10; ++i) {
        const QString id = QStringLiteral("r%1").arg(i);
        items.append(QJsonObject{{"id", id}, {"type", "group"}, {"lastSeq", 1}, {"members", QJsonArray{}}, {"unreadCount", 1}});
        pages[id] = {Page{{1}}};
    }
    pages["r2"] = {Page{{}, false, -1}};  // 503
    roomList = QJsonDocument(items).toJson(QJsonDocument::Compact);
    http->delay = 40ms;  // long enough that all four slots are busy even on a loaded machine
    // The error of r2 comes out only after the other rooms have had their turn; thrown at once, it
    // would leave rooms still in the queue without a request.
    EXPECT_THROW(test::await(engine->loadRoomsOnce()), ApiError);
    EXPECT_EQ(messageQueries().size(), 10u);
    EXPECT_EQ(http->mostInFlight, SyncEngine::kRoomsAtOnce);
    // Only r2 keeps its old cursor, so it still counts as behind when the list is loaded again.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(room(QStringLiteral("r%1").arg(i)).syncedSeq, i == 2 ? 0 : 1) << i;
    // The finished run is cleared after a failure too, so the next call can start a new one.
    EXPECT_EQ(engine->roomListRun, nullptr);
}

TEST_F(SyncTest, AnUnreadDifferenceCatchesUpOnlyARoomCachedBefore) {
    storeRoom("known", 4, 4, 2);
    // Makes the unread count the only difference: message number 4 and change number 2 already
    // agree with the list below, which says 1 unread.
    test::execute(*db, "UPDATE rooms SET unread_count = 0 WHERE id = 'known'", {}, {"rooms"});
    roomList = QJsonDocument(QJsonArray{
                                 QJsonObject{{"id", "known"}, {"type", "group"}, {"lastSeq", 4}, {"changeSeq", 2},
                                             {"members", QJsonArray{}}, {"unreadCount", 1}},
                                 QJsonObject{{"id", "new"}, {"type", "group"}, {"lastSeq", 0}, {"changeSeq", 0},
                                             {"members", QJsonArray{}}, {"unreadCount", 3}},
                             })
                   .toJson(QJsonDocument::Compact);
    test::await(engine->loadRoomsOnce());
    // "new" also comes with a count, 3, but had no cached count to differ from, and with last
    // number 0 there is nothing to fetch.
    EXPECT_EQ(messageQueries(), (std::vector<QString>{"after=4&limit=200&changesSince=2"}));
}

TEST_F(SyncTest, ThreeMarksWithinTheDelayPostOnceWithTheHighestAndAnEmptyRoomPostsNothing) {
    storeRoom("empty", 0);
    // A room without messages has no number to report, so even a full second later nothing is
    // sent.
    await(engine->markRoomRead("empty"));
    clock->advance(1s);
    settle();
    EXPECT_EQ(http->count("/base/api/rooms/empty/read"), 0);

    storeRoom("r1", 3, 3, 0, {person("u001", "나"), person("u002", "이서연")});
    await(MessageStore::saveServerMessages(*db, {message("r1", 1, "u002")}));
    // The marks fall at 0, 200 and 400 ms. Counted from the first, the report would go out at 500;
    // counted from the last, it goes out at 900, and it carries 3, which covers the two earlier
    // marks.
    await(engine->markRoomRead("r1"));
    clock->advance(200ms);
    await(MessageStore::saveServerMessages(*db, {message("r1", 2, "u002")}));
    await(engine->markRoomRead("r1"));
    clock->advance(200ms);
    await(MessageStore::saveServerMessages(*db, {message("r1", 3, "u002")}));
    await(engine->markRoomRead("r1"));
    clock->advance(499ms);  // each mark starts the pause again
    EXPECT_EQ(http->count("/base/api/rooms/r1/read"), 0);
    clock->advance(1ms);
    settle();
    ASSERT_EQ(http->count("/base/api/rooms/r1/read"), 1);
    EXPECT_EQ(*http->requests.back().body, QByteArray(R"({"seq":3})"));
    // The number sent is remembered so that the same mark is not reported twice, and nothing is
    // left waiting.
    EXPECT_EQ(engine->sentReadSeq.at("r1"), 3);
    EXPECT_TRUE(engine->pendingReadSeq.empty());
}

}  // namespace
}  // namespace kesto::test
