// The pop-out window registry over real windows (offscreen): one window per room, drafts
// counting up for good, the focused key following activation and closing, the teardown after the
// frame, a draft that became a room, and the user change that closes them all.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "core/routing_test_support.h"
#include "platform/chat_window_registry.h"
#include "platform/fake_window_manager.h"
#include "platform/quit_app.h"
#include "settings_model/appearance_settings.h"
#include "support/coro_test.h"
#include "support/test_chat_windows.h"

namespace kesto::test {
namespace {

struct Registry {
    RecordingTitleBarWriter titleBar;
    TestChatWindows windows{nullptr, &titleBar};
    Container c{{sessionWithoutRestore(), windows.override(), brightnessProvider.overrideWithValue(Brightness::dark)}};
    Registry() { windows.show = true; }
    ChatWindowRegistry& registry() { return c.read(chatWindowRegistryProvider.notifier()); }
    std::vector<QString> keys() { return TestChatWindows::keys(c); }
    ChatWindow* window(const QString& key) { return TestChatWindows::windowOf(c, key); }
    void signIn(const QString& id, const QString& name = QStringLiteral("김하나")) {
        UserProfile u = demoUser();
        u.id = id;
        u.name = name;
        c.read(sessionProvider.notifier()).setSession(SessionSignedIn{u, false});
    }
    void afterFrame() {
        pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST(ChatWindowRegistryTest, OneWindowPerRoomRestoredWhenMinimisedAndDraftsCountUpForGood) {
    Registry r;
    EXPECT_TRUE(r.registry().openOrFocus(QStringLiteral("r1"), QStringLiteral("기획팀 - KESTO v2")));
    ChatWindow* w = r.window(QStringLiteral("r1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(r.titleBar.calls.back().what, QStringLiteral("dark redraw"));  // the brightness at creation
    EXPECT_EQ(r.registry().focusedRoomId(), QStringLiteral("r1"));
    w->showMinimized();
    EXPECT_TRUE(r.registry().openOrFocus(QStringLiteral("r1"), QStringLiteral("기획팀 - KESTO v2")));
    EXPECT_EQ(r.windows.made.size(), 1u);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());

    for (int i = 0; i < 3; ++i) EXPECT_TRUE(r.registry().openNewChat());
    EXPECT_EQ(r.keys(), (std::vector<QString>{"r1", "draft:1", "draft:2", "draft:3"}));
    EXPECT_EQ(r.windows.titles.back(), QStringLiteral("새 대화 - KESTO v2"));
    EXPECT_EQ(r.window(QStringLiteral("draft:3"))->windowTitle(), QStringLiteral("새 대화 - KESTO v2"));
    EXPECT_EQ(r.window(QStringLiteral("draft:2"))->property("windowKey").toString(), QStringLiteral("draft:2"));
    r.registry().closeAll();
    EXPECT_TRUE(r.keys().empty());
    r.registry().openNewChat();
    EXPECT_EQ(r.keys(), std::vector<QString>{"draft:4"});  // the counter never resets

    // A failing opener passes its failure on and changes nothing; without one nothing opens.
    r.windows.fail = true;
    EXPECT_THROW(r.registry().openOrFocus(QStringLiteral("r2"), QStringLiteral("x")), std::runtime_error);
    EXPECT_EQ(r.keys(), std::vector<QString>{"draft:4"});
    Container none;
    EXPECT_FALSE(none.read(chatWindowRegistryProvider.notifier()).openOrFocus(QStringLiteral("r1"), QStringLiteral("x")));
    EXPECT_FALSE(none.read(chatWindowRegistryProvider.notifier()).openNewChat());
    EXPECT_TRUE(none.read(chatWindowRegistryProvider).empty());
}

TEST(ChatWindowRegistryTest, TheFocusedKeyFollowsActivationAndClosingTearsDownOnceAfterTheFrame) {
    Registry r;
    r.registry().openOrFocus(QStringLiteral("r1"), QStringLiteral("a"));
    r.registry().openOrFocus(QStringLiteral("r2"), QStringLiteral("b"));
    EXPECT_EQ(r.registry().focusedRoomId(), QStringLiteral("r2"));  // the newest
    r.window(QStringLiteral("r1"))->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.registry().foregroundRoomKey() == QStringLiteral("r1"); }));
    EXPECT_EQ(r.registry().focusedRoomId(), QStringLiteral("r1"));
    EXPECT_TRUE(r.c.read(chatWindowRegistryProvider)[0].foreground);  // published for listeners

    // Closing another window leaves the key; closing the focused one clears it.
    QPointer<ChatWindow> second = r.window(QStringLiteral("r2"));
    r.registry().close(QStringLiteral("r2"));
    EXPECT_EQ(r.keys(), std::vector<QString>{"r1"});
    EXPECT_EQ(r.registry().focusedRoomId(), QStringLiteral("r1"));
    EXPECT_FALSE(second->closing());  // the frame that still draws it finishes first
    r.afterFrame();
    EXPECT_TRUE(second.isNull());

