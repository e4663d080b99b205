// The websocket connector against the dev server's "/ws": the bearer header, the greeting,
// answers to pings, refused tokens, tickets, failed connections and certificate pins.

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QTest>
#include <QSslConfiguration>
#include <QTcpServer>

#include "core/certificate_pins.h"
#include "core/platform_kind.h"
#include "session_fixture.h"
#include "store/room_store.h"
#include "support/manual_clock.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

struct Received {
    std::vector<QString> texts;
    bool ended = false;
    Subscription subscription;
    void follow(WebSocketChannel& channel) {
        WebSocketChannel::Listener l;
        l.text = [this](const QString& t) { texts.push_back(t); };
        l.ended = [this] { ended = true; };
        subscription = channel.listen(std::move(l));
    }
    std::vector<QString> types() const {
        std::vector<QString> out;
        for (const QString& t : texts) out.push_back(QJsonDocument::fromJson(t.toUtf8()).object().value("type").toString());
        return out;
    }
};

QUrl wsUrl(const dev::DevServer& server, const QString& query = {}) {
    QUrl url = realtimeUri(QUrl(server.baseUrl()));
    if (!query.isEmpty()) url.setQuery(query);
    return url;
}

TEST_F(SessionTest, BearerConnectionIsGreetedAndEveryPingAnswered) {
    const dev::IssuedTokens t = server.issueTokens("u001");
    auto channel = test::await(connectWebSocket(wsUrl(server), {{"Authorization", "Bearer " + t.accessToken}}));
    Received got;
    got.follow(*channel);  // "hello" came before anyone listened: it was kept
    ASSERT_TRUE(waitFor([&] { return !got.texts.empty(); }));
    EXPECT_EQ(got.types(), (std::vector<QString>{"hello"}));
    EXPECT_EQ(server.chat().hub().connectionCount("u001"), 1);
    channel->sendText(clientFrameText("ping"));
    channel->sendText(clientFrameText("ping"));
    ASSERT_TRUE(waitFor([&] { return got.texts.size() == 3; }));
    EXPECT_EQ(got.types(), (std::vector<QString>{"hello", "pong", "pong"}));
    EXPECT_EQ(server.chat().hub().pingsAnswered(), 2);

    server.chat().hub().push("u001", "typing", QJsonObject{{"roomId", "r1"}, {"userId", "u002"}});
    ASSERT_TRUE(waitFor([&] { return got.texts.size() == 4; }));
    test::await(channel->close(1000));
    EXPECT_EQ(channel->closeCode(), 1000);  // the server answers our close frame with the same code
    ASSERT_TRUE(waitFor([&] { return server.chat().hub().connectionCount("u001") == 0; }));
}

TEST_F(SessionTest, RefusedTokenEndsWith4401AndTicketsOpenOneConnection) {
    auto refused = test::await(connectWebSocket(wsUrl(server), {{"Authorization", "Bearer not-a-token"}}));
    Received got;
    got.follow(*refused);
    ASSERT_TRUE(waitFor([&] { return got.ended; }));
    EXPECT_EQ(refused->closeCode(), 4401);
    EXPECT_TRUE(got.texts.empty());

    const dev::IssuedTokens t = server.issueTokens("u001");
    dev::AccessClaims claims;
    claims.userId = "u001";
    const QString ticket = server.chat().hub().issueTicket(claims);
    const QUrl withTicket = realtimeUri(QUrl(server.baseUrl()), ticket);
    auto first = test::await(connectWebSocket(withTicket, {}));
    Received firstGot;
    firstGot.follow(*first);
    ASSERT_TRUE(waitFor([&] { return !firstGot.texts.empty(); }));
    auto again = test::await(connectWebSocket(withTicket, {}));
    Received againGot;
    againGot.follow(*again);
    ASSERT_TRUE(waitFor([&] { return againGot.ended; }));
    EXPECT_EQ(again->closeCode(), 4401);
}

