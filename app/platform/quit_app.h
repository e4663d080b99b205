#pragma once

// Every way the desktop program ends: the ordered quit (save, close, install, then the window
// ends and with it the process), the tray's and the in-app quit, and the exit with a code the
// updater uses. A step that runs over its limit is not cancelled, only no longer awaited.

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "core/state_container.h"

namespace kesto {

class MainWindowController;

using QuitAction = std::function<void()>;
// In the desktop build the shell's quitNow; elsewhere the preferences are saved and the loop ends.
extern const Provider<QuitAction> quitAppProvider;

using QuitStep = std::function<QCoro::Task<void>()>;

inline constexpr std::chrono::milliseconds kQuitSaveLimit{5000};
inline constexpr std::chrono::milliseconds kQuitStepLimit{3000};
inline constexpr std::chrono::milliseconds kQuitHookLimit{5000};
// Pop-out windows are torn down after a frame; the quit gives them this long.
inline constexpr std::chrono::milliseconds kPopOutCloseWait{500};
inline constexpr std::chrono::milliseconds kExitTrayLimit{1000};
inline constexpr std::chrono::milliseconds kExitStepLimit{2000};
inline constexpr std::chrono::milliseconds kExitWholeLimit{5000};

// saveStep limited to saveTimeout, closeStep and installStep (when given) to timeout, each failure
// or overrun ignored; then the window's finishQuit. Never fails.
QCoro::Task<void> quitApp(QuitStep closeStep, QuitStep saveStep, std::shared_ptr<MainWindowController> window,
                          std::chrono::milliseconds timeout = kQuitStepLimit, QuitStep installStep = {},
                          std::chrono::milliseconds saveTimeout = kQuitSaveLimit, std::shared_ptr<Clock> clock = nullptr);

// The quit hooks (a copy of the set in quitHooksProvider, never the sign-out set), all at once,
// each limited; failures and overruns are ignored.
QCoro::Task<void> runQuitHooks(Container& container, std::shared_ptr<Clock> clock = nullptr);

// The steps over a container that may not exist yet: each does nothing while `container` gives none.
// saveStep: the synced preferences flushed beside the quit hooks. closeStep: the pop-out windows
// closed (a frame's wait at most), then the chat session disposed.
QuitStep makeSaveStep(std::function<Container*()> container);
QuitStep makeCloseStep(std::function<Container*()> container);

// The tray's and the in-app quit, and the updater's exit with a code. Both return at once.
class DesktopQuit {
public:
    struct Parts {
        // Takes the tray icon away; may fail.
        std::function<QCoro::Task<void>()> disposeTray;
        std::shared_ptr<MainWindowController> window;
        QuitStep saveStep, closeStep, installStep;
        // Ends the process's loop with the code (the host then returns it).
        std::function<void(int)> endProcess;
        std::shared_ptr<Clock> clock;
    };
    explicit DesktopQuit(Parts parts) : parts_(std::move(parts)) {}

    // The tray's "종료" and the in-app quit: the tray icon removed, then the ordered quit with its
    // default limits (5 s, 3 s, 3 s).
    QCoro::Task<void> trayQuit();
    void quitNow();
    // The tray icon removed within 1 s, the ordered quit without the install (2 s, 2 s), all of it
    // within 5 s, then the process ends with `code`.
    void exitWithCode(int code);
    QCoro::Task<void> runExit(int code);

private:
    Parts parts_;
};

}  // namespace kesto
