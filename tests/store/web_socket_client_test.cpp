// The websocket client on real sockets: against a scripted peer that answers the upgrade and
// sends frames byte for byte, a TLS peer that counts what reaches it before the pin check,
// the dev server (drops, reconnecting, the incoming limit), and an independent
// implementation (python3's websockets) for interop.

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/certificate_der.h"
#include "core/certificate_pins.h"
#include "dev_server.h"
#include "link/realtime_client.h"
#include "link/web_socket.h"
#include "link/web_socket_frames.h"
#include "realtime_hub.h"
#include "chat_routes.h"
#include "support/coro_test.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// Gathers what a channel delivers so that a test can wait on the counts. The listener's lambdas
// hold this, so an object must stay at its address once follow() has run and must not be copied or
// moved.
struct Received {
    std::vector<QString> texts;
    std::vector<QByteArray> binaries;
    bool ended = false;
    Subscription subscription;
    // The tests call this after open() has returned. Frames that came in right behind the upgrade
    // answer are still expected to reach a listener attached this late.
    void follow(WebSocketChannel& channel) {
        WebSocketChannel::Listener l;
        l.text = [this](const QString& t) { texts.push_back(t); };
        l.binary = [this](const QByteArray& b) { binaries.push_back(b); };
        l.ended = [this] { ended = true; };
        subscription = channel.listen(std::move(l));
    }
};

// Built without a mask, since a server's frames must go out unmasked. With fin = false the result
// is one fragment, which a later continuation frame has to finish.
QByteArray serverFrame(WebSocketOpcode opcode, QByteArrayView payload, bool fin = true) {
    return encodeWebSocketFrame(opcode, payload, std::nullopt, fin);
}

// A peer that takes one connection, reads the upgrade request and answers it with what the
// test gives (the right answer for the request's key unless told otherwise), then keeps what
// the client sends.
class ScriptedPeer {
public:
    using Answer = std::function<QByteArray(const QByteArray& key)>;
    // The accept value depends on the key in the request, which is why an Answer is given the key
    // instead of being a fixed text.
    static QByteArray rightAnswer(const QByteArray& key) {
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
               webSocketAccept(key) + "\r\n\r\n";
    }

    // No port is given to listen(), so the system picks a free one and url() reads it back. The
    // lambdas hold this, so a peer has to stay where it was built.
    explicit ScriptedPeer(Answer answer = rightAnswer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // The socket remains a child of server_, which deletes it, so the plain pointer here
            // owns nothing.
            socket_ = server_.nextPendingConnection();
            QObject::connect(socket_, &QTcpSocket::readyRead, [this] { onReadable(); });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?x=1").arg(server_.serverPort())); }
    const QByteArray& request() const { return request_; }
    // socket_ is null until a client has connected, so call this only after open() has returned or
    // request() is no longer empty.
    void send(const QByteArray& bytes) {
        socket_->write(bytes);
        socket_->flush();
    }
    // Ends the TCP connection at once, without a close frame, so the client sees a drop and not a
    // closing handshake.
    void cut() { socket_->abort(); }
    // Also false while nobody has connected yet, so a wait on it cannot pass before there was a
    // connection.
    bool disconnected() const { return socket_ && socket_->state() == QAbstractSocket::UnconnectedState; }
    // The client's frames so far; every one must be masked.
    std::vector<WebSocketFrame> frames() const {
        // Decodes from the start on each call and leaves after_ untouched, so it can be called
        // again and again inside a wait. A frame that is only partly there ends the loop and shows
        // up in a later call.
        std::vector<WebSocketFrame> out;
        QByteArrayView rest = after_;
        for (;;) {
            const WebSocketFrameRead r = decodeWebSocketFrame(rest, kMaxIncomingWebSocketMessage);
            if (r.status != WebSocketFrameRead::complete) break;
            out.push_back(r.frame);
            rest = rest.sliced(r.consumed);
        }
        return out;
    }

private:
    // The request may come in several reads, so bytes gather in head_ until the blank line is
    // found. A filled request_ marks the upgrade as done, and what follows is kept as frame data.
    void onReadable() {
        const QByteArray bytes = socket_->readAll();
        if (!request_.isEmpty()) {
            after_ += bytes;
            return;
        }
        head_ += bytes;
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) return;
        // The 4 takes in the blank line itself: with the mark found at 150, the request is the
        // first 154 bytes, and anything behind it already belongs to the frames.
        request_ = head_.first(end + 4);
        after_ = head_.sliced(end + 4);
        QByteArray key;
        // Header names ignore case, so only the comparison uses the lowered line; the key is cut
        // from the original, as base64 is case-sensitive. 18 is the length of
        // "sec-websocket-key:", and trimmed() drops the space before the key and the '\r' that
        // splitting at '\n' leaves behind.
        for (const QByteArray& line : request_.split('\n'))
            if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
        // An empty answer writes nothing, which gives a test a peer that reads the request and
        // stays silent.
        socket_->write(answer_(key));
    }

