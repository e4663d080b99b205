#pragma once

// The user's own chosen presence and everyone's live presence. A choice goes to the realtime
// link, which sends it and sends it again after every reconnection; the server's "presence"
// events fill a map that avatars and labels read.

#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "core/state_container.h"

namespace kesto {

class ChatSession;

// "online", "away" or "busy"; "online" again for every new signed-in user.
class MyPresenceNotifier : public Notifier<QString> {
public:
    explicit MyPresenceNotifier(Container& container);
    // Sets the state and, with a chat session, hands it to its link as a manual choice.
    void setPresence(const QString& state);
    // What another device chose (nothing is sent back); "online" again for a new user.
    void adoptChosen(const QString& state) { setState(state); }

private:
    Container* container_;
    LifeGuard life_;
};
extern const NotifierProvider<MyPresenceNotifier> myPresenceProvider;

using PresenceMap = std::map<QString, QString>;
// User id -> presence from the current session's events; emptied each time the link comes
// online (the organisation tree is read again then).
class PresenceMapNotifier : public Notifier<PresenceMap> {
public:
    PresenceMapNotifier() : Notifier({}) {}
    void put(const QString& userId, const QString& presence);
    void clear() { setState({}); }
};
extern const NotifierProvider<PresenceMapNotifier> presenceMapProvider;

// Passes a choice other than "online" on to the link of the next session of the same user.
extern const BackgroundHolder presenceCarryOverProvider;

// The live presence of a user: the map's entry, else the stored one.
QString watchUserPresence(Container& container, const QString& userId, const QString& stored);
QString watchUserPresence(const PresenceMap& map, const QString& userId, const QString& stored);
// What my own presence shows: my choice unless it is "online", then my live presence (map,
// organisation tree, profile); "offline" without a session.
QString currentUserPresence(Container& container);

}  // namespace kesto
