#pragma once

#include <vector>

#include "core/person.h"

namespace kesto {

class ChatDatabase;

class UserStore {
public:
    // Inserts each person, or rewrites a stored one's person columns (its status message stays).
    static void upsertUsers(ChatDatabase& db, const std::vector<Person>& people);
    // Rewrites the stored row of that user; an unknown user stays unknown.
    static void updateUser(ChatDatabase& db, const UserProfile& profile);
};

}  // namespace kesto
