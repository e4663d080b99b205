// The main window's title bar and the content read one brightness: the theme mode resolved with
// the platform's brightness is written to the window's "KestoTitleBar" for the host.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "engine/host_names.h"
#include "core/main_window.h"
#include "platform/desktop_holders.h"
#include "settings_model/appearance_settings.h"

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

// A real window (offscreen) writes the frame's three holders: focus in and out, shown, hidden
// to the tray, minimised, and each restore from minimised counted.
TEST(MainWindowState, FocusVisibilityAndRestoresFollowTheWindow) {
    QWidget window;
    window.resize(640, 480);
    Container c({mainWindowControllerProvider.overrideWithValue(std::make_shared<MainWindowController>([&] { return &window; }))});
    c.read(mainWindowStateSyncProvider);
    auto focused = [&] { return c.read(mainWindowFocusedProvider); };
    auto visible = [&] { return c.read(mainWindowVisibleProvider); };
    auto restores = [&] { return c.read(mainWindowRestoreCountProvider); };
    // Not shown yet (as a start hidden to the tray): neither visible nor focused.
    EXPECT_FALSE(visible());
    EXPECT_FALSE(focused());

    window.show();
    EXPECT_TRUE(visible());
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_TRUE(focused());
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &deactivate);
    EXPECT_FALSE(focused());

    window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(visible());
    EXPECT_FALSE(focused());
    EXPECT_EQ(restores(), 0);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(visible());
    EXPECT_TRUE(focused());  // a restore brings the focus back
    EXPECT_EQ(restores(), 1);
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(restores(), 2);

    // Hidden to the tray: not visible, and an activation gives no focus.
    window.hide();
    EXPECT_FALSE(visible());
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_FALSE(focused());
}

TEST(MainWindowState, AStartMinimisedIsNotFocusedAndALateWindowIsWatchedOnTheNextTurn) {
    QWidget window;
    window.setWindowState(Qt::WindowMinimized);
    window.show();
    bool known = false;
    Container c({mainWindowControllerProvider.overrideWithValue(
        std::make_shared<MainWindowController>([&]() -> QWidget* { return known ? &window : nullptr; }))});
    c.read(mainWindowStateSyncProvider);
    EXPECT_TRUE(c.read(mainWindowFocusedProvider));  // nothing known yet
    known = true;
    QCoreApplication::processEvents();
    EXPECT_FALSE(c.read(mainWindowFocusedProvider));
    EXPECT_FALSE(c.read(mainWindowVisibleProvider));
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(c.read(mainWindowRestoreCountProvider), 1);
    EXPECT_TRUE(c.read(mainWindowVisibleProvider));
}

}  // namespace
}  // namespace kesto::test
