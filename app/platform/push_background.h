#pragma once

// The phone build's push handler, run in a background process without container or session: a
// push saying a room was read withdraws the notification. Nothing in the desktop process calls it.

#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "platform/toast_plugin.h"

namespace kesto {

// The room of a {"type": "read", "roomId": <non-empty text>} push; none for anything else.
std::optional<QString> readPushRoom(const QVariantMap& data);

// Never fails: a refused withdrawal is printed as a debug line. `plugin`: the process's when none.
QCoro::Task<void> kestoPushBackground(QVariantMap data, std::shared_ptr<ToastPlugin> plugin = nullptr);

}  // namespace kesto
