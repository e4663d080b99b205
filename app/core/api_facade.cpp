#include "core/api_facade.h"

namespace kesto {

QCoro::Task<void> ChatApi::changePassword(QString currentPassword, QString newPassword) {
    auto client = client_;
    ApiRequest r;
    r.method = "POST";
    r.path = QStringLiteral("/api/me/password");
    Json body = Json::object();
    body["currentPassword"] = json::sstr(currentPassword);
    body["newPassword"] = json::sstr(newPassword);
    r.json = std::move(body);
    // The raw answer: an empty or non-JSON 2xx body is still a done change.
    co_await client->sendAuthorized(std::move(r));
}

}  // namespace kesto