    Answer answer_;
    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
    QByteArray head_, request_, after_;
};

std::shared_ptr<WebSocketChannel> open(const QUrl& url, WebSocketHeaders headers = {}) {
    return test::await(connectWebSocket(url, std::move(headers)));
}

// Turns a refused opening into its message for comparison. Success gives a text that no case
// expects, and an exception of another type passes through to the test.
QString openingFailure(const QUrl& url) {
    try {
        test::await(connectWebSocket(url, {}));
    } catch (const WebSocketConnectError& e) {
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("(opened)");
}

TEST(WebSocketClient, TheUpgradeRequestAndClientFramesAreAsTheProtocolSays) {
    ScriptedPeer peer;
    auto channel = open(peer.url(), {{"Authorization", "Bearer abc"}});
    // The peer answers only after the blank line of the request, so the request is complete once
    // open() has returned.
    const QByteArray request = peer.request();
    EXPECT_TRUE(request.startsWith("GET /ws?x=1 HTTP/1.1\r\n"));
    EXPECT_TRUE(request.contains("\r\nAuthorization: Bearer abc\r\n"));
    EXPECT_TRUE(request.contains("\r\nSec-WebSocket-Version: 13\r\n"));
    channel->sendText(QStringLiteral("안녕"));
    // The two messages cover two length forms: the Korean text is 6 bytes and fits the short one,
    // while 300 is over 125 and needs the 16-bit length.
    channel->sendText(QString(300, u'a'));
    // The assertion has to stop the test here, because frames[0] and frames[1] are read below
    // without another check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.frames().size() == 2; }));
    const std::vector<WebSocketFrame> frames = peer.frames();
    for (const WebSocketFrame& f : frames) {
        EXPECT_TRUE(f.masked);
        EXPECT_TRUE(f.fin);
        EXPECT_EQ(f.opcode, std::uint8_t(WebSocketOpcode::text));
    }
    EXPECT_EQ(frames[0].payload, QStringLiteral("안녕").toUtf8());
    EXPECT_EQ(frames[1].payload, QByteArray(300, 'a'));
}

TEST(WebSocketClient, AnAnswerThatIsNoUpgradeFailsTheOpening) {
    struct Case {
        const char* what;
        ScriptedPeer::Answer answer;
        QString failure;
    };
    // The second and third answers are wrong in one respect each, so the expected message shows
    // which check refused. The last one sends 64 KiB of header without a blank line: the client
    // has to give up on the size, since the end it waits for does not come.
    const std::vector<Case> cases = {
        {"a refusal", [](const QByteArray&) { return QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"); },
         "the server answered 403 to the websocket upgrade"},
        {"the wrong accept",
         [](const QByteArray&) {
             // Well formed, but computed from a fixed key instead of the one in the request, so
             // only comparing the value can reveal it.
             return "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
                    webSocketAccept("AAAAAAAAAAAAAAAAAAAAAA==") + "\r\n\r\n";
         },
         "the server's Sec-WebSocket-Accept does not match the key"},
        {"no Upgrade header",
         [](const QByteArray& key) {
             // The accept value is right here, which leaves the absent Upgrade header as the
             // reason to refuse.
             return "HTTP/1.1 101 OK\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + webSocketAccept(key) + "\r\n\r\n";
         },
         "the server did not upgrade to a websocket"},
        {"headers without an end", [](const QByteArray&) { return "HTTP/1.1 101 OK\r\nX-Pad: " + QByteArray(64 * 1024, 'p'); },
         "the websocket upgrade answer is too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer(c.answer);
        EXPECT_EQ(openingFailure(peer.url()), c.failure);
    }
    // Cut before answering.
    ScriptedPeer silent([](const QByteArray&) { return QByteArray(); });
    // The task starts running when it is created and is not awaited yet, so the test can wait for
    // the request to arrive and cut the connection while the opening is still pending.
    QCoro::Task<std::shared_ptr<WebSocketChannel>> opening = connectWebSocket(silent.url(), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !silent.request().isEmpty(); }));
    silent.cut();
    EXPECT_THROW(test::await(std::move(opening)), WebSocketConnectError);
}

TEST(WebSocketClient, FramesRightBehindTheAnswerPingsAndTheServersClose) {
    // The first frames come in the same write as the answer, a fragmented text split inside a
    // character and a ping between its fragments.
    const QByteArray hangul = QByteArray("가나다");
    // The three characters take 3 bytes each, so first(4) ends after the first byte of the second
    // one. Neither fragment is valid UTF-8 alone; the text can be judged only once joined. The
    // ping between them must be answered without disturbing the message being put together.
    ScriptedPeer peer([&](const QByteArray& key) {
        return ScriptedPeer::rightAnswer(key) + serverFrame(WebSocketOpcode::text, "hello") +
               serverFrame(WebSocketOpcode::text, hangul.first(4), false) + serverFrame(WebSocketOpcode::ping, "p1") +
               serverFrame(WebSocketOpcode::continuation, hangul.sliced(4)) + serverFrame(WebSocketOpcode::binary, QByteArray("\x00\xFF", 2));
    });
    auto channel = open(peer.url());
    Received got;
    got.follow(*channel);
    // Two texts and not three, since the fragments count as one message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.texts.size() == 2 && got.binaries.size() == 1; }));
    EXPECT_EQ(got.texts, (std::vector<QString>{"hello", "가나다"}));
    EXPECT_EQ(got.binaries[0], QByteArray("\x00\xFF", 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.frames().size() == 1; }));
    EXPECT_EQ(peer.frames()[0].opcode, std::uint8_t(WebSocketOpcode::pong));
    EXPECT_EQ(peer.frames()[0].payload, QByteArray("p1"));

    // A 64 KiB message in small pieces, then the server's close: answered with its code.
    const QByteArray big = serverFrame(WebSocketOpcode::text, QByteArray(65536, 'z'));
    // 65536 is the first size that needs the 64-bit length, so the frame is 10 + 65536 = 65546
    // bytes and goes out in 66 pieces, the last of 546. mid() shortens that last piece by itself.
    for (qsizetype at = 0; at < big.size(); at += 1000) peer.send(big.mid(at, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.texts.size() == 3; }));
    EXPECT_EQ(got.texts[2].size(), 65536);
    peer.send(serverFrame(WebSocketOpcode::close, closePayload(4000, "bye")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.ended; }));
    EXPECT_EQ(channel->closeCode(), 4000);
    // The pong from before is still counted, so the client's close is the second frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.frames().size() == 2; }));
    EXPECT_EQ(peer.frames()[1].opcode, std::uint8_t(WebSocketOpcode::close));
    // The answer repeats the code 4000 but not the reason "bye".
    EXPECT_EQ(peer.frames()[1].payload, closePayload(4000));
    // Sending on an ended channel has to throw, so a caller learns that the text did not go out.
    EXPECT_THROW(channel->sendText("late"), std::runtime_error);
}

