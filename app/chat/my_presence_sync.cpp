/*
 * Connects handlers to one session's realtime link and turns events about the signed-in user into
 * profile updates, reloads and a remembered presence. A follower stays with the session it was
 * built for; when the session changes, the state provider builds another. Handlers that reach into
 * shared state first check that their session is still the current one. A reconnect starts a
 * detached task that works on its own copies of the pointers.
 */
#include "chat/my_presence_sync.h"

#include "core/async.h"
#include "session/auth_api.h"
#include "session/session_notifier.h"
#include "settings/user_prefs.h"
#include "store/chat_session.h"
#include "store/realtime_client.h"

namespace kesto {

const Provider<SessionAction> userPrefsReloadProvider{"userPrefsReloadProvider", [](Ref&) {
    return SessionAction([](Container& c) { c.read(userPrefsProvider.notifier()).requestRefresh(); });
}};
const Provider<SessionAction> favoritesRefreshProvider{"favoritesRefreshProvider", [](Ref&) { return SessionAction([](Container&) {}); }};

namespace {

// A reload of the container's, as the refresher's asynchronous step.
std::function<QCoro::Task<void>()> step(Container* container, LifeGuard life, const Provider<SessionAction>& holder) {
    // The holder is captured by reference, so it must outlive the returned function; both callers
    // pass namespace-scope providers.
    return [container, life, &holder]() -> QCoro::Task<void> {
        if (life) container->read(holder)(*container);
        co_return;
    };
}

}  // namespace

MyPresenceSync::MyPresenceSync(Container& container, std::shared_ptr<ChatSession> session)
    : container_(&container), life_(container.lifetime()), session_(std::move(session)) {
    // Without a session nothing is connected and `refresher_` stays null, which `profileUpdates()`
    // reports as 0.
    if (!session_) return;
    SessionNotifier& notifier = container.read(sessionProvider.notifier());
    refresher_ = std::make_shared<ProfileRefresher>(notifier.shared_from_this());
    // Receiver of the connections below: destroying it with the follower disconnects them, so no
    // handler runs on a dead `this`.
    context_ = std::make_unique<QObject>();
    RealtimeClient* link = session_->realtime.get();
    const QString me = session_->account.id;
    QObject::connect(link, &RealtimeClient::userUpdates, context_.get(), [this, me](const UserProfile& profile) {
        if (profile.id == me && isCurrent()) refresher_->applyProfileEvent(profile);
    });
    QObject::connect(link, &RealtimeClient::prefsUpdates, context_.get(), [this](const QString&) {
        if (isCurrent()) container_->read(userPrefsReloadProvider)(*container_);
    });
    QObject::connect(link, &RealtimeClient::favoritesUpdates, context_.get(), [this] {
        if (isCurrent()) container_->read(favoritesRefreshProvider)(*container_);
    });
    QObject::connect(link, &RealtimeClient::presenceEvents, context_.get(), [this, me](const PresenceEvent& e) {
        // No `isCurrent()` check here, since the handler writes just this follower's own field. A
        // second "away" after "away" changes nothing.
        if (e.userId != me || !e.chosen || !isPresenceState(*e.chosen) || e.chosen == ownPresence_) return;
        ownPresence_ = e.chosen;
    });
    QObject::connect(link, &RealtimeClient::reconnects, context_.get(),
                     [this] { runDetached(afterReconnect(), QStringLiteral("내 정보를 다시 받지 못했습니다")); });
}

bool MyPresenceSync::isCurrent() const {
    // Tested first, because `container_` is a raw pointer and must not be read once the container
    // is gone.
    if (!life_) return false;
    return container_->read(chatSessionProvider) == session_;
}

QCoro::Task<void> MyPresenceSync::afterReconnect() {
    // Everything the refresh needs is its own: this follower may be replaced meanwhile.
    std::shared_ptr<ProfileRefresher> refresher = refresher_;
    // Not null here: the reconnect signal is connected only when the constructor was given a
    // session.
    std::shared_ptr<ChatSession> session = session_;
    Container* container = container_;
    LifeGuard life = life_;
    ProfileRefresher::Reconnect reconnect;
    reconnect.auth = std::make_shared<AuthApi>(session->chatApi->clientPtr());
    // The same test as `isCurrent()`, but on copies, because the refresh can outlast the follower.
    reconnect.isCurrent = [container, life, session] {
        return life && container->read(chatSessionProvider) == session;
    };
    reconnect.reloadUserPrefs = step(container, life, userPrefsReloadProvider);
    reconnect.refreshFavorites = step(container, life, favoritesRefreshProvider);
    co_await refresher->refreshProfileAfterReconnect(std::move(reconnect));
}

const Provider<std::shared_ptr<MyPresenceSync>> myPresenceSyncState{"myPresenceSyncState", [](Ref& ref) {
    std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    return std::make_shared<MyPresenceSync>(ref.container(), std::move(session));
}};

const BackgroundHolder myPresenceSyncProvider{"myPresenceSyncProvider", [](Ref& ref) {
    ref.watch(myPresenceSyncState);
    return std::monostate{};
}};

}  // namespace kesto
