/*
 * Exercises routing at three levels: plain path functions, the route table that the feature
 * folders fill, and a live router whose moves depend on the session. The fixture tests build a
 * container with overrides, set a session, mount the router's view when widgets or window width
 * matter, navigate, and then compare the location, the section event counts and the pending
 * location. They pump the event loop between a state change and its check wherever the result
 * arrives in a later turn. The last tests build a Router straight from a RouterConfig, with no
 * container or session, to check the engine by itself.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QVBoxLayout>
#include <QWidget>
#include <set>

#include "approvals/approvals_routes.h"
#include "calendar/calendar_routes.h"
#include "chat/chat_routes.h"
#include "chat/room_view.h"
#include "composition/app_router.h"
#include "frame/frame_routes.h"
#include "home/home_routes.h"
#include "mail/mail_routes.h"
#include "notices/notices_routes.h"
#include "people/screens/people_routes.h"
#include "session/session_routes.h"
#include "settings/settings_routes.h"
#include "core/errors.h"
#include "support/cached_rooms.h"
#include "core/router.h"
#include "frame/main_frame.h"
#include "frame_model/saved_layouts.h"
#include "mail/mail_compose_draft.h"
#include "session/session_notifier.h"
#include "routing_test_support.h"
#include "support/coro_test.h"
#include "ui/dialogs.h"

using namespace kesto;
using test::demoUser;

namespace {

// With mustChange set, the redirect holds the user on "/change-password"; with the default, the
// user may go on to "/home".
SessionState signedIn(bool mustChange = false) { return SessionSignedIn{demoUser(), mustChange}; }

// A lock of the test's own in front of readiness: the desktop build never locks.
const NotifierProvider<test::Settable<bool>> testLocked{"test.locked",
                                                        [](Ref&) { return std::make_shared<test::Settable<bool>>(); }};

// The redirect looks rooms up here to turn "/chats/<id>" into a direct or group location. The
// space in "g 1" makes the id need escaping, so "/chats/g%201" has to come out as "/groups/g%201".
// An id outside these two, such as "zz", counts as not cached.
Override cachedRooms() {
    return roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(
        {test::cachedRoom(QStringLiteral("r1"), QStringLiteral("direct"), std::nullopt),
         test::cachedRoom(QStringLiteral("g 1"), QStringLiteral("group"), QStringLiteral("기획"))}));
}

// Builds two tab groups side by side: list and mail on the left, the given blocks and then body on
// the right. Mail is therefore in each layout made here, so a mail location can be taken by a pane
// even when the caller passed only approvals.
Override layoutWith(std::vector<LayoutBlock> blocks) {
    blocks.push_back(LayoutBlock::body);
    return displayedLayoutProvider.overrideWithValue(WorkspaceLayout{
        QStringLiteral("test"), makeSplit(LayoutAxis::horizontal,
                                          {makeTabs({LayoutBlock::list, LayoutBlock::mail}), makeTabs(std::move(blocks))},
                                          {1.0, 1.0})});
}

// Holds one container and, after mount(), one window showing the view of that container's router.
// The other helpers dereference c, so make() has to run first.
class RouterTest : public ::testing::Test {
protected:
    // The caller's overrides come first and the fixture's three are appended. Assigning c drops an
    // earlier container, so a test can call this repeatedly, but not while a window still shows
    // the old router's view.
    void make(std::vector<Override> overrides = {}) {
        overrides.push_back(cachedRooms());
        overrides.push_back(test::sessionWithoutRestore());
        overrides.push_back(test::scratchPreferences());
        c = std::make_unique<Container>(std::move(overrides));
    }
    // The reference reaches into what the container's provider holds, so do not keep it across
    // c.reset() or another make().
    Router& router() { return *c->read(routerProvider); }
    void setSession(SessionState s) { c->read(sessionProvider.notifier()).setSession(std::move(s)); }
    // The width decides whether panes may take navigations: 599 routes normally, 600 and 1200 let
    // a pane take them. Needs make() first, and a session if the test expects more than the
    // restoring page.
    void mount(int width) {
        window = std::make_unique<QWidget>();
        auto* col = new QVBoxLayout(window.get());
        // Without margins the router's view is as wide as the window, so a test at 599 or 600
        // really checks that width.
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(router().view());
        window->resize(width, 700);
        window->show();
        test::pump();
    }
    // A section with no entry reads as 0, so "nothing was delivered" can be compared directly. The
    // number comes from a sequence that sections share: after one approvals event and then one
    // mail event, this gives 1 and 2.
    int events(LayoutBlock b) {
        const auto& counts = c->read(sectionEventCountsProvider);
        auto it = counts.find(b);
        return it == counts.end() ? 0 : it->second;
    }
    std::optional<QString> pending() { return c->read(pendingLocationProvider); }

    // The window goes first because the router's view sits in its layout, while the router itself
    // lives in the container.
    void TearDown() override {
        window.reset();
        c.reset();
    }

    // Declared before window, so ordinary member destruction, which runs in reverse, also takes
    // the window first.
    std::unique_ptr<Container> c;
    std::unique_ptr<QWidget> window;
};

}  // namespace

// The first segment must match whole and in the same case. "/mails" and "/mailbox/1" rule out a
// prefix match, "/Mail/INBOX/42" rules out ignoring case, and "/approvals/7?tab=line" shows that
// later segments and the query play no part.
TEST(SectionsTest, SectionOfPathComparesTheFirstSegmentExactly) {
    const std::vector<std::pair<QString, std::optional<LayoutBlock>>> rows{
        {"/mail/INBOX/42", LayoutBlock::mail},
        {"/mail", LayoutBlock::mail},
        {"/approvals/7?tab=line", LayoutBlock::approvals},
        {"/notices/3", LayoutBlock::notices},
        {"/calendar", LayoutBlock::calendar},
        {"/Mail/INBOX/42", std::nullopt},
        {"/mails", std::nullopt},
        {"/mailbox/1", std::nullopt},
        {"/dm/r1", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [loc, block] : rows) EXPECT_EQ(sectionOfPath(loc), block) << loc.toStdString();
}

// Flattening walks the tree depth first, left to right, and keeps repeats: mail stands in two tab
// groups, so the list has four entries and the set three. The badge lookup also needs the section
// to be in the tree, which is why "/approvals/9" gives nothing here although approvals is a
// section.
TEST(SectionsTest, LayoutSectionsFlattenTheTreeAndGateTheBadgeSection) {
    const LayoutNode tree = makeSplit(
        LayoutAxis::horizontal,
        {makeTabs({LayoutBlock::mail, LayoutBlock::calendar}),
         makeSplit(LayoutAxis::vertical, {makeTabs({LayoutBlock::notices}), makeTabs({LayoutBlock::mail})}, {1.0, 1.0})},
        {1.0, 1.0});
    EXPECT_EQ(layoutSections(tree),
              (std::vector{LayoutBlock::mail, LayoutBlock::calendar, LayoutBlock::notices, LayoutBlock::mail}));
    EXPECT_EQ(layoutSectionSet(tree).size(), 3u);
    EXPECT_EQ(badgeSectionOfPath(tree, QStringLiteral("/notices/9")), LayoutBlock::notices);
    EXPECT_EQ(badgeSectionOfPath(tree, QStringLiteral("/approvals/9")), std::nullopt);
    EXPECT_EQ(badgeSectionOfPath(tree, QStringLiteral("/home")), std::nullopt);
}

// Covers the possible outcomes: a location outside "/chats" comes back unchanged, bare "/chats"
// becomes home, a known room becomes its "/dm" or "/groups" location, and an unknown or empty id
// gives nullopt. What follows the id is dropped, so "/chats/r1/pinned?from=push" becomes "/dm/r1".
// "/chatsx/r1" shows that the segment must match whole.
TEST(SectionsTest, NormalizeChatsLocation) {
    // Knows only decoded ids. "/chats/g%2F1" must be decoded to "g/1" before the lookup and
    // escaped again for the result, or the slash would split the id into two segments.
    const RoomTypeLookup lookup = [](const QString& id) -> std::optional<RoomKind> {
        if (id == QLatin1String("r1")) return RoomKind::direct;
        if (id == QLatin1String("g/1")) return RoomKind::group;
        return std::nullopt;
    };
    const QString home = QStringLiteral("/home");
    const std::vector<std::pair<QString, std::optional<QString>>> rows{
        {"/chats", "/home"},
        {"/chats/r1", "/dm/r1"},
        {"/chats/r1/pinned?from=push", "/dm/r1"},
        {"/chats/g%2F1", "/groups/g%2F1"},
        {"/chats/unknown", std::nullopt},
        {"/chats/", std::nullopt},
        {"/dm/r1", "/dm/r1"},
        {"/chatsx/r1", "/chatsx/r1"},
        {"/", "/"},
    };
    for (const auto& [loc, out] : rows) EXPECT_EQ(normalizeChatsLocation(loc, lookup, home), out) << loc.toStdString();
}

// Shows which rule wins for each session state. While restoring, every visit in the table lands on
// "/restoring"; signed out, on "/login"; a required password change beats even the rewriting of
// "/chats/r1". A normal session is sent home from "/login", "/restoring" and "/change-password",
// and keeps other locations apart from the "/chats" rewrites.
TEST_F(RouterTest, RedirectTable) {
    struct Row {
        SessionState session;
        QString visit;
        QString lands;
    };
    const std::vector<Row> rows{
        {SessionRestoring{}, "/home", "/restoring"},
        {SessionRestoring{}, "/login", "/restoring"},
        {SessionRestoring{}, "/restoring", "/restoring"},
        {SessionSignedOut{}, "/home", "/login"},
        {SessionSignedOut{QStringLiteral("다시 로그인해 주세요")}, "/dm/r1", "/login"},
        {SessionSignedOut{}, "/change-password", "/login"},
        {signedIn(), "/login", "/home"},
        {signedIn(), "/restoring", "/home"},
        {signedIn(), "/change-password", "/home"},
        {signedIn(), "/mail/INBOX/7", "/mail/INBOX/7"},
        {signedIn(), "/settings/system", "/settings/system"},
        {signedIn(), "/chats", "/home"},
        {signedIn(), "/chats/r1", "/dm/r1"},
        {signedIn(), "/chats/g%201/extra?x=1", "/groups/g%201"},
        {signedIn(), "/chats/zz", "/chats/zz"},  // not cached: the room-opening page waits
        {signedIn(true), "/home", "/change-password"},
        {signedIn(true), "/login", "/change-password"},
        {signedIn(true), "/chats/r1", "/change-password"},
    };
    for (const Row& row : rows) {
        // A new container for each row keeps the session and location of one row from leaking into
        // the next.
        make();
        setSession(row.session);
        router().go(row.visit);
        // Several rows visit the same path, so the message adds the index of the session variant
        // to tell them apart.
        EXPECT_EQ(router().location(), row.lands) << row.visit.toStdString() << " (session " << row.session.index() << ")";
        // No window is mounted in this test, so the container can go without resetting one first.
        c.reset();
    }
}

// Walks one router through pages and finds each by object name or type. Most lookups follow go()
// directly without a pump, so they also require the page to be built within the call.
TEST_F(RouterTest, PagesCarryTheirKeysAndParameters) {
    make();
    setSession(signedIn());
    mount(1200);
    router().go(QStringLiteral("/chats/zz"));
    // "zz" is not among the cached rooms, so the location stays "/chats/zz" and the opening page
    // carries the id it waits for.
    QWidget* opening = router().view()->topWidget();
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->objectName(), QStringLiteral("room-opening"));
    EXPECT_EQ(opening->property("roomId").toString(), QStringLiteral("zz"));

    // The draft travels as the navigation's extra, beside the location, and the compose page shows
    // its subject as a property.
    router().go(QStringLiteral("/mail/compose"), MailComposeDraft{.subject = QStringLiteral("주간 보고")});
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("mail-compose-view")), nullptr);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("mail-compose-view"))->property("subject").toString(),
              QStringLiteral("주간 보고"));
    router().go(QStringLiteral("/mail/INBOX/42"));
    // The form holds a subject nobody sent: it goes only once "버리기" is chosen.
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("mail-reader")), nullptr);
    DialogFrame* question = nullptr;
    // The question does not appear within go() itself, so this polls, stopping as soon as it is
    // found. The limit is 50 pumps of 10 ms, about half a second, after which the assertion below
    // fails instead of hanging.
    for (int i = 0; i < 50 && !question; ++i) {
        question = window->findChild<DialogFrame*>(QStringLiteral("mail-discard-dialog"));
        if (!question) test::pump(std::chrono::milliseconds(10));
    }
    ASSERT_NE(question, nullptr);
    // Choosing discard lets the held navigation finish: the reader for "/mail/INBOX/42" must
    // appear without a second go().
    question->findChild<QAbstractButton*>(QStringLiteral("piece-mail-discard"))->click();
    test::pump();
    auto* reader = window->findChild<QWidget*>(QStringLiteral("mail-reader"));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->property("folder").toString(), QStringLiteral("INBOX"));
    router().go(QStringLiteral("/dm/r1"));
    ASSERT_NE(window->findChild<RoomView*>(), nullptr);
    EXPECT_EQ(window->findChild<RoomView*>()->state().roomId, QStringLiteral("r1"));
    router().go(QStringLiteral("/more/about"));
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("more-detail-about")), nullptr);
    router().go(QStringLiteral("/more/layoutEdit"));  // an entry without a path has no route
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("router-error")), nullptr);
    // An unknown location is not ignored: the router shows its error page and reports that nothing
    // matched.
    EXPECT_FALSE(router().hasMatch());
}

// Never calls go(): each move comes from the redirect running again after the session changed. The
// pump after each change gives the router its turn before the location is read.
TEST_F(RouterTest, SessionChangesMoveTheUserWithoutNavigation) {
    make();
    EXPECT_EQ(router().location(), QStringLiteral("/restoring"));  // "/home" while restoring
    setSession(SessionSignedOut{});
    test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/login"));
    setSession(signedIn());
    test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/home"));
    setSession(signedIn(true));
    test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/change-password"));
    // Clearing the password flag has to release the user from "/change-password", just as signing
    // in releases "/login".
    setSession(signedIn(false));
    test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/home"));
    c->read(sessionProvider.notifier()).expireSession();
    test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/login"));
}

// Each shell branch keeps its own stack of pages. go() to another branch leaves the dm stack
// alone, goBranch() returns to the location that branch last showed, and pop() uncovers the page
// beneath.
TEST_F(RouterTest, ShellKeepsEachBranchsStack) {
    make();
    setSession(signedIn());
    mount(1200);
    auto* frame = window->findChild<MainFrame*>();
    ASSERT_NE(frame, nullptr);
    NavigationShell* shell = router().shell();
    ASSERT_NE(shell, nullptr);
    // Asserted before any branch is used, because int(ShellSection) serves below as the branch
    // index and must stay in range.
    ASSERT_EQ(shell->branchCount(), 11);
    EXPECT_EQ(shell->currentIndex(), int(ShellSection::home));

    router().go(QStringLiteral("/dm/r1"));
    // A QPointer turns null when its widget is deleted. That lets one variable prove both that the
    // page survives the branch switches and that it is gone after signing out.
    QPointer<QWidget> room = window->findChild<RoomView*>();
    ASSERT_TRUE(room);
    EXPECT_EQ(shell->navigator(int(ShellSection::dm))->depth(), 2);  // "/dm" under "/dm/r1"
    // push() stacks r9 on top of r1 instead of replacing it, which is what gives the later pop()
    // something to return to.
    router().push(QStringLiteral("/dm/r9"));
    EXPECT_EQ(router().location(), QStringLiteral("/dm/r9"));
    router().go(QStringLiteral("/mail/INBOX/3"));
    router().go(QStringLiteral("/settings/chat"));
    EXPECT_EQ(shell->currentIndex(), int(ShellSection::settings));

    router().goBranch(int(ShellSection::dm));
    EXPECT_EQ(router().location(), QStringLiteral("/dm/r9"));
    EXPECT_EQ(shell->currentIndex(), int(ShellSection::dm));
    router().pop();
    test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/dm/r1"));
    EXPECT_TRUE(room);  // the same page, kept with its state
    EXPECT_TRUE(shell->navigator(int(ShellSection::dm))->topWidget()->isAncestorOf(room));
    router().goBranch(int(ShellSection::mail));
    EXPECT_EQ(router().location(), QStringLiteral("/mail/INBOX/3"));
    router().goBranch(int(ShellSection::calendar));  // never visited: its first route
    EXPECT_EQ(router().location(), QStringLiteral("/calendar"));

    // Leaving the shell takes its branches with it.
    setSession(SessionSignedOut{});
    test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/login"));
    EXPECT_EQ(router().shell(), nullptr);
    // One more turn, so that deletions put off to the event loop have run before the pointer is
    // read.
    test::pump();
    EXPECT_FALSE(room);
}

// Pins the boundary between 599, where the router handles the approvals location, and 600, where
// the pane takes it and the router's own location stays put.
TEST_F(RouterTest, APaneTakesANavigationOnlyOnAWideWindowAndOnce) {
    make({layoutWith({LayoutBlock::approvals})});
    setSession(signedIn());
    mount(599);
    router().go(QStringLiteral("/approvals/7"));
    EXPECT_EQ(router().location(), QStringLiteral("/approvals/7"));  // phone-narrow: routed
    test::pump();
    EXPECT_EQ(events(LayoutBlock::approvals), 0);

    router().go(QStringLiteral("/home"));
    window->resize(600, 700);
    router().go(QStringLiteral("/approvals/8"), QStringLiteral("extra"));
    EXPECT_EQ(router().location(), QStringLiteral("/home"));  // blocked: the pane takes it
    test::pump();
    // A second turn gives a repeated delivery the chance to show: the count must still be 1
    // afterwards.
    test::pump();
    EXPECT_EQ(events(LayoutBlock::approvals), 1);
    const SectionTarget target = c->read(sectionTargetsProvider).at(LayoutBlock::approvals);
    EXPECT_EQ(target.location, QStringLiteral("/approvals/8"));
    // The extra must reach the pane with its type intact; this form of any_cast throws if it holds
    // anything but a QString.
    EXPECT_EQ(std::any_cast<QString>(target.extra), QStringLiteral("extra"));

    router().go(QStringLiteral("/mail/INBOX/1"));  // mail is in the layout too
    test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/home"));
    EXPECT_EQ(events(LayoutBlock::mail), 2);  // one running counter for all sections
    // The approvals number is untouched by the mail event, so its pane has no reason to react
    // again.
    EXPECT_EQ(events(LayoutBlock::approvals), 1);
}

// A pending location waits through the login page, goes to its pane once the user is signed in,
// and is then cleared. Since a pane takes it, the router's own location ends at "/home" and not at
// "/approvals/7".
TEST_F(RouterTest, APendingLocationForAPaneIsDeliveredOnce) {
    make({layoutWith({LayoutBlock::approvals})});
    setSession(SessionSignedOut{});
    EXPECT_EQ(router().location(), QStringLiteral("/login"));
    c->read(pendingLocationProvider.notifier()).set(QStringLiteral("/approvals/7"));
    test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/login"));  // not ready yet

    // Signed in on "/login": the redirect hands the location to its pane and then sends the user
    // home, which evaluates the redirect a second time while the location is still pending.
    setSession(signedIn());
    // Nothing is pumped between signing in and mounting, so the first event loop turn after the
    // sign-in already has a window wide enough for a pane.
    mount(1200);
    // Several turns, so that a second delivery from the repeated redirect would show up as 2
    // instead of 1.
    for (int i = 0; i < 3; ++i) test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/home"));
    EXPECT_EQ(events(LayoutBlock::approvals), 1);
    EXPECT_EQ(c->read(sectionTargetsProvider).at(LayoutBlock::approvals).location, QStringLiteral("/approvals/7"));
    EXPECT_EQ(pending(), std::nullopt);

    // A refresh already due when a pane takes the location does not hand it over again.
    c->read(appRoutingProvider)->refreshCounter().increment();
    c->read(pendingLocationProvider.notifier()).set(QStringLiteral("/approvals/8"));
    for (int i = 0; i < 3; ++i) test::pump();
    // One event for "/approvals/7" and one for "/approvals/8"; a 3 would mean the refresh
    // delivered the second location twice.
    EXPECT_EQ(events(LayoutBlock::approvals), 2);
    EXPECT_EQ(c->read(sectionTargetsProvider).at(LayoutBlock::approvals).location, QStringLiteral("/approvals/8"));
    EXPECT_EQ(pending(), std::nullopt);
    EXPECT_EQ(router().location(), QStringLiteral("/home"));
}

TEST_F(RouterTest, PendingLocationWaitsForReadinessAndSigningOutClearsIt) {
    // Ready here means signed in, no password change due and not locked. Watching the providers
    // makes the value follow them. The lock is watched only once the session conditions hold,
    // which is enough: until then the answer is false whatever the lock says, and a session change
    // evaluates it all again.
    make({sessionReadyProvider.overrideWith([](Ref& ref) {
        const auto* in = std::get_if<SessionSignedIn>(&ref.watch(sessionProvider));
        return in && !in->mustChangePassword && !ref.watch(testLocked);
    })});
    // Locked before signing in, so there is no moment in which the session counts as ready.
    c->read(testLocked.notifier()).set(true);
    setSession(signedIn());
    mount(1200);
    EXPECT_EQ(router().location(), QStringLiteral("/home"));
    c->read(pendingLocationProvider.notifier()).set(QStringLiteral("/chats/r1"));
    test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/home"));  // still covered
    // The location is kept as it was set. It becomes "/dm/r1" only when it is delivered after
    // unlocking.
    EXPECT_EQ(pending(), QStringLiteral("/chats/r1"));

    c->read(testLocked.notifier()).set(false);
    for (int i = 0; i < 3; ++i) test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/dm/r1"));
    EXPECT_EQ(pending(), std::nullopt);

    // A required password change wins over a pending location, which waits.
    c->read(pendingLocationProvider.notifier()).set(QStringLiteral("/notices/2"));
    setSession(signedIn(true));
    for (int i = 0; i < 3; ++i) test::pump();
    EXPECT_EQ(router().location(), QStringLiteral("/change-password"));
    EXPECT_EQ(pending(), QStringLiteral("/notices/2"));
    setSession(SessionSignedOut{});
    test::pump();
    // Signing out drops the waiting location, so it is not there to be opened after the next
    // sign-in.
    EXPECT_EQ(pending(), std::nullopt);
    EXPECT_EQ(router().location(), QStringLiteral("/login"));
}

// The widget that asks matters: from inside the mail pane, a mail location goes to that pane and
// the router stays on "/home", while a calendar location from the same widget is routed normally
// and records no event.
TEST_F(RouterTest, NavigateInShellHandsItsOwnSectionToThePane) {
    make();
    setSession(signedIn());
    mount(1200);
    auto* inMail = new QWidget;
    // A named object, so the widget counts as part of the mail pane until the test ends and both
    // calls below run within that scope.
    SectionPaneScope pane(LayoutBlock::mail, inMail);
    navigateInShell(inMail, *c, QStringLiteral("/mail/INBOX/5"));
    EXPECT_EQ(router().location(), QStringLiteral("/home"));
    EXPECT_EQ(events(LayoutBlock::mail), 1);
    navigateInShell(inMail, *c, QStringLiteral("/calendar"));
    EXPECT_EQ(router().location(), QStringLiteral("/calendar"));
    EXPECT_EQ(events(LayoutBlock::calendar), 0);
}

namespace {
// Every full path of a table: top routes, then the shell's branches, children after their parent.
void collectPaths(const RouteDef& def, const QString& parent, QStringList& out) {
    // A top path already starts with a slash and a child path has none, so "/mail" and
    // ":folder/:uid" join to "/mail/:folder/:uid".
    const QString full = parent.isEmpty() ? def.path : parent + QLatin1Char('/') + def.path;
    out << full;
    for (const RouteDef& child : def.routes) collectPaths(child, full, out);
}

// A top route is either a plain route or the shell. The "(shell)" mark makes the shell's place
// among the top routes part of the comparison, and its branches start with no parent because their
// paths are already full.
QStringList tablePaths(const std::vector<TopRoute>& table) {
    QStringList out;
    for (const TopRoute& top : table) {
        if (const auto* def = std::get_if<RouteDef>(&top)) collectPaths(*def, {}, out);
        if (const auto* shell = std::get_if<ShellRouteDef>(&top)) {
            out << QStringLiteral("(shell)");
            for (const RouteDef& b : shell->branches) collectPaths(b, {}, out);
        }
    }
    return out;
}

// For tests that read or match a table and never show a page; the builder would give a null
// widget.
PageBuilder noPage() {
    return [](const RouteState&) -> QWidget* { return nullptr; };
}
}  // namespace

// The lists are compared in order, so a route that moved fails as much as one that is missing. A
// route added to a feature folder needs its entry here, at the place where the table puts it.
TEST(RouteTableTest, TheFeaturesHandInEveryRoute) {
    Container c;
    const QStringList expected{
        "/restoring", "/login", "/change-password", "/chats/:roomId", "(shell)",
        "/dm", "/dm/:roomId", "/groups", "/groups/:roomId",
        "/mail", "/mail/compose", "/mail/:folder/:uid", "/calendar", "/calendar/month",
        "/approvals", "/approvals/:id", "/notices", "/notices/:id", "/org", "/org/:userId",
        "/settings", "/settings/profile", "/settings/account", "/settings/chat", "/settings/mail",
        "/settings/background", "/settings/login", "/settings/system",
        "/talk", "/talk/new", "/talk/person/:userId",
        "/more", "/more/shortcuts", "/more/about", "/home"};
    EXPECT_EQ(tablePaths(appRouteTable(c)), expected);
}

// Runs each folder's function alone on an empty registry and checks every section for presence as
// well as absence. A folder that leaves out one of its parts fails, and so does one that registers
// a part for a section that is not its own.
TEST(RouteTableTest, EverySectionBringsItsPartsFromItsOwnFolder) {
    using S = ShellSection;
    using Sections = std::set<ShellSection>;
    struct Case {
        const char* folder;
        void (*add)(RouteRegistry&, Container&);
        Sections pages, listPanes, phonePages, pieces;
    };
    const std::vector<Case> cases{
        {"frame", addFrameRoutes, {S::more}, {S::more}, {}, {}},
        {"session", addSessionRoutes, {}, {}, {}, {}},
        {"chat", addChatRoutes, {S::dm, S::groups, S::talk}, {S::dm, S::groups, S::talk}, {S::dm, S::groups, S::talk}, {}},
        {"mail", addMailRoutes, {S::mail}, {S::mail}, {S::mail}, {S::mail}},
        {"calendar", addCalendarRoutes, {S::calendar}, {S::calendar}, {}, {S::calendar}},
        {"approvals", addApprovalsRoutes, {S::approvals}, {S::approvals}, {S::approvals}, {S::approvals}},
        {"notices", addNoticesRoutes, {S::notices}, {S::notices}, {}, {S::notices}},
        {"people", addPeopleRoutes, {S::org}, {S::org}, {S::org}, {S::org}},
        {"settings", addSettingsRoutes, {S::settings}, {S::settings}, {}, {}},
        {"home", addHomeRoutes, {S::home}, {}, {}, {}},
    };
    Sections paged;
    for (const Case& k : cases) {
        // Fresh for each folder, so a part can only have come from the function under test.
        Container c;
        RouteRegistry r;
        k.add(r, c);
        for (ShellSection s : shellSections()) {
            const std::string where = std::string(k.folder) + " " + shellSectionPath(s).toStdString();
            EXPECT_EQ(r.branchRoute(s).has_value(), k.pages.count(s) == 1) << where;
            EXPECT_EQ(bool(r.listPane(s)), k.listPanes.count(s) == 1) << where;
            EXPECT_EQ(r.phoneListPage(s).has_value(), k.phonePages.count(s) == 1) << where;
            EXPECT_EQ(r.workspacePiece(s).has_value(), k.pieces.count(s) == 1) << where;
        }
        paged.insert(k.pages.begin(), k.pages.end());
    }
    // The expected pages of all folders together must cover every section, so a new section fails
    // here until some folder is listed as bringing its page.
    EXPECT_EQ(paged.size(), shellSections().size());  // one folder for every section's first page

    // The table the frame reads is the one the router was built from, the branches' children included.
    Container c;
    const std::shared_ptr<const RouteRegistry> routes = c.read(appRoutesProvider);
    // Shared pointers compare by address, so this asks for the very same registry, not an equal
    // copy.
    EXPECT_EQ(c.read(routeRegistryProvider), routes);
    const std::optional<RouteDef> notices = routes->branchRoute(ShellSection::notices);
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->path, QStringLiteral("/notices"));
    ASSERT_EQ(notices->routes.size(), 1u);
    EXPECT_EQ(notices->routes.front().path, QStringLiteral(":id"));
    EXPECT_EQ(routes->phoneListPage(ShellSection::approvals)->title, QStringLiteral("결재"));
    EXPECT_TRUE(routes->workspacePiece(ShellSection::notices)->subPages);
    EXPECT_FALSE(routes->workspacePiece(ShellSection::org)->subPages);
}

// Each kind of part has one slot per section, and filling it a second time throws StateError, even
// with the same builder. Slots are separate: filling mail's leaves calendar's empty.
TEST(RouteTableTest, ASectionsPartsAreRegisteredOnce) {
    RouteRegistry r;
    const SectionPartBuilder pane = [](Container&, const SectionPartArgs&) -> QWidget* { return nullptr; };
    r.setListPane(ShellSection::mail, pane);
    r.setPhoneListPage(ShellSection::mail, {QStringLiteral("메일"), false});
    r.setWorkspacePiece(ShellSection::mail, {pane});
    EXPECT_THROW(r.setListPane(ShellSection::mail, pane), StateError);
    // An empty page is refused too; what counts is that the slot is taken, not what is offered.
    EXPECT_THROW(r.setPhoneListPage(ShellSection::mail, {}), StateError);
    EXPECT_THROW(r.setWorkspacePiece(ShellSection::mail, {pane}), StateError);
    // Parts alone are no branch: the section still needs its first page.
    EXPECT_FALSE(r.branchRoute(ShellSection::mail));
    EXPECT_FALSE(r.listPane(ShellSection::calendar));
    EXPECT_FALSE(r.phoneListPage(ShellSection::calendar));
    EXPECT_FALSE(r.workspacePiece(ShellSection::calendar));
}

// A match must use up the whole path: "/mail/inbox" is one segment short for ":folder/:uid" and
// "/mail/inbox/7/8" one too long, while a trailing slash still means the root. Segments are split
// before they are decoded, so "a%2Fb" stays one segment and gives the folder "a/b".
TEST(RouteTableTest, ALocationNamesTheRouteOfATreeAsTheRouterMatchesIt) {
    const RouteDef tree{QStringLiteral("/mail"), noPage(),
                        {RouteDef{QStringLiteral("compose"), noPage(), {}},
                         RouteDef{QStringLiteral(":folder/:uid"), noPage(), {}}}};
    struct Case {
        const char* location;
        std::optional<int> route;  // index among the children; -1 for the root; none: no match
        const char* folder;
        const char* uid;
    };
    for (const Case& k : {Case{"/mail", -1, "", ""}, Case{"/mail/", -1, "", ""}, Case{"/mail/compose", 0, "", ""},
                          Case{"/mail/inbox/7", 1, "inbox", "7"}, Case{"/mail/a%2Fb/7?x=1", 1, "a/b", "7"},
                          Case{"/mail/inbox", std::nullopt, "", ""}, Case{"/mail/inbox/7/8", std::nullopt, "", ""},
                          Case{"/calendar", std::nullopt, "", ""}}) {
        // The 5 is a marker passed as the extra; it must come back unchanged, as an int, in the
        // matched state.
        const std::optional<RouteMatch> m = matchRouteTree(tree, QString::fromUtf8(k.location), 5);
        ASSERT_EQ(m.has_value(), k.route.has_value()) << k.location;
        if (!m) continue;
        // Compared by address: the match points into the tree itself, so the tree has to outlive
        // it.
        EXPECT_EQ(m->route, *k.route < 0 ? &tree : &tree.routes.at(std::size_t(*k.route))) << k.location;
        EXPECT_EQ(m->state.location, QString::fromUtf8(k.location));
        // A parameter the route does not have reads as an empty string, which is what the rows for
        // "/mail" and "/mail/compose" expect.
        EXPECT_EQ(m->state.param(QStringLiteral("folder")), QString::fromUtf8(k.folder)) << k.location;
        EXPECT_EQ(m->state.param(QStringLiteral("uid")), QString::fromUtf8(k.uid)) << k.location;
        EXPECT_EQ(std::any_cast<int>(m->state.extra), 5);
    }
}

// Top routes keep the order in which they were added, "/b" before "/a", while branches follow
// shellSections(). Within a branch the page comes first and its children follow in the order they
// were added.
TEST(RouteTableTest, BranchesFollowTheSectionsWhateverTheOrderTheyCameIn) {
    RouteRegistry r;
    r.addTop({QStringLiteral("/b"), noPage(), {}});
    r.addTop({QStringLiteral("/a"), noPage(), {}});
    r.addBranchRoute(ShellSection::talk, {QStringLiteral("new"), noPage(), {}});  // before the branch's page
    // Registers the pages in reverse, so a table that merely kept the order of registration would
    // start its branches with "/home".
    for (auto it = shellSections().rbegin(); it != shellSections().rend(); ++it) r.setBranchPage(*it, noPage());
    r.addBranchRoute(ShellSection::talk, {QStringLiteral("person/:userId"), noPage(), {}});
    EXPECT_THROW(r.table(), StateError);  // no shell view yet
    r.setShellView([](NavigationShell&) -> QWidget* { return nullptr; });
    const QStringList paths = tablePaths(r.table());
    EXPECT_EQ(paths.mid(0, 5), (QStringList{"/b", "/a", "(shell)", "/dm", "/groups"}));
    // Taking four entries reaches "/more", which shows that talk has exactly its two children and
    // that "new" follows its page although it was added earlier.
    EXPECT_EQ(paths.mid(paths.indexOf(QStringLiteral("/talk")), 4),
              (QStringList{"/talk", "/talk/new", "/talk/person/:userId", "/more"}));
    EXPECT_EQ(paths.last(), QStringLiteral("/home"));
}

TEST(RouteTableTest, AMissingOrSecondRegistrationIsNamed) {
    RouteRegistry r;
    r.setShellView([](NavigationShell&) -> QWidget* { return nullptr; });
    for (ShellSection s : shellSections())
        if (s != ShellSection::notices) r.setBranchPage(s, noPage());
    r.addBranchRoute(ShellSection::notices, {QStringLiteral(":id"), noPage(), {}});  // children alone are no branch
    // Caught by hand because the message matters: it has to contain the path of the section that
    // lacks its page.
    try {
        r.table();
        ADD_FAILURE() << "a branch without its first page was accepted";
    } catch (const StateError& e) {
        EXPECT_NE(std::string(e.what()).find("/notices"), std::string::npos) << e.what();
    }
    EXPECT_THROW(r.setBranchPage(ShellSection::mail, noPage()), StateError);
    EXPECT_THROW(r.setShellView([](NavigationShell&) -> QWidget* { return nullptr; }), StateError);
    // Asking for a pop-out page before a builder is set throws; once one is set, the key is handed
    // to it as given.
    EXPECT_THROW(r.makePopOutPage(QStringLiteral("r1")), StateError);
    r.setPopOutPage([](const QString& key) {
        auto* w = new QWidget;
        w->setObjectName(key);
        return w;
    });
    // The page is created without a parent, so the test has to own and delete it.
    std::unique_ptr<QWidget> page(r.makePopOutPage(QStringLiteral("r1")));
    EXPECT_EQ(page->objectName(), QStringLiteral("r1"));
    EXPECT_THROW(r.setPopOutPage([](const QString&) -> QWidget* { return nullptr; }), StateError);
}

TEST(RouterEngineTest, EmptyNavigatorIsAZeroBoxAndNotedWorkRunsOncePerNavigation) {
    Navigator nav;
    EXPECT_EQ(nav.currentWidget()->objectName(), QStringLiteral("router-empty"));
    EXPECT_EQ(nav.sizeHint(), QSize(0, 0));

    // One number records two things: each run of the redirect adds 1 and each piece of noted work
    // adds 100. It is declared before the router because the callbacks hold a reference to it.
    int passes = 0;
    RouterConfig config;
    config.routes.emplace_back(RouteDef{QStringLiteral("/a"), [](const RouteState&) { return new QWidget; }, {}});
    config.routes.emplace_back(RouteDef{QStringLiteral("/b"), [](const RouteState&) { return new QWidget; }, {}});
    config.initialLocation = QStringLiteral("/a");
    config.redirect = [&passes](const RouterContext&, const RouteState& s, Navigation& nav) -> std::optional<QString> {
        ++passes;
        nav.whenDone([&passes] { passes += 100; });
        if (s.location == QLatin1String("/b")) return QStringLiteral("/a");
        return std::nullopt;
    };
    Router router(std::move(config));
    EXPECT_EQ(router.location(), QStringLiteral("/a"));
    // Creating the router already navigated to "/a", so the count starts again for the one go()
    // being measured.
    passes = 0;
    router.go(QStringLiteral("/b"));
    // "/b" is redirected to "/a", and "/a" is then checked itself: 2 runs and 2 pieces of work
    // give 2 + 200 = 202.
    EXPECT_EQ(router.location(), QStringLiteral("/a"));
    // Two passes; the work noted in both runs once each, after the navigation.
    EXPECT_EQ(passes, 202);
}

// The mail branch has a follow callback as its last member. Its child locations are then handed to
// the existing page instead of stacking pages of their own, so the page is built once and the
// depth stays 1.
TEST(RouterEngineTest, APageThatFollowsItsChildRoutesIsBuiltOnceAndHandedEachLocation) {
    int built = 0;
    std::vector<QString> followed;
    // The object name is set only at build time, so it keeps telling which location the page was
    // first built for.
    const PageBuilder named = [&built](const RouteState& s) {
        ++built;
        auto* w = new QWidget;
        w->setObjectName(s.location);
        return w;
    };
    ShellRouteDef shell;
    shell.branches.push_back(RouteDef{QStringLiteral("/a"), [](const RouteState&) { return new QWidget; }, {}});
    shell.branches.push_back(RouteDef{QStringLiteral("/mail"), named,
                                      {RouteDef{QStringLiteral("compose"), [](const RouteState&) { return new QWidget; }, {}},
                                       RouteDef{QStringLiteral(":folder/:uid"), [](const RouteState&) { return new QWidget; }, {}}},
                                      [&followed](QWidget*, const RouteState& s) {
                                          // The pointer form of any_cast gives null when there is
                                          // no string extra, so locations without one are recorded
                                          // too instead of throwing.
                                          const QString* extra = std::any_cast<QString>(&s.extra);
                                          // Records the location, the extra if there is one, the
                                          // full route pattern and the uid. "/mail/INBOX/3"
                                          // becomes "/mail/INBOX/3 /mail/:folder/:uid 3"; without
                                          // a uid the entry ends in a space.
                                          followed.push_back(s.location + (extra ? QStringLiteral(" +") + *extra : QString()) +
                                                             QStringLiteral(" ") + s.fullPath + QStringLiteral(" ") +
                                                             s.param(QStringLiteral("uid")));
                                      }});
    RouterConfig config;
    config.routes.emplace_back(std::move(shell));
    config.initialLocation = QStringLiteral("/mail/compose");
    Router router(std::move(config));
    EXPECT_EQ(router.location(), QStringLiteral("/mail/compose"));
    // Index 1 is the mail branch, the second one added to the shell.
    QWidget* page = router.shell()->navigator(1)->topWidget();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), QStringLiteral("/mail/compose"));  // built for the first location
    EXPECT_EQ(router.shell()->navigator(1)->depth(), 1);
    router.go(QStringLiteral("/mail/INBOX/3"));
    router.push(QStringLiteral("/mail/compose"), QStringLiteral("draft"));  // moves the page, stacks nothing
    router.go(QStringLiteral("/a"));
    router.go(QStringLiteral("/mail"));
    EXPECT_EQ(built, 1);
    // The same widget after a visit to "/a": leaving the branch neither deletes nor rebuilds its
    // page.
    EXPECT_EQ(router.shell()->navigator(1)->topWidget(), page);
    EXPECT_EQ(router.shell()->navigator(1)->depth(), 1);
    // Three entries for five locations: the first was given to the builder, and "/a" belongs to
    // the other branch.
    EXPECT_EQ(followed, (std::vector<QString>{"/mail/INBOX/3 /mail/:folder/:uid 3", "/mail/compose +draft /mail/compose ",
                                              "/mail /mail "}));
    ASSERT_TRUE(router.currentState());
    EXPECT_EQ(router.currentState()->fullPath, QStringLiteral("/mail"));
}
