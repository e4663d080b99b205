#pragma once

// Applies the current chat session's realtime events that concern the signed-in user: their
// own profile, their synced preferences (reloaded only once no layout is being edited), their
// favourites, a presence chosen on another device, and what to refresh after the link
// reconnects. One bridge per session; the holder keeps the current one for the whole run.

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

class SessionEventBridge : public std::enable_shared_from_this<SessionEventBridge> {
public:
    SessionEventBridge(Container& container, std::shared_ptr<ChatSession> session);
    // Subscribes to the session's link (after construction, so the handlers can hold it).
    void start();

    // Profile updates counted (events and refreshes), so that an older refresh never wins.
    int profileUpdates() const { return refresher_ ? refresher_->updates() : 0; }
    const std::shared_ptr<ChatSession>& session() const { return session_; }
    bool reloadPending() const { return reloadPending_; }

    // The synced preferences are read again, or, while a layout is edited, once editing ends.
    void reloadPreferences();
    // The layout editor closed: a reload that waited runs now.
    void layoutEditingEnded();

private:
    bool isCurrent() const;
    QCoro::Task<void> afterReconnect();

    Container* container_;
    LifeGuard life_;  // the container's
    std::shared_ptr<ChatSession> session_;
    std::shared_ptr<ProfileRefresher> refresher_;
    std::unique_ptr<QObject> context_;
    bool reloadPending_ = false;
};

// The bridge of the current chat session (none without one).
extern const Provider<std::shared_ptr<SessionEventBridge>> sessionEventBridgeState;
// Keeps the current bridge and follows the layout editor; the root view keeps it alive.
extern const BackgroundHolder sessionEventBridgeProvider;

}  // namespace kesto
