#pragma once

// The toasts of a freedesktop desktop (org.freedesktop.Notifications on the session bus). The
// server gives each toast its own id; this side keeps (group, number) -> id, and the payload of
// each id, which never leaves the process: a click ("default") hands it back.

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <map>
#include <memory>
#include <utility>

#include "core/clock.h"
#include "platform/toast_plugin.h"

namespace kesto {

inline constexpr const char* kNotificationsService = "org.freedesktop.Notifications";
inline constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
inline constexpr const char* kNotificationsInterface = "org.freedesktop.Notifications";
// initialize gives up on a server that does not answer within this.
inline constexpr std::chrono::milliseconds kToastServerAnswerLimit{2000};

class FreedesktopToastPlugin : public QObject, public ToastPlugin {
    Q_OBJECT
public:
    // `clock`: the time limit of initialize (the system clock when none).
    explicit FreedesktopToastPlugin(const QDBusConnection& bus, std::shared_ptr<Clock> clock = nullptr);
    ~FreedesktopToastPlugin() override;

    // Asks the server who it is; no bus, no server or no answer within the limit: it throws.
    QCoro::Task<void> initialize(ToastIdentity identity, ToastResponseHandler onResponse) override;
    QCoro::Task<void> showInGroup(int number, QString title, QString body, std::optional<QString> payload,
                                  std::optional<QString> group) override;
    QCoro::Task<void> cancelInGroup(int number, QString group) override;
    QCoro::Task<void> cancelGroup(QString group) override;
    QCoro::Task<void> cancelAll() override;
    QCoro::Task<void> cancel(int number) override;

    // The server's ids this side still holds (tests).
    int heldToasts() const { return int(ids_.size()); }

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Shown {
        std::optional<QString> group;
        int number = 0;
        std::optional<QString> payload;
    };
    void requireReady() const;
    QCoro::Task<void> closeIds(std::vector<uint> ids);

    QDBusConnection bus_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool ready_ = false;
    ToastIdentity identity_;
    ToastResponseHandler onResponse_;
    // (group or "", number) -> the server's id; groups are never empty texts.
    std::map<std::pair<QString, int>, uint> ids_;
    QHash<uint, Shown> shown_;
};

}  // namespace kesto
