// Sending under stress: the user sends 300 messages with mentions and replies into five rooms
// while the server fails posts (500), cuts the answer after storing, answers 401 and refuses
// some (422), the websocket is cut 20 times, and the session is taken down and started again
// on the same database half-way. At the end every message is on the server and in the cache
// exactly once, "sent" with what it carried, and the refused ones the client heard of "failed" and
// nowhere else.

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <random>

#include "link/message_outbox.h"
#include "session_fixture.h"
#include "store/message_store.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRooms = 5;
constexpr int kMessages = 300;
constexpr int kDrops = 20;
constexpr int kRebuildAt = kMessages / 2;
constexpr std::uint32_t kDefaultSeed = 20260101;

std::uint32_t seed() {
    bool ok = false;
    const std::uint32_t s = qEnvironmentVariable("KESTO_RELIABILITY_SEED").toUInt(&ok);
    return ok ? s : kDefaultSeed;
}

struct Planned {
    QString room;
    QString body;
    std::vector<QString> mentions;
    std::optional<QString> replyToId;
};

struct Tally {
    int returned = 0;
    int raised = 0;
};

QCoro::Task<void> sendCounted(std::shared_ptr<MessageOutbox> outbox, Planned p, std::shared_ptr<Tally> tally) {
    try {
        co_await outbox->sendText(p.room, p.body, p.mentions, p.replyToId);
        ++tally->returned;
    } catch (...) {
        ++tally->raised;  // the session went away under it; the row waits for the next one
    }
}