TEST_F(SessionTest, ConnectionToNowhereFails) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();  // nobody listens there now
    EXPECT_THROW(test::await(connectWebSocket(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)), {})), WebSocketConnectError);
}

// A peer that takes the connection and never answers the upgrade: the opening's limit ends the
// attempt on the link's clock, not on the wall clock.
TEST(WebSocketOpening, TheLimitRunsOnTheLinksClock) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/ws").arg(silent.serverPort()));
    auto clock = std::make_shared<ManualClock>();
    Container container{std::vector<Override>{clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))}};
    const RealtimeConnector connect = container.read(realtimeConnector);

    bool done = false;
    std::optional<QString> failure;
    auto attempt = [](QCoro::Task<std::shared_ptr<WebSocketChannel>> opening, bool& done,
                      std::optional<QString>& failure) -> QCoro::Task<void> {
        try {
            co_await std::move(opening);
        } catch (const WebSocketConnectError& e) {
            failure = QString::fromStdString(e.what());
        }
        done = true;
    };
    QCoro::Task<void> running = attempt(connect(url, {}), done, failure);
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }));
    test::pump(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    clock->advance(std::chrono::milliseconds(9999));
    test::pump();
    EXPECT_FALSE(done);
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    EXPECT_EQ(failure, QStringLiteral("the websocket did not open in time"));
    EXPECT_EQ(clock->liveTimers(), 0);
}

TEST_F(SessionTest, TicketLinkComesOnlineWithoutAHeader) {
    seedTokens("u001");
    makeContainer({platformKindProvider.overrideWithValue(PlatformKind::web)});
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    EXPECT_EQ(server.requestCount("/api/realtime/ticket"), 1);
}

TEST_F(SessionTest, SignOutElsewhereEndsTheSession) {
    seedTokens("u001");
    makeContainer();
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    auto s = session();
    // The server ends this device's session (a sign-out from elsewhere, a device pushed out).
    const auto claims = server.auth().verify(("Bearer " + store_->entries[TokenStore::kAccessTokenKey]).toUtf8());
    ASSERT_TRUE(claims);
    server.auth().endSession(claims->sessionId);
    ASSERT_TRUE(waitFor([&] { return s->disposed(); }));
    const auto* out = std::get_if<SessionSignedOut>(&container->read(sessionProvider));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->message, kSessionExpiredMessage);
    EXPECT_FALSE(store_->entries.count(TokenStore::kAccessTokenKey));
    EXPECT_EQ(session(), nullptr);
}

// Frames no reader may take: 60,000 levels deep (about 120 KB), a frame with a NUL and garbage
// behind it, and a message larger than the link accepts. None harms the client; the first two
// are dropped on a link that stays up, the third closes it with 1009, and every message arrives.
TEST_F(SessionTest, HostileFramesAreRefusedAndNothingIsLost) {
    server.chat().createRoom("d1", "direct", {"u001", "u002"});
    seedTokens("u001");
    makeContainer({clockProvider.overrideWithValue(acceleratedClock(10))});
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    auto s = session();
    int typing = 0;
    QObject context;
    QObject::connect(s->realtime.get(), &RealtimeClient::typingEvents, &context, [&](const TypingEvent&) { ++typing; });
    dev::RealtimeHub& hub = server.chat().hub();
    PeerClient peer(server, "u002");

    const QString typingFrame = QStringLiteral(R"({"type":"typing","data":{"roomId":"d1","userId":"u002"}})");
    hub.pushText("u001", QStringLiteral(R"({"type":"typing","data":{"roomId":"d1","userId":"u002","x":)") +
                             QString(60000, u'[') + QString(60000, u']') + QStringLiteral("}}"));
    hub.pushText("u001", typingFrame + QChar(0) + QStringLiteral("garbage"));
    test::await(peer.post("d1", "p-1", "첫째"));
    ASSERT_TRUE(waitFor([&] { return test::await(s->database->lastMessageSeq("d1")) == 1; }));
    EXPECT_EQ(typing, 0);
    hub.pushText("u001", typingFrame);
    ASSERT_TRUE(waitFor([&] { return typing == 1; }));
    EXPECT_TRUE(hub.closeCodes().empty());  // the link stayed up

    // 5 MiB in one message; the message posted right behind it goes down with the link and
    // comes back with the catch-up after the reconnect.
    hub.pushText("u001", QStringLiteral(R"({"type":"typing","data":{"pad":")") + QString(5 * 1024 * 1024, u'a') +
                             QStringLiteral("\"}}"));
    test::await(peer.post("d1", "p-2", "둘째"));
    ASSERT_TRUE(waitFor([&] { return !hub.closeCodes().empty(); }));
    EXPECT_EQ(hub.closeCodes(), std::vector<int>{1009});
    ASSERT_TRUE(waitFor([&] { return test::await(s->database->lastMessageSeq("d1")) == 2 && s->realtime->status() == RealtimeLinkState::online; }, 10000));
    EXPECT_EQ(typing, 1);
}

