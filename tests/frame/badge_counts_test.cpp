// The rail counts against the dev server: the server's answers with their odd forms, pushed
// events winning over late answers, one count load at a time, the chat counts from the local
// database, and silence after sign-out.

#include <QJsonArray>
#include <QJsonDocument>

#include "frame_model/badge_counts.h"
#include "frame_routes.h"
#include "store/chat_database.h"
#include "store/session_fixture.h"
#include "link/sync_engine.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// Runs a signed-in session against the dev server and checks the numbers the rail shows. Counts
// come in by three ways: loads started at sign-in or by refresh(), events pushed by the server,
// and rows of the local chat database. The fixture's start() signs in and keeps a listener on
// railCountsProvider, and settled() waits until no load is out. Injected delays put the answers in
// a known order, so that a test can place an event, a second load or a sign-out before a late
// answer.
const QString kBadges = QStringLiteral("/api/intranet/badges");

class BadgeCountsSessionTest : public SessionTest {
protected:
    // Can run twice in one test: a container that is still there is reused, so the second call
    // signs in again on the same providers. It returns void because ASSERT_TRUE needs that of the
    // function it stands in.
    void start() {
        if (!container) makeContainer();
        keep = std::make_unique<Subscription>(container->listen(railCountsProvider, [](const auto*, const auto&) {}));
        seedTokens("u001");
        signIn("u001");
        ASSERT_TRUE(waitFor([&] { return session() && notifier().session(); }));
    }
    void TearDown() override {
        // The listener is released before the base class takes its own state down.
        keep.reset();
        SessionTest::TearDown();
    }
    BadgeCountsNotifier& notifier() { return container->read(badgeCountsProvider.notifier()); }
    const BadgeCounts& counts() { return container->read(badgeCountsProvider); }
    const RailCounts& rail() { return container->read(railCountsProvider); }
    dev::DevFrameData& data() { return server.frameData(); }
    // Pumps 50ms more only when the wait succeeded; the comma expression then yields true, so the
    // result tells whether the load ended in time.
    bool settled() { return waitFor([&] { return !notifier().inFlight(); }) && (test::pump(50ms), true); }

    std::unique_ptr<Subscription> keep;
};

TEST_F(BadgeCountsSessionTest, ServerAnswersAndTheirForms) {
    struct Case {
        const char* body;
        std::optional<std::int64_t> approvals;
        std::optional<std::int64_t> notices;
        bool logged;
    };
    // A null or missing field gives an empty count, not 0. Fractions are cut toward zero: 2.9
    // becomes 2 and -1.5 becomes -1.
    const Case cases[] = {
        {R"({"approvalsTodo": 3})", 3, std::nullopt, false},
        {R"({"approvalsTodo": null, "newNotices": null})", std::nullopt, std::nullopt, false},
        {R"({"approvalsTodo": 2.9, "newNotices": -1.5})", 2, -1, false},
        {R"({"approvalsTodo": "3", "newNotices": 1})", 7, 7, true},  // text fails the request: the counts stay
    };
    start();
    ASSERT_TRUE(settled());
    captureLog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        data().setBadges("u001", QJsonDocument::fromJson(c.body).object());
        // The event sets both counts to 7, so each case starts from values its answer must replace
        // or, for the failing one, leave alone. The push does not alter what setBadges() stored,
        // as the refresh below still gets the case's own body.
        data().pushBadges("u001", 7, 7);
        ASSERT_TRUE(waitFor([&] { return counts().approvals == 7; }));
        logLines.clear();
        notifier().refresh();
        ASSERT_TRUE(settled());
        EXPECT_EQ(counts().approvals, c.approvals);
        EXPECT_EQ(counts().notices, c.notices);
        EXPECT_EQ(logLines.join("\n").contains("배지를 받지 못했습니다: "), c.logged);
    }
    // The failing case runs last, so the rail still has the 7 of its event.
    EXPECT_EQ(rail().notices, 7);
}

TEST_F(BadgeCountsSessionTest, MailFoldersTheLastInboxWinsAndNoAddressKeepsZero) {
    // The inbox entries are not added up: 4 and then 6 give 6, not 10, and the archive's 50 counts
    // nowhere.
    data().setMailFolders("u001", QJsonArray{QJsonObject{{"id", "inbox"}, {"unseen", 4}},
                                              QJsonObject{{"id", "archive"}, {"unseen", 50}},
                                              QJsonObject{{"id", "inbox"}, {"unseen", 6}}});
    start();
    ASSERT_TRUE(waitFor([&] { return counts().mail == 6; }));
    EXPECT_EQ(rail().mail, 6);
    // A live count and the mail list's own reading replace it.
    data().pushMailUnseen("u001", 11);
    ASSERT_TRUE(waitFor([&] { return counts().mail == 11; }));
    // Takes effect before it returns, so the next line reads 2 without a wait.
    notifier().setMailUnseen(2);
    EXPECT_EQ(counts().mail, 2);

    signOut();
    ASSERT_TRUE(waitFor([&] { return !session(); }));
    EXPECT_EQ(counts(), BadgeCounts{});
    data().setMailAccount("u001", QJsonObject{{"address", QJsonValue::Null}, {"verified", false}});
    start();
    ASSERT_TRUE(settled());
    // Gives a folder request that should not be sent time to reach the server. The count of 1
    // below is the request of the first sign-in.
    test::pump(200ms);
    EXPECT_EQ(counts().mail, 0);
    EXPECT_EQ(server.requestCount("/api/mail/folders"), 1);
}

