// The outbox: a "sending" row before the POST, retries after 2, 5 and 10 s for unreachable or
// failing servers, "failed" for a refusal, nothing for 401, one send per client id whichever
// path asks, and resending what is still "sending".

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

#include <QRegularExpression>

#include "link/message_outbox.h"
#include "scripted_api_fixture.h"
#include "store/message_store.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// Plays the server from a list of statuses and judges the outbox by two things: the posts that
// reached the adapter and the rows in the messages table.
class OutboxTest : public ScriptedApiTest {
protected:
    void SetUp() override {
        ScriptedApiTest::SetUp();
        outbox = std::make_shared<MessageOutbox>(chatApi, db, "u001", clock);
    }
    HttpResponse answer(const HttpRequest& r) override {
        // Answered before a status is taken, so read marks never use up the script meant for
        // posts.
        if (r.url.path().endsWith("/read")) return ScriptedAdapter::json(200, "{}");
        // With statuses {400, 401} the first post gets 400, the second 401 and later ones 200,
        // since an empty list means success.
        const int status = statuses.empty() ? 200 : statuses.front();
        if (!statuses.empty()) statuses.erase(statuses.begin());
        if (status < 0) return ScriptedAdapter::unreachable();
        if (status != 200) return ScriptedAdapter::json(status, R"({"error":"x","message":"거절"})");
        // Builds the stored message from the posted one: c1 comes back with the id m-c1. The seq
        // goes up only here, so failed posts take no number and the first accepted one gets 1.
        const QJsonObject sent = QJsonDocument::fromJson(*r.body).object();
        const QJsonObject stored{{"id", "m-" + sent.value("clientId").toString()}, {"roomId", "r1"}, {"seq", ++seq},
                                 {"senderId", "u001"}, {"clientId", sent.value("clientId")}, {"kind", sent.value("kind")},
                                 {"body", sent.value("body")}, {"createdAt", "2025-06-01T00:00:00Z"}};
        QJsonObject copy = stored;
        // Echoed only if the post had them, so the answer never shows a mention or reply that the
        // client left out.
        for (const char* key : {"mentions", "replyToId"})
            if (sent.contains(QLatin1String(key))) copy.insert(QLatin1String(key), sent.value(QLatin1String(key)));
        // The post names a file by its id alone, while the answer describes it in full.
        if (sent.contains("fileId"))
            copy.insert("file", QJsonObject{{"id", sent.value("fileId")}, {"name", "a.txt"}, {"size", 3}, {"mime", "text/plain"},
                                            {"hasThumbnail", false}, {"expiresAt", "2025-07-01T00:00:00Z"}, {"expired", false}});
        return ScriptedAdapter::json(200, QJsonDocument(copy).toJson(QJsonDocument::Compact));
    }
    // Counts from 0 over the posts to r1, failed ones included. Asking for a post that was never
    // made throws from at() instead of reading past the end.
    QJsonObject postedBody(std::size_t n) const {
        std::vector<QJsonObject> posted;
        for (const HttpRequest& r : http->requests)
            if (r.url.path() == "/api/rooms/r1/messages") posted.push_back(QJsonDocument::fromJson(*r.body).object());
        return posted.at(n);
    }
    int rowCount() { return int(test::select(*db, "SELECT COUNT(*) FROM messages").at(0, 0).toInteger()); }
    // Puts a "sending" row straight into the table, as an earlier run could have left it, so a
    // test can call sendOnce() or resendPending() without sendText() posting first.
    void queue(const QString& clientId, const QString& body = "보낼 글") {
        onWorker(*db, [&](SqlConnection& conn) { return conn.insert(schema::messages(), companionColumns(MessagesCompanion::insert("r1", clientId, "u001", "text", at(1), {},
                                                                              std::optional<QString>(body), {}, {}, {},
                                                                              QStringLiteral("sending")))); });
    }
    QString status(const QString& clientId) {
        return test::select(*db, "SELECT status FROM messages WHERE client_id = ?", {clientId}).at(0, 0).toText();
    }
    int posts() const { return http->count("/api/rooms/r1/messages"); }

    std::shared_ptr<MessageOutbox> outbox;
    // Used up from the front. Assigning a new list also drops whatever was left of the old one.
    std::vector<int> statuses;
    qint64 seq = 0;
};

TEST_F(OutboxTest, UnreachableServerIsRetriedAfterTwoFiveAndTenSeconds) {
    queue("c1");
    // Covers both kinds of failure that earn a retry: no answer (-1) and a server error (503,
    // 500).
    statuses = {-1, 503, 500, -1};
    test::await(outbox->sendOnce("c1", 0));
    EXPECT_EQ(posts(), 1);
    for (const auto& [wait, expected] : std::vector<std::pair<std::chrono::seconds, int>>{{2s, 2}, {5s, 3}, {10s, 4}}) {
        // Each wait counts from the failure before it, so the retries fall 2, 7 and 17 s after the
        // first post. One millisecond short of each, nothing may have gone out.
        clock->advance(wait - 1ms);
        EXPECT_EQ(posts(), expected - 1);
        clock->advance(1ms);
        // Lets the retry fail and set its next timer before the clock moves again; otherwise the
        // following wait would be measured from the wrong moment.
        settle();
        EXPECT_EQ(posts(), expected);
    }
    // Three retries and no more; the message waits for the next greeting or the user.
    clock->advance(60s);
    EXPECT_EQ(posts(), 4);
    EXPECT_EQ(status("c1"), QStringLiteral("sending"));
    EXPECT_EQ(outbox->retriesWaiting(), 0u);
}

