#pragma once

// What the notification service needs of the platform's toasts: numbered toasts in groups,
// withdrawn one by one, by group or all, and a click's payload handed back. Linux speaks
// org.freedesktop.Notifications (toast_plugin_dbus.h); Windows loads the native toast library
// at run time (toast_plugin_win.cpp); tests give a fake.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kesto {

struct ToastIdentity {
    QString appName;
    QString appUserModelId;  // Windows only
    QString activatorClassId;  // Windows only
};

// The payload of a clicked toast (none when the toast had none).
using ToastResponseHandler = std::function<void(std::optional<QString> payload)>;

// A call on a platform without the native implementation fails with this text.
inline constexpr const char* kNoWindowsToastImplementation = "Windows 알림 구현을 찾지 못했습니다";
// Every call but initialize fails with this before initialize succeeded.
inline constexpr const char* kToastsNotReady = "알림이 아직 준비되지 않았습니다";

class ToastPlugin {
public:
    virtual ~ToastPlugin() = default;
    // A second call once initialised succeeds without effect.
    virtual QCoro::Task<void> initialize(ToastIdentity identity, ToastResponseHandler onResponse) = 0;
    // `group` none: a toast outside every group.
    virtual QCoro::Task<void> showInGroup(int number, QString title, QString body, std::optional<QString> payload,
                                          std::optional<QString> group) = 0;
    virtual QCoro::Task<void> cancelInGroup(int number, QString group) = 0;
    virtual QCoro::Task<void> cancelGroup(QString group) = 0;
    virtual QCoro::Task<void> cancelAll() = 0;
    // The toast with this number, whatever its group (the push handler's withdrawal).
    virtual QCoro::Task<void> cancel(int number) = 0;
};

// The process's plug-in for this platform, made on first use.
std::shared_ptr<ToastPlugin> platformToastPlugin();

}  // namespace kesto
