/*
 * Turns the signals of one chat session's realtime link into updates of the signed-in user's state
 * in the container. start connects the handlers, which reach the bridge through a weak pointer;
 * profile, favourites and presence events are also dropped once the container holds another
 * session. Preference reloads wait while a layout is being edited. sessionEventBridgeState builds
 * the bridge for the current session, and sessionEventBridgeProvider tells it when editing ends,
 * which releases a waiting reload.
 */
#include "chat/session_event_bridge.h"

#include "chat/presence.h"
#include "core/async.h"
#include "frame_model/layout_edit.h"
#include "session/auth_api.h"
#include "session/session_notifier.h"
#include "settings_model/user_prefs.h"
#include "link/chat_session.h"
#include "link/realtime_client.h"
#include "people/favorites.h"
#include "store/realtime_frames.h"

namespace kesto {

const Provider<SessionAction> userPrefsReloadProvider{"userPrefsReloadProvider", [](Ref&) {
    return SessionAction([](Container& c) { c.read(userPrefsProvider.notifier()).requestRefresh(); });
}};
const Provider<SessionAction> favoritesRefreshProvider{"favoritesRefreshProvider", [](Ref&) {
    return SessionAction([](Container& c) {
        runDetached(c.read(favoriteListsProvider.notifier()).refresh(), QStringLiteral("favourites refresh"));
    });
}};

SessionEventBridge::SessionEventBridge(Container& container, std::shared_ptr<ChatSession> session)
    : container_(&container), life_(container.lifetime()), session_(std::move(session)) {}

void SessionEventBridge::start() {
    if (!session_ || !session_->realtime) return;
    SessionNotifier& notifier = container_->read(sessionProvider.notifier());
    refresher_ = std::make_shared<ProfileRefresher>(notifier.shared_from_this());
    // Receiver of the connections below. It dies with the bridge, and Qt then drops the handlers
    // even if the link lives on.
    context_ = std::make_unique<QObject>();
    RealtimeClient* link = session_->realtime.get();
    const QString me = session_->account.id;
    // A strong pointer in the handlers would keep the bridge alive for as long as its connections,
    // and the connections end only with the bridge.
    std::weak_ptr<SessionEventBridge> weak = weak_from_this();
    QObject::connect(link, &RealtimeClient::userUpdates, context_.get(), [weak, me](const UserProfile& profile) {
        auto self = weak.lock();
        if (self && profile.id == me && self->isCurrent()) self->refresher_->applyProfileEvent(profile);
    });
    QObject::connect(link, &RealtimeClient::prefsUpdates, context_.get(), [weak](const QString&) {
        if (auto self = weak.lock()) self->reloadPreferences();
    });
    QObject::connect(link, &RealtimeClient::favoritesUpdates, context_.get(), [weak] {
        auto self = weak.lock();
        if (self && self->isCurrent()) self->container_->read(favoritesRefreshProvider)(*self->container_);
    });
    QObject::connect(link, &RealtimeClient::presenceEvents, context_.get(), [weak, me](const PresenceEvent& e) {
        auto self = weak.lock();
        // Skips other users, events without a chosen state and values that are not presence
        // states. What is left is adopted only if it differs from the state already held.
        if (!self || e.userId != me || !e.chosen || !self->isCurrent() || !isPresenceState(*e.chosen)) return;
        MyPresenceNotifier& mine = self->container_->read(myPresenceProvider.notifier());
        if (mine.state() != *e.chosen) mine.adoptChosen(*e.chosen);
    });
    QObject::connect(link, &RealtimeClient::reconnects, context_.get(), [weak] {
        if (auto self = weak.lock()) runDetached(self->afterReconnect(), QStringLiteral("내 정보를 다시 받지 못했습니다"));
    });
}

bool SessionEventBridge::isCurrent() const {
    // Tested first because container_ is a plain pointer that must not be read once the container
    // is gone. The comparison below is by pointer, so a new session object for the same account
    // counts as another session.
    if (!life_) return false;
    return container_->read(chatSessionProvider) == session_;
}

void SessionEventBridge::reloadPreferences() {
    if (!isCurrent()) return;
    if (container_->read(layoutEditProvider)) {
        // Only a flag is kept, so three requests during one edit lead to a single reload
        // afterwards.
        reloadPending_ = true;
        return;
    }
    container_->read(userPrefsReloadProvider)(*container_);
}

void SessionEventBridge::layoutEditingEnded() {
    if (!reloadPending_) return;
    // Cleared before the call, because reloadPreferences sets it again if another edit is already
    // open.
    reloadPending_ = false;
    if (session_) reloadPreferences();
}

QCoro::Task<void> SessionEventBridge::afterReconnect() {
    // Everything the refresh needs is its own: this bridge may be replaced meanwhile.
    auto self = shared_from_this();
    std::shared_ptr<ProfileRefresher> refresher = refresher_;
    std::shared_ptr<ChatSession> session = session_;
    Container* container = container_;
    LifeGuard life = life_;
    std::weak_ptr<SessionEventBridge> weak = self;
    ProfileRefresher::Reconnect reconnect;
    reconnect.auth = std::make_shared<AuthApi>(session->chatApi->clientPtr());
    reconnect.isCurrent = [container, life, session] { return life && container->read(chatSessionProvider) == session; };
    // Goes through the bridge rather than straight to the provider, so that a reload after
    // reconnecting also waits for an open layout edit.
    reconnect.reloadUserPrefs = [weak]() -> QCoro::Task<void> {
        if (auto bridge = weak.lock()) bridge->reloadPreferences();
        co_return;
    };
    reconnect.refreshFavorites = [container, life]() -> QCoro::Task<void> {
        if (life) container->read(favoritesRefreshProvider)(*container);
        co_return;
    };
    co_await refresher->refreshProfileAfterReconnect(std::move(reconnect));
}

const Provider<std::shared_ptr<SessionEventBridge>> sessionEventBridgeState{"sessionEventBridgeState", [](Ref& ref) {
    // Watching the session gives a new one its own bridge. Without a session a bridge is still
    // made, but start returns before connecting anything.
    std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    auto bridge = std::make_shared<SessionEventBridge>(ref.container(), std::move(session));
    bridge->start();
    return bridge;
}};

const BackgroundHolder sessionEventBridgeProvider{"sessionEventBridgeProvider", [](Ref& ref) {
    ref.watch(sessionEventBridgeState);
    Container* c = &ref.container();
    ref.listen(layoutEditProvider, [c](const std::optional<LayoutEditState>* previous, const std::optional<LayoutEditState>& next) {
        // Only the step from an open edit to none counts. A first call without a previous value
        // and changes within an edit are ignored.
        if (previous && *previous && !next) c->read(sessionEventBridgeState)->layoutEditingEnded();
    });
    return std::monostate{};
}};

}  // namespace kesto
