/*
 * Opens a client websocket over a Qt TCP or TLS socket and carries messages both ways until the
 * connection is down. connectWebSocket applies the client's connection rules, starts a
 * SocketChannel with a prepared upgrade request and waits on the shared Opening, which the
 * socket's signal handlers complete. After that, bytes go from the socket through the stream
 * reader to the listener, or into a backlog while nobody listens. The phase decides what a handler
 * may still do, and the end of the connection is reported only once the backlog has been
 * delivered.
 */
#include "link/web_socket.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QSslSocket>
#include <QRandomGenerator>
#include <QTimer>
#include <cstring>
#include <deque>
#include <variant>

#include "core/api_error.h"
#include "core/async.h"
#include "core/certificate_pins.h"
#include "link/web_socket_frames.h"

namespace kesto {

namespace {

// One limit for the whole opening: TCP connect, TLS handshake and upgrade answer share these ten
// seconds.
constexpr std::chrono::seconds kConnectLimit{10};
constexpr std::chrono::seconds kCloseLimit{5};

// The opening's outcome: connected, or the reason it failed.
struct Opening {
    // Set once, by whichever outcome comes first. Done with an empty failure and no refusal means
    // connected, so a failure must always carry some text.
    bool done = false;
    QString failure;
    std::exception_ptr refusal;  // the connection rules said no
    Wakeup wake;
};

// Our side of one connection over a TCP or TLS socket: the upgrade, then frames both ways.
class SocketChannel final : public WebSocketChannel, public std::enable_shared_from_this<SocketChannel> {
public:
    // Moves forward only, though steps can be skipped: a socket that fails early goes from
    // connecting straight to down.
    enum class Phase { connecting, upgrading, open, closing, down };

    explicit SocketChannel(std::shared_ptr<Clock> clock) : socket_(new QSslSocket), clock_(std::move(clock)) {}
    // The handlers are disconnected before abort(), which can emit `disconnected` at once:
    // onDown() would then call shared_from_this() on an object already being destroyed.
    // deleteLater() is used because the last reference may be dropped inside one of the socket's
    // own signals.
    ~SocketChannel() override {
        if (!socket_) return;
        QObject::disconnect(socket_, nullptr, &context_, nullptr);
        socket_->abort();
        socket_->deleteLater();
    }

    const std::shared_ptr<Opening>& opening() const { return opening_; }

    // `check` sees the server's certificate once the TLS handshake is done; the upgrade
    // request goes out only after it passed.
    void start(const QUrl& address, QByteArray request, QByteArray key, std::function<void(const QByteArray&)> check,
               bool direct) {
        const bool secure = address.scheme() == QLatin1String("wss");
        request_ = std::move(request);
        key_ = std::move(key);
        check_ = std::move(check);
        if (direct) socket_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        // With TLS, `connected` comes before the handshake, so the upgrade is sent from here only
        // for plain "ws"; "wss" waits for `encrypted`.
        QObject::connect(socket_, &QSslSocket::connected, &context_, [this, secure] {
            if (!secure) sendUpgrade();
        });
        QObject::connect(socket_, &QSslSocket::encrypted, &context_, [this] { onEncrypted(); });
        QObject::connect(socket_, &QSslSocket::readyRead, &context_, [this] { onReadable(); });
        QObject::connect(socket_, &QSslSocket::disconnected, &context_, [this] { onDown(); });
        // A connection that was never established emits no `disconnected`, so an error that leaves
        // the socket unconnected has to end the channel here. If both signals come, onDown()
        // ignores the second.
        QObject::connect(socket_, &QAbstractSocket::errorOccurred, &context_, [this](QAbstractSocket::SocketError) {
            if (!opening_->done) failOpening(socket_->errorString());
            if (socket_->state() == QAbstractSocket::UnconnectedState) onDown();
        });
        const quint16 port = quint16(address.port(secure ? 443 : 80));
        if (secure) socket_->connectToHostEncrypted(address.host(), port);
        else socket_->connectToHost(address.host(), port);
    }

    // The opening was given up (its time limit): nothing more happens on this socket.
    void abandon() { socket_->abort(); }

    Subscription listen(Listener listener) override {
        // A new listener replaces the former one. The id lets an older subscription be closed
        // later without clearing its successor.
        const std::uint64_t id = ++listenerId_;
        listener_ = std::move(listener);
        // What came before anyone listened goes out from the event loop, in order.
        if (!backlog_.empty() || ended_) {
            std::weak_ptr<SocketChannel> weak = weak_from_this();
            QTimer::singleShot(0, &context_, [weak, id] {
                if (auto self = weak.lock()) self->flush(id);
            });
        }
        std::weak_ptr<SocketChannel> weak = weak_from_this();
        return Subscription([weak, id] {
            if (auto self = weak.lock(); self && self->listenerId_ == id) self->listener_ = Listener{};
        });
    }

