/*
 * Turns websocket frames into bytes and back, and builds and checks the client's HTTP upgrade, all
 * on buffers without touching a socket. WebSocketStreamReader::read collects incoming bytes, cuts
 * them into frames with decodeWebSocketFrame and hands each to take, which enforces the protocol's
 * rules and joins fragments into whole messages. A close frame or a violation finishes the reader,
 * and later bytes yield no events. In the opening, one key links the steps: it goes out in the
 * request, and checkUpgradeAnswer demands the hash derived from it.
 */
#include "link/web_socket_frames.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringConverter>

namespace kesto {

namespace {

// The largest length that fits the frame's second byte without an extended length field. In a
// close frame the code takes two of these bytes, leaving 123 for the reason.
constexpr qsizetype kMaxControlPayload = 125;

// The fourth opcode bit marks control frames: 0x8 close, 0x9 ping, 0xA pong. Text (0x1), binary
// (0x2) and continuation (0x0) lie below it.
bool isControl(std::uint8_t opcode) { return opcode >= 0x8; }

bool isKnownOpcode(std::uint8_t opcode) {
    switch (WebSocketOpcode(opcode)) {
    case WebSocketOpcode::continuation:
    case WebSocketOpcode::text:
    case WebSocketOpcode::binary:
    case WebSocketOpcode::close:
    case WebSocketOpcode::ping:
    case WebSocketOpcode::pong:
        return true;
    }
    return false;
}

// The codes a peer may put in its close frame: the registered ones (not the three that only
// name a state) and the ranges for libraries and applications.
bool isSendableCloseCode(int code) {
    // Any number in this range passes, registered or not. Below it only the listed codes do: 1005,
    // for example, means that no code was present and is refused when a peer sends it.
    if (code >= 3000 && code <= 4999) return true;
    switch (code) {
    case 1000: case 1001: case 1002: case 1003: case 1007: case 1008: case 1009: case 1010: case 1011:
    case 1012: case 1013: case 1014:
        return true;
    default:
        return false;
    }
}

// An HTTP token (header names, and the words of Upgrade and Connection).
bool isTokenChar(char c) {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 turns an upper-case letter into its lower-case one ('A' 0x41 becomes 0x61),
    // so one range test covers both; no other character lands in the range.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (char c : text)
        if (!isTokenChar(c)) return false;
    return true;
}

// A header value we write: visible ASCII, spaces and tabs, and UTF-8 bytes; never a line break.
bool isSendableValue(QByteArrayView text) {
    // Bytes from 0x80 up pass, so UTF-8 is allowed. Refusing CR and LF keeps a value from starting
    // a header line of its own.
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t') return false;
        if (u == 0x7F) return false;
    }
    return true;
}

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t')) text.chop(1);
    return text;
}

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Compares whole list items, not substrings: "keep-alive, Upgrade" contains "upgrade" through its
// second item, while "upgrade-later" would not match.
bool hasToken(QByteArrayView list, QByteArrayView token) {
    while (!list.isEmpty()) {
        const qsizetype comma = list.indexOf(',');
        const QByteArrayView item = trimmed(comma < 0 ? list : list.first(comma));
        if (equalsIgnoringCase(item, token)) return true;
        if (comma < 0) break;
        list = list.sliced(comma + 1);
    }
    return false;
}

}  // namespace

// Writes the first byte, the length in its shortest form, the mask if there is one, then the
// payload. The 14 reserved bytes are the longest header: 2 fixed, 8 of extended length and 4 of
// mask.
QByteArray encodeWebSocketFrame(WebSocketOpcode opcode, QByteArrayView payload, std::optional<WebSocketMask> mask, bool fin) {
    QByteArray out;
    const auto size = quint64(payload.size());
    out.reserve(payload.size() + 14);
    out.append(char((fin ? 0x80 : 0) | std::uint8_t(opcode)));
    const char maskBit = mask ? char(0x80) : char(0);
    // Up to 125 the length stands in the second byte itself; 126 and 127 announce 2 or 8 further
    // bytes, highest first. A length of 300 (0x012C) becomes 126, 0x01, 0x2C, and with the mask
    // bit the 126 is written as 0xFE.
    if (size <= 125) {
        out.append(char(maskBit | char(size)));
    } else if (size <= 0xFFFF) {
        out.append(char(maskBit | 126));
        out.append(char(size >> 8));
        out.append(char(size & 0xFF));
    } else {
        out.append(char(maskBit | 127));
        for (int shift = 56; shift >= 0; shift -= 8) out.append(char((size >> shift) & 0xFF));
    }
    if (!mask) {
        out.append(payload);
        return out;
    }
    for (std::uint8_t b : *mask) out.append(char(b));
    const qsizetype start = out.size();
    out.append(payload);
    // Taken after the append, which may move the buffer. The payload is then masked in place,
    // leaving the caller's bytes as they were.
    char* data = out.data() + start;
    for (qsizetype i = 0; i < payload.size(); ++i) data[i] = char(data[i] ^ char((*mask)[i % 4]));
    return out;
}

