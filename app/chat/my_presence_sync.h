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

namespace kesto {

class ChatSession;

// When the session is signed in as the profile's user, the profile replaces the signed-in one
// (the forced-password flag stays); otherwise nothing happens.
void updateSignedInProfile(Container& container, const UserProfile& profile);

// The user's preference reload and favourites refresh (their own subsystems supply them).
using SessionAction = std::function<void(Container&)>;
extern const Provider<SessionAction> userPrefsReloadProvider;
extern const Provider<SessionAction> favoritesRefreshProvider;

class MyPresenceSync {
public:
    MyPresenceSync(Container& container, std::shared_ptr<ChatSession> session);

    // Counts profile updates, so that a refresh started before one does not overwrite it.
    int profileUpdates() const { return profileUpdates_; }
    const std::optional<QString>& ownPresence() const { return ownPresence_; }
    const std::shared_ptr<ChatSession>& session() const { return session_; }

    // After a reconnect: the profile read again, then the preferences and favourites.
    QCoro::Task<void> refreshProfileAfterReconnect();

private:
    bool isCurrent() const;

    Container* container_;
    std::weak_ptr<bool> life_;
    std::shared_ptr<ChatSession> session_;
    std::unique_ptr<QObject> context_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int profileUpdates_ = 0;
    std::optional<QString> ownPresence_;
};

extern const Provider<std::shared_ptr<MyPresenceSync>> myPresenceSyncProvider;

}  // namespace kesto
