#pragma once

// The one owner of the desktop's notifications: numbers and groups every toast, remembers the
// toast of each chat message (so a deleted message withdraws it), withdraws a room's or all, and
// hands a click's payload to the open handler. Failures of the platform are logged, never raised.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/state_container.h"
#include "platform/toast_plugin.h"

namespace kesto {

inline constexpr const char* kToastAppName = "KESTO v2";
inline constexpr const char* kToastAppUserModelId = "KESTO.Messenger.V2";
inline constexpr const char* kToastActivatorClassId = "9dac4a69-7bad-4b29-862e-0afa18ecb860";
// The messages whose toasts are remembered, oldest out first.
inline constexpr int kRememberedMessageToasts = 64;

// "kesto.notice" without a payload; "r." + a payload of at most 62 characters; else "h." and
// the first 40 hex digits of the SHA-256 of its UTF-8 (never more than 64 characters).
QString notificationGroupKey(const std::optional<QString>& payload);

class NotificationService {
public:
    // Over the process's platform plug-in.
    NotificationService();
    explicit NotificationService(std::shared_ptr<ToastPlugin> plugin);
    virtual ~NotificationService() = default;
    // Readies the platform's notifications; a failure passes on (the desktop start-up logs it
    // and the notification settings say that notifications are unavailable).
    virtual QCoro::Task<void> initialize();
    // Runs with a clicked notification's payload.
    virtual void onOpen(std::function<void(QString payload)> handler);
    // Never fails: a toast the platform refuses is logged, not passed on.
    virtual QCoro::Task<void> show(QString title, QString body, std::optional<QString> payload,
                                   std::optional<QString> messageId);
    // Withdraw one message's notification, every notification of a payload (a room, a page), or
    // all of them. Never fail: a refusal is logged.
    virtual QCoro::Task<void> cancelForMessage(QString messageId);
    virtual QCoro::Task<void> cancelForPayload(QString payload);
    virtual QCoro::Task<void> cancelAll();

    // The message ids whose toasts are remembered, oldest first (tests).
    std::vector<QString> rememberedMessages() const;

protected:
    std::function<void(QString)> openHandler_;

private:
    struct State;
    std::shared_ptr<ToastPlugin> plugin_;
    std::shared_ptr<State> state_;
};

// A click on a toast: a room id brings the room's pop-out window forward when one is open;
// otherwise the main window comes up (not awaited) and the router goes to the payload's page
// ("/..."), else to the room ("/chats/" + the id, encoded as one path segment).
void openFromNotification(Container& container, const QString& payload);

// True when the notification service failed to initialise (the desktop start-up fixes it).
extern const Provider<bool> notificationsUnavailableProvider;

// The card's sound and whether on-screen alerts are held back (the user away or presenting).
// Without the desktop shell (tests, tools) a silent player and nothing held back; the desktop
// start-up installs the platform's (notification_state.h).
class CardSoundPlayer {
public:
    virtual ~CardSoundPlayer() = default;
    virtual void play() {}
};
extern const Provider<std::shared_ptr<CardSoundPlayer>> cardSoundPlayerProvider;
extern const Provider<std::function<bool()>> screenAlertBlockedProvider;

}  // namespace kesto
