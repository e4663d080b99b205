// A pop-out window: its size limits, the close button that only asks, titles and brightness that
// stop once it closes, the teardown once after the frame, files dropped on it (local files only,
// one list in drop order, in a later turn, none without a handler), and the Windows form's
// message hook over a fake of the Windows calls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "composition/desktop_shell.h"
#include "core/log.h"
#include "platform/chat_window.h"
#include "platform/fake_window_manager.h"
#include "support/coro_test.h"

namespace kesto::test {
namespace {

void dropOn(QWidget* w, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window: the application holds drop events back without a drag of its own.
    static_cast<QObject*>(w)->event(&drop);
}

// The Windows calls, recorded; each callback a number of its own.
class FakeChatWindowApi : public ChatWindowNativeApi {
public:
    struct Hooked {
        NativeWindowHandle window;
        ChatWindowHook hook;
        int callback;
    };
    std::vector<Hooked> hooked;
    std::vector<int> removed, released;
    QStringList calls;
    bool refuseSubclass = false, refuseRemoval = false, throwOnRemoval = false, windowAlive = true;

    ChatWindowCallback* subclass(NativeWindowHandle window, ChatWindowHook hook) override {
        calls << QStringLiteral("subclass");
        if (refuseSubclass) return nullptr;
        hooked.push_back({window, std::move(hook), next_});
        return asCallback(next_++);
    }
    void acceptFiles(NativeWindowHandle) override { calls << QStringLiteral("acceptFiles"); }
    bool removeSubclass(NativeWindowHandle, ChatWindowCallback* callback) override {
        calls << QStringLiteral("remove");
        if (throwOnRemoval) throw std::runtime_error("comctl32");
        if (refuseRemoval) return false;
        removed.push_back(idOf(callback));
        return true;
    }
    void releaseCallback(ChatWindowCallback* callback) override { released.push_back(idOf(callback)); }
    bool isWindow(NativeWindowHandle) override { return windowAlive; }
    void restore(NativeWindowHandle) override { calls << QStringLiteral("restore"); }

    // What the window procedure passes up for a message.
    void send(ChatWindowMessage message, const QStringList& paths = {}) { hooked.back().hook(message, paths); }

private:
    static ChatWindowCallback* asCallback(int id) { return reinterpret_cast<ChatWindowCallback*>(std::uintptr_t(id)); }
    static int idOf(ChatWindowCallback* c) { return int(reinterpret_cast<std::uintptr_t>(c)); }
    int next_ = 1;
};

TEST(ChatWindowTest, ItsCloseButtonOnlyAsksAndItGoesOnceAfterTheFrame) {
    RecordingTitleBarWriter titleBar;
    int asked = 0;
    auto* w = ChatWindow::create(QStringLiteral("개발팀 - KESTO v2"), [&] { ++asked; }, &titleBar, nullptr);
    QPointer<ChatWindow> alive = w;
    EXPECT_EQ(w->size(), QSize(420, 680));
    EXPECT_EQ(w->minimumSize(), QSize(360, 480));
    EXPECT_EQ(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(w->backdrop(), WindowBackdropKind::gradient);
    w->show();
    w->resize(200, 200);
    EXPECT_EQ(w->size(), QSize(360, 480));  // the minimum holds
    EXPECT_FALSE(w->close());  // asked, not closed
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(w->isVisible());

    w->setTitleBarBrightness(Brightness::dark);
    ASSERT_EQ(titleBar.calls.size(), 1u);
    EXPECT_EQ(titleBar.calls[0].what, QStringLiteral("dark redraw"));  // the look only, no property
    QEvent paletteChange(QEvent::PaletteChange);
    QApplication::sendEvent(w, &paletteChange);
    EXPECT_EQ(titleBar.calls.back().what, QStringLiteral("dark"));  // again, without a redraw

    int stateChanges = 0;
    w->setStateListener([&] { ++stateChanges; });
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(w, &activation);
    EXPECT_EQ(stateChanges, 1);

    w->tearDown();
    w->tearDown();
    EXPECT_TRUE(w->closing());
    QApplication::sendEvent(w, &activation);
    QApplication::sendEvent(w, &paletteChange);
    EXPECT_EQ(stateChanges, 1);  // none while closing
    EXPECT_FALSE(w->close());
    EXPECT_EQ(asked, 1);
    w->setTitle(QStringLiteral("새 이름"));
    w->setTitleBarBrightness(Brightness::light);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("개발팀 - KESTO v2"));
    EXPECT_EQ(titleBar.calls.size(), 2u);
    EXPECT_FALSE(alive.isNull());  // still there within this frame
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(ChatWindowTest, DroppedLocalFilesReachTheHandlerAsOneListInALaterTurn) {
    std::unique_ptr<ChatWindow> w(ChatWindow::create(QStringLiteral("t"), {}, nullptr, nullptr));
    const QString longName = QStringLiteral("/tmp/") + QString(300, QLatin1Char('a')) + QStringLiteral(".txt");
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/tmp/b.png")), QUrl(QStringLiteral("https://example.com/x")),
                           QUrl::fromLocalFile(longName), QUrl::fromLocalFile(QStringLiteral("/tmp/a 1.pdf"))};
    EXPECT_TRUE(w->acceptDrops());
    dropOn(w.get(), urls);  // no handler: nothing
    std::vector<QStringList> got;
    w->setDropHandler([&](const QStringList& paths) { got.push_back(paths); });
    dropOn(w.get(), {QUrl(QStringLiteral("https://example.com/only"))});  // nothing local: nothing
    dropOn(w.get(), urls);
    EXPECT_TRUE(got.empty());  // not inside the drop
    pump();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (QStringList{"/tmp/b.png", longName, "/tmp/a 1.pdf"}));
    w->removeSubclass();  // nothing to take off in this form
}

TEST(ChatWindowTest, TheWindowsHookDeliversDropsRecoloursAndComesOffOnce) {
    FakeChatWindowApi api;
    RecordingTitleBarWriter titleBar;
    QPointer<ChatWindow> w = ChatWindow::create(QStringLiteral("t"), {}, &titleBar, &api);
    EXPECT_EQ(api.calls, (QStringList{"subclass", "acceptFiles"}));
    EXPECT_FALSE(w->acceptDrops());  // the hook takes the drops
    EXPECT_TRUE(w->subclassed());
    ASSERT_EQ(api.hooked.size(), 1u);
    EXPECT_EQ(api.hooked[0].window, NativeWindowHandle(w->winId()));

    const QStringList three{QStringLiteral("C:\\a.txt"), QStringLiteral("C:\\") + QString(300, QLatin1Char('b')),
                            QStringLiteral("D:\\c d.png")};
    api.send(ChatWindowMessage::filesDropped, three);  // no handler: nothing
    std::vector<QStringList> got;
    w->setDropHandler([&](const QStringList& paths) { got.push_back(paths); });
    api.send(ChatWindowMessage::filesDropped, {});
    api.send(ChatWindowMessage::filesDropped, three);
    EXPECT_TRUE(got.empty());  // after the window procedure returned
    pump();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], three);

    // Windows' colours changed: the dark frame again without a redraw.
    api.send(ChatWindowMessage::colorizationChanged);
    EXPECT_TRUE(titleBar.calls.empty());  // no brightness yet
    w->setTitleBarBrightness(Brightness::dark);
    api.send(ChatWindowMessage::colorizationChanged);
    ASSERT_EQ(titleBar.calls.size(), 2u);
    EXPECT_EQ(titleBar.calls[1].what, QStringLiteral("dark"));

    w->tearDown();
    api.send(ChatWindowMessage::colorizationChanged);
    EXPECT_EQ(titleBar.calls.size(), 2u);  // a closing window ignores it
    api.send(ChatWindowMessage::nativeDestroyed);  // the second finds nothing to take off
    EXPECT_EQ(api.removed, std::vector<int>{1});
    EXPECT_TRUE(api.released.empty());  // a frame later
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pump();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(api.removed, std::vector<int>{1});
    EXPECT_EQ(api.released, std::vector<int>{1});
}