TEST(WebSocketClient, AFaultyServerFrameIsAnsweredWithItsCloseCode) {
    struct Case {
        const char* what;
        QByteArray frame;
        int code;
    };
    // A server may not mask, C0 AF is an overlong form that UTF-8 forbids, and 83 00 is a final,
    // empty frame with the unassigned opcode 3. Of the oversized frame only the 10 header bytes
    // are sent, so the client has to refuse on the announced length without waiting for the
    // payload.
    for (const Case& c : {Case{"masked", encodeWebSocketFrame(WebSocketOpcode::text, "a", WebSocketMask{1, 2, 3, 4}), 1002},
                          Case{"not UTF-8", serverFrame(WebSocketOpcode::text, "\xC0\xAF"), 1007},
                          Case{"reserved opcode", QByteArray::fromHex("8300"), 1002},
                          Case{"over 4 MiB", serverFrame(WebSocketOpcode::binary, QByteArray(kMaxIncomingWebSocketMessage + 1, 'b')).first(10), 1009}}) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer;
        auto channel = open(peer.url());
        Received got;
        got.follow(*channel);
        peer.send(c.frame);
        ASSERT_TRUE(QTest::qWaitFor([&] { return got.ended; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.frames().size() == 1; }));
        EXPECT_EQ(peer.frames()[0].opcode, std::uint8_t(WebSocketOpcode::close));
        // Only the two code bytes are compared, for example 03 EA for 1002, so the client is free
        // to add a reason behind them.
        EXPECT_EQ(peer.frames()[0].payload.first(2), closePayload(c.code).first(2));
        EXPECT_EQ(channel->closeCode(), std::nullopt);  // the server sent none
        EXPECT_TRUE(got.texts.empty() && got.binaries.empty());
        // This peer sends no close of its own, so the client has to end the connection without
        // getting one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.disconnected(); }));
    }
}

