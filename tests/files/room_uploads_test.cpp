// The room's upload rows: the manager's progress list, and finished uploads kept for 1.2 s on a
// clock moved by hand.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "link/message_outbox.h"
#include "core/api_client.h"
#include "core/api_error.h"
#include "core/token_store.h"
#include "files/room_uploads.h"
#include "store/rows.h"
#include "store/schema.h"
#include "store/link_fakes.h"
#include "store/store_fixture.h"
#include "support/manual_clock.h"
#include "support/memory_secure_store.h"

using namespace kesto;
using namespace std::chrono_literals;

namespace {

// Uploads that end when the test says so: with success, or with the server's refusal.
struct Gates {
    // Client ids whose chunk may be answered with success. Ids are added and not taken out again,
    // so a gate stays open once opened.
    std::set<QString> finished;
    std::map<QString, QString> refused;  // client id → message
    // Outranks the refusals too: once set, a refused id gets the normal answer.
    bool all = false;                    // the test ends: everything finishes
    Wakeup wake;
};

// The server side of the rows' uploads: each file's one chunk is answered once its gate opens.
class GatedServer : public HttpAdapter {
public:
    // The gates are shared with the test, which opens them while requests are already waiting
    // here.
    explicit GatedServer(std::shared_ptr<Gates> gates) : gates_(std::move(gates)) {}
    // Holds back just the chunk requests; status and completion are answered at once. The local
    // copy of the pointer keeps the gates alive in the coroutine's frame while it is suspended.
    QCoro::Task<HttpResponse> fetch(HttpRequest request, HttpOptions, std::shared_ptr<CancelHandle>) override {
        auto gates = gates_;
        const QString path = request.url.path();
        // The text before the leading slash counts as section 0, so section 3 is the third path
        // segment. From "f-a" the first two characters are cut, which leaves the client id "a".
        const QString key = path.section(QLatin1Char('/'), 3, 3).mid(2);  // rows are "f-" + client id
        if (path.contains(QLatin1String("/chunks/")))
            while (!gates->all && !gates->finished.count(key) && !gates->refused.count(key)) co_await gates->wake.wait();
        // Built after the wait, so the answer reflects the gates as they are now and not as they
        // were when the request came in.
        HttpResponse r = respond(path, key);
        co_return r;
    }
    HttpResponse respond(const QString& path, const QString& key) const {
        const QString fileId = QStringLiteral("f-") + key;
        // No chunk received yet and one in total: the manager has to send the whole file, so every
        // resumed upload arrives at its gate.
        if (path.endsWith(QLatin1String("/status"))) return answer(200, R"({"receivedChunks":[],"totalChunks":1})");
        if (path.contains(QLatin1String("/chunks/"))) {
            if (!gates_->all && gates_->refused.count(key)) {
                // The message is put into the JSON text as it is, so the tests must use messages
                // without quotes or backslashes.
                const QString body = QStringLiteral(R"({"error":"too_large","message":"%1"})").arg(gates_->refused[key]);
                return answer(413, body.toUtf8());
            }
            return answer(200, "{}");
        }
        if (path.endsWith(QLatin1String("/complete")))
            return answer(200, QStringLiteral(R"({"id":"%1","name":"a.txt","size":3,"mime":"text/plain","hasThumbnail":false,)"
                                              R"("expiresAt":"2030-01-01T00:00:00Z","expired":false})")
                                   .arg(fileId)
                                   .toUtf8());
        return answer(400, R"({"error":"bad_request","message":"no"})");  // the file message: refused, no retry
    }
    void close(bool) override {}

private:
    static HttpResponse answer(int status, const QByteArray& body) { return test::ScriptedAdapter::json(status, body); }
    std::shared_ptr<Gates> gates_;
};

class RoomUploads : public test::OpenStoreTest {
protected:
    // The tokens are stored before the client is created on top of that store, so its requests
    // start out signed in. GatedServer takes the place of the network, and the address is never
    // contacted.
    void SetUp() override {
        OpenStoreTest::SetUp();
        ASSERT_TRUE(outgoing.isValid());
        ASSERT_TRUE(sources.isValid());
        clock = std::make_shared<test::ManualClock>();
        keys->entries[TokenStore::kAccessTokenKey] = "access";
        keys->entries[TokenStore::kRefreshTokenKey] = "refresh";
        api = ApiClient::create([] { return QUrl(QStringLiteral("https://chat.example/")); }, false,
                                std::make_shared<TokenStore>(keys), {}, std::make_shared<GatedServer>(gates));
        chatApi = std::make_shared<ChatApi>(api);
    }
    // The order matters. The gates open first so that chunks still waiting can end, then the
    // managers are disposed before the outboxes they use. The database is closed after everything
    // that works on it, and the base fixture goes last.
    void TearDown() override {
        gates->all = true;
        gates->wake.fire();
        settle();
        for (auto& m : managers) m->dispose();
        for (auto& o : outboxes) o->dispose();
        scope.end();
        api->close();
        test::pump();
        test::await(db->close());
        OpenStoreTest::TearDown();
    }

