#include "people/favorites.h"

#include <QPointer>
#include <QWidget>

#include "core/api_client.h"
#include "core/chat_records.h"
#include "core/errors.h"
#include "core/helpers.h"
#include "core/json.h"
#include "core/service_holders.h"
#include "link/chat_session.h"
#include "core/snack.h"
#include "core/api_error.h"

namespace kesto {

namespace {
std::vector<Person> peopleOf(const Json& json, const char* key) {
    return readJsonList<Person>(json::field(json, key), [](const Json& item) { return Person::fromJson(item); });
}

const QString kLoadFailed = QStringLiteral("즐겨찾기를 받지 못했습니다");
}  // namespace

FavoriteLists FavoriteLists::fromJson(const Json& json) {
    json::requireObject(json, "favorites");
    return {peopleOf(json, "people"), peopleOf(json, "cooperators")};
}

bool FavoriteLists::containsPerson(const QString& userId) const {
    return std::any_of(people.begin(), people.end(), [&](const Person& p) { return p.id == userId; });
}

std::vector<Person> toggledPersonList(const std::vector<Person>& list, const Person& person, bool on) {
    std::vector<Person> out;
    out.reserve(list.size() + 1);
    for (const Person& p : list)
        if (p.id != person.id) out.push_back(p);
    if (on) out.push_back(person);
    return out;
}

std::vector<CooperatorGroup> groupCooperatorsByDepartment(const std::vector<Person>& cooperators) {
    std::vector<CooperatorGroup> groups;
    for (const Person& p : cooperators) {
        const QString name = p.departmentName && !p.departmentName->isEmpty() ? *p.departmentName : QStringLiteral("부서 없음");
        auto it = std::find_if(groups.begin(), groups.end(), [&](const CooperatorGroup& g) { return g.department == name; });
        if (it == groups.end()) groups.push_back({name, {p}});
        else it->people.push_back(p);
    }
    return groups;
}

FavoritesNotifier::FavoritesNotifier(std::shared_ptr<ApiClient> api)
    : Notifier(api ? AsyncValue<FavoriteLists>::loading() : AsyncValue<FavoriteLists>::data({})), api_(std::move(api)) {
    if (api_) scope_.start(load(++loadGeneration_), kLoadFailed);
}

void FavoritesNotifier::invalidate() {
    if (!api_) return;
    setState(AsyncValue<FavoriteLists>::loading(state().value));
    scope_.start(load(++loadGeneration_), kLoadFailed);
}

QCoro::Task<void> FavoritesNotifier::load(int generation) {
    LifeGuard alive = scope_.guard();
    auto api = api_;
    try {
        const Json body = co_await api->get(QStringLiteral("/api/favorites"));
        if (!alive || generation != loadGeneration_) co_return;
        setState(AsyncValue<FavoriteLists>::data(FavoriteLists::fromJson(body)));
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        if (!alive || generation != loadGeneration_) co_return;
        setState(AsyncValue<FavoriteLists>::failure(std::current_exception(), state().value));
    }
}

FavoriteLists FavoritesNotifier::currentLists() const { return state().value.value_or(FavoriteLists{}); }

QCoro::Task<void> FavoritesNotifier::refresh() {
    if (!api_) co_return;
    if (inFlight_ > 0) {
        pendingRefresh_ = true;
        co_return;
    }
    LifeGuard alive = scope_.guard();
    const int mine = ++generation_;
    ++loadGeneration_;  // a first load still under way would bring back older lists
    auto api = api_;
    try {
        const Json body = co_await api->get(QStringLiteral("/api/favorites"));
        FavoriteLists lists = FavoriteLists::fromJson(body);
        if (!alive || inFlight_ > 0 || generation_ != mine) co_return;
        setState(AsyncValue<FavoriteLists>::data(std::move(lists)));
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        // a failed refresh keeps the lists shown
    }
}

void FavoritesNotifier::afterToggle() {
    if (inFlight_ == 0 && pendingRefresh_) {
        pendingRefresh_ = false;
        scope_.start(refresh(), kLoadFailed);
    }
}

QCoro::Task<void> FavoritesNotifier::toggle(FavoriteLists next, Undo undo, ServerCall call) {
    if (!api_) co_return;
    LifeGuard alive = scope_.guard();
    setState(AsyncValue<FavoriteLists>::data(std::move(next)));
    ++inFlight_;
    ++loadGeneration_;  // a load under way would bring back the lists before the change
    auto api = api_;
    try {
        const Json body = co_await call(*api);
        FavoriteLists answer = FavoriteLists::fromJson(body);
        if (!alive) co_return;
        setState(AsyncValue<FavoriteLists>::data(std::move(answer)));
        --inFlight_;
        afterToggle();
    } catch (...) {
        if (alive) {
            // Only this change goes back: other toggles the server took stay, and the lists are
            // read again once no toggle runs.
            setState(AsyncValue<FavoriteLists>::data(undo(currentLists())));
            --inFlight_;
            pendingRefresh_ = true;
            afterToggle();
        }
        throw;
    }
}

QCoro::Task<void> FavoritesNotifier::setIn(bool cooperators, Person person, bool on) {
    const FavoriteLists before = currentLists();
    FavoriteLists next = before;
    std::vector<Person>& list = cooperators ? next.cooperators : next.people;
    list = toggledPersonList(list, person, on);
    const QString id = person.id;
    Undo undo = [cooperators, id, before](const FavoriteLists& now) {
        FavoriteLists out = now;
        std::vector<Person>& target = cooperators ? out.cooperators : out.people;
        const std::vector<Person>& old = cooperators ? before.cooperators : before.people;
        std::erase_if(target, [&](const Person& p) { return p.id == id; });
        for (const Person& p : old)
            if (p.id == id) target.push_back(p);
        return out;
    };
    const QString path = (cooperators ? QStringLiteral("/api/favorites/cooperators/") : QStringLiteral("/api/favorites/people/")) +
                         encodePathSegment(id);
    ServerCall call = [path, on](ApiClient& api) -> QCoro::Task<Json> {
        const QString p = path;
        if (on) co_return co_await api.put(p);
        co_return co_await api.del(p);
    };
    co_await toggle(std::move(next), std::move(undo), std::move(call));
}

QCoro::Task<void> FavoritesNotifier::setPerson(Person person, bool on) { return setIn(false, std::move(person), on); }

QCoro::Task<void> FavoritesNotifier::setCooperator(Person person, bool on) { return setIn(true, std::move(person), on); }

const NotifierProvider<FavoritesNotifier> favoriteListsProvider{"favoriteListsProvider", [](Ref& ref) {
    std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    return std::make_shared<FavoritesNotifier>(session ? ref.read(apiClientProvider) : nullptr);
}};

QCoro::Task<void> runWithErrorSnack(QWidget* context, QCoro::Task<void> action) {
    QPointer<QWidget> host = context;
    try {
        co_await std::move(action);
    } catch (const ApiError& e) {
        if (host) showSnackMessage(host, e.message());
    }
}

}  // namespace kesto