TEST_F(SessionTest, HistoryPastTheKeepingLimitLeavesAGapNotice) {
    server.chat().createRoom("r1", "group", {"u001", "u002"});
    PeerClient peer(server, "u002");
    for (int i = 1; i <= 10; ++i) test::await(peer.post("r1", QStringLiteral("p-%1").arg(i), QStringLiteral("글 %1").arg(i)));
    // A repeated send is the same message, not a new one.
    const Json again = test::await(peer.post("r1", "p-3", "글 3"));
    EXPECT_EQ(again.at("seq").get<int>(), 3);
    EXPECT_EQ(server.chat().room("r1")->lastSeq, 10);
    server.chat().keepFrom("r1", 6);

    seedTokens("u001");
    makeContainer();
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    ChatDatabase& db = *session()->database;
    ASSERT_TRUE(waitFor([&] { return test::await(db.lastMessageSeq("r1")) == 10; }));
    const SqlResult rows = test::select(db, "SELECT seq, kind, client_id FROM messages WHERE room_id = 'r1' ORDER BY seq");
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows.at(0, 1).toText(), QStringLiteral("notice"));
    EXPECT_EQ(rows.at(0, 2).toText(), QStringLiteral("notice:r1:0"));
    EXPECT_EQ(rows.at(1, 0).toInteger(), 6);
    EXPECT_EQ(await(RoomStore::findRoom(db, "r1"))->unreadCount, 5);
}

// The platform trusts this dev server's certificate while it lives. Every dev server's
// certificate has the same subject, so one trusted from an earlier test would be taken as the
// issuer of the next one's and fail its validation: each test puts the old trust back.
class TrustedCertificate {
public:
    explicit TrustedCertificate(const QSslCertificate& certificate) : saved_(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration conf = saved_;
        conf.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(conf);
    }
    ~TrustedCertificate() { QSslConfiguration::setDefaultConfiguration(saved_); }

private:
    QSslConfiguration saved_;
};