TEST_F(SessionTest, EverySentMessageReachesTheServerOnceThroughFaultsDropsAndARestart) {
    QElapsedTimer elapsed;
    elapsed.start();
    QStringList rooms;
    for (int i = 0; i < kRooms; ++i) {
        rooms << QStringLiteral("send-%1").arg(i);
        server.chat().createRoom(rooms.back(), i == 0 ? "direct" : "group", {"u001", "u002"});
        server.chat().post("u002", rooms.back(), QStringLiteral("peer-%1").arg(i), "text", QStringLiteral("시작합니다"));
    }
    seedTokens("u001");
    // Timers run ten times faster: the retries come after 0.2, 0.5 and 1 s.
    makeContainer({clockProvider.overrideWithValue(acceleratedClock(10))});
    signIn("u001");
    ASSERT_TRUE(waitOnline());

    const std::uint32_t kSeed = seed();
    std::mt19937 random(kSeed);
    std::map<int, dev::PostFault> faults;
    auto plan = [&](dev::PostFault f, int n) {
        for (int placed = 0; placed < n;) {
            const int at = int(random() % (kMessages - 10));
            if (faults.emplace(at, f).second) ++placed;
        }
    };
    plan(dev::PostFault::serverError, 30);
    plan(dev::PostFault::cutAfterStoring, 12);
    plan(dev::PostFault::unauthorized, 8);
    plan(dev::PostFault::unprocessable, 10);
    std::set<int> dropAt;
    while (int(dropAt.size()) < kDrops - 1) dropAt.insert(5 + int(random() % (kMessages - 10)));

    std::vector<Planned> planned;
    auto tally = std::make_shared<Tally>();
    int drops = 0;
    int rebuilds = 0;
    int sendsInFlightAtRebuild = 0;
    auto cut = [&] {
        if (!waitFor([&] { return server.chat().hub().connectionCount("u001") > 0; }, 10000)) return false;
        if (server.chat().hub().dropConnections("u001") > 0) ++drops;
        return true;
    };
    for (int i = 0; i < kMessages; ++i) {
        if (auto f = faults.find(i); f != faults.end()) {
            server.chat().addPostFault(f->second);
            // A 401 reaches the outbox only when the repeat after the token refresh fails too.
            if (f->second == dev::PostFault::unauthorized) server.chat().addPostFault(f->second);
        }
        Planned p;
        p.room = rooms[int(random() % kRooms)];
        p.body = QStringLiteral("보낸 메시지 %1").arg(i);
        if (i % 3 == 0) p.mentions = {QStringLiteral("u002")};
        if (i % 4 == 1) p.replyToId = server.chat().room(p.room)->messages.back().id;
        planned.push_back(p);
        sendCounted(session()->outbox, p, tally);
        if (dropAt.count(i)) { ASSERT_TRUE(cut()) << "drop " << drops; }
        if (i == kRebuildAt) {
            // Down at once, with posts and retries in flight; up again on the same database. The
            // message just sent goes out once its row is written: a turn at a time until it (or
            // another) is on its way, so the rebuild always cuts a send.
            QElapsedTimer waited;
            waited.start();
            while (session()->outbox->inFlight() == 0 && waited.elapsed() < 10000) test::pump();
            sendsInFlightAtRebuild = int(session()->outbox->inFlight());
            ASSERT_GT(sendsInFlightAtRebuild, 0) << "no send in flight when the session was taken down";
            const QString path = session()->database->path();
            signOut();
            ASSERT_TRUE(waitFor([&] { return !session() && !exposed.empty() && exposed.back() == nullptr; }));
            signIn("u001");
            ASSERT_TRUE(waitOnline(10000));
            EXPECT_EQ(session()->database->path(), path);
            ++rebuilds;
        }
        test::pump(std::chrono::milliseconds(random() % 3));
    }
    // Retries run out; then the last cut lets the next connection send what still waits.
    ASSERT_TRUE(waitFor([&] { return tally->returned + tally->raised == kMessages; }, 30000));
    ASSERT_TRUE(waitFor([&] { return session()->outbox->inFlight() == 0 && session()->outbox->retriesWaiting() == 0; }, 30000));
    ASSERT_TRUE(cut());

    auto session = this->session();
    ChatDatabase& db = *session->database;
    auto settled = [&] {
        const SqlResult waiting = test::select(db, "SELECT COUNT(*) FROM messages WHERE status = 'sending'");
        return waiting.at(0, 0).toInteger() == 0 && session->outbox->inFlight() == 0 &&
               session->realtime->status() == RealtimeLinkState::online;
    };
    ASSERT_TRUE(waitFor(settled, 30000));
    test::pump(100ms);

    // The server's copies by body, and every post it saw by client id.
    std::map<QString, std::vector<const dev::DevMessage*>> onServer;
    for (const QString& room : rooms)
        for (const dev::DevMessage& m : server.chat().room(room)->messages)
            if (m.senderId == QLatin1String("u001")) onServer[m.body.value_or(QString())].push_back(&m);
    std::map<QString, int> postsPerClient;
    for (const dev::RecordedRequest& r : server.requests())
        if (r.method == "POST" && r.path.endsWith("/messages")) {
            const QString clientId = QJsonDocument::fromJson(r.body).object().value("clientId").toString();
            if (!clientId.startsWith("peer-")) ++postsPerClient[clientId];
        }
    const std::set<QString>& refused = server.chat().refusedClientIds();

    int sent = 0;
    int failed = 0;
    int duplicates = 0;
    int missing = 0;
    int wrong = 0;
    for (const Planned& p : planned) {
        const SqlResult rows = test::select(db, "SELECT client_id, status, room_id, mentions_json, reply_to_id, id FROM messages WHERE body = ?",
                                            {p.body});
        const auto server = onServer.find(p.body);
        const int serverCount = server == onServer.end() ? 0 : int(server->second.size());
        if (rows.size() > 1) duplicates += int(rows.size()) - 1;
        if (serverCount > 1) duplicates += serverCount - 1;
        if (rows.size() == 0) {
            ++missing;
            continue;
        }
        const QString clientId = rows.at(0, 0).toText();
        const QString status = rows.at(0, 1).toText();
        // A refusal the client saw ends the message as failed and never on the server. A refusal
        // lost with a cut connection looks like any dropped send to the client: it retries, and a
        // retry the server takes makes the message an ordinary sent one, checked below.
        if (refused.count(clientId) && status != QLatin1String("sent")) {
            ++failed;
            if (status != QLatin1String("failed") || serverCount != 0) {
                ++wrong;
                ADD_FAILURE() << "refused " << clientId.toStdString() << ": status " << status.toStdString() << ", on server "
                              << serverCount;
            }
            continue;
        }
        if (serverCount == 0) {
            ++missing;
            continue;
        }
        ++sent;
        const dev::DevMessage& m = *server->second.front();
        const ChatMessage cached = await(MessageStore::findByClientId(db, clientId))->toChatMessage();
        QStringList expectedMentions;
        for (const QString& id : p.mentions) expectedMentions << id;
        QStringList cachedMentions;
        for (const QString& id : cached.mentions) cachedMentions << id;
        if (status != QLatin1String("sent") || m.clientId != clientId || m.roomId != p.room || m.mentions != expectedMentions ||
            cachedMentions != expectedMentions || m.replyToId != p.replyToId || cached.replyToId != p.replyToId ||
            rows.at(0, 5).toText() != m.id) {
            ++wrong;
            ADD_FAILURE() << "sent " << clientId.toStdString() << ": status " << status.toStdString() << ", id "
                          << rows.at(0, 5).toText().toStdString() << " vs " << m.id.toStdString() << ", server client id "
                          << m.clientId.toStdString() << ", mentions " << cachedMentions.join(',').toStdString() << " vs "
                          << expectedMentions.join(',').toStdString() << ", reply " << cached.replyToId.value_or(QString()).toStdString()
                          << " vs " << p.replyToId.value_or(QString()).toStdString();
        }
    }
    int retried = 0;
    for (const auto& [clientId, n] : postsPerClient) retried += n - 1;
    std::printf("[outbox reliability] seed %u: messages %d, sent %d, failed (422) %d, retried %d, duplicates %d, missing %d, "
                "wrong %d, drops %d, rebuilds %d (sends in flight %d), sends cut by the rebuild %d, faults left %zu, %.1f s\n",
                kSeed, kMessages, sent, failed, retried, duplicates, missing, wrong, drops, rebuilds, sendsInFlightAtRebuild, tally->raised,
                server.chat().postFaultsLeft(), elapsed.elapsed() / 1000.0);
    std::fflush(stdout);
    EXPECT_EQ(sent + failed, kMessages);
    EXPECT_LE(failed, int(refused.size()));
    EXPECT_GT(failed, 0);
    EXPECT_GT(retried, 0);
    EXPECT_EQ(duplicates, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(drops, kDrops);
    EXPECT_EQ(rebuilds, 1);
}

}  // namespace
}  // namespace kesto::test