QByteArray closePayload(int code, const QString& reason) {
    QByteArray out;
    // The code goes first, high byte first: 1000 is 0x03E8 and becomes 0x03, 0xE8.
    out.append(char((code >> 8) & 0xFF));
    out.append(char(code & 0xFF));
    QByteArray text = reason.toUtf8();
    // Cut on a character boundary so the reason stays UTF-8.
    if (text.size() > kMaxControlPayload - 2) {
        // Starts at 123 and steps back while the first byte cut off is a continuation byte. If a
        // three-byte character occupies bytes 122 to 124, the cut moves from 123 to 122 and the
        // whole character is dropped.
        qsizetype cut = kMaxControlPayload - 2;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.truncate(cut);
    }
    out.append(text);
    return out;
}

// Reads one frame from the front of `data`. A return without a status means that more bytes are
// needed; nothing is consumed then, and the caller tries again from the same start. `maxPayload`
// must not be negative, since the comparison converts it to unsigned and would let every length
// through.
WebSocketFrameRead decodeWebSocketFrame(QByteArrayView data, qint64 maxPayload) {
    WebSocketFrameRead read;
    if (data.size() < 2) return read;
    const auto b0 = static_cast<std::uint8_t>(data[0]);
    const auto b1 = static_cast<std::uint8_t>(data[1]);
    read.frame.fin = (b0 & 0x80) != 0;
    read.frame.reserved = std::uint8_t((b0 >> 4) & 0x7);
    read.frame.opcode = std::uint8_t(b0 & 0x0F);
    read.frame.masked = (b1 & 0x80) != 0;
    quint64 length = b1 & 0x7F;
    qsizetype at = 2;
    if (length == 126 || length == 127) {
        const int bytes = length == 126 ? 2 : 8;
        if (data.size() < at + bytes) return read;
        length = 0;
        for (int i = 0; i < bytes; ++i) length = (length << 8) | static_cast<std::uint8_t>(data[at + i]);
        at += bytes;
        // The protocol requires the top bit of an 8-byte length to be zero.
        if (bytes == 8 && (length >> 63) != 0) {
            read.status = WebSocketFrameRead::malformed;
            return read;
        }
    }
    if (length > quint64(maxPayload)) {
        read.status = WebSocketFrameRead::tooLarge;
        return read;
    }
    WebSocketMask mask{};
    if (read.frame.masked) {
        if (data.size() < at + 4) return read;
        for (int i = 0; i < 4; ++i) mask[i] = static_cast<std::uint8_t>(data[at + i]);
        at += 4;
    }
    // The length is within maxPayload by now, so the conversions to qsizetype below keep its
    // value.
    if (quint64(data.size() - at) < length) return read;
    read.frame.payload = data.sliced(at, qsizetype(length)).toByteArray();
    if (read.frame.masked) {
        char* p = read.frame.payload.data();
        for (qsizetype i = 0; i < read.frame.payload.size(); ++i) p[i] = char(p[i] ^ char(mask[i % 4]));
    }
    // Header, mask and payload together: an unmasked frame of 300 bytes consumes 2 + 2 + 300 =
    // 304.
    read.consumed = at + qsizetype(length);
    read.status = WebSocketFrameRead::complete;
    return read;
}

