// The main window's controller against a window manager without a window: preparing, the close
// rule, the shown / focused / restored reports, the hidden maximise, bounds events, the phone
// lock, the quit, the title bar and the first tray notice.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/preferences.h"
#include "engine/host_names.h"
#include "platform/fake_window_manager.h"
#include "support/coro_test.h"

namespace kesto::test {
namespace {

using plugins::WindowEvent;

// The vectors keep repeats in call order, so a test can compare the whole sequence or just the
// last report.
struct Reports {
    std::vector<bool> shown, focused;
    int restored = 0, notices = 0;
};

// Member order matters: the subscription and the controller are declared last and so destroyed
// first, while the window manager, the writer and the reports they reach still exist. The
// callbacks capture this, so a fixture must not be copied or moved.
struct ControllerFixture {
    FakeWindowManager wm;
    RecordingTitleBarWriter titleBar;
    Reports reports;
    bool tray = true;
    int boundsEvents = 0;
    std::shared_ptr<MainWindowController> controller;
    Subscription bounds;

    ControllerFixture() {
        MainWindowCallbacks cb;
        cb.shown = [this](bool v) { reports.shown.push_back(v); };
        cb.focused = [this](bool v) { reports.focused.push_back(v); };
        cb.restored = [this] { ++reports.restored; };
        cb.firstTrayNotice = [this] { ++reports.notices; };
        // Read at each call, so a test can take the tray away after construction by clearing the
        // flag.
        cb.trayAvailable = [this] { return tray; };
        // An answer other than gradient lets a test tell the callback's result from the
        // controller's own fallback.
        cb.applyBackdrop = [](NativeWindowHandle) { return WindowBackdropKind::mica; };
        // Rectangles are left, top, right, bottom: the second screen starts at x 1920 and is 1920
        // wide and 1080 high.
        const std::vector<WindowRect> screens{{0, 0, 1920, 1040}, {1920, 0, 3840, 1080}};
        controller = std::make_shared<MainWindowController>(wm, [screens] { return screens; }, std::move(cb), titleBar);
        bounds = controller->onBoundsChanged([this] { ++boundsEvents; });
    }
};

TEST(MainWindowControllerTest, PrepareShapesTheWindowOnThePointersScreen) {
    for (bool minimized : {false, true}) {
        ControllerFixture f;
        // Starts both maximised and minimised, so prepare has to undo each of them before it sets
        // the size.
        f.wm.maximized = true;
        f.wm.minimized = true;
        f.wm.pointer = {2500, 300};  // the second screen
        await(f.controller->prepare(minimized));
        EXPECT_TRUE(f.wm.preventClose);
        EXPECT_FALSE(f.wm.maximized);
        EXPECT_FALSE(f.wm.minimized);
        // Centred on the second screen: (1920 - 400) / 2 = 760 from its left edge at 1920, and
        // (1080 - 720) / 2 = 180 from the top.
        EXPECT_EQ(f.wm.rect, QRectF(1920 + 760, 180, 400, 720));
        EXPECT_EQ(f.wm.minimum, QSizeF(360, 560));
        EXPECT_EQ(f.wm.title, QString::fromLatin1(kMainWindowTitle));
        EXPECT_EQ(f.controller->hiddenToTray(), minimized);
        EXPECT_EQ(f.wm.visible, !minimized);
        EXPECT_EQ(f.wm.focused, !minimized);
        // A start in the tray reports the missing focus by itself; no blur event was sent.
        if (minimized) EXPECT_EQ(f.reports.focused, std::vector<bool>{false});
    }
    // No screen holds the pointer: the first one.
    EXPECT_EQ(centredWindowRect({400, 720}, {{0, 0, 1920, 1040}}, {-50, -50}), (WindowRect{760, 160, 1160, 880}));
    // A screen lower than the window: its top stays on the screen.
    EXPECT_EQ(centredWindowRect({400, 720}, {{0, 0, 1280, 600}}, {10, 10}), (WindowRect{440, 0, 840, 720}));
}

TEST(MainWindowControllerTest, CloseHidesToTheTrayOrMinimisesWithoutOne) {
    ControllerFixture f;
    await(f.controller->prepare(false));
    // The listener is called directly and the checks follow without running the event loop, so the
    // hide has to be complete when send returns.
    f.wm.send(WindowEvent::close);
    EXPECT_TRUE(f.controller->hiddenToTray());
    EXPECT_FALSE(f.wm.visible);
    EXPECT_FALSE(f.wm.destroyed);
    EXPECT_EQ(f.reports.shown.back(), false);
    EXPECT_EQ(f.reports.focused.back(), false);
    EXPECT_EQ(f.reports.notices, 1);  // the callback decides whether a notice is due

    // "열기": back from the tray counts as a restore.
    await(f.controller->show());
    EXPECT_TRUE(f.wm.visible);
    EXPECT_TRUE(f.controller->shownNow());
    EXPECT_EQ(f.reports.restored, 1);

    f.tray = false;
    f.wm.send(WindowEvent::close);
    EXPECT_FALSE(f.controller->hiddenToTray());
    EXPECT_TRUE(f.wm.minimized);
    // Still 1: minimising in place of hiding gives no notice.
    EXPECT_EQ(f.reports.notices, 1);

    // A refused minimise is logged; the window stays as it was and nothing throws out of the event.
    ControllerFixture g;
    g.tray = false;
    g.wm.failMinimize = true;
    await(g.controller->prepare(false));
    // The fake throws inside the handler, so an exception let through would come out of send, as
    // it would come out of the plug-in's event.
    EXPECT_NO_THROW(g.wm.send(WindowEvent::close));
    EXPECT_TRUE(g.wm.visible);
}

TEST(MainWindowControllerTest, TheStateTable) {
    ControllerFixture f;
    await(f.controller->prepare(false));
    // Drops whatever prepare reported, so that the exact sequences below begin here.
    f.reports = {};
    f.wm.send(WindowEvent::focus);
    f.wm.send(WindowEvent::blur);
    EXPECT_EQ(f.reports.focused, (std::vector<bool>{true, false}));

    // The event leaves the fake's own minimized flag alone, so the state checked next comes from
    // the controller's handling of the event.
    f.wm.send(WindowEvent::minimize);
    EXPECT_TRUE(f.controller->minimised());
    EXPECT_EQ(f.reports.shown, std::vector<bool>{false});
    f.wm.send(WindowEvent::restore);
    EXPECT_TRUE(f.controller->shownNow());
    EXPECT_EQ(f.reports.shown.back(), true);
    EXPECT_EQ(f.reports.restored, 1);

    // Focus while minimised (the taskbar button): normal again.
    f.wm.send(WindowEvent::minimize);
    f.wm.send(WindowEvent::focus);
    EXPECT_TRUE(f.controller->shownNow());
    EXPECT_EQ(f.reports.focused.back(), true);

    // Out of the taskbar straight into maximised: a restore first, then bounds.
    f.wm.send(WindowEvent::minimize);
    f.wm.minimized = false;
    const int before = f.boundsEvents;
    f.wm.send(WindowEvent::maximize);
    EXPECT_TRUE(f.controller->shownNow());
    // Two and not three: the restore event gave the first and this maximise the second, while the
    // focus that ended a minimise in between made the window normal without a restore report.
    EXPECT_EQ(f.reports.restored, 2);
    EXPECT_EQ(f.boundsEvents, before + 1);

    // Hidden in the tray, focus reports false.
    await(f.controller->hideToTray());
    f.wm.send(WindowEvent::focus);
    EXPECT_EQ(f.reports.focused.back(), false);
}

TEST(MainWindowControllerTest, NoBoundsEventsWhileHiddenOrMinimised) {
    ControllerFixture f;
    await(f.controller->prepare(false));
    f.wm.send(WindowEvent::moved);
    f.wm.send(WindowEvent::resized);
    f.wm.send(WindowEvent::unmaximize);
    // One for each of moved, resized and unmaximize.
    EXPECT_EQ(f.boundsEvents, 3);
    f.wm.minimized = true;  // the plug-in is asked, not the controller's own flag
    f.wm.send(WindowEvent::moved);
    f.wm.minimized = false;
    await(f.controller->hideToTray());
    f.wm.send(WindowEvent::resized);
    // Still 3: neither the move while minimised nor the resize in the tray was passed on.
    EXPECT_EQ(f.boundsEvents, 3);
}

TEST(MainWindowControllerTest, AMaximiseAskedWhileHiddenWaitsForTheNextShow) {
    ControllerFixture f;
    await(f.controller->prepare(true));
    f.wm.maximized = true;  // applyGeometry unmaximises first
    await(f.controller->applyGeometry({{100, 50, 900, 650}, true}));
    EXPECT_FALSE(f.wm.maximized);
    // Edges become a position and a size: 900 - 100 = 800 wide and 650 - 50 = 600 high. The bounds
    // are applied while hidden; just the maximise waits.
    EXPECT_EQ(f.wm.rect, QRectF(100, 50, 800, 600));
    EXPECT_TRUE(f.controller->maximizeWhenShown());
    await(f.controller->show());
    EXPECT_TRUE(f.wm.maximized);
    // show carries out the pending maximise and clears it, so a later show does not maximise
    // again.
    EXPECT_FALSE(f.controller->maximizeWhenShown());
    // A later geometry without the maximise drops a pending one.
    await(f.controller->hideToTray());
    await(f.controller->applyGeometry({{0, 0, 400, 720}, true}));
    await(f.controller->applyGeometry({{0, 0, 400, 720}, false}));
    // Emptied because the first show already recorded a maximise, which would hide the result of
    // the second.
    f.wm.calls.clear();
    await(f.controller->show());
    EXPECT_FALSE(f.wm.calls.contains("maximize"));
    EXPECT_EQ(await(f.controller->readGeometry()), (WindowGeometry{{0, 0, 400, 720}, false}));
}

TEST(MainWindowControllerTest, PhoneWidthLockAndQuit) {
    ControllerFixture f;
    await(f.controller->prepare(false));
    await(f.controller->setPhoneWidthLock(true));
    // The lock caps the width at 599 and leaves the height practically free. Maximising is
    // switched off with it, and unlocking puts a very large maximum back in both directions.
    EXPECT_EQ(f.wm.maximum, QSizeF(599, 100000));
    EXPECT_FALSE(f.wm.maximizable);
    await(f.controller->setPhoneWidthLock(false));
    EXPECT_EQ(f.wm.maximum, QSizeF(100000, 100000));
    EXPECT_TRUE(f.wm.maximizable);

    EXPECT_EQ(await(f.controller->applyMainBackdrop()), WindowBackdropKind::mica);
    await(f.controller->finishQuit());
    EXPECT_FALSE(f.wm.preventClose);
    EXPECT_TRUE(f.wm.destroyed);
    // After the quit began: nothing minimised, themed or backed.
    f.wm.calls.clear();
    // finishQuit has used the fake already; both lists are emptied so that any entry below must
    // come from a call made after the quit.
    f.titleBar.calls.clear();
    await(f.controller->minimize());
    await(f.controller->setTitleBarBrightness(Brightness::dark));
    EXPECT_TRUE(f.wm.calls.isEmpty());
    EXPECT_TRUE(f.titleBar.calls.empty());
    // The fixture's callback would still answer mica, so gradient shows that its answer is no
    // longer used once the quit has begun.
    EXPECT_EQ(await(f.controller->applyMainBackdrop()), WindowBackdropKind::gradient);
}

TEST(MainWindowControllerTest, TitleBarWaitsForTheHandleAndRefreshesOnFocus) {
    ControllerFixture f;
    // Zero stands for a window without a native handle. The brightness asked for meanwhile has to
    // be remembered, since the focus event below carries none.
    f.wm.handle = 0;
    await(f.controller->prepare(false));
    EXPECT_EQ(await(f.controller->applyMainBackdrop()), WindowBackdropKind::gradient);  // no handle yet
    await(f.controller->setTitleBarBrightness(Brightness::dark));
    EXPECT_TRUE(f.titleBar.calls.empty());
    f.wm.handle = 0x77;
    f.wm.send(WindowEvent::focus);  // the handle exists now: applied, without a redraw
    // One brightness change makes two native calls in a fixed order, the property first and the
    // dark flag second.
    ASSERT_EQ(f.titleBar.calls.size(), 2u);
    EXPECT_EQ(f.titleBar.calls[0].what, QStringLiteral("property 2"));
    EXPECT_EQ(f.titleBar.calls[1].what, QStringLiteral("dark"));
    EXPECT_EQ(f.titleBar.calls[1].window, 0x77u);
    await(f.controller->setTitleBarBrightness(Brightness::light));
    EXPECT_EQ(f.titleBar.calls.back().what, QStringLiteral("light redraw"));
    // A failing frame call is logged and passed over.
    f.titleBar.throwOnDark = true;
    EXPECT_NO_THROW(await(f.controller->setTitleBarBrightness(Brightness::dark)));
    // The property write came before the failing dark call, so it is the last entry and no "dark"
    // follows it.
    EXPECT_EQ(f.titleBar.calls.back().what, QStringLiteral("property 2"));
}

class RecordingDispatcher : public NotificationDispatcher {
public:
    // The base gets no notification service; the override below answers without one.
    RecordingDispatcher() : NotificationDispatcher(nullptr) {}
    std::shared_ptr<Preferences> prefs;
    std::vector<QString> notices;
    std::vector<bool> storedBefore;
    bool fail = false;
    QCoro::Task<void> showNotice(QString title, QString body, std::optional<QString> payload) override {
        // Read at the moment of showing: true proves that the flag was stored before the notice
        // was attempted.
        storedBefore.push_back(prefs->getBool(kTrayNoticeShownKey) == true);
        notices.push_back(title + QLatin1Char('|') + body + (payload ? QStringLiteral("|payload") : QString()));
        // Thrown after the record, so the failed attempt counts as a notice too.
        if (fail) throw std::runtime_error("no toasts");
        co_return;
    }
};

TEST(MainWindowControllerTest, TheFirstTrayNoticeOncePerPreferencesStoreStoredFirst) {
    for (bool fail : {false, true}) {
        QTemporaryDir dir;
        auto prefs = Preferences::load(dir.filePath("prefs.json"));
        auto dispatcher = std::make_shared<RecordingDispatcher>();
        dispatcher->prefs = prefs;
        dispatcher->fail = fail;
        await(showFirstTrayNotice(prefs, dispatcher));
        await(showFirstTrayNotice(prefs, dispatcher));
        // One notice after two calls, in the failing round as well: the flag is already stored
        // when showing fails, so the second call does not try again.
        ASSERT_EQ(dispatcher->notices.size(), 1u);
        EXPECT_EQ(dispatcher->notices[0], QStringLiteral("KESTO v2|KESTO v2는 트레이에서 계속 실행됩니다"));
        EXPECT_EQ(dispatcher->storedBefore, std::vector<bool>{true});
        // A new store (the old one deleted) shows it again.
        auto fresh = Preferences::load(dir.filePath("other.json"));
        dispatcher->prefs = fresh;
        await(showFirstTrayNotice(fresh, dispatcher));
        EXPECT_EQ(dispatcher->notices.size(), 2u);
    }
}

TEST(WindowGeometryJsonTest, NumbersOutsideTheIntegerRangeAreNoGeometry) {
    struct Case {
        const char* json;
        std::optional<WindowGeometry> want;
    } cases[] = {
        {R"({"x":100,"y":50,"w":0,"h":700})", std::nullopt},
        {R"({"x":1.5,"y":2,"w":800,"h":600,"max":"true"})", WindowGeometry{{1.5, 2, 801.5, 602}, false}},
        {R"({"x":1e300,"y":2,"w":800,"h":600})", std::nullopt},
        {R"({"x":1,"y":-1e300,"w":800,"h":600})", std::nullopt},
        {R"({"x":1,"y":2,"w":1e300,"h":600})", std::nullopt},
        {R"({"x":1,"y":2,"w":800,"h":3e9})", std::nullopt},
        {R"({"x":-2147483648,"y":2,"w":800,"h":600,"max":true})", WindowGeometry{{-2147483648.0, 2, -2147482848.0, 602}, true}},
        {R"([1,2,3])", std::nullopt},
    };
    // The JSON gives a position and a size, the geometry edges: x 1.5 and w 800 make a right edge
    // of 801.5. A "max" that is the string "true" counts as false. 3e9 lies beyond 2147483647 and
    // is refused, while -2147483648 is still in range.
    for (const Case& c : cases) EXPECT_EQ(WindowGeometry::fromJson(json::parse(c.json)), c.want) << c.json;
    // The size is kept and the window moved: the right edge goes to 1920, so the left is 1920 -
    // 800 = 1120.
    EXPECT_EQ(clampWindowRect({3000, 100, 3800, 700}, {{0, 0, 1920, 1080}}), (WindowRect{1120, 100, 1920, 700}));
    // A window below the minimum of 360 by 560 grows to it, here from 200 by 300.
    EXPECT_EQ(clampWindowRect({0, 0, 200, 300}, {{0, 0, 1920, 1080}}), (WindowRect{0, 0, 360, 560}));
}

}  // namespace
}  // namespace kesto::test
