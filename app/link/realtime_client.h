#pragma once

// The realtime link of one chat session: one websocket to the server's "/ws", the bearer token
// checked and refreshed before each attempt, a heartbeat, a silence watchdog, reconnects with
// growing jittered delays, and the server's events turned into broadcast streams (signals
// delivered from the event loop; an event nobody listens to is lost).

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/chat_records.h"
#include "core/person.h"
#include "link/web_socket.h"
#include "core/clock.h"
#include "store/realtime_frames.h"
#include "link/sync_engine.h"
#include "core/async.h"

namespace kesto {

class ApiClient;
class ChatApi;
class ChatDatabase;
class MessageOutbox;
class TokenStore;

using RealtimeConnector = std::function<QCoro::Task<std::shared_ptr<WebSocketChannel>>(QUrl address, WebSocketHeaders headers)>;

// The link's address from the server's base address: wss for https, else ws; the base path
// without trailing slashes, then "/ws"; the ticket as the one query parameter.
QUrl realtimeUri(const QUrl& base, const std::optional<QString>& ticket = std::nullopt);
// The "exp" of a JWT-shaped token in whole seconds since 1970; none for any other text.
std::optional<std::int64_t> jwtExpiry(const QString& token);
// The expiry of the stored access token; none without tokens or a readable "exp".
QCoro::Task<std::optional<std::int64_t>> accessTokenExpiry(std::shared_ptr<TokenStore> tokens);

struct RealtimeClientParts {
    RealtimeConnector connector;
    std::function<QUrl()> baseUrl;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<TokenStore> tokens;
    std::shared_ptr<SyncEngine> sync;
    std::shared_ptr<MessageOutbox> outbox;
    std::shared_ptr<ChatDatabase> database;
    std::function<void()> onRevoked;
    ErrorReporter reportError;
    double jitterFraction = 0.2;
    std::function<double()> random;  // uniform in [0, 1)
    bool useTicket = false;
    std::shared_ptr<Clock> clock;
};

class RealtimeClient : public QObject, public std::enable_shared_from_this<RealtimeClient> {
    Q_OBJECT
public:
    static constexpr std::array<std::chrono::seconds, 6> kReconnectDelays{
        std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4),
        std::chrono::seconds(8), std::chrono::seconds(16), std::chrono::seconds(30)};
    static constexpr std::chrono::seconds kHeartbeat{25};
    static constexpr std::chrono::seconds kSilenceLimit{60};
    static constexpr std::chrono::seconds kTokenMargin{60};
    static constexpr std::chrono::seconds kTypingPause{3};
    static constexpr std::chrono::milliseconds kViewingPause{250};
    static constexpr int kNormalClose = 1000;
    static constexpr int kRefusedTokenClose = 4401;

    static std::shared_ptr<RealtimeClient> create(RealtimeClientParts parts);
    ~RealtimeClient() override;

    void start();
    QCoro::Task<void> disconnect();

    RealtimeLinkState status() const { return status_; }
    bool running() const { return shouldRun_; }
    bool helloReceived() const { return helloReceived_; }
    std::uint64_t generation() const { return generation_; }
    int attempt() const { return attempt_; }

    void sendFrame(const QString& type, const Json& data = Json::object());
    // ArgumentError "state" unless online, away or busy.
    void setPresence(const QString& state, bool automatic = false);
    void sendTyping(const QString& roomId);
    void setViewingRoom(const std::optional<QString>& roomId);
    const std::optional<QString>& chosenPresence() const { return chosenPresence_; }

    // The delay of the next scheduled reconnect (tests and diagnostics).
    std::optional<std::chrono::microseconds> lastReconnectDelay() const { return lastDelay_; }

signals:
    void statusChanged(kesto::RealtimeLinkState status);
    void typingEvents(const kesto::TypingEvent& event);
    void presenceEvents(const kesto::PresenceEvent& event);
    void newMessages(const kesto::ChatMessage& message);
    void deletedMessages(const kesto::DeletedMessageRef& ref);
    void roomsReadByMe(const QString& roomId);
    void approvalRequests(qint64 count);
    void intranetBadges(const kesto::IntranetBadgeCounts& counts);
    void mailUnseenCounts(qint64 unseen);
    void userUpdates(const kesto::UserProfile& profile);
    void prefsUpdates(const QString& section);
    void favoritesUpdates();
    void reconnects();

private:
    explicit RealtimeClient(RealtimeClientParts parts);

    // Each emission goes out from the event loop, after the change that caused it.
    template <class F>
    void publish(F emitter);
    void setStatus(RealtimeLinkState next);
    void spawn(QCoro::Task<void> task);

    QCoro::Task<void> connect();
    QCoro::Task<void> attemptConnection(std::uint64_t g);
    QCoro::Task<void> refreshAfterRejection();
    QCoro::Task<void> afterRefreshFailure(std::uint64_t g);
    QCoro::Task<void> onSessionRevoked();
    void scheduleReconnect();
    void armSilenceTimer(const std::shared_ptr<WebSocketChannel>& socket);
    void dropSocket();
    static QCoro::Task<void> closeSocket(std::shared_ptr<WebSocketChannel> socket);
    void onSocketClosed(const std::shared_ptr<WebSocketChannel>& socket);

    void handleFrame(const std::shared_ptr<WebSocketChannel>& socket, const std::optional<QString>& text);
    void dispatch(const ServerFrame& frame);
    void enqueueEvent(SerialQueue::Step step);
    void onHello();
    void reannouncePresence();
    void sendViewing();
    QCoro::Task<void> typingFor(QString roomId, std::weak_ptr<WebSocketChannel> socket);
    QCoro::Task<void> catchUpAfterHello(std::uint64_t g, bool reconnected);
    void report(std::exception_ptr error) const;

    RealtimeClientParts parts_;
    RealtimeLinkState status_ = RealtimeLinkState::offline;
    bool shouldRun_ = false;
    std::uint64_t generation_ = 0;
    std::uint64_t tokenGeneration_ = 0;
    std::shared_ptr<WebSocketChannel> socket_;
    Subscription subscription_;
    bool helloReceived_ = false;
    TimerHandle reconnectTimer_;
    TimerHandle heartbeatTimer_;
    TimerHandle silenceTimer_;
    int attempt_ = 0;
    int refreshAttempts_ = 0;
    std::optional<std::chrono::microseconds> lastDelay_;

    std::optional<QString> chosenPresence_;
    bool autoAway_ = false;
    std::optional<QString> viewingRoomId_;
    std::optional<QString> lastSentViewingRoomId_;
    TimerHandle viewingTimer_;
    int helloCount_ = 0;
    std::map<QString, TimerHandle> typingTimers_;
    SerialQueue events_;
    SerialQueue catchUps_;
};

}  // namespace kesto
