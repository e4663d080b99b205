#include "platform/quit_app.h"

#include <QCoreApplication>

#include "core/async.h"
#include "core/log.h"
#include "session/session_service.h"
#include "settings_model/user_prefs.h"

namespace kesto {

QCoro::Task<void> runStandInQuit(Container& container, std::function<void(int)> exit, std::chrono::milliseconds limit) {
    LifeGuard life = container.lifetime();
    // Work the features hold back (approvals in their undo window) goes first, each hook limited.
    std::shared_ptr<SignOutHooks> hooks = container.read(quitHooksProvider);
    co_await runSignOutHooks(hooks, limit);
    if (!life.alive()) co_return;
    try {
        QCoro::Task<void> flush = container.read(userPrefsProvider.notifier()).flushNow();
        co_await withTimeout(std::move(flush), limit);
    } catch (const TimeoutError&) {
        logError(QStringLiteral("종료 전에 설정을 다 보내지 못했습니다"), QStringLiteral("time limit"));
    } catch (...) {
        logError(QStringLiteral("종료 전에 설정을 저장하지 못했습니다"), std::current_exception());
    }
    if (!life.alive()) co_return;
    exit(0);
}

const Provider<QuitAction> quitAppProvider{"quitAppProvider", [](Ref& ref) -> QuitAction {
    Container* container = &ref.container();
    return [container] {
        std::function<void(int)> exit = [](int code) { QCoreApplication::exit(code); };
        runDetached(runStandInQuit(*container, exit), QStringLiteral("종료하지 못했습니다"));
    };
}};

}  // namespace kesto