TEST_F(OutboxTest, RefusalFailsTheMessageAnd401LeavesItSending) {
    queue("c1");
    queue("c2");
    statuses = {400, 401};
    test::await(outbox->sendOnce("c1", 0));
    test::await(outbox->sendOnce("c2", 0));
    EXPECT_EQ(status("c1"), QStringLiteral("failed"));
    // A 401 concerns the sign-in and not the message, so the row stays open to a later resend.
    EXPECT_EQ(status("c2"), QStringLiteral("sending"));
    EXPECT_EQ(outbox->retriesWaiting(), 0u);
    test::await(outbox->sendOnce("c1", 0));  // only "sending" rows go out
    EXPECT_EQ(posts(), 2);
}

TEST_F(OutboxTest, ResendPendingSendsEverySendingRowOnceAndStopEndsRetries) {
    queue("c1", "첫째");
    queue("c2", "둘째");
    // Only the first post fails; the list is empty after it and the rest succeed.
    statuses = {-1};
    test::await(outbox->sendOnce("c1", 0));
    ASSERT_EQ(outbox->retriesWaiting(), 1u);
    test::await(outbox->resendPending());  // takes over c1's retry and sends both, in order
    EXPECT_EQ(outbox->retriesWaiting(), 0u);
    // One failed post for c1, then one each for c1 and c2. A retry left running beside the resend
    // could add a fourth.
    EXPECT_EQ(posts(), 3);
    EXPECT_EQ(status("c1"), QStringLiteral("sent"));
    EXPECT_EQ(status("c2"), QStringLiteral("sent"));
    // The seq follows the order in which posts were accepted, so sorting by it shows that c1 went
    // out before c2.
    const auto bodies = test::select(*db, "SELECT body, seq FROM messages ORDER BY seq");
    EXPECT_EQ(bodies.at(0, 0).toText(), QStringLiteral("첫째"));

    queue("c3");
    statuses = {-1};
    test::await(outbox->sendOnce("c3", 0));
    // Drops the retry that c3's failure left waiting. If it survived, the 30 s step below would
    // bring a fifth post.
    outbox->dispose();
    clock->advance(30s);
    EXPECT_EQ(posts(), 4);
    EXPECT_EQ(outbox->retriesWaiting(), 0u);
}

TEST_F(OutboxTest, SendTextWritesTheRowFirstWithAVersionFourIdAndPostsWhatItCarries) {
    // Holds the answer back, which leaves time to look at the row while the post is still open.
    http->delay = 30ms;
    // The task starts at the call and is kept without being awaited, so the checks below run in
    // the middle of the send.
    auto sending = outbox->sendText("r1", "안녕하세요", {"u002", "u003"}, QStringLiteral("m-7"));
    // The row is there before the server answers.
    ASSERT_EQ(rowCount(), 1);  // the worker runs tasks in order: the row's write came first
    const auto row = test::select(*db, "SELECT client_id, status, kind, body, mentions_json, reply_to_id FROM messages");
    EXPECT_EQ(row.at(0, 1).toText(), QStringLiteral("sending"));
    const QString id = row.at(0, 0).toText();
    // The third group must start with 4, the version, and the fourth with 8, 9, a or b, the
    // variant of a random UUID.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$").match(id).hasMatch()) << id.toStdString();
    test::await(std::move(sending));
    EXPECT_EQ(status(id), QStringLiteral("sent"));
    const QJsonObject body = postedBody(0);
    EXPECT_EQ(body.value("clientId").toString(), id);
    EXPECT_EQ(body.value("kind").toString(), QStringLiteral("text"));
    EXPECT_EQ(body.value("body").toString(), QStringLiteral("안녕하세요"));
    EXPECT_EQ(body.value("replyToId").toString(), QStringLiteral("m-7"));
    EXPECT_EQ(body.value("mentions").toArray(), (QJsonArray{"u002", "u003"}));

    // No mentions: the key is left out; no reply: neither.
    test::await(outbox->sendText("r1", "두 번째"));
    EXPECT_FALSE(postedBody(1).contains("mentions"));
    EXPECT_FALSE(postedBody(1).contains("replyToId"));
    EXPECT_NE(postedBody(1).value("clientId").toString(), id);
}