TEST(PinnedSocket, TheKeyIsCheckedBeforeTheUpgradeRequestGoesOut) {
    dev::DevServer tlsServer;
    ASSERT_TRUE(tlsServer.start({0, true}));
    // The platform's own validation passes: the dev server's certificate is trusted here, so
    // only the pin can refuse it (as with an intercepting proxy whose CA the desktop trusts).
    TrustedCertificate trusted(tlsServer.tls().certificate);
    const QString pin = *publicKeyPin(tlsServer.tls().certificate.toDer());
    const QString otherKey = QString::fromLatin1(QCryptographicHash::hash("another key", QCryptographicHash::Sha256).toBase64());
    ASSERT_EQ(otherKey.size(), 44);
    const dev::IssuedTokens t = tlsServer.issueTokens("u001");
    const WebSocketHeaders headers{{"Authorization", "Bearer " + t.accessToken}};
    const QUrl url = realtimeUri(QUrl(tlsServer.baseUrl()));
    ASSERT_EQ(url.scheme(), QStringLiteral("wss"));
    int upgrades = 0;
    QObject::connect(&tlsServer, &dev::DevServer::socketConnected, [&upgrades] { ++upgrades; });

    struct Case {
        const char* what;
        QString pins;
        bool comesUp;
    };
    for (const Case& c : {Case{"right pin beside another", otherKey + " sha256/" + pin, true},
                          Case{"well-formed wrong pin", otherKey, false},
                          Case{"malformed pin (33 bytes)", QString(44, 'A'), false}}) {
        SCOPED_TRACE(c.what);
        tlsServer.clearRequests();
        upgrades = 0;
        Container container({certificatePinsProvider.overrideWithValue(parseCertificatePins(c.pins, QString()))});
        const RealtimeConnector connect = container.read(realtimeConnector);
        if (c.comesUp) {
            auto channel = test::await(connect(url, headers));
            ASSERT_TRUE(channel);
            Received got;
            got.follow(*channel);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !got.texts.empty(); }));
            EXPECT_EQ(got.types(), (std::vector<QString>{"hello"}));
            EXPECT_EQ(tlsServer.chat().hub().connectionCount("u001"), 1);
            EXPECT_EQ(tlsServer.requestCount("/ws"), 1);  // the upgrade is seen when it is sent
            test::await(channel->close(1000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return tlsServer.chat().hub().connectionCount("u001") == 0; }));
        } else {
            EXPECT_THROW(test::await(connect(url, headers)), TlsInterceptedError);
            // Give a stray upgrade time to arrive: none does.
            QTest::qWait(200);
            EXPECT_TRUE(tlsServer.requests().empty());  // neither the upgrade nor the token reached it
            EXPECT_EQ(upgrades, 0);
            EXPECT_EQ(tlsServer.chat().hub().connectionCount("u001"), 0);
        }
    }
}

// The whole session over TLS with pins in force: the right pin brings the link online; with a
// well-formed wrong one it keeps retrying, and no attempt ever reaches "/ws".
class PinnedSessionTest : public SessionTest {
protected:
    dev::DevServer::Options serverOptions() const override { return {0, true}; }
    void SetUp() override {
        SessionTest::SetUp();
        trusted = std::make_unique<TrustedCertificate>(server.tls().certificate);
    }
    void TearDown() override {
        SessionTest::TearDown();
        trusted.reset();
    }
    std::unique_ptr<TrustedCertificate> trusted;
    QString serverPin() const { return *publicKeyPin(server.tls().certificate.toDer()); }
};

TEST_F(PinnedSessionTest, RightPinBringsTheLinkOnlineAndAWrongOneNeverReachesTheSocket) {
    seedTokens("u001");
    makeContainer({certificatePinsProvider.overrideWithValue(parseCertificatePins(serverPin(), QString()))});
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    EXPECT_EQ(server.requestCount("/ws"), 1);
    signOut();
    ASSERT_TRUE(waitFor([&] { return server.chat().hub().connectionCount("u001") == 0; }));

    container.reset();
    server.clearRequests();
    seedTokens("u001");
    const QString otherKey = QString::fromLatin1(QCryptographicHash::hash("another key", QCryptographicHash::Sha256).toBase64());
    makeContainer({certificatePinsProvider.overrideWithValue(parseCertificatePins(otherKey, QString()))});
    signIn("u001");
    ASSERT_TRUE(waitFor([&] { return session() != nullptr; }));
    // Past the first attempt and its reconnect about a second later.
    EXPECT_FALSE(waitFor([&] { return session()->realtime->status() == RealtimeLinkState::online; }, 2500));
    EXPECT_EQ(server.requestCount("/ws"), 0);
    EXPECT_EQ(server.chat().hub().connectionCount("u001"), 0);
    for (const dev::RecordedRequest& r : server.requests()) EXPECT_TRUE(r.authorization.isEmpty()) << r.path.toStdString();
}

}  // namespace
}  // namespace kesto::test
