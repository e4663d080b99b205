#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "core/api_client.h"

namespace kesto {

// The shared REST facade of the features (chat, calendar, notices, organisation, devices).
// It holds the API client and nothing else; the features add their operations.
class ChatApi {
public:
    explicit ChatApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    ApiClient& client() const { return *client_; }
    const std::shared_ptr<ApiClient>& clientPtr() const { return client_; }

    // POST "/api/me/password". Any 2xx answer is success, whatever its body.
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword);

private:
    std::shared_ptr<ApiClient> client_;
};

}  // namespace kesto
