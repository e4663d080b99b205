// Against the Linux dev server that scripts/test-windows starts over https, its certificate in
// the prefix's ROOT store (KESTO_DEV_SERVER_URL, and KESTO_DEV_SERVER_PIN, its key's pin): the
// API client through schannel, the pins on the server's key, and the websocket client with a
// realtime ticket, plain and pinned.

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "core/api_client.h"
#include "core/api_error.h"
#include "core/api_http.h"
#include "core/certificate_pins.h"
#include "core/token_store.h"
#include "link/web_socket.h"
#include "link/web_socket_frames.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// Well formed, the Base64 of a 32-byte SHA-256 hash, but of no server's key, so a refusal comes
// from the mismatch and not from the pin's form.
const QString kOtherPin =
    QString::fromLatin1(QCryptographicHash::hash("another key", QCryptographicHash::Sha256).toBase64());

// The token store starts empty for each test, since each gets its own fixture. All clients share
// it, so the tokens signIn() saves are there for the client realtimeAddress() makes.
class DevServerLink : public ::testing::Test {
protected:
    // An unset variable gives a URL with an empty scheme, so the first assertion fails; a fatal
    // failure here keeps the test body from running, while TearDown still runs.
    void SetUp() override {
        base_ = QUrl(qEnvironmentVariable("KESTO_DEV_SERVER_URL"));
        pin_ = qEnvironmentVariable("KESTO_DEV_SERVER_PIN");
        ASSERT_EQ(base_.scheme(), QStringLiteral("https")) << "scripts/test-windows starts the dev server over https";
        ASSERT_FALSE(pin_.isEmpty());
    }
    void TearDown() override {
        for (auto& c : clients_) c->close();
    }

    // The client is kept in clients_ as well, so a test can use it within one statement and
    // TearDown still closes it.
    std::shared_ptr<ApiClient> client(std::shared_ptr<HttpAdapter> adapter = nullptr) {
        auto c = ApiClient::create([b = base_] { return b; }, false, tokens_, [] {}, std::move(adapter));
        clients_.push_back(c);
        return c;
    }
    static CertificatePins pins(const QString& pin) { return parseCertificatePins(pin, QString()); }

    // The suite's own user signs in from a device of its own; the tokens go to the store.
    TokenPair signIn() {
        const Json body = {{"employeeNo", "1002"},
                           {"password", "kesto1234!"},
                           {"device", {{"id", "windows-suite"}, {"kind", "desktop"}, {"name", "suite"}, {"platform", "windows"}}}};
        const Json answer = await(client()->post(QStringLiteral("/api/auth/login"), body));
        TokenPair pair{json::qstr(answer.value("accessToken", "")), json::qstr(answer.value("refreshToken", ""))};
        await(tokens_->saveTokens(pair));
        return pair;
    }
    // Each call fetches a new ticket, so a test that tries one ticket twice must keep the address.
    // signIn() comes first, as the request relies on the saved tokens.
    QUrl realtimeAddress() {
        const Json ticket = await(client()->post(QStringLiteral("/api/realtime/ticket")));
        QUrl url = base_;
        url.setScheme(QStringLiteral("wss"));
        url.setPath(QStringLiteral("/ws"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("ticket"), json::qstr(ticket.value("ticket", "")));
        url.setQuery(query);
        return url;
    }

    QUrl base_;
    QString pin_;
    std::shared_ptr<TokenStore> tokens_ = std::make_shared<TokenStore>(std::make_shared<MemorySecureStore>());
    std::vector<std::shared_ptr<ApiClient>> clients_;
};

// The frames of one connection, in order.
struct Frames {
    std::vector<QString> texts;
    bool ended = false;
    // Declared last and so destroyed first, while texts and ended, which the listener writes to,
    // still exist.
    Subscription subscription;
    // Both callbacks hold this object's address: once following, it must stay where it is, neither
    // moved nor copied, for as long as the subscription lives.
    void follow(WebSocketChannel& channel) {
        WebSocketChannel::Listener l;
        l.text = [this](const QString& t) { texts.push_back(t); };
        l.ended = [this] { ended = true; };
        subscription = channel.listen(std::move(l));
    }
    // Counts all frames received so far, not new ones: after the hello, waitFor(2) waits for one
    // more. It pumps in steps of 10 ms, at most 2000 of them or about 20 seconds, and stops early
    // when the connection ends; frames that came before the end still count.
    bool waitFor(size_t count) {
        for (int waited = 0; texts.size() < count && !ended && waited < 20000; waited += 10) pump(10ms);
        return texts.size() >= count;
    }
    // at() throws when frame i has not arrived, so waitFor() must have succeeded first. A text
    // that is not a JSON object, or has no string under type, gives an empty string.
    QString type(size_t i) const {
        return QJsonDocument::fromJson(texts.at(i).toUtf8()).object().value(QStringLiteral("type")).toString();
    }
};

TEST_F(DevServerLink, TheApiClientReachesTheServerThroughSchannel) {
    const Json health = await(client()->get(QStringLiteral("/api/health")));
    EXPECT_EQ(health.value("ok", false), true);
    // A wrong password is the server's answer, read as such.
    try {
        await(client()->post(QStringLiteral("/api/auth/login"),
                             Json{{"employeeNo", "1003"}, {"password", "wrong"}, {"device", {{"id", "windows-suite-wrong"}}}}));
        // Needed because a call that returns normally would otherwise leave the test passing with
        // the catch never entered.
        ADD_FAILURE() << "a wrong password signed in";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 401);
        EXPECT_EQ(e.code(), QStringLiteral("invalid_credentials"));
    }
}