TEST(WebSocketClient, OurCloseWaitsForTheAnswerOnTheGivenClockAndADropEndsWithoutACode) {
    ScriptedPeer peer;
    auto channel = open(peer.url());
    Received got;
    got.follow(*channel);
    bool closed = false;
    // The lambda captures nothing: the coroutine holds the channel through its own shared pointer,
    // and the flag by reference, so the flag must outlive it.
    auto closing = [](std::shared_ptr<WebSocketChannel> c, bool& closed) -> QCoro::Task<void> {
        co_await c->close(1000);
        closed = true;
    };
    QCoro::Task<void> running = closing(channel, closed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.frames().size() == 1; }));
    EXPECT_EQ(peer.frames()[0].payload, closePayload(1000));
    // The close frame is out, but close() has to stay pending until the peer answers it.
    EXPECT_FALSE(closed);
    peer.send(serverFrame(WebSocketOpcode::close, closePayload(1000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed && got.ended; }));
    EXPECT_EQ(channel->closeCode(), 1000);

    ScriptedPeer dropping;
    auto second = open(dropping.url());
    Received secondGot;
    secondGot.follow(*second);
    // No close frame arrives here, so there is no code to report, yet the listener must still be
    // told of the end.
    dropping.cut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondGot.ended; }));
    EXPECT_EQ(second->closeCode(), std::nullopt);
}

// The platform's validation passes (the certificate is trusted here), so only the pin can
// refuse; nothing of the upgrade request may reach the peer then.
class TrustedCertificate {
public:
    // The default TLS configuration is shared by the whole process and copied into sockets when
    // they are made, so this object must exist before the client connects. saved_ is taken before
    // the change.
    explicit TrustedCertificate(const QSslCertificate& certificate) : saved_(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration conf = saved_;
        conf.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(conf);
    }
    // Restores the old configuration also when an assertion leaves the test early, so later tests
    // do not trust this certificate.
    ~TrustedCertificate() { QSslConfiguration::setDefaultConfiguration(saved_); }

private:
    QSslConfiguration saved_;
};

