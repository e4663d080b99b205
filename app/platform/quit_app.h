#pragma once

// The application's quit action. Until the tray's quit sequence is built, it runs the quit
// hooks, saves the synced preferences (local copy, then the dirty sections, at most five seconds) and ends the process
// with exit code 0.

#include <QCoroTask>
#include <chrono>
#include <functional>

#include "core/state_container.h"

namespace kesto {

using QuitAction = std::function<void()>;
extern const Provider<QuitAction> quitAppProvider;

inline constexpr std::chrono::milliseconds kQuitFlushLimit{5000};

// The quit's steps: the quit hooks run (each at most `limit`), the preferences flushed (a failure or the time limit does not stop the quit),
// then `exit` with 0.
QCoro::Task<void> runStandInQuit(Container& container, std::function<void(int)> exit,
                                 std::chrono::milliseconds limit = kQuitFlushLimit);

}  // namespace kesto
