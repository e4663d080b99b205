#pragma once

// How this computer presents itself at sign-in, and the device ids kept in the secure key store:
// one per account on this computer, the one id of earlier versions, and the current session's.

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/async_value.h"
#include "core/json.h"
#include "core/state_container.h"
#include "core/platform_kind.h"
#include "secure_storage/secure_store.h"

namespace kesto {

struct DeviceDescription {
    QString kind;      // "pc", "mobile" or "web"
    QString name;      // shown to the user in device lists
    QString platform;  // "windows", "android" or "web"
    bool operator==(const DeviceDescription&) const = default;
};

// A description with the device id it signs in with; sent as {id, kind, name, platform}.
struct LoginDevice {
    QString id;
    DeviceDescription description;
    Json toJson() const;
};

// What the platform tells about this device.
struct DeviceFacts {
    QString hostName;     // the computer's network host name
    QString phoneMaker;   // phone builds
    QString phoneModel;
    QString userAgent;    // browser builds; empty on native builds
};

DeviceDescription describeDevice(PlatformKind platform, const DeviceFacts& facts);
QString browserNameFromUserAgent(const QString& userAgent);

// Built once per container, then kept.
extern const AsyncProvider<DeviceDescription> deviceDescriptionProvider;
QCoro::Task<DeviceDescription> describeThisDevice(Container& container);

// A random version-4 UUID from the system's secure random source, 36 characters.
QString newDeviceId();
// "deviceId." followed by the employee number's UTF-8 bytes in lower-case hex.
QString deviceIdKeyFor(const QString& employeeNo);

class DeviceIdStore {
public:
    static inline const QString kLegacyKey = QStringLiteral("deviceId");
    static inline const QString kSessionKey = QStringLiteral("sessionDeviceId");

    explicit DeviceIdStore(std::shared_ptr<SecureStore> store) : store_(std::move(store)) {}

    // A stored empty text counts as absent.
    QCoro::Task<std::optional<QString>> read(QString key);
    // The account's id, else the legacy one (nothing written), else a new one written first.
    QCoro::Task<QString> idForAccount(QString employeeNo);
    QCoro::Task<QString> renewIdForAccount(QString employeeNo);
    QCoro::Task<void> rememberSignedIn(QString employeeNo, QString deviceId);
    QCoro::Task<void> setSessionDeviceId(QString deviceId);
    // Moves the one id of an earlier version to the account and the session, once.
    QCoro::Task<void> migrateLegacyId(QString employeeNo);
    // "sessionDeviceId", else the legacy "deviceId".
    QCoro::Task<std::optional<QString>> readSessionDeviceId();

private:
    std::shared_ptr<SecureStore> store_;
};

}  // namespace kesto