TEST(WebSocketClient, AWrongPinRefusesBeforeAnyUpgradeByteIsWritten) {
    const dev::TlsIdentity identity = dev::TlsIdentity::generate();
    TrustedCertificate trusted(identity.certificate);
    QSslServer server;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(identity.certificate);
    conf.setPrivateKey(identity.key);
    // The server asks the client for no certificate; the checks under test are the client's.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    server.setSslConfiguration(conf);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray reached;
    // The server owns its sockets, so this pointer turns null by itself if one is deleted. It
    // refers to the latest connection, which matters for the abort further down.
    QPointer<QTcpSocket> accepted;
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, [&] {
        accepted = server.nextPendingConnection();
        QTcpSocket* s = accepted;
        // readAll() on a TLS socket gives decrypted data, so the handshake does not count and any
        // byte in here was written by the client as application data.
        QObject::connect(s, &QTcpSocket::readyRead, [&reached, s] { reached += s->readAll(); });
    });
    const QUrl url(QStringLiteral("wss://127.0.0.1:%1/ws").arg(server.serverPort()));
    const WebSocketHeaders headers{{"Authorization", "Bearer secret-token"}};
    const QString pin = *publicKeyPin(identity.certificate.toDer());
    // A hash of some other text in the same encoding, so it parses as a pin but does not match the
    // certificate's key.
    const QString otherKey = QString::fromLatin1(QCryptographicHash::hash("another key", QCryptographicHash::Sha256).toBase64());

    auto wrong = createPinnedHttpClient(parseCertificatePins(otherKey, QString()));
    EXPECT_THROW(test::await(connectWebSocket(url, headers, wrong)), TlsInterceptedError);
    // There is no event to wait for when nothing should happen, so the event loop runs for 200 ms
    // to let a stray byte show up before the check.
    QTest::qWait(200);
    EXPECT_TRUE(reached.isEmpty()) << reached.toStdString();

    // The right pin: the same peer gets the request (and never answers it).
    auto right = createPinnedHttpClient(parseCertificatePins(pin, QString()));
    QCoro::Task<std::shared_ptr<WebSocketChannel>> opening = connectWebSocket(url, headers, right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached.contains("\r\n\r\n"); }));
    EXPECT_TRUE(reached.startsWith("GET /ws HTTP/1.1\r\n"));
    EXPECT_TRUE(reached.contains("Bearer secret-token"));
    // No answer will come, so the connection is cut to bring the pending opening to its end.
    accepted->abort();
    EXPECT_THROW(test::await(std::move(opening)), WebSocketConnectError);
    // A pinned client never opens a plain connection.
    EXPECT_THROW(test::await(connectWebSocket(QUrl("ws://127.0.0.1:1/ws"), headers, right)), TlsInterceptedError);
}

// Against the dev server, which speaks through Qt's own websocket implementation.
class WebSocketDevServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start({})); }
    QUrl url() const { return realtimeUri(QUrl(server.baseUrl())); }
    // Each call issues a new token. The user has to be the one named in the hub calls, since
    // connections are counted and dropped by user.
    WebSocketHeaders bearer() { return {{"Authorization", "Bearer " + server.issueTokens("u001").accessToken}}; }
    dev::DevServer server;
};

TEST_F(WebSocketDevServer, ADropEndsTheChannelAndANewOneComesUp) {
    dev::RealtimeHub& hub = server.chat().hub();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto channel = open(url(), bearer());
        Received got;
        got.follow(*channel);
        ASSERT_TRUE(QTest::qWaitFor([&] { return got.texts.size() == 1; }));  // its greeting
        // The greeting shows that the client is up; the hub's own count is awaited too, because
        // the drop must find exactly one connection. In later rounds this also shows that the
        // dropped one is no longer counted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return hub.connectionCount("u001") == 1; }));
        EXPECT_EQ(hub.dropConnections("u001"), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return got.ended; }));
        EXPECT_EQ(channel->closeCode(), std::nullopt);
        EXPECT_THROW(channel->sendText("{}"), std::runtime_error);
    }
    // A restart of the websocket side closes with its code.
    auto channel = open(url(), bearer());
    Received got;
    got.follow(*channel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.texts.size() == 1; }));
    hub.restart(100ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.ended; }));
    EXPECT_EQ(channel->closeCode(), 1012);
}