// The first byte of a character fixes how many bytes follow and, for a few values, a narrower
// range for the second. 0xE0 0x80 0x80 fails because 0x80 is below 0xA0; 0xED 0xA0 0x80 fails
// because 0xA0 is above 0x9F. Empty input is valid.
bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) low = 0xA0;       // overlong
            else if (c == 0xED) high = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) low = 0x90;        // overlong
            else if (c == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            // Catches continuation bytes with no first byte, 0xC0 and 0xC1, which could only begin
            // overlong forms, and everything from 0xF5 up.
            return false;
        }
        // A character cut off by the end of the input is invalid: 0xE2 0x82 has two bytes left
        // where three are needed. This also keeps the reads below inside the buffer.
        if (n - i <= extra) return false;
        if (p[i + 1] < low || p[i + 1] > high) return false;
        for (int k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// Ends the reader and drops what it holds. The event's code is the one to put in our close frame;
// the text only explains it.
WebSocketEvent WebSocketStreamReader::failWith(int code, const QString& why) {
    finished_ = true;
    buffer_.clear();
    message_.clear();
    WebSocketEvent e;
    e.kind = WebSocketEvent::fail;
    e.code = code;
    e.why = why;
    return e;
}

std::vector<WebSocketEvent> WebSocketStreamReader::read(QByteArrayView bytes) {
    std::vector<WebSocketEvent> events;
    if (finished_) return events;
    buffer_.append(bytes);
    // Advances over whole frames, so the buffer is trimmed once at the end and not after each
    // frame. An incomplete frame stays there for the next call.
    qsizetype at = 0;
    while (!finished_) {
        if (at >= buffer_.size()) break;
        // A control frame holds at most 125 bytes; a data frame may not carry its message past
        // the limit. Either is refused from its header, before its payload is waited for.
        const bool control = isControl(std::uint8_t(buffer_[at] & 0x0F));
        // What a data frame may still add to the message being joined. Control frames don't count
        // against it, since they may arrive between two fragments.
        const qint64 room = control ? kMaxControlPayload : maxMessage_ - message_.size();
        const WebSocketFrameRead r = decodeWebSocketFrame(QByteArrayView(buffer_).sliced(at), room);
        if (r.status == WebSocketFrameRead::needMore) break;
        if (r.status == WebSocketFrameRead::malformed) {
            events.push_back(failWith(websocket_close::protocolError, QStringLiteral("a frame length is out of range")));
            break;
        }
        if (r.status == WebSocketFrameRead::tooLarge) {
            if (control) events.push_back(failWith(websocket_close::protocolError, QStringLiteral("a control frame is too long")));
            else events.push_back(failWith(websocket_close::tooBig, QStringLiteral("a message is too large")));
            break;
        }
        at += r.consumed;
        // A fragment that doesn't end its message yields no event.
        if (std::optional<WebSocketEvent> e = take(r.frame)) events.push_back(std::move(*e));
    }
    // When the reader has finished, the buffer is already cleared and `at` no longer refers to
    // anything in it.
    if (!finished_) buffer_.remove(0, at);
    return events;
}

// Frames from a server must come unmasked, and reserved bits have a meaning only under an agreed
// extension, so either one ends the connection. Control frames are handled without touching the
// message in progress.
std::optional<WebSocketEvent> WebSocketStreamReader::take(const WebSocketFrame& frame) {
    if (frame.masked) return failWith(websocket_close::protocolError, QStringLiteral("a server frame is masked"));
    if (frame.reserved != 0) return failWith(websocket_close::protocolError, QStringLiteral("a reserved bit is set"));
    if (!isKnownOpcode(frame.opcode)) return failWith(websocket_close::protocolError, QStringLiteral("an unknown opcode"));
    const auto opcode = WebSocketOpcode(frame.opcode);
    if (isControl(frame.opcode)) {
        if (!frame.fin) return failWith(websocket_close::protocolError, QStringLiteral("a fragmented control frame"));
        if (frame.payload.size() > kMaxControlPayload)
            return failWith(websocket_close::protocolError, QStringLiteral("a control frame is too long"));
        WebSocketEvent e;
        e.payload = frame.payload;
        if (opcode == WebSocketOpcode::ping) {
            e.kind = WebSocketEvent::ping;
            return e;
        }
        if (opcode == WebSocketOpcode::pong) {
            e.kind = WebSocketEvent::pong;
            return e;
        }
        e.kind = WebSocketEvent::close;
        // A close frame without payload is legal and reported as noStatus; SocketChannel answers
        // that one with an empty close frame as well.
        e.code = websocket_close::noStatus;
        e.payload.clear();
        if (frame.payload.size() == 1) return failWith(websocket_close::protocolError, QStringLiteral("a close frame of one byte"));
        if (frame.payload.size() >= 2) {
            const int code = (static_cast<std::uint8_t>(frame.payload[0]) << 8) | static_cast<std::uint8_t>(frame.payload[1]);
            if (!isSendableCloseCode(code)) return failWith(websocket_close::protocolError, QStringLiteral("a close code no peer may send"));
            const QByteArrayView reason = QByteArrayView(frame.payload).sliced(2);
            if (!isValidUtf8(reason)) return failWith(websocket_close::badData, QStringLiteral("a close reason is not UTF-8"));
            e.code = code;
            e.payload = reason.toByteArray();
        }
        // Nothing may follow a close frame, so bytes already buffered behind it are dropped with
        // any half-joined message.
        finished_ = true;
        buffer_.clear();
        message_.clear();
        return e;
    }
    // messageOpcode_ is set exactly while a message is being joined. Text "Hel" without fin, then
    // a continuation "lo" with fin, gives one text event "Hello"; a second text frame between them
    // would be an error.
    if (opcode == WebSocketOpcode::continuation) {
        if (!messageOpcode_) return failWith(websocket_close::protocolError, QStringLiteral("a continuation without a message"));
    } else {
        if (messageOpcode_) return failWith(websocket_close::protocolError, QStringLiteral("a new message inside a fragmented one"));
        messageOpcode_ = frame.opcode;
    }
    if (message_.size() + frame.payload.size() > maxMessage_) return failWith(websocket_close::tooBig, QStringLiteral("a message is too large"));
    message_.append(frame.payload);
    if (!frame.fin) return std::nullopt;
    WebSocketEvent e;
    // The kind comes from the first frame, because the last may be a continuation and carry opcode
    // 0.
    e.kind = WebSocketOpcode(*messageOpcode_) == WebSocketOpcode::text ? WebSocketEvent::text : WebSocketEvent::binary;
    messageOpcode_.reset();
    e.payload = std::exchange(message_, QByteArray());
    // Checked on the joined message only: a fragment may end in the middle of a character.
    if (e.kind == WebSocketEvent::text && !isValidUtf8(e.payload)) return failWith(websocket_close::badData, QStringLiteral("a text message is not UTF-8"));
    return e;
}

QByteArray newWebSocketKey() {
    // Four 32-bit numbers give the 16 random bytes the protocol asks for, written as 24 base64
    // characters.
    std::array<quint32, 4> random;
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return QByteArray(reinterpret_cast<const char*>(random.data()), 16).toBase64();
}

// The hash covers the key's base64 text as sent, not its 16 decoded bytes, followed by the fixed
// text from the websocket standard.
QByteArray webSocketAccept(QByteArrayView key) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(key);
    hash.addData(QByteArrayView("258EAFA5-E914-47DA-95CA-C5AB0DC85B11"));
    return hash.result().toBase64();
}

