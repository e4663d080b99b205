/*
 * Keeps one WebSocket to the server open while the client is started, and turns its frames into
 * store changes and signals. start leads through connect to attemptConnection, which obtains a
 * token, opens the socket and hooks up its listener; frames then pass through handleFrame to
 * dispatch. Store work runs in order on the events_ queue, and signals leave through publish. A
 * "hello" frame marks the link online and queues the catch-up on catchUps_. Lost links and failed
 * attempts end in scheduleReconnect, while generation_ tells a suspended coroutine that the client
 * was stopped or started anew.
 */
#include "link/realtime_client.h"

#include <QMetaObject>
#include <QRandomGenerator>
#include <cmath>

#include "link/chat_api_calls.h"
#include "link/message_outbox.h"
#include "core/api_client.h"
#include "store/chat_database.h"
#include "store/chat_database_open.h"
#include "store/room_store.h"
#include "core/token_store.h"

namespace kesto {

namespace {

const QString kPresenceStateMessage = QStringLiteral("online, away, busy 중 하나여야 합니다");

// Holds a copy of the reporter and no pointer to the client; with an empty reporter the error is
// dropped.
std::function<void(std::exception_ptr)> chainReporter(ErrorReporter report) {
    return [report](std::exception_ptr e) {
        if (report) report(e);
    };
}

}  // namespace

// ---- address and token expiry -------------------------------------------------------------

QUrl realtimeUri(const QUrl& base, const std::optional<QString>& ticket) {
    // The scheme https becomes wss and anything else ws. A base path of "/api/" gives "/api/ws",
    // and an empty one gives "/ws".
    QUrl url;
    url.setScheme(base.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(base.host());
    if (base.port() != -1) url.setPort(base.port());
    QString path = base.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QStringLiteral("/ws"), QUrl::TolerantMode);
    // Encoded by hand so that reserved characters survive as data: a ticket "a+b" goes out as
    // "a%2Bb".
    if (ticket) url.setQuery(QStringLiteral("ticket=") + QString::fromLatin1(QUrl::toPercentEncoding(*ticket)), QUrl::StrictMode);
    return url;
}

// Reads the "exp" claim from the middle part of a token. The result is used to decide whether to
// refresh before connecting; a token of another shape gives no value instead of an error.
std::optional<std::int64_t> jwtExpiry(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) return std::nullopt;
    QByteArray middle = parts[1].toLatin1();
    if (parts[1].size() != middle.size()) return std::nullopt;
    while (middle.size() % 4 != 0) middle.append('=');
    // Token parts come without padding, so it was added above: 42 characters get two "=" to reach
    // 44.
    auto decoded = QByteArray::fromBase64Encoding(middle, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    try {
        // The JSON reader refuses malformed UTF-8 itself.
        const Json payload = json::parse(*decoded);
        if (!payload.is_object()) return std::nullopt;
        const Json* exp = json::field(payload, "exp");
        if (!exp || !exp->is_number()) return std::nullopt;
        return optNumberAsInt(payload, "exp");
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// A failed read of the store gives the same empty result as a missing token, and attemptConnection
// answers both by refreshing.
QCoro::Task<std::optional<std::int64_t>> accessTokenExpiry(std::shared_ptr<TokenStore> tokens) {
    std::optional<std::int64_t> expiry;
    try {
        const std::optional<TokenPair> stored = co_await tokens->readTokens();
        if (stored) expiry = jwtExpiry(stored->accessToken);
    } catch (...) {
        expiry.reset();
    }
    co_return expiry;
}

// ---- life ----------------------------------------------------------------------------------

std::shared_ptr<RealtimeClient> RealtimeClient::create(RealtimeClientParts parts) {
    // Owned by a shared_ptr from the start, which shared_from_this and weak_from_this in the other
    // methods rely on.
    return std::shared_ptr<RealtimeClient>(new RealtimeClient(std::move(parts)));
}

RealtimeClient::RealtimeClient(RealtimeClientParts parts)
    // The chains may finish a step after the client is gone: they keep the reporter itself.
    : parts_(std::move(parts)), events_(chainReporter(parts_.reportError)), catchUps_(chainReporter(parts_.reportError)) {
    if (!parts_.clock) parts_.clock = systemClock();
    // Gives values from 0 up to but not including 1, the range the jitter in scheduleReconnect
    // expects.
    if (!parts_.random) parts_.random = [] { return QRandomGenerator::global()->generateDouble(); };
}

RealtimeClient::~RealtimeClient() = default;

// Swallows what the reporter itself throws, so it can be called from a catch handler without a
// second exception escaping.
void RealtimeClient::report(std::exception_ptr error) const {
    if (!parts_.reportError) return;
    try {
        parts_.reportError(error);
    } catch (...) {
    }
}

template <class F>
void RealtimeClient::publish(F emitter) {
    // Queued, so slots run from the event loop and not in the middle of dispatch or a store step.
    // Signals keep their order, and those still waiting are dropped if the client is destroyed.
    QMetaObject::invokeMethod(this, std::move(emitter), Qt::QueuedConnection);
}

// The field changes at once and the signal follows later, so a slot may already find a newer
// status. Setting the same status again sends no signal.
void RealtimeClient::setStatus(RealtimeLinkState next) {
    if (status_ == next) return;
    status_ = next;
    publish([this, next] { emit statusChanged(next); });
}

void RealtimeClient::spawn(QCoro::Task<void> task) { runDetached(std::move(task), QStringLiteral("실시간 연결 오류")); }

void RealtimeClient::start() {
    // A second start on a running client changes nothing; in particular it opens no second
    // connection.
    if (shouldRun_) return;
    shouldRun_ = true;
    ++generation_;
    // Remembers which tokens this run belongs to. attemptConnection stops the client when the
    // store has moved on to another generation.
    tokenGeneration_ = parts_.tokens->generation();
    attempt_ = 0;
    refreshAttempts_ = 0;
    spawn(connect());
}

QCoro::Task<void> RealtimeClient::disconnect() {
    auto self = shared_from_this();
    shouldRun_ = false;
    // Raised before anything else is torn down: attempts suspended in a co_await see the new
    // number when they resume and leave without touching the state.
    ++generation_;
    reconnectTimer_.reset();
    typingTimers_.clear();
    viewingTimer_.reset();
    dropSocket();
    setStatus(RealtimeLinkState::offline);
    // What was pushed but not yet stored is not worked through: the next link's catch-up
    // fetches it by sequence number, and a stop must not keep writing into a closing store.
    events_.dropPending();
    catchUps_.dropPending();
    co_await events_.drained();
    co_await catchUps_.drained();
}

// ---- one attempt ---------------------------------------------------------------------------

QCoro::Task<void> RealtimeClient::connect() {
    auto self = shared_from_this();
    // The number this attempt belongs to. A failure is acted on below only if it still holds;
    // after a stop, disconnect has already set the state.
    const std::uint64_t g = generation_;
    bool failed = false;
    try {
        co_await attemptConnection(g);
    } catch (...) {
        report(std::current_exception());
        failed = true;
    }
    // Anything unforeseen ends like a failed attempt: offline, and try again later.
    if (failed && generation_ == g && shouldRun_) {
        dropSocket();
        setStatus(RealtimeLinkState::offline);
        scheduleReconnect();
    }
}

// One try, from token to listening socket. The generation is compared again after the waits,
// because a stop or a new start may have happened during any of them. Failures it expects set the
// status and the next try here; others are thrown to connect.
QCoro::Task<void> RealtimeClient::attemptConnection(std::uint64_t g) {
    auto self = shared_from_this();
    reconnectTimer_.reset();
    setStatus(RealtimeLinkState::connecting);

    const std::optional<std::int64_t> expiry = co_await accessTokenExpiry(parts_.tokens);
    if (generation_ != g) co_return;
    // In seconds as reals: an "exp" far in the future cannot overflow the comparison.
    const double limit = double(parts_.clock->now().toMSecsSinceEpoch()) / 1000.0 + double(kTokenMargin.count());
    // An unknown expiry counts as expired. With "exp" 1000 the refresh starts once the clock has
    // passed 1000 s minus the margin.
    if (!expiry || double(*expiry) < limit) {
        const bool ok = co_await parts_.api->refreshTokensOnce();
        if (generation_ != g) co_return;
        if (!ok) {
            co_await afterRefreshFailure(g);
            co_return;
        }
    }

    // Read afresh, since the refresh above may have replaced the pair.
    const std::optional<TokenPair> tokens = co_await parts_.tokens->readTokens();
    if (generation_ != g) co_return;
    // Without tokens, or with those of another generation, the session this client was started for
    // is over: it stops for good instead of trying again.
    if (!tokens || parts_.tokens->generation() != tokenGeneration_) {
        spawn(disconnect());
        co_return;
    }

    const QUrl base = parts_.baseUrl();
    QUrl address;
    WebSocketHeaders headers;
    // Two ways to prove who connects: a ticket in the address, or the access token in a header.
    if (parts_.useTicket) {
        std::optional<RealtimeTicket> ticket;
        try {
            ticket = co_await fetchRealtimeTicket(std::make_shared<ChatApi>(parts_.api));
        } catch (...) {
            // A failed request and a missing ticket are treated alike; the check below finds out
            // which way to go on.
            ticket.reset();
        }
        if (generation_ != g) co_return;
        if (!ticket) {
            // The request may have failed because the session ended meanwhile. The store tells:
            // tokens gone or changed mean stop, the same tokens mean try again later.
            const std::optional<TokenPair> again = co_await parts_.tokens->readTokens();
            if (generation_ != g) co_return;
            if (!again || parts_.tokens->generation() != tokenGeneration_) {
                spawn(disconnect());
            } else {
                setStatus(RealtimeLinkState::offline);
                scheduleReconnect();
            }
            co_return;
        }
        address = realtimeUri(base, ticket->ticket);
    } else {
        address = realtimeUri(base);
        headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + tokens->accessToken);
    }

    std::shared_ptr<WebSocketChannel> socket;
    try {
        socket = co_await parts_.connector(address, headers);
    } catch (...) {
        // An exception from the connector and a null socket both count as one failed attempt.
        socket.reset();
    }
    if (!socket) {
        if (generation_ == g) {
            setStatus(RealtimeLinkState::offline);
            scheduleReconnect();
        }
        co_return;
    }
    if (generation_ != g) {
        // The socket opened after a stop or restart: it is closed and never becomes socket_.
        spawn(closeSocket(socket));
        co_return;
    }

    socket_ = socket;
    // Weak pointers, so the callbacks keep neither the client nor the socket alive.
    std::weak_ptr<RealtimeClient> weak = self;
    std::weak_ptr<WebSocketChannel> current = socket;
    WebSocketChannel::Listener listener;
    listener.text = [weak, current](const QString& text) {
        auto client = weak.lock();
        auto s = current.lock();
        if (client && s) client->handleFrame(s, text);
    };
    listener.binary = [weak, current](const QByteArray&) {
        auto client = weak.lock();
        auto s = current.lock();
        // The content of a binary message is not passed on; it counts only as a sign of life.
        if (client && s) client->handleFrame(s, std::nullopt);
    };
    listener.ended = [weak, current] {
        auto client = weak.lock();
        auto s = current.lock();
        if (client && s) client->onSocketClosed(s);
    };
    subscription_ = socket->listen(std::move(listener));
    heartbeatTimer_ = parts_.clock->startRepeating(kHeartbeat, [weak] {
        if (auto client = weak.lock()) client->sendFrame(QStringLiteral("ping"));
    });
    // Armed right away, so a server that accepts the socket but never says anything is given up
    // too.
    armSilenceTimer(socket);
}

// Runs after the server closed the link over its token. The first rejection refreshes and connects
// at once; a second one before any "hello" waits for the reconnect delay, so a token refused again
// and again does not cause a tight loop. onHello sets the count back to 0.
QCoro::Task<void> RealtimeClient::refreshAfterRejection() {
    auto self = shared_from_this();
    const std::uint64_t g = generation_;
    ++refreshAttempts_;
    const bool ok = co_await parts_.api->refreshTokensOnce();
    if (generation_ != g) co_return;
    if (!ok) {
        co_await afterRefreshFailure(g);
    } else if (refreshAttempts_ == 1) {
        co_await connect();
    } else {
        scheduleReconnect();
    }
}

// Tells a lost session from a passing trouble. No stored tokens means stop; tokens still there, or
// a store that could not be read, mean offline and another try.
QCoro::Task<void> RealtimeClient::afterRefreshFailure(std::uint64_t g) {
    auto self = shared_from_this();
    std::optional<TokenPair> tokens;
    bool unreadable = false;
    try {
        tokens = co_await parts_.tokens->readTokens();
    } catch (...) {
        report(std::current_exception());
        unreadable = true;
    }
    if (generation_ != g) co_return;
    if (!tokens && !unreadable) {
        spawn(disconnect());
        co_return;
    }
    setStatus(RealtimeLinkState::offline);
    scheduleReconnect();
}

void RealtimeClient::scheduleReconnect() {
    if (!shouldRun_) return;
    reconnectTimer_.reset();
    // The delay grows with failed attempts up to index 5, which all later ones use.
    const std::chrono::microseconds base = kReconnectDelays[std::size_t(std::min(attempt_, 5))];
    double factor = 1.0;
    const double j = parts_.jitterFraction;
    // Spreads the delay evenly around the base: with j = 0.2 and a random value of 0.25 the factor
    // is 0.9, so 10 s become 9 s. At the ends it is 0.8 and just under 1.2.
    if (j > 0) factor = 1.0 + j * (2.0 * parts_.random() - 1.0);
    const std::chrono::microseconds delay(std::llround(double(base.count()) * factor));
    ++attempt_;
    lastDelay_ = delay;
    std::weak_ptr<RealtimeClient> weak = weak_from_this();
    reconnectTimer_ = parts_.clock->startTimer(delay, [weak] {
        if (auto client = weak.lock()) client->spawn(client->connect());
    });
}

void RealtimeClient::armSilenceTimer(const std::shared_ptr<WebSocketChannel>& socket) {
    std::weak_ptr<RealtimeClient> weak = weak_from_this();
    std::weak_ptr<WebSocketChannel> watched = socket;
    // The old timer goes first, so the limit is counted from the latest message.
    silenceTimer_.reset();
    silenceTimer_ = parts_.clock->startTimer(kSilenceLimit, [weak, watched] {
        auto client = weak.lock();
        auto s = watched.lock();
        // A timer set for an earlier socket must not take down the one in use now.
        if (!client || !s || client->socket_ != s) return;
        client->dropSocket();
        client->setStatus(RealtimeLinkState::offline);
        client->scheduleReconnect();
    });
}

void RealtimeClient::dropSocket() {
    // Emptied before closing, so a late callback from the old socket fails the comparison with
    // socket_ and does nothing. The status is left to the callers, and a call without a socket
    // just clears the rest.
    std::shared_ptr<WebSocketChannel> socket = std::move(socket_);
    socket_.reset();
    helloReceived_ = false;
    subscription_.close();
    heartbeatTimer_.reset();
    silenceTimer_.reset();
    // Closing runs detached; the callers do not wait for the server's answer.
    if (socket) spawn(closeSocket(std::move(socket)));
}

// Tries a normal close first and, if that throws, one without a code; a second failure is ignored.
// The flag is there because co_await is not allowed in a catch handler.
QCoro::Task<void> RealtimeClient::closeSocket(std::shared_ptr<WebSocketChannel> socket) {
    bool failed = false;
    try {
        co_await socket->close(kNormalClose);
    } catch (...) {
        failed = true;
    }
    if (!failed) co_return;
    try {
        co_await socket->close(std::nullopt);
    } catch (...) {
    }
}

void RealtimeClient::onSocketClosed(const std::shared_ptr<WebSocketChannel>& socket) {
    if (socket != socket_) return;
    // Read before dropSocket, which begins a close of its own on this socket.
    const std::optional<int> code = socket->closeCode();
    dropSocket();
    if (!shouldRun_) return;
    setStatus(RealtimeLinkState::offline);
    // A refused token needs a new one before the next try; any other end just waits for the delay.
    if (code && *code == kRefusedTokenClose) spawn(refreshAfterRejection());
    else scheduleReconnect();
}

QCoro::Task<void> RealtimeClient::onSessionRevoked() {
    auto self = shared_from_this();
    if (!shouldRun_) co_return;
    // Begun before the tokens are read: a QCoro task runs at once up to its first wait, so the
    // link is already down and no new attempt starts. It is awaited at the end.
    QCoro::Task<void> stopping = disconnect();
    bool had = false;
    bool invalidated = false;
    try {
        had = (co_await parts_.tokens->readTokens()).has_value();
        invalidated = co_await parts_.tokens->invalidate(tokenGeneration_);
    } catch (...) {
        report(std::current_exception());
    }
    // The callback runs only if there were tokens and this call invalidated them. A second
    // revocation frame finds shouldRun_ false and returns early.
    if (had && invalidated && parts_.onRevoked) {
        try {
            parts_.onRevoked();
        } catch (...) {
            report(std::current_exception());
        }
    }
    co_await std::move(stopping);
}

// ---- frames out ----------------------------------------------------------------------------

void RealtimeClient::sendFrame(const QString& type, const Json& data) {
    // Without a socket the frame is dropped, not kept for later. onHello sends presence and
    // viewing again from the remembered state.
    if (!socket_) return;
    try {
        socket_->sendText(clientFrameText(type, data));
    } catch (...) {
        report(std::current_exception());
    }
}

// An unknown state throws before anything is changed or sent.
void RealtimeClient::setPresence(const QString& state, bool automatic) {
    if (!isPresenceState(state)) throw ArgumentError(QStringLiteral("state"), state, kPresenceStateMessage);
    Json data = Json::object();
    data["state"] = json::sstr(state);
    if (automatic) {
        // An automatic away leaves the user's own choice untouched, so "busy" is still known when
        // the user comes back; an explicit choice ends the automatic one.
        autoAway_ = state == kPresenceAway;
        data["auto"] = true;
    } else {
        chosenPresence_ = state;
        autoAway_ = false;
    }
    // Before "hello" the state is only remembered, and reannouncePresence sends it once the link
    // is up.
    if (helloReceived_) sendFrame(QStringLiteral("presence"), data);
}

void RealtimeClient::sendTyping(const QString& roomId) {
    if (!helloReceived_) return;
    // While the room's timer runs, further key strokes send nothing. It starts with the first
    // call, before it is known whether the room takes typing frames.
    if (typingTimers_.count(roomId)) return;
    std::weak_ptr<RealtimeClient> weak = weak_from_this();
    typingTimers_[roomId] = parts_.clock->startTimer(kTypingPause, [weak, roomId] {
        if (auto client = weak.lock()) client->typingTimers_.erase(roomId);
    });
    spawn(typingFor(roomId, socket_));
}

// Looks the room up first, as only direct rooms get the frame. The look-up takes time, hence the
// second check of the link and its socket.
QCoro::Task<void> RealtimeClient::typingFor(QString roomId, std::weak_ptr<WebSocketChannel> socket) {
    auto self = shared_from_this();
    try {
        const std::optional<RoomRow> room = co_await RoomStore::findRoom(*parts_.database, roomId);
        // Only on the link the typing began on.
        if (room && room->type == QLatin1String("direct") && helloReceived_ && socket.lock() == socket_ && socket_) {
            Json data = Json::object();
            data["roomId"] = json::sstr(roomId);
            sendFrame(QStringLiteral("typing"), data);
        }
    } catch (...) {
        report(std::current_exception());
    }
}

void RealtimeClient::setViewingRoom(const std::optional<QString>& roomId) {
    if (roomId == viewingRoomId_) return;
    viewingRoomId_ = roomId;
    // One timer gathers quick changes: going from A through B to C within the pause sends C alone.
    // A running timer needs no restart, since sendViewing reads the room when it fires.
    if (helloReceived_ && !viewingTimer_) {
        std::weak_ptr<RealtimeClient> weak = weak_from_this();
        viewingTimer_ = parts_.clock->startTimer(kViewingPause, [weak] {
            auto client = weak.lock();
            if (!client) return;
            client->viewingTimer_.reset();
            client->sendViewing();
        });
    }
}

void RealtimeClient::sendViewing() {
    if (!helloReceived_) return;
    // Going from A to B and back within the pause sends nothing. After "hello" with no room open
    // both are empty, and again nothing is sent.
    if (viewingRoomId_ == lastSentViewingRoomId_) return;
    lastSentViewingRoomId_ = viewingRoomId_;
    Json data = Json::object();
    data["roomId"] = json::toJson(viewingRoomId_);
    sendFrame(QStringLiteral("viewing"), data);
}

// Tells a new link what the server should know. No choice, or "online", needs no frame; with
// "busy" chosen and automatic away on, "busy" goes first and the away follows on top of it.
void RealtimeClient::reannouncePresence() {
    if (chosenPresence_ && *chosenPresence_ != kPresenceOnline) {
        Json data = Json::object();
        data["state"] = json::sstr(*chosenPresence_);
        data["resend"] = true;
        sendFrame(QStringLiteral("presence"), data);
    }
    if (autoAway_) {
        Json data = Json::object();
        data["state"] = json::sstr(kPresenceAway);
        data["auto"] = true;
        sendFrame(QStringLiteral("presence"), data);
    }
}

// ---- frames in -----------------------------------------------------------------------------

void RealtimeClient::handleFrame(const std::shared_ptr<WebSocketChannel>& socket, const std::optional<QString>& text) {
    // A message from a socket already replaced or dropped is ignored and does not rearm the timer.
    if (socket != socket_) return;
    armSilenceTimer(socket);  // any message at all keeps the link alive
    if (!text) return;
    const std::optional<ServerFrame> frame = parseServerFrame(*text);
    // Text that is no valid frame is passed over, though it has already counted as a sign of life.
    if (!frame) return;
    try {
        dispatch(*frame);
    } catch (...) {
        // A frame with unusable contents costs only itself: the error is reported and the link
        // stays open.
        report(std::current_exception());
    }
}

void RealtimeClient::enqueueEvent(SerialQueue::Step step) { events_.append(std::move(step)); }

namespace {

// A queue step has to return a task; this one is for steps with nothing to wait for.
QCoro::Task<void> noStep() { co_return; }

}  // namespace

// Reads the fields at once, then chooses a path by type. Changes to the store are queued in
// arrival order, while typing, presence and counts are published directly and may overtake them.
// Unknown types do nothing.
void RealtimeClient::dispatch(const ServerFrame& frame) {
    const QString& type = frame.type;
    const Json& data = frame.data;
    std::weak_ptr<RealtimeClient> weak = weak_from_this();
    std::shared_ptr<SyncEngine> sync = parts_.sync;

    if (type == QLatin1String("hello")) {
        onHello();
    } else if (type == QLatin1String("message.new")) {
        const ChatMessage m = ChatMessage::fromJson(frameObject(data, "message"));
        // The step holds the client weakly, so a waiting event does not keep it alive; if the
        // client is gone, the event is skipped.
        enqueueEvent([weak, sync, m]() -> QCoro::Task<void> {
            auto client = weak.lock();
            if (!client) return noStep();
            // The inner lambda captures nothing and takes its values as parameters, because those
            // are copied into the coroutine. Captures would live in the lambda object, which is
            // gone once the call has returned at its first wait.
            return [](std::shared_ptr<RealtimeClient> c, std::shared_ptr<SyncEngine> s, ChatMessage msg) -> QCoro::Task<void> {
                co_await s->applyNewMessage(msg);
                // Published after the store has taken the message, so a slot that reads the store
                // finds it there.
                c->publish([c, msg] { emit c->newMessages(msg); });
            }(client, sync, m);
        });
    } else if (type == QLatin1String("message.deleted")) {
        const DeletedMessageRef ref{frameText(data, "messageId"), frameText(data, "roomId")};
        enqueueEvent([weak, sync, ref]() -> QCoro::Task<void> {
            auto client = weak.lock();
            if (!client) return noStep();
            return [](std::shared_ptr<RealtimeClient> c, std::shared_ptr<SyncEngine> s, DeletedMessageRef r) -> QCoro::Task<void> {
                co_await s->applyMessageDeleted(r.roomId, r.messageId);
                c->publish([c, r] { emit c->deletedMessages(r); });
            }(client, sync, ref);
        });
    } else if (type == QLatin1String("read.updated")) {
        const QString roomId = frameText(data, "roomId");
        const QString userId = frameText(data, "userId");
        const std::int64_t seq = frameNumber(data, "seq");
        enqueueEvent([weak, sync, roomId, userId, seq]() -> QCoro::Task<void> {
            auto client = weak.lock();
            if (!client) return noStep();
            return [](std::shared_ptr<RealtimeClient> c, std::shared_ptr<SyncEngine> s, QString room, QString user,
                      std::int64_t n) -> QCoro::Task<void> {
                co_await s->applyReadUpdate(room, user, n);
                // Reads by others change the store but raise no signal.
                if (user != s->myUserId()) co_return;
                const std::optional<RoomRow> stored = co_await RoomStore::findRoom(s->database(), room);
                // The signal means the room is read to its end: if the user's other device read up
                // to 40 and two messages remain unread, none is sent. A room not in the store
                // counts as read.
                if (!stored || stored->unreadCount == 0) c->publish([c, room] { emit c->roomsReadByMe(room); });
            }(client, sync, roomId, userId, seq);
        });
    } else if (type == QLatin1String("room.updated")) {
        const RoomDetail detail = RoomDetail::fromJson(frameObject(data, "room"));
        enqueueEvent([sync, detail]() { return sync->saveRoomDetail(detail); });
    } else if (type == QLatin1String("room.removed")) {
        const QString roomId = frameText(data, "roomId");
        enqueueEvent([weak, sync, roomId]() -> QCoro::Task<void> {
            auto client = weak.lock();
            if (!client) return noStep();
            std::function<void(std::exception_ptr)> reportError = [client](std::exception_ptr e) { client->report(e); };
            return RoomStore::hideRoom(sync->database(), roomId, std::move(reportError));
        });
    } else if (type == QLatin1String("room.prefs")) {
        const QString roomId = frameText(data, "roomId");
        const std::optional<bool> pinned = frameOptionalBool(data, "pinned");
        const std::optional<bool> muted = frameOptionalBool(data, "muted");
        enqueueEvent([sync, roomId, pinned, muted]() { return sync->setRoomPrefsLocal(roomId, pinned, muted); });
    } else if (type == QLatin1String("user.updated")) {
        const UserProfile profile = UserProfile::fromJson(frameObject(data, "user"));
        enqueueEvent([weak, sync, profile]() -> QCoro::Task<void> {
            auto client = weak.lock();
            if (!client) return noStep();
            return [](std::shared_ptr<RealtimeClient> c, std::shared_ptr<SyncEngine> s, UserProfile p) -> QCoro::Task<void> {
                co_await s->applyUserUpdate(p);
                c->publish([c, p] { emit c->userUpdates(p); });
            }(client, sync, profile);
        });
    } else if (type == QLatin1String("prefs.updated")) {
        const QString section = frameText(data, "section");
        // No store work, yet queued, so the signal comes after the events that arrived before it.
        enqueueEvent([weak, section]() {
            if (auto c = weak.lock()) c->publish([c, section] { emit c->prefsUpdates(section); });
            return noStep();
        });
    } else if (type == QLatin1String("favorites.updated")) {
        enqueueEvent([weak]() {
            if (auto c = weak.lock()) c->publish([c] { emit c->favoritesUpdates(); });
            return noStep();
        });
    } else if (type == QLatin1String("typing")) {
        const TypingEvent event{frameText(data, "roomId"), frameText(data, "userId")};
        publish([this, event] { emit typingEvents(event); });
    } else if (type == QLatin1String("presence")) {
        PresenceEvent event;
        event.userId = frameText(data, "userId");
        event.chosen = frameOptionalText(data, "chosen");
        // A choice the server reports for the user's own id replaces the remembered one, so the
        // next reannouncePresence does not bring back an older state.
        if (event.userId == sync->myUserId() && event.chosen && isPresenceState(*event.chosen)) chosenPresence_ = event.chosen;
        event.presence = frameText(data, "presence");
        publish([this, event] { emit presenceEvents(event); });
    } else if (type == QLatin1String("intranet.badges")) {
        const IntranetBadgeCounts counts{frameOptionalNumber(data, "approvalsTodo"), frameOptionalNumber(data, "newNotices")};
        publish([this, counts] { emit intranetBadges(counts); });
    } else if (type == QLatin1String("mail.badge")) {
        // A frame without the number raises no signal, so it is not mistaken for a count of 0.
        if (const auto unseen = frameOptionalNumber(data, "unseen")) {
            const qint64 n = *unseen;
            publish([this, n] { emit mailUnseenCounts(n); });
        }
    } else if (type == QLatin1String("approval.requested")) {
        // A count of 0 or less announces nothing.
        if (const auto count = frameOptionalNumber(data, "count"); count && *count >= 1) {
            const qint64 n = *count;
            publish([this, n] { emit approvalRequests(n); });
        }
    } else if (type == QLatin1String("session.revoked")) {
        // Started outside the events_ queue, so ending the session does not wait behind queued
        // store work.
        spawn(onSessionRevoked());
    }
}

void RealtimeClient::onHello() {
    helloReceived_ = true;
    // Reset here and not when the socket opens: a server that accepts and then drops the link
    // before "hello" still meets growing delays.
    attempt_ = 0;
    refreshAttempts_ = 0;
    setStatus(RealtimeLinkState::online);
    reannouncePresence();
    viewingTimer_.reset();
    // This link has been told of no room yet. Forgetting the last one sent makes sendViewing
    // announce the current room even if it has not changed.
    lastSentViewingRoomId_.reset();
    sendViewing();
    // The count survives disconnect and start, so the first "hello" after a stop is a reconnection
    // as well.
    const bool reconnected = helloCount_ > 0;
    ++helloCount_;
    const std::uint64_t g = generation_;
    std::weak_ptr<RealtimeClient> weak = weak_from_this();
    // A queue of its own, so loading rooms does not hold up the events now arriving.
    catchUps_.append([weak, g, reconnected]() -> QCoro::Task<void> {
        auto client = weak.lock();
        if (!client) return noStep();
        return client->catchUpAfterHello(g, reconnected);
    });
}

QCoro::Task<void> RealtimeClient::catchUpAfterHello(std::uint64_t g, bool reconnected) {
    auto self = shared_from_this();
    // A catch-up queued for a run that has since been stopped is skipped.
    if (!shouldRun_ || generation_ != g) co_return;
    try {
        co_await parts_.sync->loadRoomsOnce();
    } catch (...) {
        report(std::current_exception());
    }
    if (!shouldRun_) co_return;
    // Sent after the rooms were loaded, and also when loading failed, so listeners still learn of
    // the new link.
    if (reconnected) publish([self] { emit self->reconnects(); });
    try {
        // Messages that ran out of retries while the link was away go out again here, even if
        // loading the rooms failed.
        co_await parts_.outbox->resendPending();
    } catch (...) {
        report(std::current_exception());
    }
}

}  // namespace kesto
