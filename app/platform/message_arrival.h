#pragma once

// How a new chat message is announced: whether it deserves a notification and what it says,
// how the open window reacts (room pop, rail pulse, the arrival card), decided once per message
// and session and shared by the in-window follower and the notification feed.

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/async.h"
#include "core/chat_records.h"
#include "core/state_container.h"
#include "settings_model/appearance_settings.h"

namespace kesto {

class ChatSession;

struct ArrivalDecision {
    bool slide = false;
    bool pop = false;
    bool card = false;
    bool rail = false;
    QString toString() const;
    bool operator==(const ArrivalDecision&) const = default;
};
inline constexpr ArrivalDecision kNoArrivalMotion{};

// What a notification for a chat message shows.
struct MessageToastContent {
    ChatMessage message;
    QString senderName;  // "새 메시지" for a sender outside the room, "새 대화" for an unknown room
    QString roomTitle;   // empty for an unknown room
    bool groupRoom = false;
    bool operator==(const MessageToastContent&) const = default;
};

// The classification of one message.
struct MessageArrival {
    ChatMessage message;
    QString userId;  // the signed-in user's at classification
    std::optional<MessageToastContent> toast;  // none: the notification rule refused it
    QString senderName;
    ArrivalDecision decision;
    QString roomKind;  // "direct" or "group"; empty for an unknown room
    std::optional<QString> senderPhoto;
    bool operator==(const MessageArrival&) const = default;
};

// The inputs of the notification rule besides the message.
struct ToastRuleInputs {
    bool notificationsEnabled = true;
    QString myId;
    bool quietHours = false;
    bool roomMuted = false;
    bool viewingFocus = false;  // the viewed room is in front
    std::optional<QString> viewedRoomId;
};
bool shouldNotifyMessage(const ChatMessage& message, const ToastRuleInputs& in);

ArrivalDecision decideArrival(bool direct, bool mentioned, bool toastWorthy, ArrivalMotion motion, bool cardAllowed);

// "H:MM" or "HH:MM" (ASCII digits, surrounding spaces ignored) as minutes of the day.
std::optional<int> parseQuietTime(const std::optional<QString>& text);
// In the machine's local time; a missing or unreadable bound, or equal bounds, is never quiet.
bool isInQuietHours(const std::optional<QString>& start, const std::optional<QString>& end, const QDateTime& now);

// "사진을 보냈습니다", "파일을 보냈습니다", or the body with white space folded, at most 50 code points.
QString notificationPreviewText(const ChatMessage& message);

// The classifications (pending or finished) by session and message, and the messages that must
// get no notification any more (deleted ones); each keeps the newest 64.
class NotificationMemo {
public:
    static constexpr std::size_t kLimit = 64;
    using Classify = std::function<QCoro::Task<std::optional<MessageArrival>>()>;

    // The stored classification for the key, else `classify` started and stored.
    QCoro::Task<std::optional<MessageArrival>> once(const QString& key, Classify classify);
    bool has(const QString& key) const { return entries_.contains(key); }
    bool finished(const QString& key) const {
        auto it = entries_.find(key);
        return it != entries_.end() && it->second->done;
    }
    // Classifications started so far (measurements).
    std::size_t started() const { return started_; }
    std::size_t size() const { return entries_.size(); }
    void markHandled(const QString& messageId);
    bool isHandled(const QString& messageId) const;
    void clear();

private:
    struct Entry {
        bool done = false;
        std::optional<MessageArrival> value;
        SingleFlight<std::optional<MessageArrival>> flight;
    };
    std::map<QString, std::shared_ptr<Entry>> entries_;
    std::deque<QString> order_;
    std::deque<QString> handled_;
    std::size_t started_ = 0;
};
extern const Provider<std::shared_ptr<NotificationMemo>> notificationMemoProvider;

// One classification per session and message, whoever asks first; none when the session is not
// the signed-in user's, the room is stored but not cached, or an unknown room's message is refused.
QCoro::Task<std::optional<MessageArrival>> classifyArrivalOnce(Container& container, std::shared_ptr<ChatSession> session,
                                                                ChatMessage message);
// The memo key of a session's message.
QString arrivalMemoKey(const ChatSession* session, const QString& messageId);
void markMessageHandled(Container& container, const QString& messageId);
bool isMessageHandled(Container& container, const QString& messageId);

// Whether the arrival card must not be used now; a failing check counts as blocked (logged).
bool screenAlertBlocked(Container& container);

}  // namespace kesto
