#pragma once

// Cached rooms as the room list gives them, for tests that stand in for the store.

#include <optional>
#include <vector>

#include "link/chat_session.h"

namespace kesto::test {

inline UserRow cachedUser(const QString& id, const QString& name, const QString& presence = QStringLiteral("offline")) {
    UserRow u;
    u.id = id;
    u.name = name;
    u.presence = presence;
    return u;
}

inline RoomWithMembers cachedRoom(const QString& id, const QString& type, std::optional<QString> name = std::nullopt,
                                  std::vector<UserRow> members = {}) {
    RoomWithMembers r;
    r.room.id = id;
    r.room.type = type;
    r.room.name = std::move(name);
    r.members = std::move(members);
    return r;
}

}  // namespace kesto::test
