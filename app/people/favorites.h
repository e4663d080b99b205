#pragma once

// The user's frequent contacts and cooperators ("/api/favorites"), changed optimistically: a
// change shows at once, the server's answer (the whole lists) replaces it, a refusal undoes it.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/async.h"
#include "core/async_value.h"
#include "core/person.h"
#include "core/state_container.h"
#include "people/people_records.h"

class QWidget;

namespace kesto {

class ApiClient;

class FavoritesNotifier : public Notifier<AsyncValue<FavoriteLists>> {
public:
    // Without a client (no chat session) the lists are empty and nothing is sent.
    explicit FavoritesNotifier(std::shared_ptr<ApiClient> api);
    using ServerCall = std::function<QCoro::Task<Json>(ApiClient& api)>;
    using Undo = std::function<FavoriteLists(const FavoriteLists& now)>;

    // Loads again, keeping the shown lists until the answer comes.
    void invalidate();
    // Loads again in the background; never fails, and waits while toggles run (then once after
    // the last). Only the newest refresh applies.
    QCoro::Task<void> refresh();
    // Shows `next` at once and runs the call; its answer's lists replace the state. A refusal
    // puts back only this change (`undo` of the lists then shown), asks a refresh and is raised.
    QCoro::Task<void> toggle(FavoriteLists next, Undo undo, ServerCall call);
    QCoro::Task<void> setPerson(Person person, bool on);
    QCoro::Task<void> setCooperator(Person person, bool on);
    // The lists held (also while reloading or after a failed reload), else empty.
    FavoriteLists currentLists() const;

    int inFlight() const { return inFlight_; }
    bool pendingRefresh() const { return pendingRefresh_; }
    int generation() const { return generation_; }

private:
    QCoro::Task<void> load(int generation);
    QCoro::Task<void> setIn(bool cooperators, Person person, bool on);
    void afterToggle();
    std::shared_ptr<ApiClient> api_;
    TaskScope scope_;
    int loadGeneration_ = 0;
    int inFlight_ = 0;
    bool pendingRefresh_ = false;
    int generation_ = 0;
};

// Rebuilt with the chat session; its state is the lists' load state.
extern const NotifierProvider<FavoritesNotifier> favoriteListsProvider;

// Runs the action; an ApiError becomes a snack message of its text at the context (when it still
// lives); other errors go on.
QCoro::Task<void> runWithErrorSnack(QWidget* context, QCoro::Task<void> action);

}  // namespace kesto
