#include "link/web_socket.h"

#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <QWebSocket>
#include <deque>
#include <variant>

#include "core/api_error.h"
#include "core/async.h"
#include "core/certificate_pins.h"

namespace kesto {

namespace {

constexpr std::chrono::seconds kConnectLimit{10};
constexpr std::chrono::seconds kCloseLimit{5};
// A larger incoming message is refused: the library closes with 1009 and the link reconnects
// and catches up as after any drop.
constexpr qint64 kMaxIncomingMessage = 4 * 1024 * 1024;

class QtWebSocketChannel final : public WebSocketChannel, public std::enable_shared_from_this<QtWebSocketChannel> {
public:
    QtWebSocketChannel(std::unique_ptr<QWebSocket> socket, std::shared_ptr<Clock> clock)
        : socket_(socket.release()), clock_(std::move(clock)) {}
    ~QtWebSocketChannel() override {
        if (!socket_) return;
        QObject::disconnect(socket_, nullptr, &context_, nullptr);
        socket_->abort();
        socket_->deleteLater();
    }

    // From connectWebSocket, right after the socket exists: nothing that arrives is lost.
    void attach() {
        QObject::connect(socket_, &QWebSocket::textMessageReceived, &context_,
                         [this](const QString& text) { deliver(Incoming{text}); });
        QObject::connect(socket_, &QWebSocket::binaryMessageReceived, &context_,
                         [this](const QByteArray& bytes) { deliver(Incoming{bytes}); });
        QObject::connect(socket_, &QWebSocket::disconnected, &context_, [this] { end(); });
    }

    QWebSocket* socket() const { return socket_; }

    Subscription listen(Listener listener) override {
        const std::uint64_t id = ++listenerId_;
        listener_ = std::move(listener);
        // What came before anyone listened goes out from the event loop, in order.
        if (!backlog_.empty() || ended_) {
            std::weak_ptr<QtWebSocketChannel> weak = weak_from_this();
            QTimer::singleShot(0, &context_, [weak, id] {
                if (auto self = weak.lock()) self->flush(id);
            });
        }
        std::weak_ptr<QtWebSocketChannel> weak = weak_from_this();
        return Subscription([weak, id] {
            if (auto self = weak.lock(); self && self->listenerId_ == id) self->listener_ = Listener{};
        });
    }

    void sendText(const QString& text) override {
        if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)
            throw std::runtime_error("the websocket is not connected");
        const qint64 sent = socket_->sendTextMessage(text);
        if (sent < 0) throw std::runtime_error("the websocket refused the message");
    }

    QCoro::Task<void> close(std::optional<int> code) override {
        auto self = shared_from_this();
        if (!socket_) co_return;
        if (socket_->state() == QAbstractSocket::UnconnectedState) co_return;
        if (code) socket_->close(QWebSocketProtocol::CloseCode(*code));
        else socket_->abort();
        if (socket_->state() == QAbstractSocket::UnconnectedState) co_return;
        QCoro::Task<void> down = waitUntilDown(self);
        try {
            co_await withTimeout(std::move(down), kCloseLimit, nullptr, clock_);
        } catch (const TimeoutError&) {
            // The abandoned wait ends too: nothing is left waiting on the channel.
            closeAbandoned_ = true;
            downWake_.fire();
            if (socket_) socket_->abort();
            throw std::runtime_error("the websocket did not close in time");
        }
    }

    std::optional<int> closeCode() const override { return closeCode_; }

private:
    using Incoming = std::variant<QString, QByteArray>;

    static QCoro::Task<void> waitUntilDown(std::shared_ptr<QtWebSocketChannel> self) {
        while (!self->ended_ && !self->closeAbandoned_) co_await self->downWake_.wait();
    }

    void deliver(Incoming message) {
        if (!backlog_.empty() || !hasListener()) {
            backlog_.push_back(std::move(message));
            return;
        }
        dispatch(message);
    }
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
        const auto code = socket_->closeCode();
        // The library reports 1006 (abnormal) when no close frame came.
        if (code != QWebSocketProtocol::CloseCodeAbnormalDisconnection) closeCode_ = int(code);
        if (backlog_.empty() && hasListener()) endNow();
    }
    void endNow() {
        if (endReported_) return;
        endReported_ = true;
        auto ended = listener_.ended;
        if (ended) ended();
    }
    void flush(std::uint64_t id) {
        auto self = shared_from_this();
        while (!backlog_.empty() && listenerId_ == id && hasListener()) {
            Incoming next = std::move(backlog_.front());
            backlog_.pop_front();
            dispatch(next);
        }
        if (ended_ && backlog_.empty() && listenerId_ == id && hasListener()) endNow();
    }

