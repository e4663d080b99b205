/*
 * Ends the program through a chain of steps, each awaited for a limited time so that a stuck one
 * cannot hold up the next. makeSaveStep and makeCloseStep build steps that look up the container
 * only when they run, and quitApp awaits save, close and install in that order before the window
 * finishes. DesktopQuit puts the tray icon's removal in front and, for an exit with a code, a
 * second limit around the whole chain.
 */
#include "platform/quit_app.h"

#include <QApplication>
#include <QCoreApplication>

#include "core/async.h"
#include "core/log.h"
#include "link/chat_session.h"
#include "platform/chat_window_registry.h"
#include "platform/main_window_controller.h"
#include "session/session_service.h"
#include "settings_model/user_prefs.h"

namespace kesto {

namespace {

// Awaits `step` for at most `limit`; whatever it does after that is no longer waited for.
QCoro::Task<void> limited(QuitStep step, std::chrono::milliseconds limit, std::shared_ptr<Clock> clock) {
    // An empty step counts as done, so callers can pass optional steps on unchecked.
    if (!step) co_return;
    try {
        // step() is called inside the try, so a step that throws before it returns a task is
        // swallowed as well.
        co_await withTimeout(step(), limit, nullptr, std::move(clock));
    } catch (...) {
    }
}

// The turn after the current one, when the pop-out windows' deferred deletions have run.
QCoro::Task<void> nextLoopTurn() {
    // Shared with the queued call, which may still run after the waiting side has given up.
    auto wake = std::make_shared<Wakeup>();
    QMetaObject::invokeMethod(qApp, [wake] { wake->fire(); }, Qt::QueuedConnection);
    co_await wake->wait();
}

}  // namespace

QCoro::Task<void> quitApp(QuitStep closeStep, QuitStep saveStep, std::shared_ptr<MainWindowController> window,
                          std::chrono::milliseconds timeout, QuitStep installStep, std::chrono::milliseconds saveTimeout,
                          std::shared_ptr<Clock> clock) {
    // The limits add up because the steps run one after another: with the defaults 5 + 3 + 3 = 11
    // s can pass before finishQuit.
    co_await limited(std::move(saveStep), saveTimeout, clock);
    co_await limited(std::move(closeStep), timeout, clock);
    if (installStep) co_await limited(std::move(installStep), timeout, clock);
    if (!window) co_return;
    try {
        co_await window->finishQuit();
    } catch (...) {
        logError(QStringLiteral("창을 닫지 못했습니다"), std::current_exception());
    }
}

QCoro::Task<void> runQuitHooks(Container& container, std::shared_ptr<Clock> clock) {
    // A copy: a hook that registers or removes hooks while the quit runs changes nothing here.
    auto copy = std::make_shared<SignOutHooks>();
    for (const SignOutHooks::Hook& hook : container.read(quitHooksProvider)->all()) copy->add(hook);
    co_await runSignOutHooks(copy, kQuitHookLimit, std::move(clock));
}

QuitStep makeSaveStep(std::function<Container*()> container) {
    return [container]() -> QCoro::Task<void> {
        Container* c = container();
        if (!c) co_return;
        std::shared_ptr<Clock> clock = c->read(clockProvider);
        // Both at once; the flush's own failure is no reason to hold the hooks back.
        auto flush = [](Container* c) -> QCoro::Task<void> {
            // The container comes in as a parameter, not a capture: parameters are copied into the
            // coroutine's frame, while captures would die with this temporary lambda at the first
            // suspension.
            try {
                co_await c->read(userPrefsProvider.notifier()).flushNow();
            } catch (...) {
                logError(QStringLiteral("종료 전에 설정을 저장하지 못했습니다"), std::current_exception());
            }
        }(c);
        // A QCoro task starts when it is called, so the flush is already under way here and the
        // awaits below only collect the two results.
        QCoro::Task<void> hooks = runQuitHooks(*c, clock);
        co_await std::move(hooks);
        co_await std::move(flush);
    };
}

QuitStep makeCloseStep(std::function<Container*()> container) {
    return [container]() -> QCoro::Task<void> {
        Container* c = container();
        if (!c) co_return;
        // Taken before the first wait. The container may go away during it, so `c` is not read
        // again until the guard has been asked.
        LifeGuard life = c->lifetime();
        ChatWindowRegistry& windows = c->read(chatWindowRegistryProvider.notifier());
        // With no pop-out window open the extra loop turn is skipped.
        if (!windows.state().empty()) {
            try {
                windows.closeAll();
                co_await withTimeout(nextLoopTurn(), kPopOutCloseWait, nullptr, c->read(clockProvider));
            } catch (...) {
                logDebugLine(QStringLiteral("대화창을 먼저 닫지 못했습니다: "), describeException(std::current_exception()));
            }
        }
        if (!life.alive()) co_return;
        if (std::shared_ptr<ChatSession> session = c->read(chatSessionProvider)) co_await session->dispose();
    };
}

QCoro::Task<void> DesktopQuit::trayQuit() {
    try {
        if (parts_.disposeTray) co_await parts_.disposeTray();
    } catch (...) {
        // The quit goes on without the icon's removal.
    }
    co_await quitApp(parts_.closeStep, parts_.saveStep, parts_.window, kQuitStepLimit, parts_.installStep, kQuitSaveLimit,
                     parts_.clock);
}

void DesktopQuit::quitNow() { runDetached(trayQuit(), QStringLiteral("종료하지 못했습니다")); }

QCoro::Task<void> DesktopQuit::runExit(int code) {
    // The steps reach parts_ through `this`, so the DesktopQuit must outlive the exit it started.
    QuitStep dispose = parts_.disposeTray ? QuitStep([this] { return parts_.disposeTray(); }) : QuitStep{};
    co_await limited(dispose, kExitTrayLimit, parts_.clock);
    QuitStep whole = [this]() -> QCoro::Task<void> {
        // Save and close take up to 2 + 2 = 4 s of the 5 s for the whole, which leaves about 1 s
        // for finishQuit. The empty step means no install.
        co_await quitApp(parts_.closeStep, parts_.saveStep, parts_.window, kExitStepLimit, {}, kExitStepLimit, parts_.clock);
    };
    co_await limited(whole, kExitWholeLimit, parts_.clock);
    // Reached even after failures or overruns, since limited swallows both.
    if (parts_.endProcess) parts_.endProcess(code);
}

void DesktopQuit::exitWithCode(int code) { runDetached(runExit(code), QStringLiteral("종료하지 못했습니다")); }

// Without a desktop shell (tests, a build without the host): the preferences saved within the
// limit, then the loop ends.
const Provider<QuitAction> quitAppProvider{"quitAppProvider", [](Ref& ref) -> QuitAction {
    // A bare pointer, usable only while `life` holds: that is checked when the action runs and
    // again when the save step asks for the container.
    Container* container = &ref.container();
    LifeGuard life = ref.guard();
    return [container, life] {
        if (!life) return;
        QuitStep save = makeSaveStep([container, life]() -> Container* { return life ? container : nullptr; });
        runDetached(
            [](QuitStep save, std::shared_ptr<Clock> clock) -> QCoro::Task<void> {
                co_await limited(std::move(save), kQuitSaveLimit, clock);
                // Runs whether the save succeeded, failed or ran out of time.
                QCoreApplication::exit(0);
            }(std::move(save), container->read(clockProvider)),
            QStringLiteral("종료하지 못했습니다"));
    };
}};

}  // namespace kesto