TEST(ChatWindowTest, AFailedRemovalKeepsTheCallbackOnlyWhileTheWindowLives) {
    QStringList lines;
    LogSink before = setLogSink([&](const QString& line) { lines << line; });
    struct Case {
        const char* name;
        bool throws, fromNcDestroy, windowAlive, released;
    } cases[] = {
        {"refused on a live window", false, false, true, false},
        {"thrown on a live window", true, false, true, false},
        {"refused while it is destroyed", false, true, true, true},
        {"refused on a gone window", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        FakeChatWindowApi api;
        api.refuseRemoval = !c.throws;
        api.throwOnRemoval = c.throws;
        api.windowAlive = c.windowAlive;
        {
            std::unique_ptr<ChatWindow> w(ChatWindow::create(QStringLiteral("t"), {}, nullptr, &api));
            if (c.fromNcDestroy) api.send(ChatWindowMessage::nativeDestroyed);
            else w->removeSubclass();
            EXPECT_FALSE(w->subclassed());
        }
        pump();
        EXPECT_EQ(api.released.size(), c.released ? 1u : 0u);
        EXPECT_EQ(lines.join('\n').contains(QStringLiteral("대화창 하위 클래스를 풀지 못해 콜백을 남겨 둡니다")), !c.released);
    }
    // The window refused the hook: no file drop, the window otherwise normal.
    FakeChatWindowApi refusing;
    refusing.refuseSubclass = true;
    std::unique_ptr<ChatWindow> w(ChatWindow::create(QStringLiteral("t"), {}, nullptr, &refusing));
    EXPECT_EQ(refusing.calls, QStringList{"subclass"});
    EXPECT_FALSE(w->subclassed());
    setLogSink(before);
}

// The desktop's opener makes a shown pop-out window near the main window, the several-windows
// switch on only while it is made.
TEST(ChatWindowTest, TheDesktopOpenerMakesAShownWindow) {
    int asked = 0;
    std::unique_ptr<ChatWindow> w(makeChatWindowOpener()([&] { ++asked; }, QStringLiteral("개발팀 - KESTO v2")));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("개발팀 - KESTO v2"));
    EXPECT_EQ(w->size(), QSize(420, 680));
    EXPECT_FALSE(multiWindowEnabled());
    w->close();
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace kesto::test
