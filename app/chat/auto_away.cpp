/*
 * Turns idle changes from two separate watchers into a user-present flag and into automatic
 * presence messages. In both providers the dispose callback holds the watcher, which keeps it
 * alive until disposal stops it. The callbacks use a raw container pointer, so they check the
 * guard before touching it.
 */
#include "chat/auto_away.h"

#include "chat/presence.h"
#include "platform/idle_watcher.h"
#include "session/session_notifier.h"
#include "link/chat_session.h"
#include "link/realtime_client.h"

namespace kesto {

AutoAwayController::AutoAwayController(IdleWatcher& watcher, Send send)
    : send_(std::move(send)), context_(std::make_unique<QObject>()) {
    // The context object is the connection's receiver, so destroying the controller also
    // disconnects this lambda, which captures a bare pointer to it.
    QObject::connect(&watcher, &IdleWatcher::idleChanged, context_.get(), [this](bool idle) { onIdle(idle); });
}

AutoAwayController::~AutoAwayController() = default;

void AutoAwayController::onIdle(bool idle) {
    if (idle) {
        active_ = true;
        send_(QStringLiteral("away"));
    } else if (active_) {
        // Reached only after an automatic "away" that no reset has forgotten, so returning input
        // otherwise sends nothing.
        active_ = false;
        send_(QStringLiteral("online"));
    }
}

const BackgroundHolder userPresentWatcherProvider{"userPresentWatcherProvider", [](Ref& ref) {
    auto watcher = std::make_shared<IdleWatcher>(ref.read(idleTimeReaderProvider), ref.read(clockProvider),
                                                 kUserPresentThreshold, kUserPresentPeriod);
    Container* c = &ref.container();
    LifeGuard guard = ref.guard();
    QObject::connect(watcher.get(), &IdleWatcher::idleChanged, watcher.get(), [c, guard](bool idle) {
        if (!guard) return;
        UserPresentNotifier& present = c->read(userActiveProvider.notifier());
        // Idle is the opposite of present; an unchanged value is not written again.
        if (present.state() != !idle) present.set(!idle);
    });
    ref.onDispose([watcher] { watcher->stop(); });
    return std::monostate{};
}};

const BackgroundHolder autoAwayProvider{"autoAwayProvider", [](Ref& ref) {
    auto watcher = std::make_shared<IdleWatcher>(ref.read(idleTimeReaderProvider), ref.read(clockProvider));
    Container* c = &ref.container();
    LifeGuard guard = ref.guard();
    auto controller = std::make_shared<AutoAwayController>(*watcher, [c, guard](const QString& state) {
        if (!guard) return;
        const std::shared_ptr<ChatSession> session = c->read(chatSessionProvider);
        // Without a session or its realtime client the state is dropped, not queued.
        if (session && session->realtime) session->realtime->setPresence(state, true);
    });
    // A strong reference in the listener would keep the controller alive after the dispose
    // callback releases it.
    std::weak_ptr<AutoAwayController> weak = controller;
    ref.listen(currentUserIdProvider, [weak](const std::optional<QString>*, const std::optional<QString>&) {
        if (auto ctl = weak.lock()) ctl->reset();
    });
    ref.onDispose([watcher, controller]() mutable {
        // Released before the watcher stops, so a change signalled while stopping no longer
        // reaches the controller. The lambda is mutable because it resets its own captured
        // pointer.
        controller.reset();
        watcher->stop();
    });
    return std::monostate{};
}};

}  // namespace kesto
