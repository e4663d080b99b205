#pragma once

// People search on the server and the chat list's room search rule.

#include <QCoroTask>
#include <QString>
#include <memory>
#include <vector>

#include "core/api_client.h"
#include "core/person.h"
#include "store/chat_database.h"

namespace kesto {

class UserApi {
public:
    explicit UserApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    // GET "/api/users" with q: people whose name or department holds the text.
    QCoro::Task<std::vector<Person>> searchUsers(QString query);

private:
    std::shared_ptr<ApiClient> client_;
};

// True for a blank query, else when the room's display name (no partner's rank) or a member's name
// query, ignoring case.
bool roomMatchesQuery(const RoomWithMembers& room, const QString& myId, const QString& query);

}  // namespace kesto
