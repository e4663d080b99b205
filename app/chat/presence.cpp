/*
 * Holds the user's own choice and a map of live values, and works out which of them to show. A
 * choice goes from setPresence to the session's realtime link and into the notifier, while events
 * from the link go into the map. The map and the carry-over both follow chatSessionProvider, so a
 * replaced session gets a fresh map and, where needed, the earlier choice. The read functions at
 * the end change nothing and try their sources in a fixed order.
 */
#include "chat/presence.h"

#include <QObject>

#include "people/org_tree.h"
#include "session/session_notifier.h"
#include "link/chat_session.h"
#include "link/realtime_client.h"
#include "store/realtime_frames.h"

namespace kesto {

MyPresenceNotifier::MyPresenceNotifier(Container& container)
    : Notifier(QStringLiteral("online")), container_(&container), life_(container.lifetime()) {}

void MyPresenceNotifier::setPresence(const QString& state) {
    // The link refuses any other value (ArgumentError "state") before anything changes.
    if (life_)
        if (const std::shared_ptr<ChatSession> session = container_->read(chatSessionProvider); session && session->realtime)
            session->realtime->setPresence(state, false);
    // Without a session the link's check does not run, so the value is tested here too; an unknown
    // word leaves the state as it was.
    if (isPresenceState(state)) setState(state);
}

const NotifierProvider<MyPresenceNotifier> myPresenceProvider{"myPresenceProvider", [](Ref& ref) {
    auto mine = std::make_shared<MyPresenceNotifier>(ref.container());
    // Listened to, not watched: the id's holder is rebuilt with every profile change.
    std::weak_ptr<MyPresenceNotifier> weak = mine;
    // A repeated notification with the same id keeps the choice, so a profile change does not undo
    // "busy"; a different id, or none, resets it.
    ref.listen(currentUserIdProvider, [weak](const std::optional<QString>* previous, const std::optional<QString>& next) {
        if (auto m = weak.lock(); m && (!previous || *previous != next)) m->adoptChosen(QStringLiteral("online"));
    });
    return mine;
}};

void PresenceMapNotifier::put(const QString& userId, const QString& presence) {
    PresenceMap next = state();
    next[userId] = presence;
    setState(std::move(next));
}

const NotifierProvider<PresenceMapNotifier> presenceMapProvider{"presenceMapProvider", [](Ref& ref) {
    auto map = std::make_shared<PresenceMapNotifier>();
    const std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    if (!session || !session->realtime) return map;
    // Both connections hang on this object. onDispose drops the last reference, which deletes it
    // and so disconnects them when the session changes.
    auto context = std::make_shared<QObject>();
    std::weak_ptr<PresenceMapNotifier> weak = map;
    Container* c = &ref.container();
    LifeGuard guard = ref.guard();
    QObject::connect(session->realtime.get(), &RealtimeClient::presenceEvents, context.get(), [weak](const PresenceEvent& e) {
        if (auto m = weak.lock()) m->put(e.userId, e.presence);
    });
    QObject::connect(session->realtime.get(), &RealtimeClient::statusChanged, context.get(),
                     [weak, c, guard](RealtimeLinkState status) {
                         if (status != RealtimeLinkState::online) return;
                         if (auto m = weak.lock()) m->clear();
                         if (guard) c->invalidate(orgTreeProvider);
                     });
    ref.onDispose([context]() mutable { context.reset(); });
    return map;
}};

const BackgroundHolder presenceCarryOverProvider{"presenceCarryOverProvider", [](Ref& ref) {
    Container* c = &ref.container();
    ref.listen(chatSessionProvider, [c](const std::shared_ptr<ChatSession>* previous, const std::shared_ptr<ChatSession>& next) {
        // A first notification, a sign-out, a session without a link and an unchanged session pass
        // nothing on.
        if (!previous || !next || !next->realtime || *previous == next) return;
        const QString chosen = c->read(myPresenceProvider);
        if (chosen != QLatin1String("online")) next->realtime->setPresence(chosen, false);
    });
    return std::monostate{};
}};

QString watchUserPresence(Container& container, const QString& userId, const QString& stored) {
    return watchUserPresence(container.read(presenceMapProvider), userId, stored);
}

QString watchUserPresence(const PresenceMap& map, const QString& userId, const QString& stored) {
    const auto it = map.find(userId);
    return it == map.end() ? stored : it->second;
}

// With the choice "busy" the answer is "busy" whatever the map says. With "online" chosen and
// "away" in the map it is "away"; without an entry the tree is asked, then the account.
QString currentUserPresence(Container& container) {
    const std::shared_ptr<ChatSession> session = container.read(chatSessionProvider);
    if (!session) return QStringLiteral("offline");
    const QString chosen = container.read(myPresenceProvider);
    if (chosen != QLatin1String("online")) return chosen;
    const QString& me = session->account.id;
    const PresenceMap& map = container.read(presenceMapProvider);
    if (const auto it = map.find(me); it != map.end()) return it->second;
    const AsyncValue<OrgTree>& tree = container.read(orgTreeProvider);
    if (tree.value)
        if (auto inTree = findMemberPresence(*tree.value, me)) return *inTree;
    return session->account.presence;
}

}  // namespace kesto
