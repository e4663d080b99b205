#include "platform/notification_service.h"

namespace kesto {

QCoro::Task<void> NotificationService::show(QString, QString, std::optional<QString>, std::optional<QString>) { co_return; }

}  // namespace kesto