    // Stores an upload as if left over from an earlier run: a real file and its row. The two must
    // agree, as "abc" is the 3 bytes and the one chunk that the row states. The file is closed
    // first so that its content is on disk before an upload can read it.
    void addRow(const QString& clientId, const QString& roomId) {
        const QString path = QDir(sources.path()).filePath(clientId + ".txt");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
        f.close();
        test::onWorker(*db, [&](SqlConnection& c) {
            return c.insert(schema::uploads(), companionColumns(UploadsCompanion::insert(
                                                   "f-" + clientId, roomId, clientId, path, clientId + ".txt", 3,
                                                   "text/plain", 1, test::at(1))));
        });
    }
    // Managers made here share the database and the outgoing folder, and both objects are kept for
    // TearDown. A new manager lists nothing until its stored uploads are resumed.
    std::shared_ptr<UploadManager> makeManager() {
        auto outbox = std::make_shared<MessageOutbox>(chatApi, db, QStringLiteral("u1"), clock);
        outboxes.push_back(outbox);
        auto m = std::make_shared<UploadManager>(chatApi, db, outbox, outgoing.path(), clock);
        managers.push_back(m);
        return m;
    }
    // Starts every stored upload and waits until each one is listed.
    void resume(const std::shared_ptr<UploadManager>& m) {
        // Started in the scope and not awaited, so an upload held at its gate can't block the
        // test.
        scope.start(m->resumePending(), QStringLiteral("resume"));
        settle();
    }
    // The id goes in before the wake-up, because the waiting requests check their gates again when
    // woken. Requests of other ids go back to waiting.
    void finish(const QString& key) {
        gates->finished.insert(key);
        gates->wake.fire();
        settle();
    }
    // Turns each entry into key and state number, such as "a:" followed by the number for running.
    // Comparing the lists then checks the order, the keys and the states in one go.
    static QStringList keysOf(const std::vector<UploadProgress>& items) {
        QStringList out;
        for (const UploadProgress& p : items) out << p.key + QLatin1Char(':') + QString::number(int(p.state));
        return out;
    }

    TaskScope scope;
    // Two folders: outgoing is handed to the managers, sources holds the files that the rows point
    // to.
    QTemporaryDir outgoing, sources;
    std::shared_ptr<test::ManualClock> clock;
    std::shared_ptr<Gates> gates = std::make_shared<Gates>();
    std::shared_ptr<test::MemorySecureStore> keys = std::make_shared<test::MemorySecureStore>();
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<ChatApi> chatApi;
    std::vector<std::shared_ptr<UploadManager>> managers;
    std::vector<std::shared_ptr<MessageOutbox>> outboxes;
};

// The states as numbers, to match the text that keysOf builds.
constexpr int kRunning = int(UploadOutcome::running), kDone = int(UploadOutcome::done), kFailed = int(UploadOutcome::failed);
QString item(const char* key, int state) { return QString::fromLatin1(key) + QLatin1Char(':') + QString::number(state); }

}  // namespace

TEST_F(RoomUploads, TheManagerListsResumedUploadsAndDropsFinishedOnesAfterAnInstantOfDone) {
    addRow(QStringLiteral("a"), QStringLiteral("r1"));
    addRow(QStringLiteral("b"), QStringLiteral("r1"));
    auto m = makeManager();
    std::vector<QStringList> seen;
    // Takes a copy of the list at every change. The done state is gone again by the time the test
    // can look, so it can be seen just from inside the listener.
    Subscription s = m->listenProgressList([&] { seen.push_back(keysOf(m->progressList())); });
    resume(m);
    ASSERT_EQ(m->progressList().size(), 2u);
    EXPECT_EQ(m->progressList()[0].fileId, QStringLiteral("f-a"));
    EXPECT_EQ(m->progressList()[0].total, 1);
    EXPECT_EQ(m->progressList()[0].name, QStringLiteral("a.txt"));

    // Drops the changes made while resuming, so that the expected steps begin with the opening of
    // a's gate.
    seen.clear();
    finish(QStringLiteral("a"));
    // The refusal is set by hand, since finish() would let the chunk succeed.
    gates->refused[QStringLiteral("b")] = QStringLiteral("파일이 너무 큽니다");
    gates->wake.fire();
    settle();
    // The chunk counted, done for an instant, gone; then the refusal.
    const std::vector<QStringList> expected = {{item("a", kRunning), item("b", kRunning)},
                                               {item("a", kDone), item("b", kRunning)},
                                               {item("b", kRunning)},
                                               {item("b", kFailed)}};
    EXPECT_EQ(seen, expected);
    // Unlike a finished upload, a refused one stays in the list and carries the server's message.
    EXPECT_EQ(m->progressList()[0].message, QStringLiteral("파일이 너무 큽니다"));
}

