#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/json.h"

namespace kesto {

// A person as every list, member entry and search result carries it.
struct Person {
    QString id;
    QString employeeNo;
    QString name;
    std::optional<QString> departmentName;
    std::optional<QString> position;
    std::optional<QString> title;
    std::optional<QString> photoUrl;
    QString presence = QStringLiteral("offline");
    bool active = true;

    static Person fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const Person&) const = default;
};

// The full record of one person: the signed-in user, a profile opened from the org chart.
struct UserProfile : Person {
    std::optional<QString> departmentId;
    std::optional<QString> extension;
    std::optional<QString> mobile;
    std::optional<QString> email;
    std::optional<QString> statusMessage;
    std::optional<QString> dndStart;  // kept as sent
    std::optional<QString> dndEnd;
    std::optional<QDateTime> guestExpiresAt;

    static UserProfile fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const UserProfile&) const = default;
};

}  // namespace kesto
