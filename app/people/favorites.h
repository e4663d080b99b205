#pragma once

// The user's favourite people and cooperating departments' people, from "/api/favorites".

#include <QCoroTask>
#include <memory>
#include <vector>

#include "core/async.h"
#include "core/async_value.h"
#include "core/person.h"
#include "core/state_container.h"

namespace kesto {

class ApiClient;

struct FavoriteLists {
    std::vector<Person> people;
    std::vector<Person> cooperators;
    bool operator==(const FavoriteLists&) const = default;
    // {"people": [...], "cooperators": [...]}; both optional, strict inside.
    static FavoriteLists fromJson(const Json& json);
};

class FavoritesNotifier : public Notifier<AsyncValue<FavoriteLists>> {
public:
    explicit FavoritesNotifier(std::shared_ptr<ApiClient> api);
    // Loads again, keeping the shown lists until the answer comes.
    void invalidate();
    // Shows the change at once; the server's refusal undoes it and is raised.
    QCoro::Task<void> setFavorite(Person person, bool favorite);
    bool isFavorite(const QString& userId) const;

private:
    QCoro::Task<void> load(int generation);
    std::shared_ptr<ApiClient> api_;
    TaskScope scope_;
    int generation_ = 0;
};

// Rebuilt with the chat session; loading without one stays loading.
extern const NotifierProvider<FavoritesNotifier> favoritesProvider;

}  // namespace kesto