    void sendText(const QString& text) override {
        // The phase leaves open as soon as our close frame is written, so no text can follow that
        // frame.
        if (phase_ != Phase::open || !socket_) throw std::runtime_error("the websocket is not connected");
        if (!writeFrame(WebSocketOpcode::text, text.toUtf8())) throw std::runtime_error("the websocket refused the message");
    }

    // Without a code the connection is aborted at once. With one, the close frame goes out and the
    // caller waits for the server to finish. A second call during closing sends no further frame
    // but waits as well.
    QCoro::Task<void> close(std::optional<int> code) override {
        auto self = shared_from_this();
        if (ended_ || !socket_) co_return;
        if (!code) {
            socket_->abort();
            onDown();
            co_return;
        }
        if (phase_ == Phase::open) {
            writeFrame(WebSocketOpcode::close, closePayload(*code));
            phase_ = Phase::closing;
        }
        // The server answers with its close frame and the connection is taken down then.
        QCoro::Task<void> down = waitUntilDown(self);
        try {
            co_await withTimeout(std::move(down), kCloseLimit, nullptr, clock_);
        } catch (const TimeoutError&) {
            // The abandoned wait ends too: nothing is left waiting on the channel.
            closeAbandoned_ = true;
            // Fired after the flag is set, because waitUntilDown() tests its condition again on
            // each wake and would otherwise go back to sleep.
            downWake_.fire();
            if (socket_) socket_->abort();
            onDown();
            throw std::runtime_error("the websocket did not close in time");
        }
    }

    std::optional<int> closeCode() const override { return closeCode_; }

private:
    using Incoming = std::variant<QString, QByteArray>;

    // Takes the channel by value so that the coroutine keeps it alive while suspended, even after
    // close() has given up on it.
    static QCoro::Task<void> waitUntilDown(std::shared_ptr<SocketChannel> self) {
        while (!self->ended_ && !self->closeAbandoned_) co_await self->downWake_.wait();
    }

    // Does nothing once the opening has an outcome, so errors on an open connection can't turn it
    // into a failed one. An empty reason is replaced because connectWebSocket reads an empty
    // failure as success.
    void failOpening(const QString& why) {
        if (opening_->done) return;
        opening_->done = true;
        opening_->failure = why.isEmpty() ? QStringLiteral("the websocket closed while opening") : why;
        opening_->wake.fire();
    }

    void onEncrypted() {
        if (opening_->done) return;
        if (check_) {
            try {
                check_(socket_->peerCertificate().toDer());
            } catch (...) {
                // The outcome is recorded before abort(), which can run onDown() and
                // failOpening(); those would otherwise put a general failure in place of the
                // refusal.
                opening_->done = true;
                opening_->refusal = std::current_exception();
                opening_->wake.fire();
                socket_->abort();
                return;
            }
        }
        sendUpgrade();
    }

    void sendUpgrade() {
        if (opening_->done || phase_ != Phase::connecting) return;
        phase_ = Phase::upgrading;
        socket_->write(request_);
    }

    void onReadable() {
        // A listener called further down may drop the last outside reference to the channel; this
        // one keeps it alive until the method returns.
        auto self = shared_from_this();
        const QByteArray bytes = socket_->readAll();
        if (phase_ == Phase::upgrading) {
            // The answer may arrive in several pieces, so the bytes are collected and checked
            // again from the start each time.
            answer_ += bytes;
            const UpgradeAnswer answer = checkUpgradeAnswer(answer_, key_);
            if (answer.status == UpgradeAnswer::needMore) return;
            if (answer.status == UpgradeAnswer::refused) {
                failOpening(answer.failure);
                socket_->abort();
                return;
            }
            phase_ = Phase::open;
            // The server's first frames can arrive together with its answer. With 160 bytes
            // received and headerBytes at 150, the last 10 go to the frame reader.
            const QByteArray rest = answer_.mid(answer.headerBytes);
            answer_.clear();
            opening_->done = true;
            opening_->wake.fire();
            if (!rest.isEmpty()) readFrames(rest);
        } else if (phase_ == Phase::open || phase_ == Phase::closing) {
            readFrames(bytes);
        }
    }

