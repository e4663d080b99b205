#pragma once

// The one owner of the desktop's notifications. This build shows none yet: every call succeeds
// and does nothing, so its callers already run their whole paths.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/state_container.h"

namespace kesto {

class NotificationService {
public:
    virtual ~NotificationService() = default;
    // Readies the platform's notifications; a failure passes on (the desktop start-up logs it
    // and the notification settings say that notifications are unavailable).
    virtual QCoro::Task<void> initialize();
    // Runs with a clicked notification's payload.
    virtual void onOpen(std::function<void(QString payload)> handler) { openHandler_ = std::move(handler); }
    // Never fails: a toast the platform refuses is logged, not passed on.
    virtual QCoro::Task<void> show(QString title, QString body, std::optional<QString> payload,
                                   std::optional<QString> messageId);
    // Withdraw one message's notification, every notification of a payload (a room, a page), or
    // all of them. Never fail: a refusal is logged.
    virtual QCoro::Task<void> cancelForMessage(QString messageId);
    virtual QCoro::Task<void> cancelForPayload(QString payload);
    virtual QCoro::Task<void> cancelAll();

protected:
    std::function<void(QString)> openHandler_;
};

// True when the notification service failed to initialise (the desktop start-up fixes it).
extern const Provider<bool> notificationsUnavailableProvider;

// The card's sound and whether on-screen alerts are held back (the user away or presenting).
class CardSoundPlayer {
public:
    virtual ~CardSoundPlayer() = default;
    virtual void play() {}
};
extern const Provider<std::shared_ptr<CardSoundPlayer>> cardSoundPlayerProvider;
extern const Provider<std::function<bool()>> screenAlertBlockedProvider;

}  // namespace kesto
