#pragma once

#include <QCoroTask>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/preferences.h"
#include "core/state_container.h"
#include "platform/chat_window_registry.h"
#include "platform/quit_app.h"

namespace kesto {

// What the desktop start-up hands the state container: fixed values and an attach callback.
struct DesktopShell {
    std::vector<Override> overrides;
    std::function<void(Container&)> attach;
};

// Switches the toolkit's multi-window support on; answers whether pop-out windows exist.
bool chatWindowsSupported();
void setMultiWindowEnabled(bool on);
bool multiWindowEnabled();


// Prepares notifications, the main window, its backdrop and the tray, each guarded and logged,
// in that order. None where there is no desktop (no engine, as in tests).
QCoro::Task<std::optional<DesktopShell>> startDesktopShell(QStringList arguments, std::shared_ptr<Preferences> prefs);

// Feeds the tray from the total unread count; while it reloads or fails, the last count that came.
extern const BackgroundHolder trayUnreadSyncProvider;

// The quit's update step: with automatic updates on, the prepared update installed (no relaunch,
// no exit of its own); a failure is logged. Nothing while `container` gives none.
QuitStep makeInstallStep(std::function<Container*()> container);

// The pop-out window opener of the desktop: a shown ChatWindow placed near the main window, made
// with the toolkit's several-windows switch on.
ChatWindowOpener makeChatWindowOpener();

// Where a pop-out window opens: 420 by 680 over the main window's right half, each further one
// 24 pixels down and right of the one before (`index` counts the open ones), inside the screen's
// free area; centred in that area without a main window.
QRect popOutWindowRect(std::optional<QRect> mainWindow, const QRect& available, int index);

extern const Provider<QString> windowTitleProvider;

}  // namespace kesto