TEST_F(WebSocketDevServer, FourMebibytesArriveAndOneByteMoreClosesWith1009) {
    dev::RealtimeHub& hub = server.chat().hub();
    auto channel = open(url(), bearer());
    Received got;
    got.follow(*channel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.texts.size() == 1; }));
    // One byte per character, so the length in characters equals the limit in bytes, and a message
    // of exactly that size must pass.
    const QString exact(int(kMaxIncomingWebSocketMessage), u'a');
    hub.pushText("u001", exact);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.texts.size() == 2; }, 10000));
    EXPECT_EQ(got.texts[1].size(), exact.size());
    // Three-byte characters: the limit counts bytes, not characters.
    hub.pushText("u001", QString(int(kMaxIncomingWebSocketMessage / 3) + 1, u'가'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.ended; }, 10000));
    EXPECT_EQ(got.texts.size(), 2u);
    // The client's end and the server's record of the close code come at different times, so the
    // second needs a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub.closeCodes().empty(); }));
    EXPECT_EQ(hub.closeCodes(), std::vector<int>{1009});
}

// python3's websockets as the peer: an implementation of the protocol that is not ours.
const char* const kPythonPeer = R"PY(
import asyncio, sys
import websockets

async def handler(ws, path=None):
    try:
        await serve(ws)
    except websockets.ConnectionClosed:
        pass
    print("closed", ws.close_code, flush=True)

async def serve(ws):
    async for message in ws:
        if message == "sizes":
            for n in (125, 126, 65535, 65536):
                await ws.send("s" * n)
        elif message == "fragments":
            await ws.send(["가나", "다라", "마"])
            await ws.send([b"\x00\x01", b"\x02"])
        elif message == "ping":
            pong = await ws.ping(b"are you there")
            await asyncio.wait_for(pong, 5)
            await ws.send("ponged")
        elif message == "big":
            await ws.send("b" * (4 * 1024 * 1024 + 1))
        elif message == "close":
            await ws.close(4000, "끝")
        else:
            await ws.send("echo:" + message)

async def main():
    async with websockets.serve(handler, "127.0.0.1", 0, max_size=None) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()

asyncio.run(main())
)PY";

// Runs the script as a child process and reads its output: first the port, then one "closed" line
// per ended connection. After construction, missing() tells that no usable python3 was found, and
// port 0 without it means that the script failed to start properly.
class PythonPeer {
public:
    PythonPeer() {
        // Debian's own python3 first: its python3-websockets is what the setup installs, and
        // another python3 ahead on the path may not have it.
        QString python;
        for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
            if (candidate.isEmpty() || !QFileInfo(candidate).isExecutable()) continue;
            QProcess probe;
            // Importing the module is the real test: an interpreter without it exits with an
            // error, and the next candidate gets its turn.
            probe.start(candidate, {"-c", "import websockets"});
            // The exit code means something only after a normal exit, so a crashed probe is ruled
            // out first.
            if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
                python = candidate;
                break;
            }
        }
        if (python.isEmpty()) {
            missing_ = "python3 with its websockets module is not installed (Debian: python3-websockets)";
            return;
        }
        QFile script(dir_.filePath("peer.py"));
        script.open(QIODevice::WriteOnly);
        script.write(kPythonPeer);
        // Closing writes out the buffered text, which must be in the file before the interpreter
        // opens it.
        script.close();
        process_.start(python, {script.fileName()});
        // The script prints its port only once it is listening, so after this line a client can
        // connect. On a failure port_ stays 0, which the test checks for.
        if (!process_.waitForStarted(5000) || !waitLine()) return;
        port_ = line_.trimmed().toUShort();
    }
    ~PythonPeer() {
        // The script waits forever by design, so it has to be killed; the wait lets it finish
        // before the process object and the directory with the script go away.
        process_.kill();
        process_.waitForFinished(3000);
    }
    const char* missing() const { return missing_; }
    quint16 port() const { return port_; }
    // The next line the peer prints.
    bool waitLine() {
        // Waits in 10 ms steps that keep the event loop running, for up to 10 seconds. One line is
        // taken per call and the rest stay queued; on a timeout line_ keeps its old content.
        QElapsedTimer t;
        t.start();
        while (!process_.canReadLine() && t.elapsed() < 10000) QTest::qWait(10);
        if (!process_.canReadLine()) return false;
        line_ = process_.readLine();
        return true;
    }
    QByteArray line() const { return line_.trimmed(); }