    // The close button ends in the registry; a second click finds it closing.
    QPointer<ChatWindow> first = r.window(QStringLiteral("r1"));
    first->close();
    first->close();
    r.registry().close(QStringLiteral("r1"));
    EXPECT_TRUE(r.keys().empty());
    EXPECT_EQ(r.registry().focusedRoomId(), std::nullopt);
    EXPECT_EQ(r.registry().foregroundRoomKey(), std::nullopt);
    pump();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->closing());
    EXPECT_THROW(isWindowForeground(*first), StateError);  // never asked of a closing window
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(r.registry().focusExisting(QStringLiteral("r1")));
}

TEST(ChatWindowRegistryTest, ADraftThatBecameARoomTakesItsKeyOrGivesWayToItsWindow) {
    Registry r;
    r.registry().openNewChat();
    QPointer<ChatWindow> draft = r.window(QStringLiteral("draft:1"));
    r.registry().rekey(QStringLiteral("draft:1"), QStringLiteral("g1"), QStringLiteral("기획팀 - KESTO v2"));
    EXPECT_EQ(r.keys(), std::vector<QString>{"g1"});
    EXPECT_EQ(r.window(QStringLiteral("g1")), draft.data());
    EXPECT_EQ(draft->windowTitle(), QStringLiteral("기획팀 - KESTO v2"));
    EXPECT_EQ(draft->property("windowKey").toString(), QStringLiteral("g1"));
    EXPECT_EQ(r.registry().focusedRoomId(), QStringLiteral("g1"));
    r.registry().rekey(QStringLiteral("draft:9"), QStringLiteral("x"), QStringLiteral("x"));  // none: nothing
    EXPECT_EQ(r.keys(), std::vector<QString>{"g1"});

    // Into a room with a window: the draft goes, the room's window comes back; no second one.
    r.registry().openNewChat();
    QPointer<ChatWindow> second = r.window(QStringLiteral("draft:2"));
    draft->showMinimized();
    r.registry().rekey(QStringLiteral("draft:2"), QStringLiteral("g1"), QStringLiteral("기획팀 - KESTO v2"));
    EXPECT_EQ(r.keys(), std::vector<QString>{"g1"});
    EXPECT_FALSE(draft->isMinimized());
    r.afterFrame();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(r.windows.made.size(), 2u);
}

TEST(ChatWindowRegistryTest, SigningOutClosesEveryWindowAndAProfileChangeNone) {
    Registry r;
    r.signIn(QStringLiteral("u1"));
    r.registry().openOrFocus(QStringLiteral("r1"), QStringLiteral("a"));
    r.registry().openNewChat();
    r.signIn(QStringLiteral("u1"), QStringLiteral("김하나 (개명)"));  // the same user
    pump();
    EXPECT_EQ(r.keys().size(), 2u);
    r.c.read(sessionProvider.notifier()).setSession(SessionSignedOut{});
    EXPECT_TRUE(r.keys().empty());
    r.afterFrame();
    for (const QPointer<ChatWindow>& w : r.windows.made) EXPECT_TRUE(w.isNull());
    // Signing in as someone else closes them too.
    r.signIn(QStringLiteral("u1"));
    r.registry().openOrFocus(QStringLiteral("r1"), QStringLiteral("a"));
    r.signIn(QStringLiteral("u2"));
    EXPECT_TRUE(r.keys().empty());
}

// The quit's close step: the pop-out windows go first, torn down within the step.
TEST(ChatWindowRegistryTest, TheQuitClosesOpenWindowsFirst) {
    Registry r;
    r.registry().openOrFocus(QStringLiteral("r1"), QStringLiteral("a"));
    r.registry().openNewChat();
    Container* c = &r.c;
    test::await(makeCloseStep([c] { return c; })());
    EXPECT_TRUE(r.keys().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<ChatWindow>& w : r.windows.made) EXPECT_TRUE(w.isNull());
}

TEST(ChatWindowRegistryTest, AnEmptyNameIsTheRoomsOwnAndGivesTheBareTitle) {
    Person me, other;
    me.id = QStringLiteral("me");
    other.id = QStringLiteral("u2");
    other.name = QStringLiteral("이둘");
    RoomDetail room;
    room.members = {me, other};
    EXPECT_EQ(chatRoomWindowTitle(room, QStringLiteral("me")), QStringLiteral("이둘 - KESTO v2"));
    room.name = QString();
    EXPECT_EQ(chatRoomWindowTitle(room, QStringLiteral("me")), QStringLiteral("KESTO v2"));
}

}  // namespace
}  // namespace kesto::test
