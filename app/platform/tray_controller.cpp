/*
 * Drives the notification-area icon from the unread count and turns its mouse and menu events into
 * actions. initialize hooks up the listener and the menu, then shows the count 0; later counts
 * come through setUnreadCount, which changes icon and tooltip only when the number differs from
 * the last one applied. Events arrive in onTrayEvent, where a left press opens the window, a right
 * press pops up the menu, and a menu click is looked up by id in menu_ before onMenuItemClick acts
 * on its key.
 */
#include "platform/tray_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <atomic>

#include "core/async.h"
#include "core/log.h"
#include "platform/main_window_controller.h"

namespace kesto {

namespace {
// Menu ids are unique in the process: the plug-in reports clicks by them.
int nextMenuItemId() {
    static std::atomic<int> next{1};
    return next++;
}
}  // namespace

QString trayTooltip(std::int64_t count) {
    if (count < 1) return QStringLiteral("KESTO v2");
    return QStringLiteral("KESTO v2") + QStringLiteral(" - 안 읽은 메시지 ") + QString::number(count) + QStringLiteral("개");
}

QString trayIconPath(const QString& relativeAsset) {
    // The asset constants already start with "assets/", so the folder name appears twice:
    // data/assets/assets/tray/tray.ico under the executable's folder.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets/") + relativeAsset);
}

TrayController::TrayController(plugins::TrayIcon& tray, std::shared_ptr<MainWindowController> window,
                               std::function<void()> quit, std::function<QString(const QString&)> iconPath)
    : tray_(tray), window_(std::move(window)), quit_(std::move(quit)), iconPath_(std::move(iconPath)) {}

QCoro::Task<void> TrayController::initialize() {
    // The listener holds only a weak reference, so it does not keep the controller alive and an
    // event after its end is dropped. The controller must be owned by a shared_ptr, or the lock
    // yields nothing.
    std::weak_ptr<TrayController> weak = weak_from_this();
    tray_.setListener([weak](plugins::TrayEvent e) {
        if (auto self = weak.lock()) self->onTrayEvent(e);
    });
    menu_ = {{nextMenuItemId(), QStringLiteral("open"), QStringLiteral("normal"), QStringLiteral("열기")},
             {nextMenuItemId(), QString(), QStringLiteral("separator"), QString()},
             {nextMenuItemId(), QStringLiteral("quit"), QStringLiteral("normal"), QStringLiteral("종료")}};
    tray_.setContextMenu(menu_);
    co_await setUnreadCount(0);
}

QCoro::Task<void> TrayController::setUnreadCount(std::int64_t count) {
    // lastCount_ starts empty, so the first 0 from initialize is not skipped and the icon gets
    // set.
    if (lastCount_ == count) co_return;
    lastCount_ = count;
    try {
        tray_.setIcon(iconPath_(count < 1 ? kTrayIconAsset : kTrayUnreadIconAsset));
        // Set between the two calls: an icon that was accepted counts even when the tooltip then
        // fails.
        ready_ = true;
        tray_.setToolTip(trayTooltip(count));
    } catch (...) {
        lastCount_.reset();  // the next call tries again, even with the same count
        logError(QStringLiteral("트레이를 바꾸지 못했습니다"), std::current_exception());
    }
}

QCoro::Task<void> TrayController::dispose() {
    tray_.setListener({});
    tray_.destroy();
    co_return;
}

void TrayController::onTrayEvent(plugins::TrayEvent event) {
    using plugins::TrayEventKind;
    switch (event.kind) {
    case TrayEventKind::leftDown:
        if (window_) runDetached(window_->show(), QStringLiteral("트레이: 창을 열지 못했습니다"));
        break;
    case TrayEventKind::rightDown: tray_.popUpContextMenu(); break;
    case TrayEventKind::leftUp:
    case TrayEventKind::rightUp: break;
    case TrayEventKind::menuItemClick:
        for (const plugins::TrayMenuItem& item : menu_)
            if (item.id == event.menuItemId && item.kind != QLatin1String("separator")) {
                onMenuItemClick(item);
                break;
            }
        break;
    }
}

void TrayController::onMenuItemClick(const plugins::TrayMenuItem& item) {
    if (item.key == QLatin1String("open")) {
        if (window_) runDetached(window_->show(), QStringLiteral("트레이: 창을 열지 못했습니다"));
    } else if (item.key == QLatin1String("quit")) {
        if (quit_) quit_();
    }
}

const Provider<std::shared_ptr<TrayController>> trayControllerProvider{
    "trayControllerProvider", [](Ref&) -> std::shared_ptr<TrayController> { return nullptr; }};

}  // namespace kesto
