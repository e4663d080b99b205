#include "platform/notification_service.h"

namespace kesto {

QCoro::Task<void> NotificationService::initialize() { co_return; }
QCoro::Task<void> NotificationService::show(QString, QString, std::optional<QString>, std::optional<QString>) { co_return; }
QCoro::Task<void> NotificationService::cancelForMessage(QString) { co_return; }
QCoro::Task<void> NotificationService::cancelForPayload(QString) { co_return; }
QCoro::Task<void> NotificationService::cancelAll() { co_return; }

const Provider<bool> notificationsUnavailableProvider{"notificationsUnavailableProvider", [](Ref&) { return false; }};
// This desktop has no card sound and nothing that holds alerts back yet.
const Provider<std::shared_ptr<CardSoundPlayer>> cardSoundPlayerProvider{
    "cardSoundPlayerProvider", [](Ref&) { return std::make_shared<CardSoundPlayer>(); }};
const Provider<std::function<bool()>> screenAlertBlockedProvider{
    "screenAlertBlockedProvider", [](Ref&) -> std::function<bool()> { return [] { return false; }; }};

}  // namespace kesto
