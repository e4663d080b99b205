#pragma once

// The sign-in requests: login, guest login, the guest offer and the signed-in user's profile.

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/api_client.h"
#include "core/person.h"
#include "core/state_container.h"
#include "session/device_identity.h"
#include "session/device_info.h"

namespace kesto {

// The body of a successful sign-in. A body without both tokens or without a user object is a
// FormatError, not an ApiError.
struct LoginResult {
    QString accessToken;
    QString refreshToken;
    bool mustChangePassword = false;
    UserProfile user;
    static LoginResult fromJson(const Json& body);
};

// The server refused another device; the user may sign one of these out.
class DeviceLimitError : public std::runtime_error {
public:
    explicit DeviceLimitError(std::vector<DeviceInfo> devices)
        : std::runtime_error("device limit reached"), devices_(std::move(devices)) {}
    const std::vector<DeviceInfo>& devices() const { return devices_; }

private:
    std::vector<DeviceInfo> devices_;
};

class AuthApi {
public:
    explicit AuthApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

    QCoro::Task<LoginResult> login(LoginDevice device, QString employeeNo, QString password,
                                   std::optional<QString> replaceDeviceId = std::nullopt);
    QCoro::Task<LoginResult> guestLogin(LoginDevice device);
    // True only when the server's `guest` is true; every failure is a plain false.
    QCoro::Task<bool> guestDemoOffered();
    QCoro::Task<UserProfile> fetchMe();

    const std::shared_ptr<ApiClient>& client() const { return client_; }

private:
    std::shared_ptr<ApiClient> client_;
};

extern const Provider<std::shared_ptr<AuthApi>> authApiProvider;

}  // namespace kesto
