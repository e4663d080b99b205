/*
 * Keeps the favourites lists in step with the server while letting a change show before the server
 * has answered. load, refresh and toggle all write the same state, and counters decide whose
 * answer may still land: loadGeneration_ voids older loads, generation_ older refreshes, and
 * inFlight_ holds refreshes back while toggles run. setIn prepares a change as three parts, the
 * next lists, an undo and a server call, and toggle carries them out.
 */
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
const QString kLoadFailed = QStringLiteral("즐겨찾기를 받지 못했습니다");
}  // namespace

FavoritesNotifier::FavoritesNotifier(std::shared_ptr<ApiClient> api)
    : Notifier(api ? AsyncValue<FavoriteLists>::loading() : AsyncValue<FavoriteLists>::data({})), api_(std::move(api)) {
    // The first load gets number 1. A later invalidate, toggle or running refresh raises the
    // counter, which makes this load's answer stale.
    if (api_) scope_.start(load(++loadGeneration_), kLoadFailed);
}

void FavoritesNotifier::invalidate() {
    if (!api_) return;
    // The old value travels inside the loading state, so currentLists still returns it during the
    // reload.
    setState(AsyncValue<FavoriteLists>::loading(state().value));
    scope_.start(load(++loadGeneration_), kLoadFailed);
}

QCoro::Task<void> FavoritesNotifier::load(int generation) {
    LifeGuard alive = scope_.guard();
    auto api = api_;
    try {
        const Json body = co_await api->get(QStringLiteral("/api/favorites"));
        // The guard must be tested first, because loadGeneration_ belongs to an object that may be
        // gone. If load 1 is still running when invalidate starts load 2, answer 1 finds 1 != 2
        // and is dropped, whichever comes first. Failures are filtered the same way below.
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
    // A flag, not a count: several refreshes asked for while toggles run end up as one.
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
        // Besides a newer refresh, a toggle running at this moment also voids the answer, which
        // may predate the change already on screen.
        if (!alive || inFlight_ > 0 || generation_ != mine) co_return;
        setState(AsyncValue<FavoriteLists>::data(std::move(lists)));
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        // a failed refresh keeps the lists shown
    }
}

void FavoritesNotifier::afterToggle() {
    // Callers lower inFlight_ first. With two toggles running, the first to end sees 1 and leaves
    // the flag; the second sees 0 and starts the refresh.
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
        // An unreadable answer or a cancellation ends here too, so the change is undone and
        // inFlight_ goes down; a count left too high would hold back refreshes for good.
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
    // Works on the lists shown at the time of the failure and takes from the old ones just this
    // person's entry. If A is removed from A, B and another toggle adds C, a refusal turns B, C
    // into B, C, A: A returns at the end, not at its old place.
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
        // Copied into the coroutine's own frame, so the request does not lean on the closure's
        // captures.
        const QString p = path;
        if (on) co_return co_await api.put(p);
        co_return co_await api.del(p);
    };
    co_await toggle(std::move(next), std::move(undo), std::move(call));
}

QCoro::Task<void> FavoritesNotifier::setPerson(Person person, bool on) { return setIn(false, std::move(person), on); }

QCoro::Task<void> FavoritesNotifier::setCooperator(Person person, bool on) { return setIn(true, std::move(person), on); }

const NotifierProvider<FavoritesNotifier> favoriteListsProvider{"favoriteListsProvider", [](Ref& ref) {
    // The session is watched but the client merely read: a new session rebuilds the notifier, a
    // change of the client alone does not.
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
