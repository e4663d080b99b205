/*
 * Builds the main window's router and decides where a navigation ends, from the session, a pending
 * location and the workspace layout on display. The redirect and entry hooks queue their effects
 * on the navigation, and pane deliveries and the clearing of the pending location then run from a
 * zero timer. Changes of session, readiness or pending location come in through listeners, which
 * either offer the location to a pane or bump the refresh counter so that the redirect runs again.
 * A note on the navigation and the taken_ field keep one pending location from being handled
 * twice.
 */
#include "composition/app_router.h"

#include <QTimer>
#include <QUrl>
#include <variant>

#include "approvals/approvals_routes.h"
#include "calendar/calendar_routes.h"
#include "chat/chat_routes.h"
#include "frame/frame_routes.h"
#include "frame_model/saved_layouts.h"
#include "home/home_routes.h"
#include "mail/mail_routes.h"
#include "notices/notices_routes.h"
#include "people/screens/people_routes.h"
#include "settings/settings_routes.h"
#include "session/session_notifier.h"
#include "session/session_routes.h"
#include "ui/window_size_watch.h"

namespace kesto {

namespace {
const QString& kRestoring = kRestoringLocation;
const QString& kLogin = kLoginLocation;
const QString& kChangePassword = kChangePasswordLocation;
// The note under this key holds the location itself rather than a flag, so a different location
// set during the same navigation still counts as pending.
const QString kPendingTaken = QStringLiteral("pendingTaken");

// While this is false the entry guard lets every navigation through, and the session rules in
// routerRedirect decide instead.
bool signedInReady(const SessionState& s) {
    const auto* in = std::get_if<SessionSignedIn>(&s);
    return in && !in->mustChangePassword;
}
}  // namespace


const NotifierProvider<PendingLocationNotifier> pendingLocationProvider{"pendingLocationProvider", [](Ref& ref) {
    auto n = std::make_shared<PendingLocationNotifier>();
    std::weak_ptr<PendingLocationNotifier> weak = n;
    ref.listen(sessionProvider, [weak](const SessionState* prev, const SessionState& next) {
        // Only the step from signed in to signed out clears. A location set while restoring or
        // signed out survives, so it can be opened after login.
        if (prev && std::holds_alternative<SessionSignedIn>(*prev) && std::holds_alternative<SessionSignedOut>(next))
            if (auto self = weak.lock()) self->clear();
    });
    return n;
}};

// ---- sections --------------------------------------------------------------------------------

std::optional<QString> normalizeChatsLocation(const QString& location, const RoomTypeLookup& roomTypeOfId,
                                              const QString& homeLocation) {
    // There are three outcomes: the location itself when it is not under "chats", a replacement
    // path, or none when the room's kind is unknown. Callers must keep none apart from unchanged.
    const QStringList segs = locationSegments(location);
    if (segs.isEmpty() || segs.first() != QLatin1String("chats")) return location;
    if (segs.size() == 1) return homeLocation;
    const QString& roomId = segs.at(1);
    // An empty lookup function counts as an unknown room.
    const std::optional<RoomKind> kind = roomTypeOfId ? roomTypeOfId(roomId) : std::nullopt;
    if (!kind) return std::nullopt;
    // Further segments and the query are dropped.
    return roomRoutePath(roomId, *kind == RoomKind::direct ? QStringLiteral("direct") : QStringLiteral("group"));
}

// ---- rules -----------------------------------------------------------------------------------

AppRouting::AppRouting(Container& container, LifeGuard guard) : container_(container), guard_(std::move(guard)) {}

bool AppRouting::ready() const { return container_.read(sessionReadyProvider); }

// Room kinds and the home location are read on each call, so a room that gives none now can give a
// path once its kind is known.
std::optional<QString> AppRouting::normalized(const QString& location) const {
    return normalizeChatsLocation(location, container_.read(roomTypeOfIdProvider), container_.read(homeLocationProvider));
}

// Two marks hide a location already handled. The note covers further redirect passes of the same
// navigation, and taken_ covers the time from its end until the timer clears the holder. Calls
// from outside a navigation pass no nav and check taken_ alone.
std::optional<QString> AppRouting::pendingLocation(const Navigation* nav) const {
    const std::optional<QString>& p = container_.read(pendingLocationProvider);
    if (!p || taken_ == p) return std::nullopt;
    if (nav && nav->notes.contains(kPendingTaken) && nav->notes.value(kPendingTaken).toString() == *p) return std::nullopt;
    return p;
}

std::optional<QString> AppRouting::routerRedirect(const RouterContext& ctx, const RouteState& state, Navigation& nav) {
    const QString& loc = state.location;
    const SessionState& session = container_.read(sessionProvider);
    // Each session rule returns none when the location is already the wanted one; otherwise the
    // redirect would keep sending the router to where it is.
    if (std::holds_alternative<SessionRestoring>(session)) return loc == kRestoring ? std::nullopt : std::optional(kRestoring);
    if (std::holds_alternative<SessionSignedOut>(session)) return loc == kLogin ? std::nullopt : std::optional(kLogin);
    const auto* in = std::get_if<SessionSignedIn>(&session);
    if (!in) return std::nullopt;
    if (in->mustChangePassword) return loc == kChangePassword ? std::nullopt : std::optional(kChangePassword);

    // Until the session is ready the pending location stays untouched, and the rules below apply
    // to the current location.
    if (const std::optional<QString> pending = pendingLocation(&nav); pending && ready()) {
        // A room of unknown kind keeps its "/chats/..." form as the target.
        const QString target = normalized(*pending).value_or(*pending);
        const std::optional<LayoutBlock> block = paneBlockFor(ctx, target);
        // Example: with "/mail/7" pending at "/" and no pane for it, this pass returns "/mail/7".
        // The next pass finds loc equal to the target and goes on to mark it taken.
        if (loc != target && !block) return target;
        // Taken, by its pane or by this very location: later passes of this navigation skip it,
        // and the delivery and the clearing happen once, when the navigation ends.
        nav.notes.insert(kPendingTaken, *pending);
        if (block) nav.whenDone([this, b = *block, target] { deliverLater(b, target, {}); });
        nav.whenDone([this, p = *pending] { takePending(p); });
    }
    // Signed-in users have no business on these three pages. The check comes after the pending
    // location, so that one wins over home when no pane takes it.
    if (loc == kLogin || loc == kChangePassword || loc == kRestoring) return container_.read(homeLocationProvider);
    const std::optional<QString> n = normalized(loc);
    if (!n || *n == loc) return std::nullopt;
    return n;
}

bool AppRouting::routerOnEnter(const RouterContext& ctx, const RouteState&, const RouteState& next, Navigation& nav) {
    if (!signedInReady(container_.read(sessionProvider))) return true;
    const std::optional<LayoutBlock> block = paneBlockFor(ctx, next.location);
    if (!block) return true;
    // The location and its extra are copied, because the callback runs after this call has
    // returned.
    nav.whenDone([this, b = *block, loc = next.location, extra = next.extra] { deliverLater(b, loc, extra); });
    return false;  // the pane takes it
}

std::optional<LayoutBlock> AppRouting::paneBlockFor(const RouterContext& ctx, const QString& location) const {
    const std::optional<LayoutBlock> block = badgeSectionOfPath(container_.read(displayedLayoutProvider).root, location);
    if (!block) return std::nullopt;
    // An unknown width is treated like a phone: no pane takes the location and the router
    // navigates normally.
    if (!ctx.windowWidth || isPhoneWidth(*ctx.windowWidth)) return std::nullopt;
    // A router without a match yet, or one already at this location, also keeps the navigation for
    // itself.
    if (!ctx.router || !ctx.router->hasMatch() || ctx.router->location() == location) return std::nullopt;
    return block;
}

// True means that a pane takes the location and the caller must not navigate as well; the delivery
// itself happens later.
bool AppRouting::routeIntoPane(const RouterContext& ctx, const QString& location, std::any extra) {
    const std::optional<LayoutBlock> block = paneBlockFor(ctx, location);
    if (!block) return false;
    deliverLater(*block, location, std::move(extra));
    return true;
}

void AppRouting::deliverLater(LayoutBlock block, const QString& location, std::any extra) {
    // later_ is the timer's context, so destroying this object cancels the call. The check inside
    // covers a container that went first.
    QTimer::singleShot(0, &later_, [this, block, location, extra = std::move(extra)] {
        if (!guard_.alive() || container_.disposed()) return;
        container_.read(sectionEventsProvider.notifier()).put(block, location, extra);
    });
}

// The mark is set at once while the holder is cleared after the current event; in between,
// pendingLocation already reports none.
void AppRouting::takePending(const QString& location) {
    taken_ = location;
    QTimer::singleShot(0, &later_, [this, location] {
        if (!guard_.alive() || container_.disposed()) return;
        // A location set again in the meantime is a new request; leave it.
        auto& pending = container_.read(pendingLocationProvider.notifier());
        if (pending.state() == location) pending.clear();
    });
}

// Clearing the holder arrives here as none, which differs from the mark and resets it, so the same
// location can be requested again later.
void AppRouting::pendingChanged(const std::optional<QString>& next) {
    if (next != taken_) taken_.reset();
}

void AppRouting::applyPendingLocation(Router& router) {
    const std::optional<QString> pending = pendingLocation();
    if (!pending) return;
    if (router.hasContext() && ready()) {
        const QString target = normalized(*pending).value_or(*pending);
        // A pane is tried first, because it can take the location without any navigation of the
        // router.
        if (routeIntoPane(router.context(), target, {})) {
            takePending(*pending);
            return;
        }
    }
    counter_->increment();  // the redirect then sends the user there
}

const Provider<std::shared_ptr<AppRouting>> appRoutingProvider{"appRoutingProvider", [](Ref& ref) {
    return std::make_shared<AppRouting>(ref.container(), ref.guard());
}};

const Provider<std::shared_ptr<Router>> routerProvider{"routerProvider", [](Ref& ref) {
    Container& c = ref.container();
    const std::shared_ptr<AppRouting> routing = ref.read(appRoutingProvider);
    // The router's hooks and the listeners hold the rules weakly. If the rules are gone, the
    // redirect changes nothing and the entry guard lets the navigation pass.
    std::weak_ptr<AppRouting> rules = routing;
    RouterConfig config;
    config.routes = appRouteTable(c);
    config.initialLocation = ref.read(homeLocationProvider);
    config.redirect = [rules](const RouterContext& ctx, const RouteState& st, Navigation& nav) -> std::optional<QString> {
        auto r = rules.lock();
        return r ? r->routerRedirect(ctx, st, nav) : std::nullopt;
    };
    config.onEnter = [rules](const RouterContext& ctx, const RouteState& cur, const RouteState& next, Navigation& nav) {
        auto r = rules.lock();
        return r ? r->routerOnEnter(ctx, cur, next, nav) : true;
    };
    config.refresh = routing->counter();
    auto router = std::make_shared<Router>(std::move(config));
    std::weak_ptr<Router> weak = router;
    ref.read(shellRouterHookProvider)->install(weak);  // the screens' navigateInShell goes through it
    // Holders below the route table follow the location through its own holder.
    ref.read(mainLocationProvider.notifier()).set(router->location());
    // The connection reports changes from here on, which is why the starting location is set by
    // hand first. The guard drops a signal that comes after the container went.
    QObject::connect(router.get(), &Router::locationChanged, router.get(), [c = &ref.container(), guard = ref.guard()](const QString& l) {
        if (guard) c->read(mainLocationProvider.notifier()).set(l);
    });
    ref.listen(sessionProvider, [rules](const SessionState*, const SessionState&) {
        if (auto r = rules.lock()) r->refreshCounter().increment();
    });
    ref.listen(pendingLocationProvider, [rules, weak](const std::optional<QString>*, const std::optional<QString>& next) {
        auto r = rules.lock();
        if (!r) return;
        // Runs for the clearing in takePending too: the mark is reset, and applyPendingLocation
        // then finds nothing to do.
        r->pendingChanged(next);
        if (auto rt = weak.lock()) r->applyPendingLocation(*rt);
    });
    // A location set before the session was ready has been waiting, and this change is its next
    // chance to be opened.
    ref.listen(sessionReadyProvider, [rules, weak](const bool*, const bool&) {
        auto r = rules.lock();
        auto rt = weak.lock();
        if (r && rt) r->applyPendingLocation(*rt);
    });
    return router;
}};

// ---- the table -------------------------------------------------------------------------------

namespace {
// Every feature hands its routes in here; a new feature folder adds its line.
void addFeatureRoutes(RouteRegistry& routes, Container& container) {
    addFrameRoutes(routes, container);
    addSessionRoutes(routes, container);
    addChatRoutes(routes, container);
    addMailRoutes(routes, container);
    addCalendarRoutes(routes, container);
    addApprovalsRoutes(routes, container);
    addNoticesRoutes(routes, container);
    addPeopleRoutes(routes, container);
    addSettingsRoutes(routes, container);
    addHomeRoutes(routes, container);
}
}  // namespace

const Provider<std::shared_ptr<const RouteRegistry>> appRoutesProvider{"appRoutesProvider", [](Ref& ref) {
    auto routes = std::make_shared<RouteRegistry>();
    addFeatureRoutes(*routes, ref.container());
    // The registry is filled before it becomes const, and moving the pointer leaves no writable
    // handle behind, so its users share one read-only table.
    std::shared_ptr<const RouteRegistry> done = std::move(routes);
    // The frame builds the sections' list panes, phone list pages and pieces from it.
    ref.read(routeRegistryProvider.notifier()).set(done);
    return done;
}};

std::vector<TopRoute> appRouteTable(Container& container) { return container.read(appRoutesProvider)->table(); }

}  // namespace kesto
