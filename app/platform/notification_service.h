#pragma once

// The one owner of the desktop's notifications. This build shows none yet: every call succeeds
// and does nothing, so its callers already run their whole paths.

#include <QCoroTask>
#include <QString>
#include <optional>

namespace kesto {

class NotificationService {
public:
    virtual ~NotificationService() = default;
    // Never fails: a toast the platform refuses is logged, not passed on.
    virtual QCoro::Task<void> show(QString title, QString body, std::optional<QString> payload,
                                   std::optional<QString> messageId);
};

}  // namespace kesto
