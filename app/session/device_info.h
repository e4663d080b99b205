#pragma once

// One signed-in device of the account as the server lists it, and the list reader. Free of
// coroutines, so the fuzz targets build it.

#include <QDateTime>
#include <QString>
#include <vector>

#include "core/json.h"

namespace kesto {

struct DeviceInfo {
    QString id;
    QString kind;  // "web", "mobile" or any other text
    QString name;
    QDateTime lastSeenAt;
    bool current = false;  // absent or null: false
    // "platform" must be a text too; it is not kept.
    static DeviceInfo fromJson(const Json& json);
    bool operator==(const DeviceInfo&) const = default;
};

// A list of devices (absent: empty); one unreadable entry makes the whole list unreadable.
std::vector<DeviceInfo> readDeviceList(const Json* value);

}  // namespace kesto
