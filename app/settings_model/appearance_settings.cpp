/*
 * Turns stored preferences into the appearance and chat choices the app watches, and writes
 * changed choices back. Choices kept on this PC are read from Preferences when their provider is
 * built, and StoredChoiceNotifier::set updates the state before the store. Synced choices are
 * derived from single keys of the user preferences, so a write to a section comes back through the
 * selection providers. Brightness combines the theme mode with the desktop's colour scheme.
 * Changing the screen shape runs its window steps first and writes the section last.
 */
#include "settings_model/appearance_settings.h"

#include "core/config.h"
#include "core/preferences.h"
#include "core/platform_kind.h"
#include "desktop/desktop_settings.h"
#include "desktop/window_controller.h"
#include "settings_model/user_prefs.h"
#include "link/chat_session.h"

namespace kesto {

// These names are also the stored text: write saves them through nameOf and readChoice compares
// against them. Renaming one makes an already stored value unknown, and the choice then falls back
// to its default.
QString appThemeModeName(AppThemeMode mode) {
    switch (mode) {
    case AppThemeMode::system: return QStringLiteral("system");
    case AppThemeMode::light: return QStringLiteral("light");
    case AppThemeMode::dark: return QStringLiteral("dark");
    }
    return {};
}

QString chatPaneColorName(ChatPaneColor color) {
    switch (color) {
    case ChatPaneColor::standard: return QStringLiteral("standard");
    case ChatPaneColor::white: return QStringLiteral("white");
    case ChatPaneColor::mist: return QStringLiteral("mist");
    case ChatPaneColor::sand: return QStringLiteral("sand");
    }
    return {};
}

// Yields a pointer to a palette member rather than a colour, so the same choice can be applied to
// whichever palette is in force. The standard choice leaves the switch and shares the last return
// with a value outside the enumeration.
QColor AppPalette::*chatPaneColorRole(ChatPaneColor color) {
    switch (color) {
    case ChatPaneColor::standard: break;
    case ChatPaneColor::white: return &AppPalette::chatBackgroundWhite;
    case ChatPaneColor::mist: return &AppPalette::chatBackgroundMist;
    case ChatPaneColor::sand: return &AppPalette::chatBackgroundSand;
    }
    return &AppPalette::chatBackgroundStandard;
}

ChatPaneDecoration chatBackgroundDecoration(ChatPaneColor color, const AppPalette& colours) {
    return {colours.*chatPaneColorRole(color)};
}

// Smallest to largest, in one list built on first use. chatTextSizeProvider passes it to
// readChoice as the accepted sizes, so a size left out here would be stored but read back as
// normal.
const std::vector<TextScale>& textScales() {
    static const std::vector<TextScale> all{TextScale::small, TextScale::normal, TextScale::large, TextScale::larger,
                                            TextScale::largest};
    return all;
}

QString textScaleName(TextScale scale) {
    switch (scale) {
    case TextScale::small: return QStringLiteral("small");
    case TextScale::normal: return QStringLiteral("normal");
    case TextScale::large: return QStringLiteral("large");
    case TextScale::larger: return QStringLiteral("larger");
    case TextScale::largest: return QStringLiteral("largest");
    }
    return {};
}

QString textScaleLabel(TextScale scale) {
    switch (scale) {
    case TextScale::small: return QStringLiteral("작게");
    case TextScale::normal: return QStringLiteral("보통");
    case TextScale::large: return QStringLiteral("크게");
    case TextScale::larger: return QStringLiteral("더 크게");
    case TextScale::largest: return QStringLiteral("아주 크게");
    }
    return {};
}

double textScaleFactor(TextScale scale) {
    switch (scale) {
    case TextScale::small: return 0.9;
    case TextScale::normal: return 1.0;
    case TextScale::large: return 1.15;
    case TextScale::larger: return 1.3;
    case TextScale::largest: return 1.5;
    }
    return 1.0;
}

QString composerSendKeyName(ComposerSendKey key) {
    return key == ComposerSendKey::ctrlEnter ? QStringLiteral("ctrlEnter") : QStringLiteral("enter");
}

QString arrivalMotionName(ArrivalMotion motion) {
    switch (motion) {
    case ArrivalMotion::all: return QStringLiteral("all");
    case ArrivalMotion::direct: return QStringLiteral("direct");
    case ArrivalMotion::off: return QStringLiteral("off");
    }
    return {};
}

// On the web ScreenShapeNotifier::set stores this name under "mode"; its desktop branches write
// the same two words as literals. screenShapeProvider recognises "mobile" and treats the rest as
// pc.
QString screenLayoutShapeName(ScreenLayoutShape shape) {
    return shape == ScreenLayoutShape::mobile ? QStringLiteral("mobile") : QStringLiteral("pc");
}

// ---- choices kept on this PC ----------------------------------------------------------------

namespace {

// One overload per enumeration lets the write and readChoice templates work for each of them. A
// new stored enumeration needs its own overload here and an instantiation of StoredChoiceNotifier
// below.
QString nameOf(AppThemeMode v) { return appThemeModeName(v); }
QString nameOf(ChatPaneColor v) { return chatPaneColorName(v); }
QString nameOf(TextScale v) { return textScaleName(v); }

// For a bool this overload and the template fit equally well, and the language then prefers the
// non-template one; flags are thus stored as bools and need no nameOf.
void write(Preferences& prefs, const QString& key, bool value) { prefs.setBool(key, value); }
template <class E>
void write(Preferences& prefs, const QString& key, E value) {
    prefs.setString(key, nameOf(value));
}

// The first member whose name equals the stored text exactly; else the default.
template <class E>
E readChoice(const std::shared_ptr<Preferences>& prefs, const QString& key, const std::vector<E>& members, E fallback) {
    const std::optional<QString> text = prefs ? prefs->getString(key) : std::nullopt;
    if (!text) return fallback;
    for (E m : members)
        if (nameOf(m) == *text) return m;
    return fallback;
}

bool readFlag(const std::shared_ptr<Preferences>& prefs, const QString& key, bool fallback) {
    const std::optional<bool> v = prefs ? prefs->getBool(key) : std::nullopt;
    return v.value_or(fallback);
}

// The preference store of this PC; none in a container that was given none (tools, tests), where
// the choices keep their defaults and are not written.
std::shared_ptr<Preferences> devicePreferences(Ref& ref) {
    try {
        return ref.read(preferencesProvider);
    } catch (const StateError&) {
        return nullptr;
    }
}

bool isWeb(Ref& ref) { return ref.read(platformKindProvider) == PlatformKind::web; }

}  // namespace

template <class T>
void StoredChoiceNotifier<T>::set(T value) {
    this->setState(value);
    // writes_ is false in the web build for the chat colour and size, and prefs_ is null without a
    // store; in either case the choice lasts only as long as the state.
    if (writes_ && prefs_) write(*prefs_, key_, value);
}

// set is defined in this source file, so other sources can call it only for the types instantiated
// here. A StoredChoiceNotifier of another type needs a line of its own, or linking fails. The bool
// line serves both keepSnacks and notificationsEnabled.
template class StoredChoiceNotifier<AppThemeMode>;
template class StoredChoiceNotifier<ChatPaneColor>;
template class StoredChoiceNotifier<TextScale>;
template class StoredChoiceNotifier<bool>;

const NotifierProvider<ThemeModeNotifier> themeModeProvider{"themeModeProvider", [](Ref& ref) {
    auto prefs = devicePreferences(ref);
    const AppThemeMode fallback = isWeb(ref) ? AppThemeMode::system : AppThemeMode::light;
    const QString key = QStringLiteral("themeMode");
    // The match is exact: "dark" gives dark, while "Dark" or an unknown word gives the fallback,
    // light on a PC and system on the web.
    const AppThemeMode mode =
        readChoice(prefs, key, {AppThemeMode::system, AppThemeMode::light, AppThemeMode::dark}, fallback);
    return std::make_shared<ThemeModeNotifier>(prefs, key, mode);
}};

const NotifierProvider<ChatBackgroundNotifier> chatBackgroundProvider{"chatBackgroundProvider", [](Ref& ref) {
    const bool web = isWeb(ref);  // the web build neither reads nor writes it
    // A null store makes readChoice return standard, and the false passed for writes below keeps
    // set from saving.
    auto prefs = web ? nullptr : devicePreferences(ref);
    const QString key = QStringLiteral("chat_background");
    const ChatPaneColor color = readChoice(
        prefs, key, {ChatPaneColor::standard, ChatPaneColor::white, ChatPaneColor::mist, ChatPaneColor::sand},
        ChatPaneColor::standard);
    return std::make_shared<ChatBackgroundNotifier>(prefs, key, color, !web);
}};

const NotifierProvider<ChatTextSizeNotifier> chatTextSizeProvider{"chatTextSizeProvider", [](Ref& ref) {
    const bool web = isWeb(ref);
    auto prefs = web ? nullptr : devicePreferences(ref);
    const QString key = QStringLiteral("chat_text_size");
    const TextScale size = readChoice(prefs, key, textScales(), TextScale::normal);
    return std::make_shared<ChatTextSizeNotifier>(prefs, key, size, !web);
}};

const NotifierProvider<KeepSnacksNotifier> keepSnacksProvider{"keepSnacksProvider", [](Ref& ref) {
    auto prefs = devicePreferences(ref);
    const QString key = QStringLiteral("keepSnacks");
    return std::make_shared<KeepSnacksNotifier>(prefs, key, readFlag(prefs, key, false));
}};

const NotifierProvider<NotificationsEnabledNotifier> notificationsEnabledProvider{
    "notificationsEnabledProvider", [](Ref& ref) {
        auto prefs = devicePreferences(ref);
        const QString key = QStringLiteral("notificationsEnabled");
        return std::make_shared<NotificationsEnabledNotifier>(prefs, key, readFlag(prefs, key, true));
    }};

// ---- brightness -----------------------------------------------------------------------------

const Provider<DesktopSettingsPortal*> desktopSettingsPortalProvider{
    "desktopSettingsPortalProvider", [](Ref&) { return &DesktopSettingsPortal::instance(); }};

// An empty optional compares unequal to preferDark, so an unknown scheme gives light without a
// separate test.
Brightness brightnessOfScheme(std::optional<DesktopColorScheme> scheme) {
    return scheme == DesktopColorScheme::preferDark ? Brightness::dark : Brightness::light;
}

const NotifierProvider<PlatformBrightnessNotifier> platformBrightnessProvider{"platformBrightnessProvider", [](Ref& ref) {
    DesktopSettingsPortal* portal = ref.watch(desktopSettingsPortalProvider);
    // The scheme known now is only a starting value; colorSchemeChanged corrects it later. Without
    // a portal the notifier starts light and nothing is connected.
    auto n = std::make_shared<PlatformBrightnessNotifier>(portal ? brightnessOfScheme(portal->colorScheme()) : Brightness::light);
    if (!portal) return n;
    // The first read of the portal arrives as a change, like every later SettingChanged.
    auto context = std::make_shared<QObject>();
    // The slot holds a weak pointer so that the connection does not keep the notifier alive, and a
    // signal arriving after it is gone does nothing.
    std::weak_ptr<PlatformBrightnessNotifier> weak = n;
    QObject::connect(portal, &DesktopSettingsPortal::colorSchemeChanged, context.get(),
                     [weak](std::optional<DesktopColorScheme> scheme) {
                         if (auto self = weak.lock()) self->platformChanged(brightnessOfScheme(scheme));
                     });
    // The dispose callback owns the last reference to context. Were it not captured here, context
    // would be destroyed when this function returns and the connection would end with it;
    // resetting it on dispose ends the connection at that point.
    ref.onDispose([context]() mutable { context.reset(); });
    return n;
}};

const Provider<Brightness> brightnessProvider{"brightnessProvider", [](Ref& ref) {
    // platformBrightnessProvider is watched only in system mode, so with a fixed light or dark
    // theme a change of the desktop's scheme does not rebuild this value.
    switch (ref.watch(themeModeProvider)) {
    case AppThemeMode::light: return Brightness::light;
    case AppThemeMode::dark: return Brightness::dark;
    case AppThemeMode::system: break;
    }
    return ref.watch(platformBrightnessProvider);
}};

// ---- synced choices -------------------------------------------------------------------------

namespace {

// A value that is not a string, null included, gives an empty optional. That compares unequal to
// each word tested below, so the providers take their defaults.
std::optional<QString> textOf(const Json& value) {
    return value.is_string() ? std::optional<QString>(json::qstr(value.get<std::string>())) : std::nullopt;
}

// Each reads one key of its section alone, so that other writes rebuild none of them.
const NotifierProvider<PrefsSelectionNotifier> storedScreenModeProvider{
    "storedScreenModeProvider", [](Ref& ref) { return selectUserPrefs(ref, PreferenceSection::shape, "mode"); }};
const NotifierProvider<PrefsSelectionNotifier> storedSendKeyProvider{
    "storedSendKeyProvider", [](Ref& ref) { return selectUserPrefs(ref, PreferenceSection::chat, "sendKey"); }};
const NotifierProvider<PrefsSelectionNotifier> storedArrivalMotionProvider{
    "storedArrivalMotionProvider", [](Ref& ref) { return selectUserPrefs(ref, PreferenceSection::chat, "arrivalMotion"); }};
const NotifierProvider<PrefsSelectionNotifier> storedCardSoundProvider{
    "storedCardSoundProvider", [](Ref& ref) { return selectUserPrefs(ref, PreferenceSection::chat, "cardSound"); }};

}  // namespace

const Provider<ComposerSendKey> sendKeyProvider{"sendKeyProvider", [](Ref& ref) {
    return textOf(ref.watch(storedSendKeyProvider)) == QLatin1String("ctrlEnter") ? ComposerSendKey::ctrlEnter
                                                                                  : ComposerSendKey::enter;
}};

const Provider<ArrivalMotion> arrivalMotionProvider{"arrivalMotionProvider", [](Ref& ref) {
    const auto text = textOf(ref.watch(storedArrivalMotionProvider));
    if (text == QLatin1String("all")) return ArrivalMotion::all;
    if (text == QLatin1String("off")) return ArrivalMotion::off;
    return ArrivalMotion::direct;
}};

// Only a stored false turns the sound off; any other value, or none, keeps it on.
const Provider<bool> cardSoundProvider{"cardSoundProvider", [](Ref& ref) {
    const Json& value = ref.watch(storedCardSoundProvider);
    return !(value.is_boolean() && !value.get<bool>());
}};

const NotifierProvider<ScreenShapeNotifier> screenShapeProvider{"screenShapeProvider", [](Ref& ref) {
    // Building again on a change of the stored mode is what brings a new shape into the state: set
    // itself never calls setState.
    const bool mobile = textOf(ref.watch(storedScreenModeProvider)) == QLatin1String("mobile");
    return std::make_shared<ScreenShapeNotifier>(ref.container(), mobile ? ScreenLayoutShape::mobile : ScreenLayoutShape::pc);
}};

QCoro::Task<void> ScreenShapeNotifier::set(ScreenLayoutShape shape) {
    // The container pointer is copied out of the member because this notifier can be replaced
    // while a window step is awaited; from the first co_await on, the body uses locals and the
    // shape parameter.
    Container* c = container_;
    if (shape == state()) co_return;
    const LifeGuard life = c->lifetime();
    const std::optional<Json> current = sectionOf(c->read(userPrefsProvider), PreferenceSection::shape);
    Json next;
    if (c->read(platformKindProvider) == PlatformKind::web) {
        // No window to reshape here: the section is kept as it is and its mode replaced, starting
        // from an empty object if the stored value is missing or not an object.
        next = current && current->is_object() ? *current : Json::object();
        next["mode"] = json::sstr(screenLayoutShapeName(shape));
    } else if (shape == ScreenLayoutShape::mobile) {
        std::shared_ptr<WindowController> window = c->read(windowControllerProvider);
        const std::vector<WindowRect> screens = co_await window->listScreens();
        const WindowGeometry now = co_await window->readGeometry();
        WindowGeometry remembered = now;
        if (now.maximised) {
            // The normal rectangle of a maximised window is the one the window section keeps.
            const std::optional<Json> stored = sectionOf(c->read(userPrefsProvider), PreferenceSection::window);
            if (auto g = stored ? WindowGeometry::fromJson(*stored) : std::nullopt) remembered.bounds = g->bounds;
            remembered.maximised = true;
        }
        // The phone shape keeps the top left corner: from left 100 and top 50 it runs to right 490
        // and bottom 894, before clamping against the screens.
        const WindowRect phone{remembered.bounds.left, remembered.bounds.top, remembered.bounds.left + kPhoneShapeWidth,
                               remembered.bounds.top + kPhoneShapeHeight};
        co_await window->applyGeometry(WindowGeometry{clampWindowRect(phone, screens), false});
        // The lock comes after the resize here, and on the way back it is lifted before the
        // remembered bounds are applied.
        co_await window->setPhoneWidthLock(true);
        next = shapeSectionWithoutWindowKeys(current);
        next["mode"] = "mobile";
        next["pcBounds"] = remembered.toJson();
    } else {
        std::shared_ptr<WindowController> window = c->read(windowControllerProvider);
        const std::vector<WindowRect> screens = co_await window->listScreens();
        std::optional<WindowGeometry> remembered;
        // Missing or unreadable pcBounds leave remembered empty; the window is then unlocked but
        // not given new bounds.
        if (current && current->is_object())
            if (auto it = current->find("pcBounds"); it != current->end()) remembered = WindowGeometry::fromJson(*it);
        co_await window->setPhoneWidthLock(false);
        if (remembered)
            co_await window->applyGeometry(WindowGeometry{clampWindowRect(remembered->bounds, screens), remembered->maximised});
        next = shapeSectionWithoutWindowKeys(current);
        next["mode"] = "pc";
    }
    // The window steps may have outlived the container: the write is then dropped.
    if (!life) co_return;
    c->read(userPrefsProvider.notifier()).setSection(PreferenceSection::shape, std::move(next));
}

const Provider<BrowserNotifyPermission> browserNotifyPermissionProvider{
    "browserNotifyPermissionProvider", [](Ref&) { return BrowserNotifyPermission::notAsked; }};

}  // namespace kesto