    void readFrames(QByteArrayView bytes) {
        for (WebSocketEvent& e : reader_.read(bytes)) {
            switch (e.kind) {
            case WebSocketEvent::text:
                deliver(Incoming{QString::fromUtf8(e.payload)});
                break;
            case WebSocketEvent::binary:
                deliver(Incoming{std::move(e.payload)});
                break;
            case WebSocketEvent::ping:
                // A pong returns the ping's payload unchanged. None is sent after our close frame,
                // which must be the last frame from this side.
                if (phase_ == Phase::open) writeFrame(WebSocketOpcode::pong, e.payload);
                break;
            case WebSocketEvent::pong:
                break;
            case WebSocketEvent::close:
                closeCode_ = e.code;
                // Answered with the same code; the connection goes down once the answer is out.
                if (phase_ == Phase::open)
                    writeFrame(WebSocketOpcode::close, e.code == websocket_close::noStatus ? QByteArray() : closePayload(e.code));
                takeDown();
                break;
            case WebSocketEvent::fail:
                // Here the code is the one we send. It is not stored in closeCode_, which holds
                // only what the server's own close frame said.
                if (phase_ == Phase::open) writeFrame(WebSocketOpcode::close, closePayload(e.code));
                takeDown();
                break;
            }
        }
    }

    void takeDown() {
        if (phase_ == Phase::down) return;
        phase_ = Phase::closing;
        // disconnectFromHost() still writes out what is queued, so a close frame written just
        // before reaches the network; abort() would discard it.
        socket_->disconnectFromHost();
    }

    // Frames from a client must be masked, with a new mask for each frame. True means the socket
    // took the bytes, not that the server received them.
    bool writeFrame(WebSocketOpcode opcode, QByteArrayView payload) {
        WebSocketMask mask;
        const quint32 random = QRandomGenerator::global()->generate();
        std::memcpy(mask.data(), &random, mask.size());
        return socket_->write(encodeWebSocketFrame(opcode, payload, mask)) >= 0;
    }

    // Reached from signals, from close() and from its timeout, and acts once. The server may
    // accept the upgrade and hang up straight away: reading the leftover bytes then completes the
    // opening as connected, and the end goes to the listener instead.
    void onDown() {
        if (ended_) return;
        auto self = shared_from_this();
        // What arrived before the end is still read.
        if (socket_ && socket_->bytesAvailable() > 0 && (phase_ == Phase::open || phase_ == Phase::closing || phase_ == Phase::upgrading))
            onReadable();
        // Reading may have called a listener that closed the channel, which ends it from inside
        // this call.
        if (ended_) return;
        failOpening(socket_ && socket_->error() != QAbstractSocket::UnknownSocketError ? socket_->errorString() : QString());
        phase_ = Phase::down;
        end();
    }

    void deliver(Incoming message) {
        // While older messages wait, new ones queue behind them even if someone listens;
        // delivering directly would overtake the backlog that flush() is about to hand out.
        if (!backlog_.empty() || !hasListener()) {
            backlog_.push_back(std::move(message));
            return;
        }
        dispatch(message);
    }
    // One callback is enough to count as listening. A message whose own callback is missing is
    // then dropped by dispatch(), not kept.
    bool hasListener() const { return listener_.text || listener_.binary || listener_.ended; }
    void dispatch(const Incoming& message) {
        if (const QString* text = std::get_if<QString>(&message)) {
            if (listener_.text) listener_.text(*text);
        } else if (listener_.binary) {
            listener_.binary(std::get<QByteArray>(message));
        }
    }
    void end() {
        if (ended_) return;
        ended_ = true;
        downWake_.fire();
        if (backlog_.empty() && hasListener()) endNow();
    }
    void endNow() {
        if (endReported_) return;
        endReported_ = true;
        // Copied before the call, since the callback may close its subscription, which replaces
        // listener_ and would destroy the function while it runs.
        auto ended = listener_.ended;
        if (ended) ended();
    }
    void flush(std::uint64_t id) {
        auto self = shared_from_this();
        // Tested again after each message: the callback may unsubscribe or install another
        // listener. The rest then stays for the next listener, whose own flush carries a new id.
        while (!backlog_.empty() && listenerId_ == id && hasListener()) {
            Incoming next = std::move(backlog_.front());
            backlog_.pop_front();
            dispatch(next);
        }
        if (ended_ && backlog_.empty() && listenerId_ == id && hasListener()) endNow();
    }

