// The main window's title bar and the content read one brightness: the theme mode resolved with
// the platform's brightness is written to the window's "KestoTitleBar" for the host.

#include <gtest/gtest.h>

#include <QWidget>

#include "engine/host_names.h"
#include "platform/desktop_holders.h"
#include "settings/appearance_settings.h"

namespace kesto::test {
namespace {

TEST(WindowThemeSync, TheTitleBarPropertyFollowsTheResolvedBrightness) {
    QWidget window;
    bool known = false;  // the window is not known at first
    Container c({mainWindowControllerProvider.overrideWithValue(
        std::make_shared<MainWindowController>([&]() -> QWidget* { return known ? &window : nullptr; }))});
    c.read(windowThemeSyncProvider);
    EXPECT_FALSE(window.property(kTitleBarProperty).isValid());

    known = true;
    auto& mode = c.read(themeModeProvider.notifier());
    mode.set(AppThemeMode::system);  // the default is light
    auto& platform = c.read(platformBrightnessProvider.notifier());
    platform.platformChanged(Brightness::dark);  // theme mode "system": the desktop decides
    EXPECT_EQ(window.property(kTitleBarProperty).toInt(), 2);
    EXPECT_EQ(c.read(brightnessProvider), Brightness::dark);

    mode.set(AppThemeMode::light);
    EXPECT_EQ(window.property(kTitleBarProperty).toInt(), 1);
    platform.platformChanged(Brightness::dark);  // a fixed mode ignores the desktop
    EXPECT_EQ(window.property(kTitleBarProperty).toInt(), 1);
    mode.set(AppThemeMode::system);
    EXPECT_EQ(window.property(kTitleBarProperty).toInt(), 2);
    platform.platformChanged(Brightness::light);
    EXPECT_EQ(window.property(kTitleBarProperty).toInt(), 1);
}

}  // namespace
}  // namespace kesto::test
