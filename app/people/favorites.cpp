#include "people/favorites.h"

#include "core/api_client.h"
#include "core/chat_records.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/service_holders.h"
#include "link/chat_session.h"

namespace kesto {

namespace {
std::vector<Person> peopleOf(const Json& json, const char* key) {
    std::vector<Person> out;
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return out;
    if (!it->is_array()) throw FormatError(QStringLiteral("favorites: %1 is not a list").arg(QLatin1String(key)));
    for (const Json& p : *it) out.push_back(Person::fromJson(p));
    return out;
}
}  // namespace

FavoriteLists FavoriteLists::fromJson(const Json& json) {
    if (!json.is_object()) throw FormatError(QStringLiteral("favorites: not an object"));
    return {peopleOf(json, "people"), peopleOf(json, "cooperators")};
}

FavoritesNotifier::FavoritesNotifier(std::shared_ptr<ApiClient> api)
    : Notifier(AsyncValue<FavoriteLists>::loading()), api_(std::move(api)) {
    if (api_) scope_.start(load(++generation_), QStringLiteral("즐겨찾기를 받지 못했습니다"));
}

void FavoritesNotifier::invalidate() {
    if (!api_) return;
    setState(AsyncValue<FavoriteLists>::loading(state().value));
    scope_.start(load(++generation_), QStringLiteral("즐겨찾기를 받지 못했습니다"));
}

QCoro::Task<void> FavoritesNotifier::load(int generation) {
    LifeGuard alive = scope_.guard();
    auto api = api_;
    try {
        const Json body = co_await api->get(QStringLiteral("/api/favorites"));
        if (!alive || generation != generation_) co_return;
        setState(AsyncValue<FavoriteLists>::data(FavoriteLists::fromJson(body)));
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        if (!alive || generation != generation_) co_return;
        setState(AsyncValue<FavoriteLists>::failure(std::current_exception(), state().value));
    }
}

bool FavoritesNotifier::isFavorite(const QString& userId) const {
    const FavoriteLists* lists = state().valueOrNull();
    if (!lists) return false;
    for (const Person& p : lists->people)
        if (p.id == userId) return true;
    return false;
}

QCoro::Task<void> FavoritesNotifier::setFavorite(Person person, bool favorite) {
    LifeGuard alive = scope_.guard();
    const AsyncValue<FavoriteLists> before = state();
    FavoriteLists next = before.value.value_or(FavoriteLists{});
    std::erase_if(next.people, [&](const Person& p) { return p.id == person.id; });
    if (favorite) next.people.push_back(person);
    setState(AsyncValue<FavoriteLists>::data(next));
    ++generation_;  // a load already under way would bring back the old lists
    auto api = api_;
    const QString path = QStringLiteral("/api/favorites/people/") + encodePathSegment(person.id);
    try {
        if (favorite) co_await api->put(path);
        else co_await api->del(path);
    } catch (...) {
        if (alive) {
            // Undo only this change: the person's membership goes back to what it was.
            FavoriteLists undo = state().value.value_or(FavoriteLists{});
            std::erase_if(undo.people, [&](const Person& p) { return p.id == person.id; });
            if (const FavoriteLists* old = before.valueOrNull())
                for (const Person& p : old->people)
                    if (p.id == person.id) undo.people.push_back(p);
            setState(AsyncValue<FavoriteLists>::data(undo));
        }
        throw;
    }
}

const NotifierProvider<FavoritesNotifier> favoritesProvider{"favoritesProvider", [](Ref& ref) {
    std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    return std::make_shared<FavoritesNotifier>(session ? ref.read(apiClientProvider) : nullptr);
}};

}  // namespace kesto
