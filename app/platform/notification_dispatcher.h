#pragma once

// The desktop's front to the notification service, one operation per kind of notice, and the
// feed that turns the current chat session's realtime events into notifications and their
// withdrawals.

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/chat_records.h"
#include "platform/message_arrival.h"
#include "platform/notification_service.h"

namespace kesto {

class ChatSession;

// A group room: "<sender> · <room title>"; else the sender.
QString messageToastTitle(bool groupRoom, const QString& roomTitle, const QString& senderName);

class NotificationDispatcher {
public:
    explicit NotificationDispatcher(std::shared_ptr<NotificationService> service) : service_(std::move(service)) {}
    virtual ~NotificationDispatcher() = default;
    const std::shared_ptr<NotificationService>& service() const { return service_; }

    // None of them passes a failure on: the service logs what the platform refuses.
    virtual QCoro::Task<void> showMessage(ChatMessage message, bool groupRoom, QString roomTitle, QString senderName);
    virtual QCoro::Task<void> showApprovals(qint64 count);
    // A plain notice, without a message behind it.
    virtual QCoro::Task<void> showNotice(QString title, QString body, std::optional<QString> payload = std::nullopt);
    virtual QCoro::Task<void> closeForMessage(QString messageId);
    virtual QCoro::Task<void> closeRoom(QString roomId);
    virtual QCoro::Task<void> closeAll();

private:
    std::shared_ptr<NotificationService> service_;
};

// None by default: the desktop start-up supplies one; without it the feed shows nothing.
extern const Provider<std::shared_ptr<NotificationDispatcher>> notificationDispatcherProvider;

// The arrival card took the notification's place: the card was decided for this session, still
// the current one and still its user's, and the app lock does not cover the window.
bool cardReplacesToast(Container& container, const std::shared_ptr<ChatSession>& session, const MessageArrival& arrival);
// Approval requests notify unless notifications are off, it is quiet time, or the focused main
// window shows the approvals.
bool approvalToastAllowed(Container& container, const std::shared_ptr<ChatSession>& session);

// Follows the current chat session: new messages (unless refused, deleted meanwhile or replaced
// by the card), approval requests, rooms read, deleted messages, and everything closed when the
// account changes. The desktop start-up keeps it alive.
extern const BackgroundHolder notificationFeedProvider;

}  // namespace kesto
