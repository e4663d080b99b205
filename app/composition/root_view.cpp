/*
 * Builds what the main window and the pop-out chat windows show. AppRoot nests the shared router's
 * view in a chain of wrapper widgets and, through its subscriptions, keeps a set of background
 * holders running. One of these, popOutHostProvider, follows the chat window registry and puts a
 * PopOutChatApp with a private router into each open window. A link that leaves the room travels
 * the other way: the pop-out sends the location to the main router and has the registry close its
 * window.
 */
#include "composition/root_view.h"

#include <QTimer>
#include <QVBoxLayout>

#include "composition/app_router.h"
#include "core/bind.h"
#include "session/root_wrappers.h"
#include "core/router.h"
#include "frame_model/badge_counts.h"
#include "calendar/calendar_holders.h"
#include "chat/arrival_preview.h"
#include "chat/chat_holders.h"
#include "chat/session_event_bridge.h"
#include "link/chat_session.h"
#include "platform/chat_window.h"
#include "platform/chat_window_registry.h"
#include "platform/chat_window_scope.h"
#include "platform/desktop_holders.h"
#include "platform/window_backdrop.h"
#include "desktop/window_controller.h"
#include "core/async.h"
#include "core/route_registry.h"
#include "composition/desktop_shell.h"
#include "settings_model/appearance_settings.h"
#include "settings_model/user_prefs.h"
#include "session/session_notifier.h"
#include "ui/focus_ring.h"
#include "ui/focus_wrap.h"
#include "ui/panes.h"
#include "ui/theme.h"
#include "ui/toast.h"
#include "update/auto_update.h"
#include "update/update_prompt.h"

namespace kesto {

namespace {
const QString kDefaultTitle = QStringLiteral("KESTO v2");

// The layout makes the child a child of the host, which then deletes it. The host must not have a
// layout yet, as a widget takes just one.
void fill(QWidget* host, QWidget* child) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}

// The listener ignores its values; it is there for the subscription alone. The caller has to store
// the result, since the holder is kept alive by it.
template <class H>
Subscription keepAlive(Container& c, const H& holder) {
    return c.listen(holder, [](const auto*, const auto&) {});
}
}  // namespace

AppRoot::AppRoot(Container& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("app-root"));
    router_ = container.read(routerProvider);

    // Each works by itself once created; listening keeps it alive while the root exists.
    subscriptions_.push_back(keepAlive(container, sessionEventBridgeProvider));
    subscriptions_.push_back(keepAlive(container, viewingRoomReporterProvider));
    subscriptions_.push_back(keepAlive(container, windowThemeSyncProvider));
    subscriptions_.push_back(keepAlive(container, messageArrivalProvider));
    subscriptions_.push_back(keepAlive(container, calendarSessionRefresher));
    subscriptions_.push_back(keepAlive(container, userPrefsProvider));
    subscriptions_.push_back(keepAlive(container, badgeCountsProvider));
    // The update prompt activates automatic updates once it is on screen.
    subscriptions_.push_back(keepAlive(container, autoUpdateControllerProvider));
    subscriptions_.push_back(keepAlive(container, popOutHostProvider));

    title_ = container.read(windowTitleProvider);
    setWindowTitle(title_);

    // The theme in force follows the brightness; a change animates over motionDuration().
    ThemeController::instance().setBrightness(container.read(brightnessProvider), false);
    bindView(this, container, brightnessProvider, [](const Brightness& b) { ThemeController::instance().setBrightness(b, true); });

    // From the innermost to the outermost; the views are made once and keep their state.
    QWidget* routed = router_->view();
    auto* arrival = new AppOverlayRoot(container, routed);
    auto* toasts = new ToastPlacementScope(arrival, nullptr, container.read(clockProvider));
    auto* update = new UpdatePromptOverlay(container, router_.get(), toasts);
    auto* lock = new AppLockGate(router_.get(), update);
    lock->bindLock(container);
    auto* tab = new TabGate(lock);
    tab->bind(container);
    auto* phone = new PhoneTouchTargets(tab);
    auto* plain = new PlainRootWrapper(phone);
    auto* opener = new NotificationRouteOpener(plain);
    auto* actions = new FocusWrapAround(opener);
    auto* ring = new FocusRingOverlay(actions);  // an overlay over everything below
    // Wraps actions, not ring: the ring is an overlay laid on actions and takes no part in the
    // nesting, though it is listed in chain_. Adding bars_ to the layout brings in the rest as its
    // descendants.
    bars_ = new SystemBarsAnnotation(actions);
    chain_ = {bars_, ring, actions, opener, plain, phone, tab, lock, update, toasts, arrival};
    fill(this, bars_);

    // Only the signed-in flag matters here: other session changes do not touch the root.
    auto selectSignedIn = [this](const SessionState& s) {
        const bool in = std::holds_alternative<SessionSignedIn>(s);
        // A signed-in session replaced by another signed-in one, such as after a profile change,
        // stops here. As the flag starts false, a first signed-out state does not reach bars_
        // either.
        if (in == signedIn_) return;
        signedIn_ = in;
        bars_->setSignedIn(in);
    };
    bindView(this, container, sessionProvider, selectSignedIn);
}

