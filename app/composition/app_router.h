#pragma once

// The application's routes: the route table, the redirect that keeps the user on the right side
// of the session, the shell's sections and the section events that hand a navigation to a pane
// of the workspace that already shows that section.

#include <QObject>
#include <QString>
#include <any>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/route_registry.h"
#include "core/router.h"
#include "core/shell_section.h"
#include "core/state_container.h"
#include "chat/chat_holders.h"
#include "core/section_events.h"
#include "core/workspace_layout.h"

class QWidget;

namespace kesto {

// A location to open once the user can use the app; cleared when the session signs out.
class PendingLocationNotifier : public Notifier<std::optional<QString>> {
public:
    PendingLocationNotifier() : Notifier(std::nullopt) {}
    void set(const QString& location) { setState(location); }
    void clear() { setState(std::nullopt); }
};
extern const NotifierProvider<PendingLocationNotifier> pendingLocationProvider;

// ---- sections --------------------------------------------------------------------------------

// "/chats/<id>" as the room's own path, "/chats" as home; none for a room the cache does not know;
// any other location unchanged.
std::optional<QString> normalizeChatsLocation(const QString& location, const RoomTypeLookup& roomTypeOfId,
                                              const QString& homeLocation);

// ---- the router ------------------------------------------------------------------------------

// The routing rules over one container. The redirect and the entry guard only decide; what they
// want done (a pane delivery, taking the pending location) is handed to the navigation, which
// does it once when it ends.
class AppRouting {
public:
    AppRouting(Container& container, LifeGuard guard);

    std::optional<QString> routerRedirect(const RouterContext& ctx, const RouteState& state, Navigation& nav);
    bool routerOnEnter(const RouterContext& ctx, const RouteState& current, const RouteState& next, Navigation& nav);
    // The pane's block when a navigation to the location would go to a pane instead; else none.
    std::optional<LayoutBlock> paneBlockFor(const RouterContext& ctx, const QString& location) const;
    // Hands the location to its pane after the current event when a pane takes it.
    bool routeIntoPane(const RouterContext& ctx, const QString& location, std::any extra);
    void applyPendingLocation(Router& router);
    void pendingChanged(const std::optional<QString>& next);

    // The pending location not yet taken by a navigation or a pane.
    std::optional<QString> pendingLocation(const Navigation* nav = nullptr) const;
    RefreshCounter& refreshCounter() const { return *counter_; }
    std::shared_ptr<RefreshCounter> counter() const { return counter_; }

private:
    void deliverLater(LayoutBlock block, const QString& location, std::any extra);
    void takePending(const QString& location);
    bool ready() const;
    std::optional<QString> normalized(const QString& location) const;

    Container& container_;
    LifeGuard guard_;
    std::shared_ptr<RefreshCounter> counter_ = std::make_shared<RefreshCounter>();
    QObject later_;  // the context of the deliveries after the current event: they go with this
    std::optional<QString> taken_;
};

// The router of the main window, made once per container.
extern const Provider<std::shared_ptr<Router>> routerProvider;
// The rules the router was made with.
extern const Provider<std::shared_ptr<AppRouting>> appRoutingProvider;

// Every feature's routes, handed in once per container (addFeatureRoutes in app_router.cpp).
extern const Provider<std::shared_ptr<const RouteRegistry>> appRoutesProvider;
// The route table (top routes, then the shell with its eleven branches) built from them.
std::vector<TopRoute> appRouteTable(Container& container);

}  // namespace kesto
