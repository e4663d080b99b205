#pragma once

// The appearance and chat setting holders: theme mode and the brightness in force, chat pane
// colour, chat text size, keeping undo messages, notifications on or off (kept on this PC), and
// the send key, arrival motion and screen shape (synced with the user's preferences).

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/state_container.h"
#include "ui/theme.h"

namespace kesto {

class DesktopSettingsPortal;
enum class DesktopColorScheme;
class Preferences;

enum class AppThemeMode { system, light, dark };
enum class ChatPaneColor { standard, white, mist, sand };
enum class TextScale { small, normal, large, larger, largest };
enum class ComposerSendKey { enter, ctrlEnter };
enum class ArrivalMotion { all, direct, off };
enum class ScreenLayoutShape { pc, mobile };
enum class BrowserNotifyPermission { notAsked, granted };

QString appThemeModeName(AppThemeMode mode);
QString chatPaneColorName(ChatPaneColor color);
// The palette colour a chat pane is painted with.
QColor AppPalette::*chatPaneColorRole(ChatPaneColor color);
// A chat pane's box: square, filled with the choice's colour of the colour set.
struct ChatPaneDecoration {
    QColor fill;
    bool operator==(const ChatPaneDecoration&) const = default;
};
ChatPaneDecoration chatBackgroundDecoration(ChatPaneColor color, const AppPalette& colours);
QString textScaleName(TextScale scale);
QString textScaleLabel(TextScale scale);
double textScaleFactor(TextScale scale);
const std::vector<TextScale>& textScales();
QString composerSendKeyName(ComposerSendKey key);
QString arrivalMotionName(ArrivalMotion motion);
QString screenLayoutShapeName(ScreenLayoutShape shape);

// A choice kept on this PC under one key: read once, set at once, then written.
template <class T>
class StoredChoiceNotifier : public Notifier<T> {
public:
    StoredChoiceNotifier(std::shared_ptr<Preferences> prefs, QString key, T initial, bool writes = true)
        : Notifier<T>(initial), prefs_(std::move(prefs)), key_(std::move(key)), writes_(writes) {}
    void set(T value);

private:
    std::shared_ptr<Preferences> prefs_;
    QString key_;
    bool writes_;
};

using ThemeModeNotifier = StoredChoiceNotifier<AppThemeMode>;
using ChatBackgroundNotifier = StoredChoiceNotifier<ChatPaneColor>;
using ChatTextSizeNotifier = StoredChoiceNotifier<TextScale>;
using KeepSnacksNotifier = StoredChoiceNotifier<bool>;
using NotificationsEnabledNotifier = StoredChoiceNotifier<bool>;

// "themeMode"; `light` when nothing valid is stored (`system` on the web build).
extern const NotifierProvider<ThemeModeNotifier> themeModeProvider;
extern const NotifierProvider<ChatBackgroundNotifier> chatBackgroundProvider;  // "chat_background"
extern const NotifierProvider<ChatTextSizeNotifier> chatTextSizeProvider;      // "chat_text_size"
extern const NotifierProvider<KeepSnacksNotifier> keepSnacksProvider;          // "keepSnacks"
extern const NotifierProvider<NotificationsEnabledNotifier> notificationsEnabledProvider;  // "notificationsEnabled"

// The operating system's brightness; it follows the desktop's colour scheme.
class PlatformBrightnessNotifier : public Notifier<Brightness> {
public:
    explicit PlatformBrightnessNotifier(Brightness initial) : Notifier(initial) {}
    void platformChanged(Brightness b) { setState(b); }
};
extern const NotifierProvider<PlatformBrightnessNotifier> platformBrightnessProvider;
// The desktop settings reader it follows (the process's one; tests give one on a bus of their own).
extern const Provider<DesktopSettingsPortal*> desktopSettingsPortalProvider;
// "color-scheme" 1 (prefer dark) is dark; anything else, or no portal, light.
Brightness brightnessOfScheme(std::optional<DesktopColorScheme> scheme);

// Light or dark: the theme mode, with `system` following the platform.
extern const Provider<Brightness> brightnessProvider;

// From the synced chat section: "sendKey", "arrivalMotion" and "cardSound".
extern const Provider<ComposerSendKey> sendKeyProvider;
extern const Provider<ArrivalMotion> arrivalMotionProvider;
// "cardSound": the arrival card's sound, off only for exactly false.
extern const Provider<bool> cardSoundProvider;

// The screen shape from the synced shape section ("mode"); `set` reshapes the window first.
class ScreenShapeNotifier : public Notifier<ScreenLayoutShape> {
public:
    ScreenShapeNotifier(Container& container, ScreenLayoutShape shape) : Notifier(shape), container_(&container) {}
    // A failing window step ends it before the section is written.
    QCoro::Task<void> set(ScreenLayoutShape shape);

private:
    Container* container_;
};
extern const NotifierProvider<ScreenShapeNotifier> screenShapeProvider;
inline constexpr double kPhoneShapeWidth = 390;
inline constexpr double kPhoneShapeHeight = 844;

// The desktop build never asks a browser, so the permission stays not asked.
extern const Provider<BrowserNotifyPermission> browserNotifyPermissionProvider;

}  // namespace kesto
