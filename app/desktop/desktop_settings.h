#pragma once

// The desktop's own settings as the freedesktop settings portal (org.freedesktop.portal.Settings)
// hands them out: the light-or-dark wish, whether animations are on and whether notification
// banners show (off while do-not-disturb is on). One reader per process;
// without a portal (no session bus, no portal service, a refused call) every value stays unknown.
// On Windows the same reader holds the user's apps theme ("AppsUseLightTheme" under the
// personalize key) as the colour scheme and the client-area animations as "enable-animations",
// read again at every WM_SETTINGCHANGE.

#ifndef _WIN32
#include <QDBusConnection>
#endif
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QDBusPendingCallWatcher;
class QDBusVariant;

namespace kesto {

inline constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kPortalSettingsInterface = "org.freedesktop.portal.Settings";
inline constexpr const char* kAppearanceNamespace = "org.freedesktop.appearance";
inline constexpr const char* kColorSchemeKey = "color-scheme";
inline constexpr const char* kGnomeInterfaceNamespace = "org.gnome.desktop.interface";
inline constexpr const char* kEnableAnimationsKey = "enable-animations";
inline constexpr const char* kGnomeNotificationsNamespace = "org.gnome.desktop.notifications";
inline constexpr const char* kShowBannersKey = "show-banners";
inline constexpr const char* kPersonalizeKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr const char* kAppsUseLightThemeValue = "AppsUseLightTheme";

// The portal's "color-scheme": 0 no preference, 1 prefer dark, 2 prefer light.
enum class DesktopColorScheme { noPreference = 0, preferDark = 1, preferLight = 2 };

class DesktopSettingsPortal : public QObject {
    Q_OBJECT
public:
    // Reads the portal on `bus`. The first read is asynchronous: its values arrive as changes,
    // then `loaded` is emitted once (also when there is no portal).
#ifdef _WIN32   // read at once (loaded on the next turn); `personalizeKey` under HKEY_CURRENT_USER
    explicit DesktopSettingsPortal(QObject* parent = nullptr, const QString& personalizeKey = QString::fromLatin1(kPersonalizeKey));
#else
    explicit DesktopSettingsPortal(const QDBusConnection& bus, QObject* parent = nullptr);
#endif
    ~DesktopSettingsPortal() override;

    // The process's reader, on the session bus, made on first use.
    static DesktopSettingsPortal& instance();

    bool isLoaded() const { return loaded_; }
    // True once a portal answered.
    bool isAvailable() const { return available_; }

    // None while unknown: no portal, no such key, or a value of another type.
    std::optional<DesktopColorScheme> colorScheme() const;
    std::optional<bool> animationsEnabled() const;
    // False while the desktop's do-not-disturb is on; none where the desktop has no such key.
    std::optional<bool> showBanners() const;
    std::optional<QVariant> value(const QString& ns, const QString& key) const;

signals:
    void loaded();
    // A known value changed (or became known, or unknown again).
    void settingChanged(const QString& ns, const QString& key);
    void colorSchemeChanged(std::optional<kesto::DesktopColorScheme> scheme);
    void animationsEnabledChanged(std::optional<bool> enabled);

#ifdef _WIN32
private slots:
    void reread() { readAll(); }   // after WM_SETTINGCHANGE
#else
private slots:
    void onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);
#endif

private:
    void readAll();
    void readEach();
    void finishLoading(bool available);
    void store(const QString& ns, const QString& key, std::optional<QVariant> value);

#ifdef _WIN32
    QString personalizeKey_;
    void* watcher_ = nullptr;   // the hidden window that hears WM_SETTINGCHANGE
#else
    QDBusConnection bus_;
#endif
    QHash<QString, QVariant> values_;  // "namespace\nkey" -> value
    bool loaded_ = false;
    bool available_ = false;
    int pendingReads_ = 0;
};

// The X settings manager's "Gtk/EnableAnimations" (XSETTINGS, as GTK desktops without a
// portal publish it), on a connection of its own and followed while running; none without an
// X server or a settings manager.
class XSettingsReader : public QObject {
    Q_OBJECT
public:
    // `display`: empty for $DISPLAY.
    explicit XSettingsReader(const QByteArray& display = {}, QObject* parent = nullptr);
    ~XSettingsReader() override;
    static XSettingsReader& instance();

    std::optional<bool> animationsEnabled() const { return animations_; }

signals:
    void animationsEnabledChanged(std::optional<bool> enabled);

private:
    void watchOwner();
    void read();
    void processEvents();

    struct Connection;
    std::unique_ptr<Connection> x_;
    std::optional<bool> animations_;
};

// Whether a compositing manager runs on the X display's screen (it owns the screen's
// "_NET_WM_CM_S" selection); none without an X server. `display`: empty for $DISPLAY.
std::optional<bool> x11CompositorRunning(const QByteArray& display = {});

// Parses an _XSETTINGS_SETTINGS property: the integer setting `name`, or none (absent, of
// another type, or a malformed property).
std::optional<int> xsettingsInteger(const QByteArray& property, const QByteArray& name);

// Makes reduced motion follow the desktop: the portal's "enable-animations", else the X
// settings' value (the environment variable KESTO_REDUCED_MOTION still overrides both).
void followDesktopMotionSetting(DesktopSettingsPortal& portal, XSettingsReader* xsettings = &XSettingsReader::instance());

}  // namespace kesto
