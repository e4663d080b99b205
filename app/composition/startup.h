#pragma once

#include <QCoroTask>
#include <QStringList>
#include <memory>

#include "core/state_container.h"
#include "composition/desktop_shell.h"

class QWidget;

namespace kesto {

// The start-up values for the container, in their fixed order.
std::vector<Override> startupValues(std::shared_ptr<Preferences> prefs, const std::optional<DesktopShell>& shell,
                                    bool popOutSupported);
// Calls the shell's attach callback; a failure is logged and start-up goes on.
void attachDesktopShell(const DesktopShell& shell, Container& container);

// The whole sequence; ends when the root view is mounted. The container lives until exit.
QCoro::Task<void> runStartup(QStringList arguments);
// The library's entry: licence notices once, then the start-up sequence.
void appMain(QStringList arguments);

// The container of this run (none before start-up has made it).
Container* appContainer();

}  // namespace kesto
