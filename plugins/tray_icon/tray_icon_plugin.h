#pragma once

// The notification-area icon: an icon with a tooltip, a context menu of plain items and
// separators, and the clicks on both, reported by the ids the caller gave the items.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <vector>

#include "engine/plugin_registrar.h"
#include "tray_icon/tray_icon_export.h"



namespace kesto::plugins {

struct TrayMenuItem {
    int id = 0;
    QString key;
    QString kind;  // "normal" or "separator"
    QString label;
};

enum class TrayEventKind { leftDown, rightDown, leftUp, rightUp, menuItemClick };
struct TrayEvent {
    TrayEventKind kind;
    int menuItemId = 0;  // for menuItemClick
};

// What the application uses of the tray; any call may throw where the desktop refuses.
class TrayIcon {
public:
    using Listener = std::function<void(TrayEvent)>;
    virtual ~TrayIcon() = default;
    // An empty listener stops the events.
    virtual void setListener(Listener listener) = 0;
    virtual void setContextMenu(std::vector<TrayMenuItem> items) = 0;
    // Shows the icon from an image file; throws without a tray or when the file does not load.
    virtual void setIcon(const QString& path) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void popUpContextMenu() = 0;
    // Takes the icon off the tray.
    virtual void destroy() = 0;
};

class KESTO_TRAY_ICON_API TrayIconPlugin : public QObject, public TrayIcon {
    Q_OBJECT
public:
    static constexpr const char* kName = "tray_icon";
    using QObject::QObject;
    ~TrayIconPlugin() override;
    bool available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void setListener(Listener listener) override { listener_ = std::move(listener); }
    void setContextMenu(std::vector<TrayMenuItem> items) override;
    void setIcon(const QString& path) override;
    void setToolTip(const QString& text) override;
    void popUpContextMenu() override;
    void destroy() override;

private:
    QSystemTrayIcon& icon();
    void report(TrayEvent event);

    QPointer<QSystemTrayIcon> icon_;
    std::unique_ptr<QMenu> menu_;
    Listener listener_;
};

KESTO_TRAY_ICON_API void registerTrayIconPlugin(kesto::engine::PluginRegistrar* registrar);

}  // namespace kesto::plugins
