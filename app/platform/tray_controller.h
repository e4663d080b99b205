#pragma once

// The program's icon in the notification area: the unread mark and count, a left click that
// opens the window, and the menu "열기" / "종료". Only once an icon was set does closing the window
// hide it to the tray instead of minimising it.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/state_container.h"
#include "platform/quit_app.h"
#include "tray_icon/tray_icon_plugin.h"

namespace kesto {

class MainWindowController;

inline const QString kTrayIconAsset = QStringLiteral("assets/tray/tray.ico");
inline const QString kTrayUnreadIconAsset = QStringLiteral("assets/tray/tray_unread.ico");

// "KESTO v2", with " - 안 읽은 메시지 N개" from one unread message on.
QString trayTooltip(std::int64_t count);
// The executable's folder, "data", the asset bundle folder, then the relative asset path.
QString trayIconPath(const QString& relativeAsset);

class TrayController : public std::enable_shared_from_this<TrayController> {
public:
    // `quit` runs the tray's quit sequence (the icon removed, then the ordered quit).
    TrayController(plugins::TrayIcon& tray, std::shared_ptr<MainWindowController> window, std::function<void()> quit,
                   std::function<QString(const QString&)> iconPath = &trayIconPath);

    // Listens to the tray, sets the menu, then the count 0. Failures pass on.
    QCoro::Task<void> initialize();
    // Skips a count already shown; a failure forgets the count, so the same count tries again.
    QCoro::Task<void> setUnreadCount(std::int64_t count);
    // Stops listening and takes the icon away. Failures pass on.
    QCoro::Task<void> dispose();
    void onMenuItemClick(const plugins::TrayMenuItem& item);
    void onTrayEvent(plugins::TrayEvent event);

    // The icon has been set at least once.
    bool ready() const { return ready_; }
    std::optional<std::int64_t> lastCount() const { return lastCount_; }
    const std::vector<plugins::TrayMenuItem>& menu() const { return menu_; }

private:
    plugins::TrayIcon& tray_;
    std::shared_ptr<MainWindowController> window_;
    std::function<void()> quit_;
    std::function<QString(const QString&)> iconPath_;
    std::optional<std::int64_t> lastCount_;
    bool ready_ = false;
    std::vector<plugins::TrayMenuItem> menu_;
};

// The one tray controller of the desktop start-up; none elsewhere.
extern const Provider<std::shared_ptr<TrayController>> trayControllerProvider;

}  // namespace kesto
