#include "platform/notification_dispatcher.h"

namespace kesto {

QCoro::Task<void> NotificationDispatcher::showNotice(QString title, QString body, std::optional<QString> payload) {
    if (!service_) co_return;
    co_await service_->show(std::move(title), std::move(body), std::move(payload), std::nullopt);
}

const Provider<std::shared_ptr<NotificationDispatcher>> notificationDispatcherProvider{
    "notificationDispatcherProvider",
    [](Ref&) { return std::make_shared<NotificationDispatcher>(std::make_shared<NotificationService>()); }};
const BackgroundHolder notificationFeedProvider{"notificationFeedProvider", [](Ref&) { return std::monostate{}; }};

}  // namespace kesto