// Returns an empty array when the address has no host or some part can't be written;
// connectWebSocket turns that into an error before any connection is made.
QByteArray webSocketUpgradeRequest(const QUrl& address, const QMap<QString, QString>& headers, QByteArrayView key) {
    const bool secure = address.scheme() == QLatin1String("wss");
    const int defaultPort = secure ? 443 : 80;
    QByteArray host = address.host(QUrl::FullyEncoded).toLatin1();
    if (host.isEmpty()) return {};
    // An IPv6 address needs brackets, or its colons would run into the port: "::1" becomes
    // "[::1]".
    if (host.contains(':')) host = '[' + host + ']';
    // The port is named only when it differs from the scheme's default: 8443 is written for "wss",
    // 443 is left out.
    if (address.port(defaultPort) != defaultPort) host += ':' + QByteArray::number(address.port());
    QByteArray target = address.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (address.hasQuery()) target += '?' + address.query(QUrl::FullyEncoded).toLatin1();
    // A space would end the target early and break up the request line.
    if (!isSendableValue(target) || target.contains(' ')) return {};

    QByteArray out;
    out += "GET " + target + " HTTP/1.1\r\n";
    out += "Host: " + host + "\r\n";
    out += "Upgrade: websocket\r\n";
    out += "Connection: Upgrade\r\n";
    out += "Sec-WebSocket-Key: " + key.toByteArray() + "\r\n";
    out += "Sec-WebSocket-Version: 13\r\n";
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray value = it.value().toUtf8();
        // One unusable header refuses the whole request; leaving it out silently would send
        // something other than the caller asked for.
        if (!isToken(name) || !isSendableValue(value)) return {};
        out += name + ": " + value + "\r\n";
    }
    out += "\r\n";
    return out;
}

