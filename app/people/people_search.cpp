#include "people/people_search.h"

#include "core/helpers.h"

namespace kesto {

namespace {

std::vector<Person> readPeople(const Json& body) {
    return readJsonList<Person>(&body, [](const Json& item) { return Person::fromJson(item); });
}

}  // namespace

QCoro::Task<std::vector<Person>> UserApi::searchUsers(QString query) {
    auto client = client_;
    ApiQuery params;
    params.emplace_back(QStringLiteral("q"), query);
    const Json body = co_await client->get(QStringLiteral("/api/users"), std::move(params));
    co_return readPeople(body);
}

bool roomMatchesQuery(const RoomWithMembers& room, const QString& myId, const QString& query) {
    const QString q = query.trimmed();
    if (q.isEmpty()) return true;
    // Case-blind without lower-cased copies: this runs over every cached room on each keystroke.
    // The name the room goes by, without a partner's rank: "부장" finds no room by rank alone.
    if (room.displayName(myId).contains(q, Qt::CaseInsensitive)) return true;
    for (const UserRow& member : room.members)
        if (member.name.contains(q, Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace kesto
