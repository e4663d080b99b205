// The title bars follow the app's one brightness: the main window at once (with the
// "KestoTitleBar" property the host re-applies), the pop-out windows without the property, and a
// burst of the desktop's own flips ends in one recolouring 300 ms after the last.

#include <gtest/gtest.h>

#include <QWidget>

#include "core/clock.h"
#include "platform/desktop_holders.h"
#include "platform/fake_window_manager.h"
#include "settings_model/appearance_settings.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// Members are built top to bottom and destroyed in reverse: the container goes before the
// controller, and the controller before the window manager and writers it was given.
struct ThemeFixture {
    FakeWindowManager wm;
    RecordingTitleBarWriter mainWriter, popOutWriter;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MainWindowController> controller =
        std::make_shared<MainWindowController>(wm, [] { return std::vector<WindowRect>{{0, 0, 1920, 1080}}; }, MainWindowCallbacks{},
                                               mainWriter);
    // The same controller under its base type, so both window providers lead to one object.
    std::shared_ptr<WindowController> asWindow = controller;
    // With the manual clock, the 300 ms delay passes when a test advances it, not in real time.
    Container c{{clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
                 mainWindowControllerProvider.overrideWithValue(controller), windowControllerProvider.overrideWithValue(asWindow),
                 popOutTitleBarWriterProvider.overrideWithValue(&popOutWriter)}};

    QStringList mainCalls() const {
        QStringList out;
        for (const auto& call : mainWriter.calls) out << call.what;
        return out;
    }
    QStringList popOutCalls() const {
        QStringList out;
        for (const auto& call : popOutWriter.calls) out << call.what;
        return out;
    }
};

TEST(WindowThemeSync, TheMainWindowAndThePopOutsFollowTheBrightness) {
    ThemeFixture f;
    QWidget popOut;
    popOut.setProperty("windowKey", QStringLiteral("r1"));
    // Asking for the id creates the native window without showing the widget, which gives the
    // writer a handle to be compared below.
    popOut.winId();
    await(f.controller->prepare(false));
    f.c.read(windowThemeSyncProvider);  // at once: the default light
    EXPECT_EQ(f.mainCalls(), (QStringList{"property 1", "light redraw"}));
    EXPECT_EQ(f.popOutCalls(), QStringList{"light redraw"});  // never the property
    EXPECT_EQ(f.popOutWriter.calls[0].window, NativeWindowHandle(popOut.winId()));

    f.c.read(themeModeProvider.notifier()).set(AppThemeMode::dark);
    // mid(2) skips the two calls of the first colouring. The clock has not moved, so a change of
    // the app's own mode is not delayed.
    EXPECT_EQ(f.mainCalls().mid(2), (QStringList{"property 2", "dark redraw"}));
    EXPECT_EQ(f.popOutCalls().mid(1), QStringList{"dark redraw"});
}

TEST(WindowThemeSync, DesktopFlipsWithin300MsRecolourOnce) {
    ThemeFixture f;
    await(f.controller->prepare(false));
    // In system mode the app's brightness comes from the platform holder, which is what lets the
    // flips below reach the title bars.
    f.c.read(themeModeProvider.notifier()).set(AppThemeMode::system);
    f.c.read(windowThemeSyncProvider);
    f.mainWriter.calls.clear();
    auto& platform = f.c.read(platformBrightnessProvider.notifier());
    platform.platformChanged(Brightness::dark);
    // The brightness holder itself follows at once (the content recolours); the title bars wait.
    const int afterFirst = int(f.mainWriter.calls.size());
    // Less than 300 ms, so the first flip's delay is still running when the next flips come.
    f.clock->advance(200ms);
    platform.platformChanged(Brightness::light);
    platform.platformChanged(Brightness::dark);
    const int beforeTimer = int(f.mainWriter.calls.size());
    // The last flip came at 200 ms, so the recolouring is due at 500: nothing at 499, then the
    // property and the redraw one millisecond later.
    f.clock->advance(299ms);
    EXPECT_EQ(int(f.mainWriter.calls.size()), beforeTimer);
    f.clock->advance(1ms);
    EXPECT_EQ(int(f.mainWriter.calls.size()), beforeTimer + 2);
    EXPECT_EQ(f.mainWriter.calls.back().what, QStringLiteral("dark redraw"));
    // A further second would bring out a timer left over from the earlier flips.
    f.clock->advance(1s);
    EXPECT_EQ(int(f.mainWriter.calls.size()), beforeTimer + 2);
    (void)afterFirst;
}

TEST(WindowThemeSync, NothingReachesTheWindowsOnceTheQuitBegan) {
    ThemeFixture f;
    QWidget popOut;
    popOut.setProperty("windowKey", QStringLiteral("r1"));
    popOut.winId();
    await(f.controller->prepare(false));
    f.c.read(windowThemeSyncProvider);
    await(f.controller->finishQuit());
    // Clears the first colouring, so the lists hold only what arrives after the quit.
    f.mainWriter.calls.clear();
    f.popOutWriter.calls.clear();
    f.c.read(themeModeProvider.notifier()).set(AppThemeMode::dark);
    f.c.read(platformBrightnessProvider.notifier()).platformChanged(Brightness::dark);
    // Goes well past the 300 ms delay, so a postponed recolouring would show as well as an
    // immediate one.
    f.clock->advance(1s);
    EXPECT_TRUE(f.mainWriter.calls.empty());
    EXPECT_TRUE(f.popOutWriter.calls.empty());
}

}  // namespace
}  // namespace kesto::test
