// A pop-out window: its size limits, the close button that only asks, titles and brightness that
// stop once it closes, the teardown once after the frame, and files dropped on it (local files
// only, one list in drop order, in a later turn, none without a handler).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "composition/desktop_shell.h"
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

TEST(ChatWindowTest, ItsCloseButtonOnlyAsksAndItGoesOnceAfterTheFrame) {
    RecordingTitleBarWriter titleBar;
    int asked = 0;
    auto* w = new ChatWindow(QStringLiteral("r1"), QStringLiteral("개발팀 - KESTO v2"), [&] { ++asked; }, &titleBar);
    QPointer<ChatWindow> alive = w;
    EXPECT_EQ(w->size(), QSize(420, 680));
    EXPECT_EQ(w->minimumSize(), QSize(360, 480));
    EXPECT_EQ(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(w->property("windowKey").toString(), QStringLiteral("r1"));
    w->show();
    EXPECT_FALSE(w->close());  // asked, not closed
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(w->isVisible());

    w->setTitleBarBrightness(Brightness::dark);
    ASSERT_EQ(titleBar.calls.size(), 1u);
    EXPECT_EQ(titleBar.calls[0].what, QStringLiteral("dark redraw"));  // the look only, no property
    QEvent paletteChange(QEvent::PaletteChange);
    QApplication::sendEvent(w, &paletteChange);
    EXPECT_EQ(titleBar.calls.back().what, QStringLiteral("dark"));  // again, without a redraw

    std::vector<bool> activations;
    w->setActivationHandler([&](bool active) { activations.push_back(active); });
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(w, &activation);
    EXPECT_EQ(activations, std::vector<bool>{w->isActiveWindow()});

    w->closeAfterFrame();
    w->closeAfterFrame();
    QApplication::sendEvent(w, &activation);
    EXPECT_EQ(activations.size(), 1u);  // none while closing
    w->setTitle(QStringLiteral("새 이름"));
    w->setTitleBarBrightness(Brightness::light);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("개발팀 - KESTO v2"));
    EXPECT_EQ(titleBar.calls.size(), 2u);
    EXPECT_FALSE(alive.isNull());  // still there within this frame
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(ChatWindowTest, DroppedLocalFilesReachTheHandlerAsOneListInALaterTurn) {
    ChatWindow w(QStringLiteral("r1"), QStringLiteral("t"), {});
    const QString longName = QStringLiteral("/tmp/") + QString(300, QLatin1Char('a')) + QStringLiteral(".txt");
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/tmp/b.png")), QUrl(QStringLiteral("https://example.com/x")),
                           QUrl::fromLocalFile(longName), QUrl::fromLocalFile(QStringLiteral("/tmp/a 1.pdf"))};
    dropOn(&w, urls);  // no handler: nothing
    std::vector<QStringList> got;
    w.setDropHandler([&](const QStringList& paths) { got.push_back(paths); });
    dropOn(&w, {QUrl(QStringLiteral("https://example.com/only"))});  // nothing local: nothing
    dropOn(&w, urls);
    EXPECT_TRUE(got.empty());  // not inside the drop
    pump();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (QStringList{"/tmp/b.png", longName, "/tmp/a 1.pdf"}));
}

// The desktop's opener makes a real pop-out window; its close button ends it once, after the frame.
TEST(ChatWindowTest, TheOpenersWindowClosesOnceThroughItsCloseButton) {
    int closed = 0;
    makeChatWindowOpener()([&] { ++closed; }, QStringLiteral("r9"), QStringLiteral("개발팀 - KESTO v2"));
    ChatWindow* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* chat = qobject_cast<ChatWindow*>(top); chat && chat->key() == QStringLiteral("r9")) w = chat;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("개발팀 - KESTO v2"));
    EXPECT_FALSE(multiWindowEnabled());  // on only while the window was made
    QPointer<ChatWindow> alive = w;
    w->close();
    w->close();
    EXPECT_TRUE(w->closing());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace kesto::test
