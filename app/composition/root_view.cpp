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
#include "platform/desktop_holders.h"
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

void fill(QWidget* host, QWidget* child) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}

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
    bars_ = new SystemBarsAnnotation(actions);
    chain_ = {bars_, ring, actions, opener, plain, phone, tab, lock, update, toasts, arrival};
    fill(this, bars_);

    // Only the signed-in flag matters here: other session changes do not touch the root.
    auto selectSignedIn = [this](const SessionState& s) {
        const bool in = std::holds_alternative<SessionSignedIn>(s);
        if (in == signedIn_) return;
        signedIn_ = in;
        bars_->setSignedIn(in);
    };
    bindView(this, container, sessionProvider, selectSignedIn);
}

AppRoot::~AppRoot() {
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
    if (window() != this) window()->setWindowTitle(title_);
}

PopOutRoot::PopOutRoot(Container& container, QString windowKey, QWidget* parent)
    : QWidget(parent), container_(container), key_(std::move(windowKey)), shownKey_(key_) {
    setObjectName(QStringLiteral("pop-out-root"));
    setWindowTitle(kDefaultTitle);
    RouterConfig config;
    const QString key = key_;
    std::shared_ptr<const RouteRegistry> routes = container.read(appRoutesProvider);
    config.routes.emplace_back(RouteDef{QStringLiteral("/room"), [this, key, routes](const RouteState&) {
                                            shownKey_ = key;
                                            return routes->makePopOutPage(key);
                                        }, {}});
    // The room paths the main window routes show that room in this window: a draft window goes
    // to the room it made, and a room shown in its normal route stays in its window.
    for (const QString& path : {QStringLiteral("/chats/:roomId"), QStringLiteral("/dm/:roomId"), QStringLiteral("/groups/:roomId")})
        config.routes.emplace_back(RouteDef{path, [this, routes](const RouteState& s) {
                                                shownKey_ = s.param(QStringLiteral("roomId"));
                                                QTimer::singleShot(0, this, [this] { rebuild(); });
                                                return routes->makePopOutPage(shownKey_);
                                            }, {}});
    config.initialLocation = QStringLiteral("/room");
    router_ = std::make_unique<Router>(std::move(config));
    auto* toasts = new ToastPlacementScope(router_->view(), nullptr, container.read(clockProvider));
    new FocusRingOverlay(toasts);
    fill(this, toasts);

    bindViewAll(this, [this] { rebuild(); }, on(container, chatSessionActiveProvider), on(container, roomListProvider),
            on(container, sessionProvider));
}

PopOutRoot::~PopOutRoot() = default;

QString PopOutRoot::title() const { return stored_.value_or(kDefaultTitle); }

void PopOutRoot::rebuild() {
    const AsyncValue<RoomList>& rooms = container_.read(roomListProvider);
    const RoomWithMembers* room = nullptr;
    if (rooms.value)
        for (const RoomWithMembers& r : *rooms.value)
            if (r.room.id == shownKey_) {
                room = &r;
                break;
            }
    if (!container_.read(chatSessionActiveProvider) || !room) return;
    std::optional<UserProfile> account;
    if (const auto* in = std::get_if<SessionSignedIn>(&container_.read(sessionProvider))) account = in->user;
    const QString next = chatWindowTitleFor(*room, account);
    if (next == stored_) return;
    stored_ = next;
    // The native window of this view takes the title after the current event.
    QTimer::singleShot(0, this, [this] {
        if (stored_) window()->setWindowTitle(*stored_);
    });
}

QWidget* makeRootView(Container& container) { return new AppRoot(container); }

QWidget* makePopOutRootView(Container& container, const QString& windowKey) {
    return new PopOutRoot(container, windowKey);
}

}  // namespace kesto
