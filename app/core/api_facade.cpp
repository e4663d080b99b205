/*
 * Turns three account changes into authorized or plain client calls and awaits them as coroutines.
 * The password change discards its answer, while the other two parse theirs into a profile. An
 * exception from the client or the parsing reaches the awaiting caller.
 */
#include "core/api_facade.h"

#include "core/person.h"

namespace kesto {

QCoro::Task<void> ChatApi::changePassword(QString currentPassword, QString newPassword) {
    // The local copy lives in the coroutine frame, so the client outlasts a facade destroyed
    // during the await.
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

QCoro::Task<UserProfile> ChatApi::updateMe(std::optional<QString> statusMessage, std::optional<QString> dndStart,
                                           std::optional<QString> dndEnd, bool clearDnd) {
    auto client = client_;
    Json body = Json::object();
    // Tests presence, not content: an empty string is still sent, while nullopt leaves the key
    // out.
    if (statusMessage) body["statusMessage"] = json::sstr(*statusMessage);
    // Clearing wins over times passed with it: dndStart "22:00" plus clearDnd sends null for both.
    if (clearDnd) {
        body["dndStart"] = nullptr;
        body["dndEnd"] = nullptr;
    } else {
        // The times are independent, so one may go without the other.
        if (dndStart) body["dndStart"] = json::sstr(*dndStart);
        if (dndEnd) body["dndEnd"] = json::sstr(*dndEnd);
    }
    const Json answer = co_await client->patch(QStringLiteral("/api/me"), std::move(body));
    co_return UserProfile::fromJson(answer);
}

QCoro::Task<UserProfile> ChatApi::uploadMyPhoto(QByteArray bytes, QString contentType) {
    auto client = client_;
    const Json answer = co_await client->putBytes(QStringLiteral("/api/me/photo"), std::move(bytes), std::move(contentType));
    co_return UserProfile::fromJson(answer);
}

}  // namespace kesto
