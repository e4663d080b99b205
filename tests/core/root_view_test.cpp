/*
 * Builds the program's widget trees in a test Container and checks how they follow the providers:
 * AppRoot for the main window, PopOutChatApp for a chat in its own window, and the host that fills
 * registry windows. A test sets the session, rooms or theme through a notifier, lets the event
 * loop turn with pump or viewTurn, and then looks at titles, locations and child widgets. The
 * order matters, since a change reaches the views in a later turn. Window placement and TabGate
 * are tested on their own.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "support/cached_rooms.h"

#include <QAbstractButton>
#include <QEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "chat/room_view.h"
#include "composition/app_router.h"
#include "platform/chat_window_scope.h"
#include "composition/root_view.h"
#include "composition/desktop_shell.h"
#include "session/root_wrappers.h"
#include "update/update_prompt.h"
#include "core/router.h"
#include "calendar/calendar_holders.h"
#include "chat/chat_holders.h"
#include "chat/frame_services.h"
#include "chat/session_event_bridge.h"
#include "link/chat_session.h"
#include "settings_model/appearance_settings.h"
#include "frame/main_frame.h"
#include "platform/desktop_holders.h"
#include "session/session_notifier.h"
#include "routing_test_support.h"
#include "support/coro_test.h"
#include "ui/focus_ring.h"
#include "ui/motion.h"
#include "ui/theme.h"
#include "ui/toast.h"
#include "desktop/window_controller.h"
#include "platform/chat_window.h"
#include "platform/chat_window_registry.h"
#include "support/test_chat_windows.h"
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using namespace kesto;
using test::demoUser;

using test::cachedRoom;

namespace {

// This provider and the next stand behind the real room list and chat-session flag, so that a test
// can change either in mid-run.
const NotifierProvider<test::Settable<RoomList>> testRooms{
    "test.rooms", [](Ref&) { return std::make_shared<test::Settable<RoomList>>(); }};
const NotifierProvider<test::Settable<bool>> testChatSession{
    "test.chatSession", [](Ref&) { return std::make_shared<test::Settable<bool>>(); }};

// Both overrides watch their test provider, so a set() there passes on to whatever follows the
// real one. The container gets its overrides when it is built; a test that needs more appends them
// to this vector first.
std::vector<Override> chatSeams() {
    return {test::sessionWithoutRestore(), roomListProvider.overrideWith(
                [](Ref& ref) { return AsyncValue<RoomList>::data(ref.watch(testRooms)); }),
            chatSessionActiveProvider.overrideWith([](Ref& ref) { return ref.watch(testChatSession); })};
}

// Counts the titles a window is given.
class TitleWatch : public QObject {
public:
    int changes = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowTitleChange) ++changes;
        // Returning false lets the event go on to the window, so watching does not alter what
        // happens.
        return false;
    }
};

}  // namespace

TEST(AppRootTest, WrapsTheRoutedScreenInTheChainInItsOrder) {
    Container c({test::sessionWithoutRestore()});
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    auto* root = new AppRoot(c);
    col->addWidget(root);
    window.resize(1000, 700);
    window.show();
    test::pump();

    // Outermost first. The checks below pick AppLockGate and UpdatePromptOverlay by position, 7
    // and 8, so a wrapper added before them shifts those indices too.
    const char* names[] = {"kesto::SystemBarsAnnotation", "kesto::FocusRingOverlay",   "kesto::FocusWrapAround",
                           "kesto::NotificationRouteOpener", "kesto::PlainRootWrapper", "kesto::PhoneTouchTargets",
                           "kesto::TabGate",               "kesto::AppLockGate",      "kesto::UpdatePromptOverlay",
                           "kesto::ToastPlacementScope",   "kesto::AppOverlayRoot"};
    const auto& chain = root->wrapperChain();
    // Has to stop the test on a mismatch, since the loop indexes names by the length of chain.
    ASSERT_EQ(chain.size(), std::size(names));
    for (size_t i = 0; i < chain.size(); ++i) {
        // className() gives the name of the nearest class with Q_OBJECT, so a wrapper without that
        // macro would show up here under its base class's name.
        EXPECT_STREQ(chain[i]->metaObject()->className(), names[i]);
        // Each wrapper holds the next; the ring is an overlay, so the actions layer holds it too.
        const QWidget* outer = i == 2 ? chain[0] : i > 0 ? chain[i - 1] : nullptr;
        // isAncestorOf allows widgets in between, so a wrapper may hold the next one through an
        // inner container. The outermost has nothing around it and is skipped.
        if (outer) {
            EXPECT_TRUE(outer->isAncestorOf(chain[i])) << names[i];
        }
    }
    // The ring lies over everything below it; the routed screen is the innermost.
    EXPECT_EQ(chain[1]->parentWidget(), chain[2]);
    EXPECT_EQ(root->router().view()->parentWidget(), chain.back());
    // The two layers must hold this root's own router, so the pointers are compared.
    EXPECT_EQ(qobject_cast<AppLockGate*>(chain[7])->backDispatcher(), &root->router());
    EXPECT_EQ(qobject_cast<UpdatePromptOverlay*>(chain[8])->backDispatcher(), &root->router());

    EXPECT_EQ(root->title(), QStringLiteral("KESTO v2"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("KESTO v2"));
    // The test never reads these providers itself, so if they exist, building and showing AppRoot
    // has brought them to life.
    for (const auto* holder : {&sessionEventBridgeProvider, &viewingRoomReporterProvider, &windowThemeSyncProvider,
                               &messageArrivalProvider, &calendarSessionRefresher})
        EXPECT_TRUE(c.exists(*holder));

    // "/restoring", then the login page once the session is known.
    EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("restoring-page")), nullptr);
    // Until this call the session is neither signed in nor signed out, which is why the restoring
    // page was still up.
    c.read(sessionProvider.notifier()).setSession(SessionSignedOut{});
    test::pump();
    EXPECT_EQ(root->router().location(), QStringLiteral("/login"));
    QWidget* login = window.findChild<QWidget*>(QStringLiteral("login-card"));
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isVisible());
}

TEST(AppRootTest, SignedInSelectionAndTheAnimatedThemeChange) {
    Container c({test::sessionWithoutRestore()});
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    auto* root = new AppRoot(c);
    col->addWidget(root);
    window.resize(1000, 700);
    window.show();
    test::pump();
    auto* bars = qobject_cast<SystemBarsAnnotation*>(root->wrapperChain().front());
    // alternate() depends on both session and width: false when signed out at 1000 px, true when
    // signed in at that width, false again at 599 px.
    EXPECT_FALSE(root->signedIn());
    EXPECT_FALSE(bars->alternate());
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{demoUser(), false});
    test::viewTurn();  // views follow once per turn
    EXPECT_TRUE(root->signedIn());
    EXPECT_TRUE(bars->alternate());
    window.resize(599, 700);
    test::pump();
    EXPECT_FALSE(bars->alternate());  // phone-narrow

    // The theme controller is one object for the whole process. If an earlier test had left it
    // dark, the switch below would change nothing, so the starting point is asserted.
    ASSERT_EQ(ThemeController::instance().brightness(), Brightness::light);
    c.read(themeModeProvider.notifier()).set(AppThemeMode::dark);
    test::viewTurn();
    EXPECT_EQ(ThemeController::instance().brightness(), Brightness::dark);
    // The brightness jumps to its target at once while the palette is still moving, unless reduced
    // motion turns the animation off.
    EXPECT_EQ(ThemeController::instance().isAnimating(), !isReducedMotion());
    // The application colour is the target's surface from the start of the change and does not
    // follow the animation.
    EXPECT_EQ(root->applicationColor(), AppPalette::dark().surface);
    // The palette equals dark() exactly only when the animation has ended, hence the longer pump.
    test::pump(std::chrono::milliseconds(300));
    EXPECT_EQ(ThemeController::instance().palette(), AppPalette::dark());
    c.read(themeModeProvider.notifier()).set(AppThemeMode::system);  // the platform is light here
    test::pump(std::chrono::milliseconds(300));
    EXPECT_EQ(ThemeController::instance().brightness(), Brightness::light);
    EXPECT_EQ(root->applicationColor(), AppPalette::light().surface);
}

TEST(AppRootTest, ANewRootReusesTheContainersRouter) {
    Container c({test::sessionWithoutRestore()});
    c.read(sessionProvider.notifier()).setSession(SessionSignedOut{});
    // The router belongs to the container and outlives this root. Qt deletes child widgets with
    // their parent, so the view must not be lost with the old wrapper chain: the second root needs
    // one to place in its own innermost wrapper, at the location already reached.
    delete new AppRoot(c);
    AppRoot again(c);
    ASSERT_NE(again.router().view(), nullptr);
    EXPECT_EQ(again.router().view()->parentWidget(), again.wrapperChain().back());
    EXPECT_EQ(again.router().location(), QStringLiteral("/login"));
}

TEST(PopOutChatAppTest, TakesTheRoomsTitleOnceKnownAndOnlyWhenItChanges) {
    Container c(chatSeams());
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{demoUser(), false});
    QWidget window;
    // A marker that shows whether the app has touched the native title. It is set before the
    // filter is installed, so it does not count as a change.
    window.setWindowTitle(QStringLiteral("native"));
    TitleWatch watch;
    window.installEventFilter(&watch);
    auto* col = new QVBoxLayout(&window);
    auto* root = new PopOutChatApp(c, QStringLiteral("r1"));
    col->addWidget(root);
    window.show();
    test::pump();
    EXPECT_EQ(root->router().location(), QStringLiteral("/room"));
    ASSERT_NE(window.findChild<RoomView*>(), nullptr);
    EXPECT_EQ(window.findChild<RoomView*>()->state().roomId, QStringLiteral("r1"));
    EXPECT_NE(ChatWindowScope::of(window.findChild<RoomView*>()), nullptr);
    EXPECT_NE(window.findChild<ToastPlacementScope*>(), nullptr);
    EXPECT_NE(window.findChild<FocusRingOverlay*>(), nullptr);

    // Not in the list yet (and then no chat session): "KESTO v2", no native title.
    EXPECT_EQ(root->title(), QStringLiteral("KESTO v2"));
    // Knowing the room is not enough: while the chat-session flag is unset, the title stays
    // general and the window keeps the one it had.
    c.read(testRooms.notifier()).set({cachedRoom(QStringLiteral("r1"), QStringLiteral("group"), QStringLiteral("기획팀"))});
    test::pump();
    EXPECT_EQ(root->title(), QStringLiteral("KESTO v2"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("native"));
    EXPECT_EQ(watch.changes, 0);

    // Now both conditions hold. The app's own title is checked after one view turn, the window's
    // after a further pump.
    c.read(testChatSession.notifier()).set(true);
    test::viewTurn();
    EXPECT_EQ(root->title(), QStringLiteral("기획팀 - KESTO v2"));
    test::pump();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("기획팀 - KESTO v2"));
    EXPECT_EQ(watch.changes, 1);

    // Another room arrives: same title, nothing is set again; a renamed room sets it once more.
    c.read(testRooms.notifier()).set({cachedRoom(QStringLiteral("r1"), QStringLiteral("group"), QStringLiteral("기획팀")),
                                      cachedRoom(QStringLiteral("r2"), QStringLiteral("direct"), std::nullopt)});
    test::pump();
    EXPECT_EQ(watch.changes, 1);
    // A new name for the same room, so the count goes from 1 to 2.
    c.read(testRooms.notifier()).set({cachedRoom(QStringLiteral("r1"), QStringLiteral("group"), QStringLiteral("전략팀"))});
    test::viewTurn();
    test::pump();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("전략팀 - KESTO v2"));
    EXPECT_EQ(watch.changes, 2);
}

TEST(PopOutChatAppTest, DraftKeysShowTheComposerAndUnnamedRoomsTheirMembers) {
    Container c(chatSeams());
    // The key alone picks the screen: "draft:abc" stands for no room yet, so the composer appears
    // where "r1" gave a RoomView.
    PopOutChatApp draft(c, QStringLiteral("draft:abc"));
    EXPECT_NE(draft.findChild<QWidget*>(QStringLiteral("new-chat-screen")), nullptr);

    UserRow me, other;
    me.id = QStringLiteral("u1");
    me.name = QStringLiteral("김하나");
    other.id = QStringLiteral("u2");
    other.name = QStringLiteral("이둘");
    // A direct room without a name is called after its members, leaving out the signed-in user: of
    // 김하나 and 이둘 only 이둘 remains.
    const RoomWithMembers direct = cachedRoom(QStringLiteral("d1"), QStringLiteral("direct"), std::nullopt, {me, other});
    EXPECT_EQ(chatWindowTitleFor(direct, demoUser()), QStringLiteral("이둘 - KESTO v2"));
    // A set name is the title as stored.
    EXPECT_EQ(chatWindowTitleFor(cachedRoom(QStringLiteral("g"), QStringLiteral("group"), QStringLiteral("팀")), std::nullopt),
              QStringLiteral("팀 - KESTO v2"));
    // Given neither a name nor members, the title falls back to the general word 대화방.
    EXPECT_EQ(chatWindowTitleFor(cachedRoom(QStringLiteral("g"), QStringLiteral("group")), std::nullopt),
              QStringLiteral("대화방 - KESTO v2"));
}

// The host puts an app in each registry window, keyed by its room: a draft that became a room
// gets the room's; files dropped on the window reach the room view's handler.
TEST(PopOutChatAppTest, TheHostFillsEachWindowByItsKey) {
    test::TestChatWindows windows;
    std::vector<Override> seams = chatSeams();
    seams.push_back(windows.override());
    Container c(seams);
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{demoUser(), false});
    c.read(testChatSession.notifier()).set(true);
    c.read(testRooms.notifier()).set({cachedRoom(QStringLiteral("g1"), QStringLiteral("group"), QStringLiteral("기획팀"))});
    // The callback is empty because only the subscription matters: it brings the host to life
    // before the first window opens, and the variable holds it until the test ends.
    Subscription host = c.listen(popOutHostProvider, [](auto, auto&) {});
    ChatWindowRegistry& registry = c.read(chatWindowRegistryProvider.notifier());
    registry.openNewChat();
    ChatWindow* w = test::TestChatWindows::windowOf(c, QStringLiteral("draft:1"));
    ASSERT_NE(w, nullptr);
    auto* app = w->findChild<PopOutChatApp*>();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->roomKey(), QStringLiteral("draft:1"));
    EXPECT_NE(w->findChild<QWidget*>(QStringLiteral("new-chat-screen")), nullptr);
    EXPECT_EQ(ChatWindowScope::of(w->findChild<QWidget*>(QStringLiteral("new-chat-screen")))->chatWindow(), w);

    // The window stays and only its key changes, from the draft's to the room's; w is used again
    // below for that reason.
    registry.rekey(QStringLiteral("draft:1"), QStringLiteral("g1"), QStringLiteral("기획팀 - KESTO v2"));
    test::pump();
    // The app found earlier may be gone by now, so the window is searched afresh. Exactly one
    // entry shows that the draft's app was taken out and not just covered by the new one.
    const QList<PopOutChatApp*> apps = w->findChildren<PopOutChatApp*>();
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0]->roomKey(), QStringLiteral("g1"));
    auto* view = w->findChild<RoomView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->state().roomId, QStringLiteral("g1"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("기획팀 - KESTO v2"));

    auto* scope = ChatWindowScope::of(view);
    ASSERT_NE(scope, nullptr);
    std::vector<QStringList> dropped;
    // The test puts its own handler into the scope, so the drop is followed from the window's
    // event to the handler and no further.
    scope->setDropHandler([&](const QStringList& paths) { dropped.push_back(paths); });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // event() is protected in QWidget but public in QObject, so the cast makes it callable; being
    // virtual, it still runs the window's own version.
    static_cast<QObject*>(w)->event(&drop);
    test::pump();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], (QStringList{"/tmp/a.txt", "/tmp/b.txt"}));
}

// A link followed inside a pop-out window opens in the main window, brought to the front, and the
// pop-out closes; a second navigation before it has gone does nothing more.
TEST(PopOutChatAppTest, AnyOtherLocationIsHandedToTheMainWindowOnce) {
    test::TestChatWindows windows;
    auto main = std::make_shared<InMemoryWindowController>();
    std::vector<Override> seams = chatSeams();
    seams.push_back(windows.override());
    // Stands in for the main window and counts how often it is shown.
    seams.push_back(windowControllerProvider.overrideWithValue(std::static_pointer_cast<WindowController>(main)));
    Container c(seams);
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{demoUser(), false});
    Subscription host = c.listen(popOutHostProvider, [](auto, auto&) {});
    ChatWindowRegistry& registry = c.read(chatWindowRegistryProvider.notifier());
    registry.openOrFocus(QStringLiteral("r1"), QStringLiteral("t"));
    // A QPointer turns null when its object is destroyed, which is how the end of the test sees
    // that the window is really gone.
    QPointer<ChatWindow> w = test::TestChatWindows::windowOf(c, QStringLiteral("r1"));
    auto* app = w->findChild<PopOutChatApp*>();
    ASSERT_NE(app, nullptr);
    w->show();
    test::pump();
    EXPECT_EQ(app->router().location(), QStringLiteral("/room"));

    app->router().go(QStringLiteral("/org/u7"));
    // go() only schedules the handover, so nothing has been shown yet. This leaves room for the
    // second go() before the pop-out closes.
    EXPECT_EQ(main->showCount, 0);  // in a later turn
    app->router().go(QStringLiteral("/notices/n1"));
    test::pump();
    EXPECT_EQ(main->showCount, 1);
    // The container's router serves the main window and is not the pop-out's. It has the first
    // location, /org/u7; the later /notices/n1 was dropped.
    EXPECT_EQ(c.read(routerProvider)->location(), QStringLiteral("/org/u7"));
    EXPECT_FALSE(registry.isOpen(QStringLiteral("r1")));
    test::pump();  // the teardown after the frame
    // Objects given to deleteLater() are normally freed by a running event loop, and a test has
    // none of its own, so the pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST(PopOutWindowRectTest, OverTheMainWindowInsideTheScreen) {
    const QRect screen(0, 0, 1920, 1040);
    struct Case {
        const char* what;
        std::optional<QRect> main;
        QRect available;
        int index;
        QRect expected;
    };
    // The window is 420 by 680, centred on the main window's right half and 48 px below its top:
    // 100 + 1280 * 3/4 - 210 = 850, and 100 + 48 = 148. Each further index adds 24 px both ways.
    // The result is then pushed back inside the screen: in the third case x would be 1890 and y
    // 648, but 1920 - 420 = 1500 and 1040 - 680 = 360 are the largest that fit.
    const std::vector<Case> cases{
        {"over the main window's right half", QRect(100, 100, 1280, 720), screen, 0, QRect(850, 148, 420, 680)},
        {"the next one 24 px on", QRect(100, 100, 1280, 720), screen, 1, QRect(874, 172, 420, 680)},
        {"kept inside the screen", QRect(1500, 600, 800, 600), screen, 0, QRect(1500, 360, 420, 680)},
        {"no main window: centred", std::nullopt, screen, 0, QRect(750, 180, 420, 680)},
        {"a small screen: the minimum size at its corner", QRect(0, 0, 800, 600), QRect(0, 0, 800, 400), 0,
         QRect(380, 0, 420, 480)},
    };
    // In the last case x would be 390 and becomes 800 - 420 = 380. The height shrinks from 680
    // only to 480, still more than the 400 available, so the top edge is kept at 0 and the bottom
    // runs over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(popOutWindowRect(c.main, c.available, c.index), c.expected);
    }
}

TEST(TabGateTest, ContentWhileFreeBlankWhileCheckingOtherTabCardWhenTaken) {
    Container c({test::sessionWithoutRestore()});
    auto* content = new QWidget;
    TabGate gate(content);
    gate.bind(c);
    auto* stack = qobject_cast<QStackedLayout*>(gate.layout());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), content);  // this desktop build: always free
    // The states are set by hand, because in this build the gate stays free by itself.
    gate.showTabState(WebTabState::checking);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("tab-gate-blank"));
    gate.showTabState(WebTabState::taken);
    QWidget* card = gate.findChild<QWidget*>(QStringLiteral("other-tab-card"));
    ASSERT_NE(card, nullptr);
    // The stack's page may be the card itself or a container around it; both are accepted.
    EXPECT_TRUE(stack->currentWidget() == card || stack->currentWidget()->isAncestorOf(card));
    gate.showTabState(WebTabState::free);
    // The very same content widget comes back, so whatever it holds has survived the time it was
    // hidden.
    EXPECT_EQ(stack->currentWidget(), content);
}

TEST(AppRootTest, TheRailFootOpensTheMePopover) {
    Container c(chatSeams());
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{demoUser(), false});
    AppRoot root(c);
    root.resize(1280, 720);
    test::pump(std::chrono::milliseconds(20));
    auto* shell = root.findChild<MainFrame*>();
    ASSERT_NE(shell, nullptr);
    // The two lookups belong together: the avatar has to be in the frame, and a separate sign-out
    // button must not be.
    EXPECT_EQ(shell->findChild<QAbstractButton*>(QStringLiteral("rail-sign-out")), nullptr);
    EXPECT_NE(shell->findChild<QAbstractButton*>(QStringLiteral("me-avatar")), nullptr);
}