TEST_F(BadgeCountsSessionTest, AnEventDuringADelayedLoadWins) {
    server.injectFault(kBadges, dev::Fault::slow(500ms));
    start();
    ASSERT_TRUE(waitOnline());
    // Sent while the load is still held back for 500ms. The answer that arrives later must replace
    // neither 9 nor 8.
    data().pushBadges("u001", 9, 8);
    ASSERT_TRUE(waitFor([&] { return counts().approvals == 9; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(counts().approvals, 9);
    EXPECT_EQ(counts().notices, 8);
    // Marking the notices seen: notices 0, approvals kept, and a late answer cannot bring them back.
    server.injectFault(kBadges, dev::Fault::slow(300ms));
    notifier().refresh();
    // Called with the refreshed load still out. The load's answer is then stale as a whole:
    // notices stay 0 and approvals stay at the event's 9.
    notifier().clearNewNotices();
    ASSERT_TRUE(settled());
    EXPECT_EQ(counts().notices, 0);
    EXPECT_EQ(counts().approvals, 9);
}

TEST_F(BadgeCountsSessionTest, AtMostOneServerLoadAfterARefresh) {
    makeContainer();
    data().setBadges("u001", QJsonObject{{"approvalsTodo", 2}, {"newNotices", 1}});
    // The two faults are used in turn: the first request is held for 300ms, the second for 900ms.
    // With passThrough the stored badges still come back, which is why approvals end at 2.
    server.injectFault(kBadges, dev::Fault{.delay = 300ms, .times = 1, .passThrough = true});
    server.appendFault(kBadges, dev::Fault{.delay = 900ms, .times = 1, .passThrough = true});
    start();
    ASSERT_TRUE(waitFor([&] { return server.requestCount(kBadges) == 1; }));
    notifier().refresh();  // a second load, whose generation makes the first one's answer stale
    ASSERT_TRUE(waitFor([&] { return server.requestCount(kBadges) == 2; }));
    test::pump(500ms);  // the first answer has come back; the second is still out
    // The stale first answer must not mark the loading as finished, because the second request is
    // still out.
    EXPECT_TRUE(notifier().inFlight());
    // Asking for a load while one is out sends nothing: the request count stays at 2.
    test::await(notifier().loadServerCounts(session()));
    EXPECT_EQ(server.requestCount(kBadges), 2);
    ASSERT_TRUE(settled());
    EXPECT_EQ(counts().approvals, 2);
}

TEST_F(BadgeCountsSessionTest, MutedAndHiddenRoomsAddNothing) {
    start();
    // The session's first room-list refresh shows only the server's rooms: it ends before ours go in.
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/api/rooms") >= 1 && !session()->syncEngine->roomListRun; }));
    ChatDatabase& db = *session()->database;
    // Writes straight into the session's database on its worker. The companion is captured by
    // value, so the insert does not depend on this lambda's locals.
    const auto add = [&db](const char* id, const char* type, int unread, bool muted = false, bool hidden = false) {
        RoomsCompanion c = RoomsCompanion::insert(id, type, 0);
        c.unreadCount = unread;
        c.muted = muted;
        c.hidden = hidden;
        test::onWorker(db, [c](SqlConnection& conn) { conn.insert(schema::rooms(), companionColumns(c)); });
    };
    add("d1", "direct", 2);
    add("d2", "direct", 5, true);
    add("g1", "group", 3);
    add("g2", "group", 4, false, true);
    add("x", "channel", 9);
    // Direct is d1's 2 without the muted d2, and group is g1's 3 without the hidden g2. The
    // channel's 9 is in neither, so talk shows 2 + 3 = 5.
    ASSERT_TRUE(waitFor([&] { return rail().direct == 2 && rail().group == 3; }));
    EXPECT_EQ(sectionBadgeCount(ShellSection::talk, rail()), 5);
}

TEST_F(BadgeCountsSessionTest, NoLogsAfterSignOut) {
    server.injectFault(kBadges, dev::Fault::slow(400ms));
    server.injectFault("/api/mail/folders", dev::Fault::slow(400ms));
    start();
    captureLog();
    // Both requests must have reached the server before the sign-out, or there would be no late
    // answer to keep quiet about.
    ASSERT_TRUE(waitFor([&] { return server.requestCount(kBadges) == 1 && server.requestCount("/api/mail/folders") == 1; }));
    signOut();
    ASSERT_TRUE(waitFor([&] { return !session(); }));
    // Longer than the 400ms delay, so both answers fall due within the wait.
    test::pump(700ms);
    const QString log = logLines.join("\n");
    EXPECT_FALSE(log.contains("배지를 받지 못했습니다")) << log.toStdString();
    EXPECT_FALSE(log.contains("메일 수를 받지 못했습니다")) << log.toStdString();
    EXPECT_EQ(rail(), RailCounts{});
}

}  // namespace
}  // namespace kesto::test
