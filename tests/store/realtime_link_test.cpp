// The realtime link's connection: address, token check, heartbeat and watchdog, back-off with
// jitter, refused tokens, stale attempts and revocation.

#include "link_fixture.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;
using State = RealtimeLinkState;

// The expected addresses are compared in fully encoded form, so the escaping is checked along with
// the structure.
TEST(RealtimeAddress, SchemePortPathAndTicket) {
    struct Case {
        const char* base;
        std::optional<QString> ticket;
        const char* expected;
    };
    // https turns into wss and http into ws, a port is kept, and the slashes at the end of the
    // base path collapse before "/ws" is added: "/a//" gives "/a/ws". The ticket's "+", "/", "="
    // and "&" have to be escaped, since a bare "&" would end the value early.
    const std::vector<Case> cases = {
        {"https://chat.example:8443/chat/", std::nullopt, "wss://chat.example:8443/chat/ws"},
        {"http://chat.example", std::nullopt, "ws://chat.example/ws"},
        {"http://chat.example/a//", std::nullopt, "ws://chat.example/a/ws"},
        {"https://chat.example/", QStringLiteral("t+k/=&x"), "wss://chat.example/ws?ticket=t%2Bk%2F%3D%26x"},
    };
    for (const Case& c : cases) {
        const QUrl url = realtimeUri(QUrl(QString::fromLatin1(c.base)), c.ticket);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected)) << c.base;
    }
    const QUrl withTicket = realtimeUri(QUrl(QStringLiteral("https://h:1/p")), QStringLiteral("abc"));
    EXPECT_EQ(withTicket.port(), 1);
    EXPECT_EQ(withTicket.query(), QStringLiteral("ticket=abc"));
}

