#include "tray_icon/tray_icon_plugin.h"

#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <cstdio>
#include <stdexcept>

#include "engine/engine.h"

namespace kesto::plugins {

void registerTrayIconPlugin(kesto::engine::PluginRegistrar* registrar) {
    registrar->registerService(new TrayIconPlugin(&registrar->engine()));
}

TrayIconPlugin::~TrayIconPlugin() = default;

QSystemTrayIcon& TrayIconPlugin::icon() {
    if (!icon_) {
        icon_ = new QSystemTrayIcon(this);
        // The desktop tells a left click (Trigger) and the context click apart; presses are what
        // the application reacts to, so both are reported as presses.
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
            if (why == QSystemTrayIcon::Trigger) report({TrayEventKind::leftDown});
            else if (why == QSystemTrayIcon::Context) report({TrayEventKind::rightDown});
        });
    }
    return *icon_;
}

void TrayIconPlugin::report(TrayEvent event) {
    // The host's trace, for the tests that drive a real tray.
    static const bool trace = qEnvironmentVariableIsSet("KESTO_HOST_TRACE");
    if (trace) std::printf("tray: %d %d\n", int(event.kind), event.menuItemId), std::fflush(stdout);
    if (listener_) listener_(event);
}

void TrayIconPlugin::setContextMenu(std::vector<TrayMenuItem> items) {
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuItem& item : items) {
        if (item.kind == QLatin1String("separator")) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.label);
        action->setObjectName(item.key);
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { report({TrayEventKind::menuItemClick, id}); });
    }
    menu_ = std::move(menu);
}

void TrayIconPlugin::setIcon(const QString& path) {
    if (!available()) throw std::runtime_error("no system tray on this desktop");
    const QIcon image(path);
    if (!QFileInfo::exists(path) || image.isNull() || image.availableSizes().isEmpty())
        throw std::runtime_error(("tray icon does not load: " + path).toStdString());
    QSystemTrayIcon& tray = icon();
    tray.setIcon(image);
    tray.show();
    static const bool trace = qEnvironmentVariableIsSet("KESTO_HOST_TRACE");
    if (trace) std::printf("tray: icon %s\n", qPrintable(QFileInfo(path).fileName())), std::fflush(stdout);
}

void TrayIconPlugin::setToolTip(const QString& text) { icon().setToolTip(text); }

void TrayIconPlugin::popUpContextMenu() {
    if (menu_) menu_->popup(QCursor::pos());
}

void TrayIconPlugin::destroy() {
    // Later, not now: the quit comes from the menu's own click, inside its signal.
    if (icon_) {
        icon_->hide();
        icon_->deleteLater();
        icon_ = nullptr;
    }
    if (menu_) menu_.release()->deleteLater();
}

}  // namespace kesto::plugins