// Expects everything received so far, from the first byte. Until the blank line arrives the caller
// is told to wait, but only up to kMaxUpgradeResponse bytes, so an endless answer can't make it
// collect forever.
UpgradeAnswer checkUpgradeAnswer(QByteArrayView received, QByteArrayView key) {
    UpgradeAnswer answer;
    const qsizetype end = received.first(std::min(received.size(), kMaxUpgradeResponse)).indexOf(QByteArrayView("\r\n\r\n"));
    if (end < 0) {
        if (received.size() >= kMaxUpgradeResponse) {
            answer.status = UpgradeAnswer::refused;
            answer.failure = QStringLiteral("the websocket upgrade answer is too long");
        }
        return answer;
    }
    // Set ahead of the checks, so that each return below refuses with its own reason; only the
    // last lines change it to accepted.
    answer.status = UpgradeAnswer::refused;
    // Keeps the last header's line break, so the loop below finds one at the end of every line,
    // the last included.
    QByteArrayView head = received.first(end + 2);  // each line with its line break
    const qsizetype firstBreak = head.indexOf(QByteArrayView("\r\n"));
    const QByteArrayView statusLine = head.first(firstBreak);
    head = head.sliced(firstBreak + 2);
    // "HTTP/1.1 101 Switching Protocols"
    const QList<QByteArrayView> words = [&] {
        // Always yields two entries, the second empty if there is no space, so both can be indexed
        // below. The reason phrase is not looked at.
        QList<QByteArrayView> out;
        QByteArrayView rest = statusLine;
        for (int i = 0; i < 2; ++i) {
            const qsizetype space = rest.indexOf(' ');
            out.push_back(space < 0 ? rest : rest.first(space));
            rest = space < 0 ? QByteArrayView() : rest.sliced(space + 1);
        }
        return out;
    }();
    if (words[0] != QByteArrayView("HTTP/1.1") || words[1].size() != 3) {
        answer.failure = QStringLiteral("the websocket upgrade answer is not HTTP/1.1");
        return answer;
    }
    if (words[1] != QByteArrayView("101")) {
        answer.failure = QStringLiteral("the server answered %1 to the websocket upgrade").arg(QString::fromLatin1(words[1].toByteArray()));
        return answer;
    }
    QByteArray upgrade, connection, accept;
    int accepts = 0;
    while (!head.isEmpty()) {
        const qsizetype lineEnd = head.indexOf(QByteArrayView("\r\n"));
        const QByteArrayView line = head.first(lineEnd);
        head = head.sliced(lineEnd + 2);
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon, an empty name, and a name with a space before the colon.
        if (colon <= 0 || !isToken(line.first(colon))) {
            answer.failure = QStringLiteral("the websocket upgrade answer has a malformed header");
            return answer;
        }
        const QByteArrayView name = line.first(colon);
        const QByteArrayView value = trimmed(line.sliced(colon + 1));
        // A header sent several times counts as one comma-separated list.
        const auto join = [](QByteArray& into, QByteArrayView more) {
            if (!into.isEmpty()) into += ',';
            into += more.toByteArray();
        };
        if (equalsIgnoringCase(name, "upgrade")) {
            join(upgrade, value);
        } else if (equalsIgnoringCase(name, "connection")) {
            join(connection, value);
        } else if (equalsIgnoringCase(name, "sec-websocket-accept")) {
            accept = value.toByteArray();
            // Counted instead of joined: two accept headers are refused even when both hold the
            // right value.
            ++accepts;
        } else if (equalsIgnoringCase(name, "sec-websocket-extensions") || equalsIgnoringCase(name, "sec-websocket-protocol")) {
            // An extension could change how frames are laid out, for instance by using the
            // reserved bits that take() refuses.
            answer.failure = QStringLiteral("the server chose a websocket extension or subprotocol nobody asked for");
            return answer;
        }
    }
    // Upgrade must be this one word, while Connection may list other words beside "upgrade".
    if (!equalsIgnoringCase(upgrade, "websocket")) {
        answer.failure = QStringLiteral("the server did not upgrade to a websocket");
        return answer;
    }
    if (!hasToken(connection, "upgrade")) {
        answer.failure = QStringLiteral("the server's answer does not name the upgrade in Connection");
        return answer;
    }
    if (accepts != 1 || accept != webSocketAccept(key)) {
        answer.failure = QStringLiteral("the server's Sec-WebSocket-Accept does not match the key");
        return answer;
    }
    answer.status = UpgradeAnswer::accepted;
    // Counts the blank line too: with `end` at 146 the headers take 150 bytes, and the caller
    // treats what follows as frames.
    answer.headerBytes = end + 4;
    answer.failure.clear();
    return answer;
}

}  // namespace kesto
