#pragma once

// The desktop's front to the notification service, one operation per kind of notice.

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "platform/notification_service.h"

namespace kesto {

class NotificationDispatcher {
public:
    explicit NotificationDispatcher(std::shared_ptr<NotificationService> service) : service_(std::move(service)) {}
    virtual ~NotificationDispatcher() = default;
    const std::shared_ptr<NotificationService>& service() const { return service_; }

    // A plain notice, without a message behind it.
    virtual QCoro::Task<void> showNotice(QString title, QString body, std::optional<QString> payload = std::nullopt);

private:
    std::shared_ptr<NotificationService> service_;
};

// The desktop start-up's dispatcher; one over a service that shows nothing elsewhere.
extern const Provider<std::shared_ptr<NotificationDispatcher>> notificationDispatcherProvider;
// Turns the realtime events into notifications; the desktop start-up keeps it alive.
extern const BackgroundHolder notificationFeedProvider;

}  // namespace kesto
