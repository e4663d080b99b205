/*
 * Checks the way back out of a room, and the two widgets that swap between phone and desktop
 * forms, against a real Router inside a shown window. ShellRouter builds the routes, shell and
 * window; a test then navigates, pumps the event loop so the pages get built, and compares the
 * router's location or the widgets on top. Its guards, frames and pages live in the router's view,
 * so a pointer taken before a navigation may be dead after it, and the tests look the current
 * guard up again. PhoneOrDesktop needs no router and is tested in a bare window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "chat/room_back.h"
#include "composition/app_router.h"
#include "core/router.h"
#include "frame/main_frame.h"
#include "frame/shortcut_dispatcher.h"
#include "frame/route_shell.h"
#include "chat/route_wrappers.h"
#include "ui/page_forms.h"
#include "../core/routing_test_support.h"
#include "support/coro_test.h"
#include "support/qt_printers.h"

using namespace kesto;

namespace {

// A router whose shell has the app's eleven sections, each "/<name>", "/<name>/:a" and
// "/<name>/:a/:b"; every page is a back guard around a label naming its location.
struct ShellRouter {
    // Read whenever a page is built, so a test sets it before the go() whose guard should carry
    // it.
    bool intercept = false;
    Container container{{test::sessionWithoutRestore()}};
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;

    // The page and shell builders capture this and run long after the constructor ends, so the
    // object has to stay at one address for as long as its router lives.
    explicit ShellRouter(int width = 1280) {
        ShellRouteDef shell;
        const PageBuilder page = [this](const RouteState& s) {
            auto* label = new QLabel(s.location);
            label->setObjectName(QStringLiteral("page"));
            return new RoomBackGuard(intercept, label);
        };
        // The nesting gives a deep location pages to pop to: after go("/settings/chat") the ":a"
        // page lies on the "/settings" page, so one pop lands on "/settings". With flat routes
        // there would be nothing beneath it.
        for (ShellSection section : shellSections())
            shell.branches.push_back(RouteDef{shellSectionPath(section), page,
                                              {RouteDef{QStringLiteral(":a"), page, {RouteDef{QStringLiteral(":b"), page, {}}}}}});
        // The phone flag shows only in the object name, which is how a test tells which form the
        // shell asked for; both forms are a MainFrame.
        shell.build = [this](NavigationShell& s) {
            return new RouteShell(container, s, [this](NavigationShell& sh, bool phone) {
                auto* frame = new MainFrame(container, sh);
                frame->setObjectName(phone ? QStringLiteral("phone-frame") : QStringLiteral("main-frame"));
                return frame;
            });
        };
        RouterConfig config;
        config.routes.emplace_back(std::move(shell));
        config.initialLocation = QStringLiteral("/home");
        router = std::make_unique<Router>(std::move(config));
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window->resize(width, 720);
        window->show();
        test::pump();
    }
    // Members would be destroyed in reverse order, the window first, and the router's view sits in
    // that window's layout. Resetting by hand lets the router go while the window still exists.
    // The container, which the frames refer to, is declared earlier and outlives both.
    ~ShellRouter() {
        router.reset();
        window.reset();
    }
    // The top page of the section now showing. It is null when that widget is no RoomBackGuard,
    // and it must be asked for again after a move, since a popped page takes its guard along.
    RoomBackGuard* currentGuard() const {
        NavigationShell* shell = router->shell();
        return qobject_cast<RoomBackGuard*>(shell->navigator(shell->currentIndex())->topWidget());
    }
    RouteShell* routeShell() const { return window->findChild<RouteShell*>(); }
};

// sendEvent delivers before it returns, so the key event can live on the stack; the pump then lets
// the navigation it caused finish.
void pressBack(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    test::pump();
}

}  // namespace

TEST(GoBackFromRoomTest, Table) {
    struct Case {
        std::vector<const char*> visits;  // gone to, then pushed
        const char* want;
    };
    const Case cases[] = {
        {{"/dm/r1"}, "/talk"},                  // a chat room: the chat root, though it could pop
        {{"/groups/r2"}, "/talk"},
        {{"/talk/new"}, "/talk"},
        {{"/org/u1"}, "/org"},                  // a person: the organisation root
        {{"/org"}, "/talk"},                    // one segment of the organisation
        {{"/mail"}, "/talk"},
        {{"/calendar"}, "/talk"},
        {{"/approvals"}, "/approvals"},         // nothing to pop: the section's own root
        {{"/settings/chat"}, "/settings"},      // pops to the page under it
        {{"/mail", "/mail/inbox/3"}, "/mail"},  // pops the pushed page
        {{"/notices/n1/attachments"}, "/notices/n1"},
    };
    // A new router for each case, so no pages from an earlier visit are left to pop.
    for (const Case& c : cases) {
        ShellRouter r;
        r.router->go(QString::fromLatin1(c.visits.front()));
        // Starts at 1 because the first visit was the go(). For "/mail" then "/mail/inbox/3" the
        // push leaves "/mail" underneath, and that is where the back step must land.
        for (size_t i = 1; i < c.visits.size(); ++i) r.router->push(QString::fromLatin1(c.visits[i]));
        test::pump();
        goBackFromRoom(*r.router);
        test::pump();
        EXPECT_EQ(r.router->location(), QString::fromLatin1(c.want)) << c.visits.back();
    }
}

TEST(RoomBackGuardTest, InterceptOrPop) {
    {
        ShellRouter r;
        r.intercept = false;
        r.router->go(QStringLiteral("/dm/r1"));
        test::pump();
        int moves = 0;
        // Connected after the first go(), so the count covers nothing but the moves made by going
        // back.
        QObject::connect(r.router.get(), &Router::locationChanged, [&] { ++moves; });
        pressBack(r.currentGuard());
        EXPECT_EQ(r.router->location(), QStringLiteral("/dm"));  // popped, no back step
        EXPECT_EQ(moves, 1);
        // Nothing left to pop: the back step runs instead.
        pressBack(r.currentGuard());
        EXPECT_EQ(r.router->location(), QStringLiteral("/talk"));
    }
    {
        ShellRouter r;
        r.intercept = true;
        r.router->go(QStringLiteral("/settings/chat"));
        test::pump();
        int moves = 0;
        QObject::connect(r.router.get(), &Router::locationChanged, [&] { ++moves; });
        RoomBackGuard* guard = r.currentGuard();
        ASSERT_TRUE(guard->intercept());
        // False means the guard refused the pop. The location changes all the same, because the
        // guard ran the back step in place of the pop.
        EXPECT_FALSE(guard->backRequested());
        test::pump();
        // Not popped by the guard; the back step ran once (and itself went to the page under it).
        EXPECT_EQ(moves, 1);
        EXPECT_EQ(r.router->location(), QStringLiteral("/settings"));
    }
    {
        ShellRouter r;
        r.intercept = true;
        r.router->go(QStringLiteral("/dm/r1"));
        test::pump();
        pressBack(r.currentGuard()->child());  // the key reaches the guard from inside its child
        EXPECT_EQ(r.router->location(), QStringLiteral("/talk"));
    }
}

TEST(BackButtonTest, RunsTheBackStep) {
    ShellRouter r;
    r.router->go(QStringLiteral("/org/u1"));
    test::pump();
    // The guard is the button's parent, which puts the button inside the router's view where
    // routerOf can find the router. It is also destroyed along with the guard, so it isn't touched
    // after the click.
    auto* button = new BackButton([](QWidget* b) { goBackFromRoom(b); }, r.currentGuard());
    EXPECT_EQ(button->toolTip(), QStringLiteral("뒤로"));
    EXPECT_TRUE(button->isEnabled());
    button->click();
    test::pump();
    EXPECT_EQ(r.router->location(), QStringLiteral("/org"));
    EXPECT_THROW(routerOf(nullptr), std::logic_error);
    // A widget outside a router's view throws just as null does, so a misplaced back button fails
    // loudly.
    QWidget loose;
    EXPECT_THROW(routerOf(&loose), std::logic_error);
}

TEST(PhoneOrDesktopTest, FollowsTheWindowWidth) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* phone = new QLabel(QStringLiteral("설정"));
    auto* desktop = new QLabel(QStringLiteral("계정"));
    auto* inner = new QWidget;
    inner->setFixedWidth(300);  // its own width never decides
    auto* innerLayout = new QVBoxLayout(inner);
    auto* switcher = new PhoneOrDesktop(phone, desktop);
    innerLayout->addWidget(switcher);
    layout->addWidget(inner);
    // The switch lies between 599 and 600: 599 is still the phone form and 600 is already the
    // desktop form. The last resize goes back to 599 to show that the change works in both
    // directions.
    window.resize(599, 500);
    window.show();
    test::pump();
    EXPECT_TRUE(switcher->showsPhone());
    window.resize(600, 500);
    test::pump();
    EXPECT_FALSE(switcher->showsPhone());
    window.resize(599, 500);
    test::pump();
    EXPECT_TRUE(switcher->showsPhone());
    EXPECT_EQ(switcher->desktop(), desktop);  // both forms kept
}

TEST(RouteShellTest, LocationChangesKeepTheFrameWidthSwapsIt) {
    ShellRouter r;
    r.router->go(QStringLiteral("/talk"));
    test::pump();
    RouteShell* shell = r.routeShell();
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(shell->shortcutDispatcher(), nullptr);
    // A QPointer turns null when the frame is destroyed, which the end of the test relies on; a
    // plain pointer would dangle there.
    QPointer<ShellFrame> frame = shell->frame();
    QWidget* content = shell->content();
    EXPECT_EQ(frame->objectName(), QStringLiteral("main-frame"));
    EXPECT_EQ(frame->path(), QStringLiteral("/talk"));
    EXPECT_EQ(frame->content(), content);

    r.router->go(QStringLiteral("/calendar"));
    test::pump();
    EXPECT_EQ(shell->frame(), frame.data());  // no new widgets
    EXPECT_EQ(frame->path(), QStringLiteral("/calendar"));
    EXPECT_EQ(shell->content(), content);
    EXPECT_EQ(r.currentGuard()->findChild<QLabel*>(QStringLiteral("page"))->text(), QStringLiteral("/calendar"));

    // Only the width changes, from 1280 to 599, so what follows comes from the form switch and not
    // from a navigation. The content widget has to move into the new frame as the same object, or
    // the open pages would lose their state.
    r.window->resize(599, 720);
    test::pump();
    ASSERT_NE(shell->frame(), nullptr);
    EXPECT_TRUE(shell->phoneForm());
    EXPECT_EQ(shell->frame()->objectName(), QStringLiteral("phone-frame"));
    EXPECT_EQ(shell->frame()->path(), QStringLiteral("/calendar"));
    EXPECT_EQ(shell->content(), content);
    EXPECT_TRUE(shell->frame()->isAncestorOf(content));
    // Carries out pending deleteLater calls now, so the next check doesn't depend on when the
    // event loop would get to them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());  // the desktop form is gone
    EXPECT_EQ(r.router->location(), QStringLiteral("/calendar"));  // no navigation
}