// The clock is moved by hand, so the times are exact. a is first seen done at 0 s and leaves at
// 1.2 s; other follows at 1 s and leaves at 2.2 s.
TEST_F(RoomUploads, AFinishedUploadStaysForItsTimeFromTheChangeItWasFirstSeenDone) {
    addRow(QStringLiteral("a"), QStringLiteral("r1"));
    addRow(QStringLiteral("b"), QStringLiteral("r1"));
    addRow(QStringLiteral("other"), QStringLiteral("r2"));
    auto m = makeManager();
    resume(m);
    RoomUploadsViewState strip(clock, m, QStringLiteral("r1"));
    int redraws = 0;
    // Counts the strip's own redraw requests. Changes of the manager's list don't count here, as
    // the zero further down shows after two uploads have finished.
    Subscription s = strip.changes.listen([&] { ++redraws; });
    EXPECT_EQ(keysOf(strip.rows()), (QStringList{item("a", kRunning), item("b", kRunning)}));  // never another room's
    EXPECT_TRUE(strip.kept().empty());  // running ones are not kept

    finish(QStringLiteral("a"));  // done, then dropped from the list in the next change
    EXPECT_EQ(keysOf(m->progressList()), (QStringList{item("b", kRunning), item("other", kRunning)}));
    // The manager has already dropped a, so this row comes from the strip's own keeping. Kept rows
    // come after the ones still listed.
    EXPECT_EQ(keysOf(strip.rows()), (QStringList{item("b", kRunning), item("a", kDone)}));

    clock->advance(1s);
    finish(QStringLiteral("other"));  // later changes do not restart a's timer; r2's upload is kept but not shown
    EXPECT_EQ(strip.kept().size(), 2u);
    EXPECT_EQ(keysOf(strip.rows()), (QStringList{item("b", kRunning), item("a", kDone)}));
    // Now at 1.199 s, one millisecond short of a's time. The next step reaches 1.2 s exactly, and
    // the row goes with a single redraw.
    clock->advance(199ms);
    EXPECT_EQ(redraws, 0);
    clock->advance(1ms);
    EXPECT_EQ(keysOf(strip.rows()), (QStringList{item("b", kRunning)}));
    EXPECT_EQ(redraws, 1);

    gates->refused[QStringLiteral("b")] = QStringLiteral("거절");
    gates->wake.fire();
    settle();
    EXPECT_EQ(keysOf(strip.rows()), (QStringList{item("b", kFailed)}));  // a failed upload is never kept
    // Reaches 2.2 s, the end of other's time. That makes the second redraw, although the row
    // belonged to another room and was not shown; b's failure added none.
    clock->advance(1s);
    EXPECT_EQ(strip.kept().size(), 0u);
    EXPECT_EQ(strip.pendingTimers(), 0u);
    EXPECT_EQ(redraws, 2);
}

// Two ways of losing the kept rows early: the strip is destroyed, or it is given another manager.
// Both must cancel the running timers.
TEST_F(RoomUploads, RemovalAndAnotherManagerForgetEverythingAtOnce) {
    addRow(QStringLiteral("a"), QStringLiteral("r1"));
    addRow(QStringLiteral("b"), QStringLiteral("r1"));
    auto first = makeManager();
    resume(first);
    {
        RoomUploadsViewState strip(clock, first, QStringLiteral("r1"));
        finish(QStringLiteral("a"));
        EXPECT_EQ(strip.pendingTimers(), 1u);
        // Checked on the clock as well as on the strip, because once the strip is gone the clock
        // alone can tell whether a timer was left behind.
        EXPECT_EQ(clock->liveTimers(), 1);
    }
    EXPECT_EQ(clock->liveTimers(), 0);  // removed within the time: nothing fires into it
    clock->advance(2s);

    // Never resumed, so its list is empty. Any row seen after the switch would have to be one kept
    // from the first manager.
    auto second = makeManager();
    RoomUploadsViewState strip(clock, first, QStringLiteral("r1"));
    int redraws = 0;
    Subscription s = strip.changes.listen([&] { ++redraws; });
    finish(QStringLiteral("b"));
    ASSERT_EQ(strip.kept().size(), 1u);
    // Setting the same manager must not count as a switch, or the finished row would vanish before
    // its time.
    strip.setManager(first);  // the same manager: nothing changes
    EXPECT_EQ(strip.kept().size(), 1u);
    strip.setManager(second);
    EXPECT_TRUE(strip.kept().empty());
    EXPECT_EQ(strip.pendingTimers(), 0u);
    EXPECT_EQ(clock->liveTimers(), 0);
    EXPECT_TRUE(strip.rows().empty());
    // Goes past the 1.2 s that b's row would have had, so a timer that survived the switch would
    // show up as a redraw.
    clock->advance(2s);
    EXPECT_EQ(redraws, 0);  // forgetting asks for no redraw of its own
}