TEST_F(OutboxTest, ARowThatCannotBeWrittenIsNeverPosted) {
    queue("c1");
    // An id source that always gives c1 clashes with the queued row, so the insert fails.
    auto same = std::make_shared<MessageOutbox>(chatApi, db, "u001", clock, [] { return QStringLiteral("c1"); });
    EXPECT_ANY_THROW(test::await(same->sendText("r1", "같은 아이디")));
    // The failed write ends the send before the post. Posting anyway would put a message on the
    // server that no row here keeps track of.
    EXPECT_EQ(posts(), 0);
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(OutboxTest, RefusedMessageGoesAgainOnResendAndTwoQuickResendsPostOnce) {
    statuses = {422};
    test::await(outbox->sendText("r1", "거절될 글"));
    const QString id = test::select(*db, "SELECT client_id FROM messages").at(0, 0).toText();
    EXPECT_EQ(status(id), QStringLiteral("failed"));
    EXPECT_EQ(outbox->retriesWaiting(), 0u);

    http->delay = 20ms;
    // Both calls are made before the 20 ms answer can arrive, so the second meets a send already
    // under way. The total of 2 is the refused post plus a single resend.
    auto first = outbox->resend(id);
    auto second = outbox->resend(id);
    test::await(std::move(first));
    test::await(std::move(second));
    EXPECT_EQ(posts(), 2);
    EXPECT_EQ(status(id), QStringLiteral("sent"));
    test::await(outbox->resend(id));  // a sent message stays as it is
    EXPECT_EQ(posts(), 2);
}

TEST_F(OutboxTest, ResendCancelsTheWaitingRetryAndStartsFromTheFirstAttempt) {
    queue("c1");
    // More failures than the test uses, so no post can succeed and end the retries early.
    statuses = {-1, -1, -1, -1, -1};
    test::await(outbox->sendOnce("c1", 0));
    ASSERT_EQ(outbox->retriesWaiting(), 1u);
    test::await(outbox->resend("c1"));  // fails again and waits 2 s, not 5
    EXPECT_EQ(posts(), 2);
    ASSERT_EQ(outbox->retriesWaiting(), 1u);
    // If the resend had gone on counting from the earlier attempt, the wait would be 5 s and this
    // step would bring no third post.
    clock->advance(2s);
    settle();
    EXPECT_EQ(posts(), 3);
    // The retry of the first send was cancelled before it fell due, so just the one set after the
    // resend has started.
    EXPECT_EQ(outbox->retriesStarted(), 1);
}

TEST_F(OutboxTest, AFileMessageWithARowAlreadyIsPostedWithoutASecondRow) {
    // sendFile() is given only ids and a kind, so the name and size checked below have to come
    // from this uploads row.
    onWorker(*db, [&](SqlConnection& conn) {
        return conn.insert(schema::uploads(), companionColumns(UploadsCompanion::insert("f1", "r1", "c-up", "/x/a.txt", "a.txt", 3,
                                                                                        "", 1, at(1))));
    });
    statuses = {-1};
    test::await(outbox->sendFile("r1", "f1", "file", "c-up"));
    EXPECT_EQ(rowCount(), 1);
    const auto row = test::select(*db, "SELECT file_json, status, kind FROM messages WHERE client_id = 'c-up'");
    const ChatFile file = ChatFile::fromJson(json::parse(row.at(0, 0).toText().toUtf8()));
    EXPECT_EQ(file.id, QStringLiteral("f1"));
    EXPECT_EQ(file.name, QStringLiteral("a.txt"));
    EXPECT_EQ(file.size, 3);
    EXPECT_EQ(file.mime, QStringLiteral("application/octet-stream"));  // none stored
    // The server has not answered yet, so the expiry is the outbox's own reckoning: 30 days after
    // the clock's present time.
    EXPECT_EQ(file.expiresAt, clock->now().toUTC().addDays(30));
    EXPECT_FALSE(file.hasThumbnail);
    EXPECT_EQ(row.at(0, 2).toText(), QStringLiteral("file"));

    // The upload completes again after a restart: the same row goes out.
    test::await(outbox->sendFile("r1", "f1", "file", "c-up"));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(posts(), 2);
    EXPECT_EQ(postedBody(1).value("fileId").toString(), QStringLiteral("f1"));
    // A file message carries no text, and the key is left out rather than sent empty.
    EXPECT_FALSE(postedBody(1).contains("body"));
    EXPECT_EQ(status("c-up"), QStringLiteral("sent"));
}

TEST_F(OutboxTest, AfterDisposeANetworkFailureSchedulesNoRetry) {
    // Disposing ends the retries, not the sending: the text is still written and posted once, and
    // its row stays "sending" for a later resend.
    outbox->dispose();
    statuses = {-1};
    test::await(outbox->sendText("r1", "마지막"));
    EXPECT_EQ(outbox->retriesWaiting(), 0u);
    clock->advance(30s);
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(test::select(*db, "SELECT status FROM messages").at(0, 0).toText(), QStringLiteral("sending"));
}

}  // namespace
}  // namespace kesto::test