    QPointer<QSslSocket> socket_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Opening> opening_ = std::make_shared<Opening>();
    Phase phase_ = Phase::connecting;
    QByteArray request_;
    QByteArray key_;
    std::function<void(const QByteArray&)> check_;
    QByteArray answer_;  // the upgrade answer so far
    WebSocketStreamReader reader_;
    Wakeup downWake_;  // fired when the connection is down
    bool closeAbandoned_ = false;
    // Receiver of all socket connections and timers here, so they end together with the channel.
    QObject context_;
    Listener listener_;
    std::uint64_t listenerId_ = 0;
    std::deque<Incoming> backlog_;
    bool ended_ = false;
    bool endReported_ = false;
    std::optional<int> closeCode_;
};

// An unset application proxy and an explicit NoProxy both come back as NoProxy, leaving the caller
// one case to test.
QNetworkProxy proxyFor() {
    const QNetworkProxy app = QNetworkProxy::applicationProxy();
    if (app.type() != QNetworkProxy::DefaultProxy && app.type() != QNetworkProxy::NoProxy) return app;
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

}  // namespace

namespace {
// A refusal by the connection rules is what the API client reports for one: an intercepted
// connection. Anything else they throw goes on as it is.
[[noreturn]] void raiseRefusal(std::exception_ptr refusal) {
    try {
        std::rethrow_exception(refusal);
    } catch (const TlsPinException&) {
        throw TlsInterceptedError();
    }
}
}  // namespace

namespace {
// Holds the Opening itself and not the channel, so it can outlast a timeout until the final wake
// lets it end.
QCoro::Task<void> waitOpened(std::shared_ptr<Opening> opening) {
    while (!opening->done) co_await opening->wake.wait();
}
}  // namespace

QCoro::Task<std::shared_ptr<WebSocketChannel>> connectWebSocket(QUrl address, WebSocketHeaders headers,
                                                                std::shared_ptr<HttpClient> client,
                                                                std::shared_ptr<Clock> clock) {
    if (!clock) clock = systemClock();
    const bool secure = address.scheme() == QLatin1String("wss");
    if (!secure && address.scheme() != QLatin1String("ws")) throw WebSocketConnectError(QStringLiteral("not a websocket address"));
    bool direct = false;
    std::function<void(const QByteArray&)> check;
    if (client) {
        const HttpConnectionRules& rules = client->rules();
        direct = rules.direct;
        QString proxyHost;
        quint16 proxyPort = 0;
        if (!rules.direct) {
            const QNetworkProxy proxy = proxyFor();
            if (proxy.type() != QNetworkProxy::NoProxy) {
                proxyHost = proxy.hostName();
                proxyPort = proxy.port();
            }
        }
        // The rules see the target and the proxy before a socket exists. An empty host and port 0
        // mean that no proxy is used.
        if (rules.beforeConnect) {
            // "wss" runs over the https server's TLS, "ws" over its plain HTTP.
            QUrl target = address;
            target.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
            try {
                rules.beforeConnect(target, proxyHost, proxyPort);
            } catch (...) {
                raiseRefusal(std::current_exception());
            }
        }
        // Without TLS nothing could be checked: refused, never sent unchecked.
        if (rules.afterHandshake && !secure) throw TlsInterceptedError();
        check = rules.afterHandshake;
    }
    const QByteArray key = newWebSocketKey();
    QByteArray request = webSocketUpgradeRequest(address, headers, key);
    if (request.isEmpty()) throw WebSocketConnectError(QStringLiteral("the websocket request cannot be written"));

    auto channel = std::make_shared<SocketChannel>(clock);
    const std::shared_ptr<Opening> opening = channel->opening();
    channel->start(address, std::move(request), key, std::move(check), direct);

    QCoro::Task<void> opened = waitOpened(opening);
    try {
        co_await withTimeout(std::move(opened), kConnectLimit, nullptr, clock);
    } catch (const TimeoutError&) {
        // An outcome that came in the same turn as the limit stands.
        if (!opening->done) {
            // Marking it done stops late signals: onEncrypted() and sendUpgrade() return early,
            // and the abort below can't replace this reason.
            opening->done = true;
            opening->failure = QStringLiteral("the websocket did not open in time");
        }
        opening->wake.fire();  // the abandoned wait ends too
    }
    // Tested apart from the failure text, which stays empty when the rules refuse the certificate.
    if (opening->refusal) {
        channel->abandon();
        raiseRefusal(opening->refusal);
    }
    if (!opening->failure.isEmpty()) {
        channel->abandon();
        throw WebSocketConnectError(opening->failure);
    }
    std::shared_ptr<WebSocketChannel> ready = channel;
    co_return ready;
}

}  // namespace kesto
