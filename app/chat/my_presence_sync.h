#pragma once

// Follows the current chat session's realtime events that concern the signed-in user: their
// own profile and presence, their synced preferences and favourites, and what to refresh after
// the link reconnects.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/person.h"
#include "core/state_container.h"
#include "session/profile_refresh.h"

namespace kesto {

class ChatSession;

// The user's preference reload and favourites refresh (their own subsystems supply them).
using SessionAction = std::function<void(Container&)>;
extern const Provider<SessionAction> userPrefsReloadProvider;
extern const Provider<SessionAction> favoritesRefreshProvider;

class MyPresenceSync {
public:
    MyPresenceSync(Container& container, std::shared_ptr<ChatSession> session);

    // Profile updates counted (events and refreshes), so that an older refresh never wins.
    int profileUpdates() const { return refresher_ ? refresher_->updates() : 0; }
    const std::optional<QString>& ownPresence() const { return ownPresence_; }
    const std::shared_ptr<ChatSession>& session() const { return session_; }

private:
    bool isCurrent() const;
    QCoro::Task<void> afterReconnect();

    Container* container_;
    LifeGuard life_;  // the container's
    std::shared_ptr<ChatSession> session_;
    std::shared_ptr<ProfileRefresher> refresher_;
    std::unique_ptr<QObject> context_;
    std::optional<QString> ownPresence_;
};

// The follower of the current chat session; `myPresenceSyncProvider` (kept alive by the root
// view) watches it, so that a new session gets a new follower at once.
extern const Provider<std::shared_ptr<MyPresenceSync>> myPresenceSyncState;
// The presence reporter of the signed-in user; the root view keeps it alive.
extern const BackgroundHolder myPresenceSyncProvider;

}  // namespace kesto