private:
    const char* missing_ = nullptr;
    QTemporaryDir dir_;
    QProcess process_;
    QByteArray line_;
    quint16 port_ = 0;
};

TEST(WebSocketInterop, PythonWebsocketsAsThePeer) {
    PythonPeer peer;
    // This has to come before the port check, because the port is 0 as well when python3 is
    // missing.
    if (peer.missing()) GTEST_SKIP() << peer.missing();
    ASSERT_NE(peer.port(), 0);
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/").arg(peer.port()));

    auto channel = open(url);
    Received got;
    got.follow(*channel);
    channel->sendText(QStringLiteral("안녕"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.texts.size() == 1; }));
    EXPECT_EQ(got.texts[0], QStringLiteral("echo:안녕"));
    const QString long70k(70000, u'l');
    channel->sendText(long70k);  // our 64-bit length
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.texts.size() == 2; }));
    EXPECT_EQ(got.texts[1], "echo:" + long70k);

    channel->sendText("sizes");
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.texts.size() == 6; }));
    // The sizes lie on both sides of the changes in length form: 125 is the last short one, 126
    // the first with 16 bits, 65535 the last of these and 65536 the first with 64. They follow the
    // two echoes, hence the offset of 2.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got.texts[2 + i].size(), (std::array{125, 126, 65535, 65536})[i]);
    channel->sendText("fragments");
    // Three text fragments add one text and two binary fragments add one binary, so the counts
    // become 7 and 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.texts.size() == 7 && got.binaries.size() == 1; }));
    EXPECT_EQ(got.texts[6], QStringLiteral("가나다라마"));
    EXPECT_EQ(got.binaries[0], QByteArray("\x00\x01\x02", 3));
    channel->sendText("ping");  // answered only once our pong came back
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.texts.size() == 8; }));
    EXPECT_EQ(got.texts[7], QStringLiteral("ponged"));

    test::await(channel->close(1000));
    EXPECT_EQ(channel->closeCode(), 1000);
    // The peer prints the code it saw, which confirms the close from its side. Lines come in
    // order, one per connection, so this one must be read before the next connection's is checked.
    ASSERT_TRUE(peer.waitLine());
    EXPECT_EQ(peer.line(), QByteArray("closed 1000"));

    // The server's close with its own code; then a message over the limit.
    auto second = open(url);
    Received secondGot;
    secondGot.follow(*second);
    second->sendText("close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondGot.ended; }));
    EXPECT_EQ(second->closeCode(), 4000);
    ASSERT_TRUE(peer.waitLine());
    EXPECT_EQ(peer.line(), QByteArray("closed 4000"));

    auto third = open(url);
    Received thirdGot;
    thirdGot.follow(*third);
    // The reply is 4194305 one-byte characters, a single byte over the limit, so the client must
    // deliver nothing and close with 1009, the code that the peer prints below.
    third->sendText("big");
    ASSERT_TRUE(QTest::qWaitFor([&] { return thirdGot.ended; }, 10000));
    EXPECT_TRUE(thirdGot.texts.empty());
    ASSERT_TRUE(peer.waitLine());
    EXPECT_EQ(peer.line(), QByteArray("closed 1009"));
}

}  // namespace
}  // namespace kesto::test
