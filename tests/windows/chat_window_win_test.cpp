// A pop-out window's message hook against the system's own subclassing and shell drop: a posted
// WM_DROPFILES reaches the handler as one list in order (a path over 260 characters whole), none
// without a handler; the colour change re-applies the frame; the hook comes off once.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <windows.h>

#include "platform/chat_window.h"
#include "platform/fake_window_manager.h"
#include "windows/shell_drop.h"
#include "windows/windows_platform_child.h"

namespace kesto::test {
namespace {

constexpr UINT kDropFiles = 0x233;
constexpr UINT kColorizationColorChanged = 0x320;

TEST(WindowsPlatformChild, DISABLED_ChatWindowDrops) {
    ASSERT_TRUE(onWindowsPlatform());
    RecordingTitleBarWriter titleBar;
    QPointer<ChatWindow> w = ChatWindow::create(QStringLiteral("t"), {}, &titleBar);
    ASSERT_TRUE(w->subclassed());
    const auto made = reinterpret_cast<HWND>(w->winId());
    w->show();
    const auto window = reinterpret_cast<HWND>(w->winId());
    EXPECT_EQ(made, window);
    const QStringList three{QStringLiteral("C:\\Users\\kim\\보고서 (1).pdf"),
                            QStringLiteral("C:\\") + QString(300, QLatin1Char('a')) + QStringLiteral("\\끝.txt"),
                            QStringLiteral("D:\\a&b.txt")};

    std::vector<QStringList> got;
    PostMessageW(window, kDropFiles, WPARAM(makeShellDrop(three)), 0);  // no handler yet: nothing
    QTest::qWait(50);
    w->setDropHandler([&](const QStringList& paths) { got.push_back(paths); });
    SendMessageW(window, kDropFiles, WPARAM(makeShellDrop(three)), 0);
    EXPECT_TRUE(got.empty());  // after the window procedure returned
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.empty(); }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], three);

    w->setTitleBarBrightness(Brightness::dark);
    SendMessageW(window, kColorizationColorChanged, 0, 0);
    ASSERT_EQ(titleBar.calls.size(), 2u);
    EXPECT_EQ(titleBar.calls[1].what, QStringLiteral("dark"));  // without a redraw

    // Off once: a drop after it no longer reaches the handler.
    w->removeSubclass();
    EXPECT_FALSE(w->subclassed());
    w->removeSubclass();
    HGLOBAL late = makeShellDrop(three);
    SendMessageW(window, kDropFiles, WPARAM(late), 0);
    QTest::qWait(50);
    EXPECT_EQ(got.size(), 1u);
    GlobalFree(late);

    w->tearDown();
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST(WindowsPlatformChild, DISABLED_ChatWindowClosing) {
    ASSERT_TRUE(onWindowsPlatform());
    QPointer<ChatWindow> w = ChatWindow::create(QStringLiteral("t"), {});
    ASSERT_TRUE(w->subclassed());
    w->show();
    w->tearDown();
    EXPECT_FALSE(w->subclassed());
    w->tearDown();
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

// The suite runs offscreen: each case again in a child on the Windows platform, real windows.
TEST(ChatWindowHook, DropsReachTheHandlerInOrderAndTheHookComesOffOnce) {
    const ChildRun run = runOnWindowsPlatform(QStringLiteral("DISABLED_ChatWindowDrops"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
}

TEST(ChatWindowHook, ClosingTakesTheHookOffAndTheWindowGoesOnce) {
    const ChildRun run = runOnWindowsPlatform(QStringLiteral("DISABLED_ChatWindowClosing"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
}

}  // namespace
}  // namespace kesto::test

