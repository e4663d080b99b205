#pragma once

// One websocket connection as the realtime link uses it: text and binary messages in, text
// out, the server's close code at the end. Messages that arrive before anyone listens are
// kept and handed to the first listener. The protocol is spoken here over a TCP or TLS socket
// (link/web_socket_frames.h holds its wire format), the same on every platform.

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/api_http.h"
#include "core/clock.h"
#include "core/state_container.h"

namespace kesto {

class WebSocketChannel {
public:
    struct Listener {
        std::function<void(const QString&)> text;
        std::function<void(const QByteArray&)> binary;
        // An error or the end of the connection; called once.
        std::function<void()> ended;
    };

    virtual ~WebSocketChannel() = default;
    // Closing the subscription stops the calls; nothing is called from inside listen().
    virtual Subscription listen(Listener listener) = 0;
    // Throws when the text cannot be sent.
    virtual void sendText(const QString& text) = 0;
    // Closes the outgoing side (with the code when one is given) and waits until the
    // connection is down; throws when it cannot be closed.
    virtual QCoro::Task<void> close(std::optional<int> code) = 0;
    // The code of the server's close frame; none when the connection ended without one.
    virtual std::optional<int> closeCode() const = 0;
};

using WebSocketHeaders = QMap<QString, QString>;

// Opens a websocket to `address` with the request headers and completes when it is ready;
// a failure to connect is raised as WebSocketConnectError. Through `client`, the connection
// follows that client's rules (direct only, checks before connecting, and the server's
// certificate checked inside the TLS handshake, before any byte of the upgrade request goes
// out); a refusal by them is raised as TlsInterceptedError, as the API client reports it.
// The opening's and the closing's time limits run on `clock` (the system clock when none is).
QCoro::Task<std::shared_ptr<WebSocketChannel>> connectWebSocket(QUrl address, WebSocketHeaders headers,
                                                                std::shared_ptr<HttpClient> client = nullptr,
                                                                std::shared_ptr<Clock> clock = nullptr);

class WebSocketConnectError : public std::runtime_error {
public:
    explicit WebSocketConnectError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace kesto