    QPointer<QWebSocket> socket_;
    std::shared_ptr<Clock> clock_;
    Wakeup downWake_;  // fired when the connection is down
    bool closeAbandoned_ = false;
    QObject context_;
    Listener listener_;
    std::uint64_t listenerId_ = 0;
    std::deque<Incoming> backlog_;
    bool ended_ = false;
    bool endReported_ = false;
    std::optional<int> closeCode_;
};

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
// The opening's outcome: connected, or the reason it failed.
struct Opening {
    bool done = false;
    QString failure;
    std::exception_ptr refusal;  // the connection rules said no
    Wakeup wake;
};

QCoro::Task<void> waitOpened(std::shared_ptr<Opening> opening) {
    while (!opening->done) co_await opening->wake.wait();
}
}  // namespace

QCoro::Task<std::shared_ptr<WebSocketChannel>> connectWebSocket(QUrl address, WebSocketHeaders headers,
                                                                std::shared_ptr<HttpClient> client,
                                                                std::shared_ptr<Clock> clock) {
    if (!clock) clock = systemClock();
    const bool secure = address.scheme() == QLatin1String("wss");
    auto socket = std::make_unique<QWebSocket>();
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessage);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessage);
    if (client) {
        const HttpConnectionRules& rules = client->rules();
        QString proxyHost;
        quint16 proxyPort = 0;
        if (rules.direct) {
            socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        } else {
            const QNetworkProxy proxy = proxyFor();
            if (proxy.type() != QNetworkProxy::NoProxy) {
                proxyHost = proxy.hostName();
                proxyPort = proxy.port();
            }
        }
        if (rules.beforeConnect) {
            // "wss" runs over the https server's TLS, "ws" over its plain HTTP.
            QUrl target = address;
            if (secure) target.setScheme(QStringLiteral("https"));
            else if (address.scheme() == QLatin1String("ws")) target.setScheme(QStringLiteral("http"));
            try {
                rules.beforeConnect(target, proxyHost, proxyPort);
            } catch (...) {
                raiseRefusal(std::current_exception());
            }
        }
    }
    auto channel = std::make_shared<QtWebSocketChannel>(std::move(socket), clock);
    channel->attach();
    QWebSocket* ws = channel->socket();

    QNetworkRequest request(address);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());

    auto opening = std::make_shared<Opening>();
    QObject context;
    QObject::connect(ws, &QWebSocket::connected, &context, [opening] {
        opening->done = true;
        opening->wake.fire();
    });
    QObject::connect(ws, &QWebSocket::disconnected, &context, [opening, ws] {
        if (opening->done) return;
        opening->done = true;
        opening->failure = ws->errorString().isEmpty() ? QStringLiteral("the websocket closed while opening") : ws->errorString();
        opening->wake.fire();
    });
    QObject::connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &context, [opening, ws](QAbstractSocket::SocketError) {
        if (opening->done) return;
        opening->done = true;
        opening->failure = ws->errorString();
        opening->wake.fire();
    });
    ws->open(request);

    if (client && client->rules().afterHandshake) {
        // The upgrade request waits in the TLS socket until its handshake is done, and
        // "encrypted" is emitted just before that buffer goes out: checked (and refused) there,
        // no byte of HTTP, and so no token, reaches a server with the wrong key. The platform's
        // own validation of the chain and the host name has run by then.
        QSslSocket* tls = secure ? ws->findChild<QSslSocket*>() : nullptr;
        if (!tls) {
            // Without the TLS socket nothing could be checked: refused, never sent unchecked.
            ws->abort();
            throw TlsInterceptedError();
        }
        auto checkKey = [opening, tls, check = client->rules().afterHandshake] {
            if (opening->done) return;
            try {
                check(tls->peerCertificate().toDer());
            } catch (...) {
                opening->done = true;
                opening->refusal = std::current_exception();
                tls->abort();
                opening->wake.fire();
            }
        };
        QObject::connect(tls, &QSslSocket::encrypted, &context, checkKey, Qt::DirectConnection);
    }

    QCoro::Task<void> opened = waitOpened(opening);
    try {
        co_await withTimeout(std::move(opened), kConnectLimit, nullptr, clock);
    } catch (const TimeoutError&) {
        // An outcome that came in the same turn as the limit stands.
        if (!opening->done) {
            opening->done = true;
            opening->failure = QStringLiteral("the websocket did not open in time");
        }
        opening->wake.fire();  // the abandoned wait ends too
    }
    if (opening->refusal) {
        ws->abort();
        raiseRefusal(opening->refusal);
    }
    if (!opening->failure.isEmpty()) throw WebSocketConnectError(opening->failure);
    std::shared_ptr<WebSocketChannel> ready = channel;
    co_return ready;
}

}  // namespace kesto
