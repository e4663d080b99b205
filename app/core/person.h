#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <tuple>

#include "core/json.h"

namespace kesto {

// A person as every list, member entry and search result carries it.
struct Person {
    QString id{};
    QString employeeNo{};
    QString name{};
    std::optional<QString> departmentName{};
    std::optional<QString> position{};
    std::optional<QString> title{};
    std::optional<QString> photoUrl{};
    QString presence = QStringLiteral("offline");
    bool active = true;

    // The fields in order, and their JSON names: the one list the record's JSON and the store's
    // users row (store/rows.h, `UserRow` is a Person with its status message) follow.
    static constexpr auto fields() {
        return std::tuple{&Person::id,    &Person::employeeNo, &Person::name,     &Person::departmentName, &Person::position,
                          &Person::title, &Person::photoUrl,   &Person::presence, &Person::active};
    }
    static constexpr std::array<const char*, 9> kFieldNames{"id",    "employeeNo", "name",     "departmentName", "position",
                                                            "title", "photoUrl",   "presence", "active"};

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