AppRoot::~AppRoot() {
    // Listening ends before the widgets are taken apart, so no holder is kept running by a root
    // that is going away.
    subscriptions_.clear();
    // The router lives as long as the container: it keeps its view for the next root.
    if (QWidget* view = router_->view()) {
        view->hide();
        view->setParent(nullptr);
    }
}

QColor AppRoot::applicationColor() const {
    return container_.read(brightnessProvider) == Brightness::dark ? AppPalette::dark().surface : AppPalette::light().surface;
}

void AppRoot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A title set on a child widget does not reach the window frame. The constructor may run
    // before the root is placed in its window, so the title is passed on when the root is shown.
    if (window() != this) window()->setWindowTitle(title_);
}

// The parent matters already during construction: window() finds the ChatWindow through it when
// the route builds its page and asks for the backdrop. The route callbacks hold a QPointer and a
// copy of the key.
PopOutChatApp::PopOutChatApp(Container& container, QString roomKey, QWidget* parent)
    : QWidget(parent), container_(container), key_(std::move(roomKey)) {
    setObjectName(QStringLiteral("pop-out-chat-app"));
    setWindowTitle(kDefaultTitle);
    std::shared_ptr<const RouteRegistry> routes = container.read(appRoutesProvider);
    const QString key = key_;
    QPointer<PopOutChatApp> self = this;
    RouterConfig config;
    config.routes.emplace_back(RouteDef{QStringLiteral("/room"), [self, key, routes](const RouteState&) -> QWidget* {
                                            auto* layer = new WindowBackdropLayer(routes->makePopOutPage(key));
                                            // The window's own backdrop; the gradient outside a pop-out window.
                                            if (auto* w = self ? qobject_cast<ChatWindow*>(self->window()) : nullptr)
                                                layer->setBackdrop(w->backdrop());
                                            return layer;
                                        }, {}});
    // This window shows its room only: every other location goes to the main window.
    config.redirect = [self](const RouterContext&, const RouteState& state, Navigation& navigation) -> std::optional<QString> {
        if (state.fullPath == QStringLiteral("/room")) return std::nullopt;
        const QString location = state.location;
        navigation.whenDone([self, location] {
            if (self) self->handOff(location);
        });
        return QStringLiteral("/room");
    };
    config.initialLocation = QStringLiteral("/room");
    router_ = std::make_unique<Router>(std::move(config));
    auto* toasts = new ToastPlacementScope(router_->view(), nullptr, container.read(clockProvider));
    new FocusRingOverlay(toasts);
    fill(this, toasts);

    // A draft has no entry in the room list to take a title from, so nothing is bound and stored_
    // stays empty; the window keeps the title it was opened with.
    if (!isDraftRoomId(key_))
        bindViewAll(this, [this] { retitle(); }, on(container, chatSessionActiveProvider), on(container, roomListProvider),
                    on(container, sessionProvider));
}

// Defined here because the header only declares Router, and destroying the unique_ptr needs the
// complete type.
PopOutChatApp::~PopOutChatApp() = default;

QString PopOutChatApp::title() const { return stored_.value_or(kDefaultTitle); }