TEST_F(DevServerLink, PinsAcceptTheServersKeyAndRefuseAnother) {
    const Json health = await(client(createPinnedAdapter(pins(pin_)))->get(QStringLiteral("/api/health")));
    EXPECT_EQ(health.value("ok", false), true);
    // The server's key among others still passes.
    const Json both = await(client(createPinnedAdapter(pins(kOtherPin + QStringLiteral(",") + pin_)))->get(QStringLiteral("/api/health")));
    EXPECT_EQ(both.value("ok", false), true);
    try {
        // Only TlsInterceptedError is caught below: a refusal reported as another kind of error,
        // such as a plain network failure, escapes and fails the test.
        await(client(createPinnedAdapter(pins(kOtherPin)))->get(QStringLiteral("/api/health")));
        ADD_FAILURE() << "a key outside the pins was accepted";
    } catch (const TlsInterceptedError&) {
    }
}

TEST_F(DevServerLink, TheWebSocketOpensWithATicketAndAnswersAPing) {
    const TokenPair pair = signIn();
    ASSERT_FALSE(pair.accessToken.isEmpty());
    for (bool pinned : {false, true}) {
        SCOPED_TRACE(pinned ? "pinned" : "plain");
        // Null in the plain pass. The address is fetched inside the loop, so each pass spends its
        // own ticket.
        std::shared_ptr<HttpClient> http = pinned ? createPinnedHttpClient(pins(pin_)) : nullptr;
        auto channel = await(connectWebSocket(realtimeAddress(),
                                              {{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + pair.accessToken}}, http));
        Frames frames;
        frames.follow(*channel);
        ASSERT_TRUE(frames.waitFor(1));
        EXPECT_EQ(frames.type(0), QStringLiteral("hello"));
        channel->sendText(QStringLiteral(R"({"type":"ping"})"));
        ASSERT_TRUE(frames.waitFor(2));
        EXPECT_EQ(frames.type(1), QStringLiteral("pong"));
        await(channel->close(1000));
        EXPECT_FALSE(frames.ended && frames.texts.size() < 2);
    }
}

TEST_F(DevServerLink, TheWebSocketRefusesAKeyOutsideThePinsBeforeTheUpgrade) {
    const TokenPair pair = signIn();
    // Fetched once and kept, so both attempts carry the same ticket. A fresh one for the last
    // connect would prove nothing about the refused attempt.
    const QUrl address = realtimeAddress();
    try {
        await(connectWebSocket(address, {{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + pair.accessToken}},
                               createPinnedHttpClient(pins(kOtherPin))));
        ADD_FAILURE() << "a key outside the pins was accepted";
    } catch (const TlsInterceptedError&) {
    }
    // The upgrade never went out: the ticket is still unused and opens a connection now.
    auto channel = await(connectWebSocket(address, {{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + pair.accessToken}}));
    Frames frames;
    frames.follow(*channel);
    ASSERT_TRUE(frames.waitFor(1));
    EXPECT_EQ(frames.type(0), QStringLiteral("hello"));
    await(channel->close(1000));
}

// A scripted peer (tests/windows/ws_peer.py, KESTO_WS_PEER_URL) for what the dev server cannot be
// made to do from outside: the incoming limit and a connection cut without a close frame.
class WebSocketPeer : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = QUrl(qEnvironmentVariable("KESTO_WS_PEER_URL"));
        ASSERT_EQ(base_.scheme(), QStringLiteral("ws")) << "scripts/test-windows starts the peer";
    }
    std::shared_ptr<WebSocketChannel> open(const QString& path) {
        QUrl url = base_;
        url.setPath(path);
        return await(connectWebSocket(url, {}));
    }
    QUrl base_;
};

TEST_F(WebSocketPeer, FourMebibytesArriveAndOneByteMoreClosesWith1009) {
    auto channel = open(QStringLiteral("/limit"));
    Frames frames;
    frames.follow(*channel);
    ASSERT_TRUE(frames.waitFor(1));
    // size() counts UTF-16 units, so it matches a limit in bytes only for a text of ASCII
    // characters.
    EXPECT_EQ(frames.texts[0].size(), kMaxIncomingWebSocketMessage);
    for (int waited = 0; !frames.ended && waited < 20000; waited += 10) pump(10ms);
    EXPECT_TRUE(frames.ended);
    // The message over the limit must end the connection without reaching the listener, so the
    // count stays at one.
    EXPECT_EQ(frames.texts.size(), 1u);
    // The close code the peer received.
    auto next = open(QStringLiteral("/last-close"));
    Frames report;
    report.follow(*next);
    ASSERT_TRUE(report.waitFor(1));
    // Asked of the peer over a second connection, this shows the code that really went out; 1009
    // is the protocol's "message too big".
    EXPECT_EQ(report.texts[0], QStringLiteral("1009"));
}

TEST_F(WebSocketPeer, ACutConnectionEndsWithoutACloseCode) {
    auto channel = open(QStringLiteral("/drop"));
    Frames frames;
    frames.follow(*channel);
    for (int waited = 0; !frames.ended && waited < 20000; waited += 10) pump(10ms);
    EXPECT_TRUE(frames.ended);
    EXPECT_EQ(frames.texts, std::vector<QString>{QStringLiteral("hello")});
    // No close frame came, so there is no code to report; a 1006 filled in locally would fail
    // here.
    EXPECT_EQ(channel->closeCode(), std::nullopt);
}

}  // namespace
}  // namespace kesto::test