TEST(RealtimeAddress, TokenExpiryIsReadOnlyFromAWellFormedJwt) {
    struct Case {
        QString token;
        std::optional<std::int64_t> expiry;
    };
    // First segment for the cases that spell a broken payload segment by hand.
    const QString header = QStringLiteral("eyJhbGciOiJIUzI1NiJ9");
    // A fraction is cut, not rounded: 1700000000.9 gives 1700000000. A number inside a string does
    // not count as an expiry, and 1e300 has to be turned away before any conversion, because it
    // does not fit into 64 bits. A token with two or four segments gives nothing, whatever they
    // hold.
    const std::vector<Case> cases = {
        {jwtWithPayload(R"({"exp":1700000000})"), 1'700'000'000},
        {jwtWithPayload(R"({"exp":1700000000.9})"), 1'700'000'000},
        {jwtWithPayload(R"({"sub":"u1"})"), std::nullopt},
        {jwtWithPayload(R"({"exp":"1700000000"})"), std::nullopt},
        {jwtWithPayload(R"({"exp":1e300})"), std::nullopt},
        {jwtWithPayload(R"([1,2])"), std::nullopt},
        {jwtWithPayload("not json"), std::nullopt},
        {jwtWithPayload("{\"exp\":1,\"n\":\"\xff\"}"), std::nullopt},  // malformed UTF-8
        {QStringLiteral("only.two"), std::nullopt},
        {QStringLiteral("a.b.c.d"), std::nullopt},
        {header + QStringLiteral(".%%%.sig"), std::nullopt},
        {header + QStringLiteral(".eyJleHAiOjF9+.sig"), std::nullopt},  // "+" is not base64url
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(jwtExpiry(c.token), c.expiry) << c.token.toStdString();
    // Padding is added where it is missing: {"exp":12} is 12 bytes, {"exp":123} 13.
    EXPECT_EQ(jwtExpiry(jwtWithPayload(R"({"exp":123})")), 123);
}

TEST_F(LinkTest, BearerHeaderAndOnlineOnlyAfterHello) {
    const auto channel = startLink();
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->address.toString(), QStringLiteral("wss://chat.example:8443/base/ws"));
    EXPECT_EQ(channel->headers.value(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + keys->entries[TokenStore::kAccessTokenKey]);
    EXPECT_EQ(channel->headers.size(), 1);
    // The socket is open by now, yet an open socket alone does not make the link online.
    EXPECT_EQ(client->status(), State::connecting);
    EXPECT_EQ(refreshes, 0);  // an hour left on the token
    // The heartbeat runs before "hello" too.
    advance(25s);
    // A heartbeat that waited for the greeting would leave this count at 0.
    EXPECT_EQ(channel->sentOfType(QStringLiteral("ping")).size(), 1u);
    // The exact text matters: the empty data object is sent, not left out. Being at the front, the
    // ping is also the first thing sent on the socket.
    EXPECT_EQ(channel->sent.front(), QStringLiteral(R"({"type":"ping","data":{}})"));
    channel->serverJson(QStringLiteral("hello"));
    test::pump();
    EXPECT_EQ(client->status(), State::online);
}

TEST_F(LinkTest, TokenCloseToExpiryIsRefreshedFirst) {
    struct Case {
        QString access;
        int refreshes;
    };
    // The limit lies between 59 and 61 seconds of remaining life. A token whose expiry cannot be
    // read, because it is absent, not a number or not in a JWT at all, is treated like one about
    // to expire.
    const std::vector<Case> cases = {
        {jwtExpiringAt(nowSecs() + 59), 1},
        {jwtExpiringAt(nowSecs() + 61), 0},
        {jwtWithPayload(R"({"sub":"u001"})"), 1},
        {jwtWithPayload(R"({"exp":"soon"})"), 1},
        {QStringLiteral("opaque-token"), 1},
    };
    for (const Case& c : cases) {
        // The client of the previous case is stopped before it is replaced, so that its socket and
        // timers take no part in the next count.
        test::await(client->disconnect());
        storeTokens(c.access, QStringLiteral("refresh-x"));
        refreshes = 0;
        client = makeClient();
        const auto channel = startLink();
        EXPECT_EQ(refreshes, c.refreshes) << c.access.toStdString();
        ASSERT_TRUE(channel);
        // The header carries the token that is stored after the check.
        EXPECT_EQ(channel->headers.value(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + keys->entries[TokenStore::kAccessTokenKey]);
    }
}

TEST_F(LinkTest, BackOffGrowsToThirtySecondsAndResetsOnHello) {
    connector.failAll = true;
    client->start();
    test::pump();
    std::vector<std::int64_t> delays;
    // Each turn reads the delay left by the last failure and moves the clock by exactly that much,
    // which fires the timer and makes the next attempt fail in turn.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(client->lastReconnectDelay());
        delays.push_back(client->lastReconnectDelay()->count());
        EXPECT_EQ(client->status(), State::offline);
        EXPECT_EQ(clock->waitingOneShotsUs().size(), 1u);  // only one reconnect timer at a time
        advance(std::chrono::microseconds(delays.back()));
    }
    // The delay doubles from 1 s. The sixth step would be 32 s and is held at 30 s, as are those
    // after it.
    const std::vector<std::int64_t> expected = {1'000'000, 2'000'000, 4'000'000, 8'000'000, 16'000'000, 30'000'000, 30'000'000, 30'000'000};
    EXPECT_EQ(delays, expected);
    // One attempt comes from start() and one from each of the eight advances.
    EXPECT_EQ(connector.attempts, 9);

    // The next attempt gets through and is greeted: the count starts again.
    connector.failAll = false;
    // The ninth failure set one more 30 s delay, so this advance is what starts the tenth attempt.
    advance(30s);
    ASSERT_TRUE(connector.last());
    connector.last()->serverJson(QStringLiteral("hello"));
    test::pump();
    EXPECT_EQ(client->attempt(), 0);
    connector.last()->serverEnd(1006);
    test::pump();
    EXPECT_EQ(client->status(), State::offline);
    // Without the reset by "hello" this delay would still be 30 s.
    EXPECT_EQ(client->lastReconnectDelay()->count(), 1'000'000);
}

TEST_F(LinkTest, JitterSpreadsTheDelayByAFifth) {
    struct Case {
        double jitter;
        double random;
        std::int64_t delayUs;
    };
    // The values follow 1 s * (1 + jitter * (2 * random - 1)). With jitter 0.2 and random 0.75
    // that is 1 + 0.2 * 0.5 = 1.1 s; random 0.0 gives the lower end, 0.8 s.
    const std::vector<Case> cases = {
        {0.2, 0.0, 800'000}, {0.2, 0.5, 1'000'000}, {0.2, 0.75, 1'100'000}, {0.2, 0.99, 1'196'000}, {0.0, 0.0, 1'000'000},
    };
    connector.failAll = true;
    for (const Case& c : cases) {
        test::await(client->disconnect());
        // The random value is set before start(), because the first failed attempt already
        // computes a delay from it.
        randomValue = c.random;
        client = makeClient(c.jitter);
        client->start();
        test::pump();
        ASSERT_TRUE(client->lastReconnectDelay());
        EXPECT_EQ(client->lastReconnectDelay()->count(), c.delayUs) << c.jitter << " " << c.random;
    }
}

TEST_F(LinkTest, NoJitterAtZeroOrBelowGivesTheExactSteps) {
    connector.failAll = true;
    randomValue = 0.0;  // the farthest a jitter could move a delay
    const std::vector<std::int64_t> expected = {1'000'000, 2'000'000, 4'000'000, 8'000'000, 16'000'000, 30'000'000, 30'000'000};
    // A negative jitter has to act like zero. Put into the formula as it is, -0.2 with random 0.0
    // would stretch the first delay to 1.2 s.
    for (const double jitter : {0.0, -0.2, -1.0}) {
        test::await(client->disconnect());
        client = makeClient(jitter);
        client->start();
        test::pump();
        std::vector<std::int64_t> delays;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_TRUE(client->lastReconnectDelay()) << jitter;
            delays.push_back(client->lastReconnectDelay()->count());
            advance(std::chrono::microseconds(delays.back()));
        }
        EXPECT_EQ(delays, expected) << jitter;
    }
}

TEST_F(LinkTest, RefusedTokenRefreshesAndReconnectsAtOnceOnlyTheFirstTime) {
    auto first = startLink();
    // 4401 is the close code for a refused token; other ends, such as 1006, go straight to the
    // back-off.
    first->serverEnd(4401);
    test::pump();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(connector.attempts, 2);  // at once, no timer
    // An empty value shows that no back-off was computed at all, not merely a short one.
    EXPECT_FALSE(client->lastReconnectDelay());
    EXPECT_EQ(first->closes.size(), 1u);

    // A second refusal before any "hello": refreshed again, but the reconnect waits.
    connector.last()->serverEnd(4401);
    test::pump();
    // If each refusal led to an immediate reconnect, a server that refuses fresh tokens too would
    // keep the link in a tight loop of refreshes and connections.
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(connector.attempts, 2);
    ASSERT_TRUE(client->lastReconnectDelay());
    EXPECT_EQ(client->lastReconnectDelay()->count(), 1'000'000);
    advance(1s);
    EXPECT_EQ(connector.attempts, 3);

    // After a greeting the next refusal is a first one again.
    connector.last()->serverJson(QStringLiteral("hello"));
    test::pump();
    connector.last()->serverEnd(4401);
    test::pump();
    // The clock has not moved since the refusal, so the fourth attempt cannot come from a timer.
    EXPECT_EQ(connector.attempts, 4);
}

TEST_F(LinkTest, FailedRefreshRetriesWhileTokensLastAndStopsWhenTheyAreGone) {
    auto first = startLink();
    refreshAnswer = -1;  // unreachable: the tokens stay
    first->serverEnd(4401);
    test::pump();
    EXPECT_EQ(client->status(), State::offline);
    // A refresh that gets no answer says nothing about the tokens, so the link keeps running and
    // backs off.
    EXPECT_TRUE(client->running());
    EXPECT_EQ(client->lastReconnectDelay()->count(), 1'000'000);

    refreshAnswer = 401;  // refused: the API client drops the tokens
    storeTokens(QStringLiteral("opaque"), QStringLiteral("refresh-x"));  // forces a refresh before the attempt
    // The pending reconnect fires here, and its token check asks for the refresh that is now
    // refused.
    advance(1s);
    EXPECT_EQ(authFailures, 1);
    EXPECT_FALSE(keys->entries.count(TokenStore::kAccessTokenKey));
    EXPECT_FALSE(client->running());
    EXPECT_EQ(client->status(), State::offline);
    const int attempts = connector.attempts;
    // 120 s is four times the longest delay, so a leftover reconnect timer would show up as a
    // further attempt.
    advance(120s);
    EXPECT_EQ(connector.attempts, attempts);
}

TEST_F(LinkTest, TokensOfAnotherGenerationStopTheLink) {
    connector.failAll = true;
    client->start();
    test::pump();
    // Another user signs in while the link waits for its next attempt.
    test::await(tokens->saveTokens(TokenPair{jwtExpiringAt(nowSecs() + 3600), QStringLiteral("other")}));
    advance(1s);
    // The timer did fire, but the attempt gave up before reaching the connector. The new tokens
    // are valid for an hour, so their expiry is not what stopped it.
    EXPECT_EQ(connector.attempts, 1);
    EXPECT_FALSE(client->running());
    EXPECT_TRUE(clock->waitingOneShotsUs().empty());
}

TEST_F(LinkTest, StaleAttemptThatAnswersLateChangesNothing) {
    // Held attempts stay unanswered until release(), which lets a socket arrive after its client
    // has moved on.
    connector.holdAttempts = true;
    client->start();
    test::pump();
    ASSERT_EQ(connector.waiting(), 1u);
    test::await(client->disconnect());
    connector.release();  // the socket of the stopped attempt arrives now
    test::pump();
    ASSERT_TRUE(connector.last());
    // Nobody will use this socket, so it is closed at once; otherwise the server would keep a
    // connection that no one reads.
    EXPECT_EQ(connector.last()->closes, (std::vector<std::optional<int>>{1000}));
    EXPECT_FALSE(connector.last()->listened());
    EXPECT_EQ(client->status(), State::offline);
    EXPECT_TRUE(clock->waitingOneShotsUs().empty());
    // Neither a heartbeat nor a watchdog was started for the late socket.
    EXPECT_EQ(clock->liveTimers(), 0);

    // Stopped and started again while the first attempt waits: only the second one counts.
    client->start();
    test::pump();
    test::await(client->disconnect());
    client->start();
    test::pump();
    ASSERT_EQ(connector.waiting(), 2u);
    // The older attempt is answered first, the newer one by the second release().
    connector.release();
    test::pump();
    // Kept here because last() moves on to the newer socket.
    auto stale = connector.last();
    EXPECT_EQ(stale->closes.size(), 1u);
    connector.release();
    test::pump();
    auto current = connector.last();
    EXPECT_TRUE(current->listened());
    EXPECT_TRUE(current->closes.empty());
    // A late end of the stale socket is not the current one's.
    stale->serverEnd(4401);
    test::pump();
    // 4401 on the current socket would have caused a refresh, so zero shows that the late end was
    // ignored.
    EXPECT_EQ(refreshes, 0);
    current->serverJson(QStringLiteral("hello"));
    test::pump();
    EXPECT_EQ(client->status(), State::online);
}

TEST_F(LinkTest, SilenceDropsTheSocketWhileTheHeartbeatGoesOn) {
    auto channel = online();
    advance(50s);
    // Pings go out at 25 s and 50 s. They do not feed the watchdog, which counts only what
    // arrives.
    EXPECT_EQ(channel->sentOfType(QStringLiteral("ping")).size(), 2u);
    channel->serverBinary("x");  // any message re-arms the watchdog
    // This is 109 s after the greeting but only 59 s after the last message, one second short of
    // the limit.
    advance(59s);
    EXPECT_TRUE(channel->closes.empty());
    EXPECT_EQ(client->status(), State::online);
    advance(1s);
    // At 60 s of silence the link closes the socket itself instead of waiting for the server to
    // end it.
    EXPECT_EQ(channel->closes, (std::vector<std::optional<int>>{1000}));
    EXPECT_EQ(client->status(), State::offline);
    EXPECT_EQ(client->lastReconnectDelay()->count(), 1'000'000);
    const auto pings = channel->sentOfType(QStringLiteral("ping")).size();
    // The reconnect falls into this span, but pings on a new socket go to another channel and do
    // not change this count.
    advance(25s);
    EXPECT_EQ(channel->sentOfType(QStringLiteral("ping")).size(), pings);  // the old socket's heartbeat ended
}

TEST_F(LinkTest, RevokedSessionClearsTheTokensOnceAndStops) {
    auto channel = online();
    channel->serverJson(QStringLiteral("session.revoked"));
    test::pump();
    EXPECT_EQ(revoked, 1);
    EXPECT_FALSE(keys->entries.count(TokenStore::kAccessTokenKey));
    EXPECT_FALSE(client->running());
    EXPECT_EQ(client->status(), State::offline);
    EXPECT_EQ(channel->closes.size(), 1u);

    // Signed out already (no tokens): the link stops, nobody is told.
    test::await(client->disconnect());
    storeTokens(jwtExpiringAt(nowSecs() + 3600), QStringLiteral("r"));
    client = makeClient();
    auto second = online();
    // The tokens vanish behind the client's back, so the revocation finds nothing to clear.
    keys->entries.clear();
    second->serverJson(QStringLiteral("session.revoked"));
    test::pump();
    // The counter is not reset between the halves; 1 is still the notification from the first.
    EXPECT_EQ(revoked, 1);
    EXPECT_FALSE(client->running());
}

TEST_F(LinkTest, NoTokensStopTheLinkForGood) {
    keys->entries.clear();
    client->start();
    test::pump();
    // The attempt ends at the token check, before the connector is asked for a socket.
    EXPECT_EQ(connector.attempts, 0);
    EXPECT_FALSE(client->running());
    EXPECT_EQ(client->status(), State::offline);
    // With no timer left, only a new start() can bring the link back.
    EXPECT_TRUE(clock->waitingOneShotsUs().empty());
}

}  // namespace
}  // namespace kesto::test