// Runs on changes of the active chat session, the room list or the user session, and looks the
// room up again each time. If the session is inactive or the room is not in the list, the last
// title stays. Without a signed-in user the title is made with no account.
void PopOutChatApp::retitle() {
    const AsyncValue<RoomList>& rooms = container_.read(roomListProvider);
    const RoomWithMembers* room = nullptr;
    if (rooms.value)
        for (const RoomWithMembers& r : *rooms.value)
            if (r.room.id == key_) {
                room = &r;
                break;
            }
    if (!container_.read(chatSessionActiveProvider) || !room) return;
    std::optional<UserProfile> account;
    if (const auto* in = std::get_if<SessionSignedIn>(&container_.read(sessionProvider))) account = in->user;
    const QString next = chatWindowTitleFor(*room, account);
    // Most runs change nothing about the title and end here. An empty stored_ differs from any
    // string, so the first title always goes through.
    if (next == stored_) return;
    stored_ = next;
    // After the frame, on the window this app sits in.
    QTimer::singleShot(0, this, [this] {
        if (!stored_) return;
        if (auto* w = qobject_cast<ChatWindow*>(window())) w->setTitle(*stored_);
        else window()->setWindowTitle(*stored_);
    });
}

void PopOutChatApp::handOff(const QString& location) {
    // The first location wins; further ones are ignored while the window is on its way out.
    if (std::exchange(handedOff_, true)) return;
    QPointer<PopOutChatApp> self = this;
    // Queued, so the navigation that led here has unwound before the window holding this app and
    // its router is closed.
    QMetaObject::invokeMethod(
        this,
        [self, location] {
            if (!self) return;
            Container& c = self->container_;
            // Showing the main window is started but not awaited; the router moves on at once, and
            // also when there is no window controller. The close comes last because this app sits
            // in the window it closes.
            if (std::shared_ptr<WindowController> main = c.read(windowControllerProvider))
                runDetached(main->show(), QStringLiteral("대화창에서 주 창 열기"));
            c.read(routerProvider)->go(location);
            c.read(chatWindowRegistryProvider.notifier()).close(self->key_);
        },
        Qt::QueuedConnection);
}

namespace {

// The app a window holds now, if any.
PopOutChatApp* appOf(ChatWindow* window) { return window->findChild<PopOutChatApp*>(QString(), Qt::FindDirectChildrenOnly); }

// Gets the whole list on each registry change, so it must leave finished windows alone: an app
// whose key still matches keeps its page and state. If a draft's entry now carries a room id, the
// keys differ and the app is replaced in the same window.
void fillPopOutWindows(Container& c, const std::vector<ChatWindowEntry>& entries) {
    for (const ChatWindowEntry& e : entries) {
        ChatWindow* window = e.window.data();
        if (!window || window->closing()) continue;
        PopOutChatApp* app = appOf(window);
        if (app && app->roomKey() == e.roomKey) continue;
        // Deleted at once, not later, so the window never holds two apps and appOf cannot find the
        // old one; deleting null does nothing. The old app also leaves the layout, which is then
        // used again.
        delete app;
        auto* layout = qobject_cast<QVBoxLayout*>(window->layout());
        if (!layout) {
            layout = new QVBoxLayout(window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        layout->addWidget(new PopOutChatApp(c, e.roomKey, window));
        // Files dropped anywhere on the window go to its room, as if dropped on the room view.
        QPointer<ChatWindow> self = window;
        // The scope is searched for when files are dropped, so the handler serves whichever app
        // the window holds by then. With no scope in the window the drop does nothing.
        window->setDropHandler([self](const QStringList& paths) {
            if (!self) return;
            if (auto* scope = self->findChild<ChatWindowScope*>()) scope->dropPaths(paths);
        });
    }
}

}  // namespace

// Runs as long as something listens to it, which AppRoot does. The listener gets the container
// itself because each new PopOutChatApp is built with it.
const BackgroundHolder popOutHostProvider{"popOutHostProvider", [](Ref& ref) {
    Container* c = &ref.container();
    // At once, so a new window is never shown empty.
    ref.listen(
        chatWindowRegistryProvider,
        [c](const std::vector<ChatWindowEntry>*, const std::vector<ChatWindowEntry>& entries) { fillPopOutWindows(*c, entries); },
        true);
    return std::monostate{};
}};

// Must go on returning an AppRoot: mountRootView casts the pointer back with static_cast to reach
// the router. It has no parent, so the caller has to place or show it.
QWidget* makeRootView(Container& container) { return new AppRoot(container); }

}  // namespace kesto
