#pragma once

// The websocket wire format on the client's side: the upgrade request and the check of its
// answer, client frames out (always masked) and the server's byte stream read into messages,
// pings, pongs and its close. Pure: no socket, no event loop, no coroutine (the fuzz target
// builds it alone), so every rule is tested by table.

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QUrl>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kesto {

enum class WebSocketOpcode : std::uint8_t {
    continuation = 0x0,
    text = 0x1,
    binary = 0x2,
    close = 0x8,
    ping = 0x9,
    pong = 0xA,
};

namespace websocket_close {
inline constexpr int normal = 1000;
inline constexpr int protocolError = 1002;
inline constexpr int noStatus = 1005;  // a close frame without a code
inline constexpr int badData = 1007;   // a text that is not UTF-8
inline constexpr int tooBig = 1009;
}  // namespace websocket_close

// A larger incoming message (all its fragments together) is refused with close 1009.
inline constexpr qint64 kMaxIncomingWebSocketMessage = 4 * 1024 * 1024;
// The upgrade answer's status line and headers, with the blank line that ends them.
inline constexpr qsizetype kMaxUpgradeResponse = 16 * 1024;

using WebSocketMask = std::array<std::uint8_t, 4>;

// One frame on the wire; the payload is unmasked.
struct WebSocketFrame {
    bool fin = true;
    std::uint8_t reserved = 0;  // the three reserved bits, as 0..7
    std::uint8_t opcode = 0;
    bool masked = false;
    QByteArray payload;
    bool operator==(const WebSocketFrame&) const = default;
};

// A frame from the client: masked with `mask`. Without a mask it is a server's frame (tests).
QByteArray encodeWebSocketFrame(WebSocketOpcode opcode, QByteArrayView payload, std::optional<WebSocketMask> mask,
                                bool fin = true);
// A close frame's payload: the code and the reason, cut to what a control frame holds.
QByteArray closePayload(int code, const QString& reason = {});

struct WebSocketFrameRead {
    enum Status { needMore, complete, tooLarge, malformed };
    Status status = needMore;
    qsizetype consumed = 0;  // when complete: the frame's bytes at the front of the data
    WebSocketFrame frame;
};

// The frame at the front of `data`. A frame whose length says more than `maxPayload` is
// tooLarge as soon as its header is read (its payload is never waited for); a 64-bit length
// with the top bit set is malformed.
WebSocketFrameRead decodeWebSocketFrame(QByteArrayView data, qint64 maxPayload);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes);

struct WebSocketEvent {
    enum Kind { text, binary, ping, pong, close, fail };
    Kind kind = fail;
    QByteArray payload;  // the message, the ping's or pong's data, or the close frame's reason
    // close: the server's code (1005 when its frame has none); fail: the code to close with.
    int code = 0;
    QString why;  // fail: what was wrong
    bool operator==(const WebSocketEvent&) const = default;
};

// Reads the server's side of a connection. The stream ends with its close or the first fault;
// nothing after either is read.
class WebSocketStreamReader {
public:
    explicit WebSocketStreamReader(qint64 maxMessage = kMaxIncomingWebSocketMessage) : maxMessage_(maxMessage) {}
    std::vector<WebSocketEvent> read(QByteArrayView bytes);
    bool finished() const { return finished_; }
    // Bytes kept for a frame still arriving.
    qsizetype buffered() const { return buffer_.size(); }

private:
    std::optional<WebSocketEvent> take(const WebSocketFrame& frame);
    WebSocketEvent failWith(int code, const QString& why);

    qint64 maxMessage_;
    QByteArray buffer_;
    std::optional<std::uint8_t> messageOpcode_;  // a fragmented message is arriving
    QByteArray message_;
    bool finished_ = false;
};

// The Sec-WebSocket-Key of one opening: 16 random bytes in base64.
QByteArray newWebSocketKey();
// What the server must answer to `key` in Sec-WebSocket-Accept.
QByteArray webSocketAccept(QByteArrayView key);

// The upgrade request for `address` ("ws" or "wss"); empty when a header name or value could
// not be sent as it is (a line break, a character outside the header syntax).
QByteArray webSocketUpgradeRequest(const QUrl& address, const QMap<QString, QString>& headers, QByteArrayView key);

struct UpgradeAnswer {
    enum Status { needMore, accepted, refused };
    Status status = needMore;
    qsizetype headerBytes = 0;  // accepted: where the first frame starts
    QString failure;            // refused: why
};

// Checks the server's answer to the upgrade request made with `key`: 101, "Upgrade: websocket",
// "upgrade" among Connection's tokens (any case), the exact Sec-WebSocket-Accept, and no
// extension or subprotocol (none was asked for). Refused once the headers pass the limit.
UpgradeAnswer checkUpgradeAnswer(QByteArrayView received, QByteArrayView key);

}  // namespace kesto
