// The tray controller against a tray without a desktop: the count's icon and tooltip (skipping
// repeats, retrying after a failure), the ready flag, the menu and the clicks, and the sync from
// the total unread count that keeps the last count while it reloads.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <stdexcept>

#include "chat/chat_state.h"
#include "composition/desktop_shell.h"
#include "platform/fake_window_manager.h"
#include "platform/tray_controller.h"
#include "support/coro_test.h"

namespace kesto::test {
namespace {

using plugins::TrayEvent;
using plugins::TrayEventKind;

class FakeTray : public plugins::TrayIcon {
public:
    Listener listener;
    std::vector<plugins::TrayMenuItem> menu;
    QStringList icons, tooltips;
    int failIcons = 0, popUps = 0, destroyed = 0;

    void setListener(Listener l) override { listener = std::move(l); }
    void setContextMenu(std::vector<plugins::TrayMenuItem> items) override { menu = std::move(items); }
    void setIcon(const QString& path) override {
        if (failIcons > 0) {
            --failIcons;
            throw std::runtime_error("no system tray");
        }
        icons << path;
    }
    void setToolTip(const QString& text) override { tooltips << text; }
    void popUpContextMenu() override { ++popUps; }
    void destroy() override { ++destroyed; }
    void send(TrayEvent e) { if (listener) listener(e); }
};

struct TrayFixture {
    FakeTray tray;
    FakeWindowManager wm;
    int quits = 0;
    std::shared_ptr<MainWindowController> window =
        std::make_shared<MainWindowController>(wm, [] { return std::vector<WindowRect>{{0, 0, 1920, 1080}}; }, MainWindowCallbacks{});
    std::shared_ptr<TrayController> controller = std::make_shared<TrayController>(
        tray, window, [this] { ++quits; }, [](const QString& asset) { return QStringLiteral("/app/") + asset; });
};

TEST(TrayControllerTest, CountsShowTheirIconAndTooltipOnceEach) {
    TrayFixture f;
    await(f.controller->initialize());
    for (std::int64_t n : {0, 5, 5, 0, -3}) await(f.controller->setUnreadCount(n));
    // 0 (initialize), 0 again skipped, 5, 5 skipped, 0, then -3 shown like 0.
    EXPECT_EQ(f.tray.icons, (QStringList{"/app/assets/tray/tray.ico", "/app/assets/tray/tray_unread.ico",
                                         "/app/assets/tray/tray.ico", "/app/assets/tray/tray.ico"}));
    EXPECT_EQ(f.tray.tooltips, (QStringList{"KESTO v2", "KESTO v2 - 안 읽은 메시지 5개", "KESTO v2", "KESTO v2"}));
    EXPECT_TRUE(f.controller->ready());
}

TEST(TrayControllerTest, AFailedIconIsTriedAgainWithTheSameCountAndReadyComesOnlyWithAnIcon) {
    TrayFixture f;
    f.tray.failIcons = 2;
    await(f.controller->initialize());  // the first icon fails: not ready, the close minimises
    EXPECT_FALSE(f.controller->ready());
    EXPECT_EQ(f.controller->lastCount(), std::nullopt);
    await(f.controller->setUnreadCount(0));  // the same count tries again, and fails again
    EXPECT_FALSE(f.controller->ready());
    await(f.controller->setUnreadCount(0));
    EXPECT_TRUE(f.controller->ready());
    EXPECT_EQ(f.tray.icons.size(), 1);
    f.tray.failIcons = 1;
    await(f.controller->setUnreadCount(4));
    EXPECT_TRUE(f.controller->ready());  // never goes back
    await(f.controller->setUnreadCount(4));
    EXPECT_EQ(f.tray.tooltips.last(), QStringLiteral("KESTO v2 - 안 읽은 메시지 4개"));
}

TEST(TrayControllerTest, MenuAndClicksOpenTheWindowOrQuit) {
    TrayFixture f;
    await(f.window->prepare(true));  // hidden in the tray
    await(f.controller->initialize());
    ASSERT_EQ(f.tray.menu.size(), 3u);
    EXPECT_EQ(f.tray.menu[0].key, QStringLiteral("open"));
    EXPECT_EQ(f.tray.menu[0].label, QStringLiteral("열기"));
    EXPECT_EQ(f.tray.menu[1].kind, QStringLiteral("separator"));
    EXPECT_EQ(f.tray.menu[2].label, QStringLiteral("종료"));
    EXPECT_NE(f.tray.menu[0].id, f.tray.menu[2].id);

    f.tray.send({TrayEventKind::rightDown});
    EXPECT_EQ(f.tray.popUps, 1);
    f.tray.send({TrayEventKind::menuItemClick, f.tray.menu[0].id});
    pump();
    EXPECT_FALSE(f.window->hiddenToTray());
    EXPECT_TRUE(f.wm.visible);
    EXPECT_TRUE(f.wm.focused);

    // Minimised, then a left click on the icon brings it back too.
    f.wm.minimized = true;
    f.wm.send(plugins::WindowEvent::minimize);
    f.tray.send({TrayEventKind::leftUp});
    pump();
    EXPECT_TRUE(f.window->minimised());
    f.tray.send({TrayEventKind::leftDown});
    pump();
    EXPECT_FALSE(f.window->minimised());
    EXPECT_FALSE(f.wm.minimized);

    f.tray.send({TrayEventKind::menuItemClick, 99999});  // not in the menu
    f.tray.send({TrayEventKind::menuItemClick, f.tray.menu[1].id});
    EXPECT_EQ(f.quits, 0);
    f.tray.send({TrayEventKind::menuItemClick, f.tray.menu[2].id});
    EXPECT_EQ(f.quits, 1);

    await(f.controller->dispose());
    EXPECT_EQ(f.tray.destroyed, 1);
    f.tray.send({TrayEventKind::menuItemClick, f.tray.menu[2].id});  // no longer heard
    EXPECT_EQ(f.quits, 1);
}

TEST(TrayControllerTest, TheSyncKeepsTheLastCountWhileTheTotalReloadsOrFails) {
    TrayFixture f;
    await(f.controller->initialize());
    using Total = StreamNotifier<std::int64_t>;
    Container c({trayControllerProvider.overrideWithValue(f.controller),
                 totalUnreadProvider.overrideWith([](Ref&) { return std::make_shared<Total>(AsyncValue<std::int64_t>::loading()); })});
    c.read(trayUnreadSyncProvider);
    pump();
    Total& total = c.read(totalUnreadProvider.notifier());
    total.set(AsyncValue<std::int64_t>::data(7));
    pump();
    total.set(AsyncValue<std::int64_t>::loading(7));
    pump();
    total.set(AsyncValue<std::int64_t>::failure(std::make_exception_ptr(std::runtime_error("db")), 7));
    pump();
    EXPECT_EQ(f.controller->lastCount(), 7);
    total.set(AsyncValue<std::int64_t>::data(0));
    pump();
    EXPECT_EQ(f.tray.tooltips, (QStringList{"KESTO v2", "KESTO v2 - 안 읽은 메시지 7개", "KESTO v2"}));
}

// The quit comes from the menu's own click: taking the icon and the menu away inside that click
// must leave them alive until the click is over.
TEST(TrayIconPluginTest, RemovingTheIconFromItsOwnMenuClickIsSafe) {
    plugins::TrayIconPlugin tray;
    tray.setContextMenu({{41, QStringLiteral("open"), QStringLiteral("normal"), QStringLiteral("열기")},
                         {42, QString(), QStringLiteral("separator"), QString()},
                         {43, QStringLiteral("quit"), QStringLiteral("normal"), QStringLiteral("종료")}});
    std::vector<int> clicked;
    tray.setListener([&](TrayEvent e) {
        clicked.push_back(e.menuItemId);
        tray.destroy();
    });
    QAction* quit = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w))
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String("quit")) quit = a;
    ASSERT_NE(quit, nullptr);
    QPointer<QAction> alive = quit;
    quit->trigger();
    EXPECT_EQ(clicked, std::vector<int>{43});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());  // gone once the click was over
}

}  // namespace
}  // namespace kesto::test
