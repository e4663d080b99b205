/*
 * Checks a push payload and, if it reports a read room, withdraws toast number 0.
 */
#include "platform/push_background.h"

#include "core/errors.h"
#include "core/log.h"

namespace kesto {

std::optional<QString> readPushRoom(const QVariantMap& data) {
    const QVariant type = data.value(QStringLiteral("type"));
    const QVariant room = data.value(QStringLiteral("roomId"));
    // The stored type must be text; toString alone would turn the number 5 into "5".
    if (type.metaType().id() != QMetaType::QString || type.toString() != QLatin1String("read")) return std::nullopt;
    if (room.metaType().id() != QMetaType::QString || room.toString().isEmpty()) return std::nullopt;
    return room.toString();
}

QCoro::Task<void> kestoPushBackground(QVariantMap data, std::shared_ptr<ToastPlugin> plugin) {
    if (!readPushRoom(data)) co_return;
    if (!plugin) plugin = platformToastPlugin();
    try {
        // The number alone selects the toast, so the room id is not needed here.
        co_await plugin->cancel(0);
    } catch (...) {
        logDebugLine(QStringLiteral("알림을 닫지 못했습니다: "), describeException(std::current_exception()));
    }
}

}  // namespace kesto
