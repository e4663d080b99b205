/*
 * Tests the phone-width form of the app's frame, from pure helpers up to a running window. The
 * first tests call the tab, menu entry and geometry functions directly. The others build a
 * PhoneWindow, which signs in a demo user and shows the real router's view, then move it by
 * location, by tab taps or by width and compare the location, the frame's widgets and the
 * popovers. Work is posted rather than done at once, so a pump or view turn has to come between an
 * action and its check. Badge counts come from a test source that replaces the app's own.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "../core/routing_test_support.h"
#include "chat/frame_services.h"
#include "composition/app_router.h"
#include "core/router.h"
#include "ui/anchored_popover.h"
#include "frame_model/badge_counts.h"
#include "frame_model/frame_holders.h"
#include "frame/main_frame.h"
#include "frame/morph_menu_panel.h"
#include "frame/phone_frame.h"
#include "frame_model/rail_menu_layout.h"
#include "session/session_notifier.h"
#include "frame/route_shell.h"
#include "chat/talk_state.h"
#include "link/chat_session.h"
#include "platform/chat_window_registry.h"
#include "ui/content_header.h"
#include "ui/floating_create_button.h"
#include "support/coro_test.h"
#include "support/qt_printers.h"
#include "ui/bottom_tab_bar.h"
#include "ui/icons/animated_line_icon.h"
#include "ui/motion.h"
#include "ui/tabs.h"
#include "ui/text_block.h"

using namespace kesto;

namespace {

// Holds the reduced motion override for one scope. The destructor puts back nullopt rather than
// false, so later tests run with no override at all. Where a test uses it with a PhoneWindow it is
// declared first, and so outlives the window.
struct ReducedMotion {
    ReducedMotion() { setReducedMotionOverride(true); }
    ~ReducedMotion() { setReducedMotionOverride(std::nullopt); }
};

// Starts with all counts at zero and makes setState reachable from outside, so a test can push new
// counts at any moment.
class CountsSource : public Notifier<RailCounts> {
public:
    CountsSource() : Notifier(RailCounts{}) {}
    void set(RailCounts c) { setState(c); }
};
const NotifierProvider<CountsSource> phoneCounts{"phoneCounts", [](Ref&) { return std::make_shared<CountsSource>(); }};

// The app's router with a signed-in user, in a window of the given size.
struct PhoneWindow {
    // The container is declared before the window, so it is destroyed after it: the widgets go
    // while the providers they were built from still exist.
    Container c;
    QWidget window;
    explicit PhoneWindow(int width = 390, int height = 844, std::vector<Override> extra = {})
        : c([&] {
              // Runs in the initializer list because the container takes its overrides when it is
              // constructed. A test's own overrides come first in the list and these three are
              // appended.
              extra.push_back(test::sessionWithoutRestore());
              extra.push_back(test::scratchPreferences());
              // Watches instead of reading once, so each later setCounts reaches whatever listens
              // to railCountsProvider.
              extra.push_back(railCountsProvider.overrideWith([](Ref& ref) { return ref.watch(phoneCounts); }));
              return extra;
          }()) {
        // The session is set before the router is first read here, so the view is built for a user
        // who is already signed in.
        c.read(sessionProvider.notifier()).setSession(SessionSignedIn{test::demoUser(), false});
        auto* col = new QVBoxLayout(&window);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(c.read(routerProvider)->view());
        window.resize(width, height);
        window.show();
        test::pump();
    }
    // Hides and pumps while both the window and the container are still alive, so that what hiding
    // sets off is handled before either is torn down.
    ~PhoneWindow() {
        window.hide();
        test::pump();
    }
    Router& router() { return *c.read(routerProvider); }
    RouteShell* routeShell() { return window.findChild<RouteShell*>(); }
    // Looked up afresh on each call, because a width change replaces the frame. The result is null
    // in the wide form once the old frame has been deleted, so don't keep it across a resize.
    PhoneFrame* phone() { return window.findChild<PhoneFrame*>(QStringLiteral("phone-frame")); }
    void go(const QString& location) {
        router().go(location);
        test::pump();
    }
    void resize(int width) {
        window.resize(width, window.height());
        test::pump();
        test::pump();
    }
    // Goes through the source that railCountsProvider watches; the view turn then lets the badges
    // and dots take the new counts before the caller looks at them.
    void setCounts(RailCounts counts) {
        c.read(phoneCounts.notifier()).set(counts);
        test::viewTurn();
    }
    // Works only in phone form, since phone() is dereferenced unchecked. The name is built from
    // the enum member, so PhoneTab::approvals finds "tab-approvals".
    QAbstractButton* tab(PhoneTab t) {
        return phone()->tabBar()->findChild<QAbstractButton*>(QStringLiteral("tab-") + phoneTabMemberName(t));
    }
    void tap(PhoneTab t) {
        tab(t)->click();
        test::pump();
    }
};

// Reduces entries to their ids, in order, so one comparison checks both which rows are present and
// how they are sorted.
std::vector<QString> ids(const std::vector<MorphMenuEntry>& entries) {
    std::vector<QString> out;
    for (const MorphMenuEntry& e : entries) out.push_back(e.id);
    return out;
}

}  // namespace

TEST(PhoneTabsTest, MembersSectionsAndRootPaths) {
    std::vector<QString> labels;
    for (PhoneTab t : phoneTabs()) labels.push_back(phoneTabLabel(t));
    EXPECT_EQ(labels, (std::vector<QString>{QStringLiteral("홈"), QStringLiteral("공지"), QStringLiteral("사내대화"),
                                            QStringLiteral("결재"), QStringLiteral("더보기")}));
    EXPECT_EQ(phoneTabText(PhoneTab::approvals), QStringLiteral("PhoneTab.approvals"));
    EXPECT_EQ(phoneTabSection(PhoneTab::more), std::nullopt);
    // Only the four sections with a tab select one; "더보기" never is.
    EXPECT_EQ(phoneTabOfSection(ShellSection::talk), PhoneTab::talk);
    EXPECT_EQ(phoneTabOfSection(ShellSection::home), PhoneTab::home);
    // ShellSection::more is in this list on purpose: it gives no tab even though a PhoneTab::more
    // exists, because that tab opens a menu and stands for no section.
    for (ShellSection s : {ShellSection::mail, ShellSection::calendar, ShellSection::org, ShellSection::settings, ShellSection::more})
        EXPECT_EQ(phoneTabOfSection(s), std::nullopt) << shellSectionName(s).toStdString();

    struct Case {
        const char* location;
        bool root;
    };
    // A root is a listed path, not just any path with one segment: "/mail" and "/calendar" are not
    // roots, while "/dm" is. The query is ignored, so "/talk?tab=1" counts as "/talk".
    for (const Case& k : {Case{"/talk", true}, Case{"/home", true}, Case{"/org", true}, Case{"/dm", true},
                          Case{"/settings", true}, Case{"/talk?tab=1", true}, Case{"/dm/r1", false}, Case{"/mail", false},
                          Case{"/settings/chat", false}, Case{"/talk/new", false}, Case{"/calendar", false}})
        EXPECT_EQ(isPhoneRootLocation(QString::fromUtf8(k.location)), k.root) << k.location;
}

TEST(MoreMenuEntriesTest, HomeFirstThenTheShortcutsWithoutSettings) {
    const std::vector<MorphMenuEntry> all = moreMenuEntries(RailMenuLayout::defaults());
    EXPECT_EQ(ids(all), (std::vector<QString>{QStringLiteral("home"), QStringLiteral("talk"), QStringLiteral("approvals"),
                                              QStringLiteral("notices"), QStringLiteral("mine"), QStringLiteral("calendar"),
                                              QStringLiteral("org"), QStringLiteral("mail")}));
    EXPECT_EQ(all[0].label, QStringLiteral("홈"));
    EXPECT_EQ(all[0].subLabel, QStringLiteral("오늘 한눈에"));
    EXPECT_EQ(all[0].path, QStringLiteral("/home"));
    EXPECT_EQ(all[1].subLabel, QStringLiteral("1:1 · 단체 대화"));
    EXPECT_EQ(all[1].path, QStringLiteral("/talk"));
    // "mine" has no section: the intranet site, a person glyph and no selected form.
    EXPECT_EQ(all[4].subLabel, QStringLiteral("사내 사이트"));
    EXPECT_EQ(all[4].path, std::nullopt);
    EXPECT_EQ(all[4].selectedIcon, std::nullopt);

    RailMenuLayout hidden = RailMenuLayout::defaults();
    // Hiding one item must take out exactly its own row, so the eight default entries become seven
    // and the rest stay.
    hidden.hidden = {RailMenuItem::notices};
    const std::vector<MorphMenuEntry> some = moreMenuEntries(hidden);
    const std::vector<QString> someIds = ids(some);
    EXPECT_EQ(std::count(someIds.begin(), someIds.end(), QStringLiteral("notices")), 0);
    EXPECT_EQ(some.size(), all.size() - 1);
}

TEST(MorphMenuPanelTest, CurrentIndexMatchesWholeSegmentsLongestFirst) {
    std::vector<MorphMenuEntry> entries(3);
    entries[0].id = QStringLiteral("talk");
    entries[0].path = QStringLiteral("/talk");
    entries[1].id = QStringLiteral("new");
    entries[1].path = QStringLiteral("/talk/new");
    entries[2].id = QStringLiteral("mine");  // no path: never current
    struct Case {
        const char* path;
        int index;
    };
    // A path matches an entry if it is equal or continues with a new segment. "/talk/new/x" fits
    // both "/talk" and "/talk/new", and the longer one wins with index 1. "/talk/newer" is not
    // under "/talk/new", so it falls back to index 0, and "/talkative" fits nothing and gives -1.
    for (const Case& k : {Case{"/talk", 0}, Case{"/talk/new", 1}, Case{"/talk/new/x", 1}, Case{"/talk/other", 0},
                          Case{"/talkative", -1}, Case{"/talk/newer", 0}, Case{"", -1}, Case{"/home", -1}})
        EXPECT_EQ(morphMenuCurrentIndex(entries, QString::fromUtf8(k.path)), k.index) << k.path;
    // Equal lengths: the earlier entry.
    entries[2].path = QStringLiteral("/talk");
    EXPECT_EQ(morphMenuCurrentIndex(entries, QStringLiteral("/talk/x")), 0);
}

TEST(MorphMenuPanelTest, GeometryRestsOnTheAnchorAndIsCappedAtThreeQuartersOfTheHeight) {
    // At text scale 1 the text needs (17 + 12.5) * 1.3 + 14 = 52.35, so the row takes its minimum
    // of 56; the button needs 15 * 1.4 + 16 = 37 and takes 48. The gap is 800 - 732 = 68, and the
    // card's 359 reaches up from 732 to 373.
    const MorphMenuGeometry g = morphMenuGeometry(QSizeF(390, 800), 1, 5, std::nullopt, 732.0);
    EXPECT_EQ(g.rowHeight, 56);
    EXPECT_EQ(g.closeHeight, 48);
    EXPECT_EQ(g.gapBelow, 68);
    EXPECT_EQ(g.cardHeight, 359);
    EXPECT_EQ(g.openRect, QRectF(QPointF(16, 373), QPointF(374, 732)));

    // Without an anchor the origin's bottom is used; with neither, the bottom inset plus 8.
    EXPECT_EQ(morphMenuGeometry(QSizeF(390, 800), 1, 5, QRectF(300, 700, 78, 56), std::nullopt).gapBelow, 44);
    EXPECT_EQ(morphMenuGeometry(QSizeF(390, 800), 1, 5, std::nullopt, std::nullopt, 20).gapBelow, 28);
    // An anchor below the screen still leaves 8.
    EXPECT_EQ(morphMenuGeometry(QSizeF(390, 800), 1, 5, std::nullopt, 900.0).gapBelow, 8);
    // Eight rows of 56 already make 448, more than the screen's 400, so the card stops at 400 *
    // 0.75 = 300.
    EXPECT_EQ(morphMenuGeometry(QSizeF(390, 400), 1, 8, std::nullopt, 380.0).cardHeight, 300);
    // A larger text scale grows the rows and the button.
    const MorphMenuGeometry big = morphMenuGeometry(QSizeF(390, 800), 2, 1, std::nullopt, 732.0);
    EXPECT_DOUBLE_EQ(big.rowHeight, (17 * 2 + 12.5 * 2) * 1.3 + 14);
    EXPECT_DOUBLE_EQ(big.closeHeight, 15 * 2 * 1.4 + 16);

    // The rows come in one after another.
    EXPECT_EQ(morphMenuRowProgress(0.3, 0), 0);
    EXPECT_GT(morphMenuRowProgress(0.6, 0), morphMenuRowProgress(0.6, 1));
    EXPECT_EQ(morphMenuRowProgress(1, 7), 1);
}

// The form changes between 599 and 600. Only the frame around the content may be swapped: the
// content widget, the navigator's page and the location have to survive in both directions, or the
// user would lose their place by resizing.
TEST(PhoneFrameTest, SwitchingAt600KeepsTheSameContentAndItsPages) {
    PhoneWindow w(700);
    w.go(QStringLiteral("/calendar"));
    RouteShell* shell = w.routeShell();
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(shell->phoneForm());
    QWidget* content = shell->content();
    NavigationShell* nav = w.router().shell();
    // A QPointer turns null if the page is deleted, and the property set on it below marks the
    // object. A rebuilt page would not carry the 7, even if it happened to get the same address.
    QPointer<QWidget> page = nav->navigator(nav->currentIndex())->topWidget();
    ASSERT_TRUE(page);
    page->setProperty("kept", 7);

    w.resize(599);
    ASSERT_TRUE(shell->phoneForm());
    ASSERT_NE(w.phone(), nullptr);
    EXPECT_EQ(shell->frame(), w.phone());
    EXPECT_EQ(shell->content(), content);
    // Keeping the same content pointer is not enough; it must also have been moved under the new
    // frame, otherwise it would not be shown there.
    EXPECT_TRUE(w.phone()->isAncestorOf(content));
    EXPECT_EQ(nav->navigator(nav->currentIndex())->topWidget(), page.data());
    EXPECT_EQ(page->property("kept").toInt(), 7);
    EXPECT_EQ(w.router().location(), QStringLiteral("/calendar"));

    w.resize(600);
    EXPECT_FALSE(shell->phoneForm());
    EXPECT_NE(qobject_cast<MainFrame*>(shell->frame()), nullptr);
    EXPECT_TRUE(shell->frame()->isAncestorOf(content));
    EXPECT_EQ(nav->navigator(nav->currentIndex())->topWidget(), page.data());
    // Qt holds deferred deletes back until control returns to an event loop, which a test body
    // does not do by itself. Sending them explicitly removes the old phone frame now, so the
    // lookup below can come back empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::pump();
    EXPECT_EQ(w.phone(), nullptr);
    // The tab bar that went reports no top edge.
    EXPECT_EQ(phoneTabBarTopNotifier()->value(), std::nullopt);
}

TEST(PhoneFrameTest, TopBarOnlyOffTheRootPathsAndTheTabOfTheSection) {
    PhoneWindow w;
    struct Case {
        const char* location;
        bool topBar;
        std::optional<PhoneTab> tab;
    };
    // The top bar and the selected tab are independent. "/org" is a root without a tab, "/dm/r1"
    // has both a top bar and the talk tab, and "/mail" has a top bar but no tab.
    for (const Case& k : {Case{"/talk", false, PhoneTab::talk}, Case{"/home", false, PhoneTab::home},
                          Case{"/org", false, std::nullopt}, Case{"/dm/r1", true, PhoneTab::talk},
                          Case{"/mail", true, std::nullopt}, Case{"/settings/chat", true, std::nullopt},
                          Case{"/notices/3", true, PhoneTab::notices}, Case{"/more/about", true, std::nullopt}}) {
        w.go(QString::fromUtf8(k.location));
        PhoneFrame* f = w.phone();
        ASSERT_NE(f, nullptr) << k.location;
        EXPECT_EQ(f->topBar()->isVisible(), k.topBar) << k.location;
        EXPECT_EQ(f->topBar()->objectName(), QStringLiteral("shell-gnb"));
        EXPECT_EQ(f->tabBar()->selected(), k.tab) << k.location;
        // Comparing the optional with a tab is false for nullopt, so at "/org" this expects all
        // tabs to be unselected. It also shows that at most one tab is lit at a time.
        for (PhoneTab t : phoneTabs())
            EXPECT_EQ(static_cast<BadgedTabItem*>(w.tab(t))->isSelected(), k.tab == t) << k.location;
    }
    // The list sides at their roots are phone list pages, with the top bar in their header.
    w.go(QStringLiteral("/talk"));
    // "/talk" and "/org" are list sides and get a list page with its own title. "/home" is a root
    // too but has no list, so listPage() is null there and callers have to check.
    ASSERT_NE(w.phone()->listPage(), nullptr);
    EXPECT_EQ(w.phone()->listPage()->findChild<TextBlock*>(QStringLiteral("phone-title"))->text(), QStringLiteral("사내대화"));
    EXPECT_NE(w.phone()->listPage()->findChild<QWidget*>(QStringLiteral("phone-list-card")), nullptr);
    EXPECT_TRUE(w.phone()->listPage()->findChild<PhoneTopBar*>()->isVisible());
    w.go(QStringLiteral("/org"));
    EXPECT_EQ(w.phone()->listPage()->findChild<TextBlock*>(QStringLiteral("phone-title"))->text(), QStringLiteral("조직도"));
    w.go(QStringLiteral("/home"));
    EXPECT_EQ(w.phone()->listPage(), nullptr);
}

TEST(PhoneFrameTest, TabsSwitchBranchesAndResetOnlyTheCurrentOne) {
    PhoneWindow w;
    w.go(QStringLiteral("/talk/new"));
    w.go(QStringLiteral("/dm/r1"));
    EXPECT_EQ(w.phone()->tabBar()->selected(), PhoneTab::talk);
    // The room is on the dm branch: "사내대화" goes to the talk branch where it was left.
    w.tap(PhoneTab::talk);
    EXPECT_EQ(w.router().location(), QStringLiteral("/talk/new"));
    // Now on the talk branch: again resets it.
    w.tap(PhoneTab::talk);
    EXPECT_EQ(w.router().location(), QStringLiteral("/talk"));

    // The notices tab belongs to the branch already shown, so a single tap resets "/notices/5" to
    // "/notices".
    w.go(QStringLiteral("/notices/5"));
    w.tap(PhoneTab::notices);
    EXPECT_EQ(w.router().location(), QStringLiteral("/notices"));
    // Leaving approvals through another tab must not reset it: after the visit to home, the
    // approvals tab returns to "/approvals/9" and not to its root.
    w.go(QStringLiteral("/approvals/9"));
    w.tap(PhoneTab::home);  // elsewhere: home where it was left
    EXPECT_EQ(w.router().location(), QStringLiteral("/home"));
    w.tap(PhoneTab::approvals);
    EXPECT_EQ(w.router().location(), QStringLiteral("/approvals/9"));
}

TEST(PhoneFrameTest, MoreOpensTheMenuAboveItselfAndNeverSwitches) {
    ReducedMotion reduced;
    PhoneWindow w;
    w.go(QStringLiteral("/talk/new"));
    w.tap(PhoneTab::more);
    EXPECT_EQ(w.router().location(), QStringLiteral("/talk/new"));
    EXPECT_EQ(w.phone()->tabBar()->selected(), PhoneTab::talk);
    EXPECT_FALSE(static_cast<BadgedTabItem*>(w.tab(PhoneTab::more))->isSelected());
    // The menu is a popover route over the window, not a location. That is why the router still
    // says "/talk/new" while it is open, and why the tab bar keeps talk selected.
    PopoverRoute* route = topPopoverRoute(&w.window);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->objectName(), QStringLiteral("morph-menu-barrier"));
    EXPECT_EQ(route->accessibleName(), QStringLiteral("메뉴 닫기"));
    auto* panel = route->findChild<MorphMenuPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->entries().front().id, QStringLiteral("home"));
    // No default entry has the path "/talk/new", so the talk row is current through its prefix
    // "/talk". A location outside the entries would give -1, which must not be used as an index
    // like this.
    EXPECT_EQ(panel->entries()[size_t(panel->currentIndex())].id, QStringLiteral("talk"));
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("morph-menu-current")), nullptr);
    // It rests 8 above the tab bar and spans the window less 16 on each side.
    const QRect bar(w.phone()->tabBar()->mapTo(&w.window, QPoint(0, 0)), w.phone()->tabBar()->size());
    EXPECT_DOUBLE_EQ(panel->cardRect().bottom(), bar.top() - 8);
    EXPECT_DOUBLE_EQ(panel->cardRect().left(), 16);
    EXPECT_DOUBLE_EQ(panel->cardRect().right(), w.window.width() - 16);

    EXPECT_EQ(panel->progress(), 1);  // no motion under reduced motion

    // A tap on the scrim outside the card closes it and does nothing else.
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    test::pump();
    EXPECT_EQ(topPopoverRoute(&w.window), nullptr);
    EXPECT_EQ(w.router().location(), QStringLiteral("/talk/new"));
    w.tap(PhoneTab::more);
    // The earlier panel went away with its route, so the pointer has to be fetched again from the
    // new one before it is used.
    panel = topPopoverRoute(&w.window)->findChild<MorphMenuPanel*>();
    // A tap on the card itself keeps it open.
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, panel->cardRect().center().toPoint() + QPoint(0, 2));
    test::pump();
    ASSERT_EQ(topPopoverRoute(&w.window) != nullptr, true);

    // A row closes it and goes there.
    panel->findChild<QAbstractButton*>(QStringLiteral("morph-menu-calendar"))->click();
    test::pump();
    EXPECT_EQ(w.router().location(), QStringLiteral("/calendar"));
    EXPECT_EQ(topPopoverRoute(&w.window), nullptr);

    // "닫기" and Escape close without going anywhere.
    w.tap(PhoneTab::more);
    topPopoverRoute(&w.window)->findChild<QAbstractButton*>(QStringLiteral("morph-menu-close"))->click();
    test::pump();
    EXPECT_EQ(topPopoverRoute(&w.window), nullptr);
    w.tap(PhoneTab::more);
    // The key goes to the route itself, which handles Escape whichever row or button the menu
    // holds.
    QTest::keyClick(topPopoverRoute(&w.window), Qt::Key_Escape);
    test::pump();
    EXPECT_EQ(topPopoverRoute(&w.window), nullptr);
    EXPECT_EQ(w.router().location(), QStringLiteral("/calendar"));

    // A widening takes the menu away with the tab bar.
    w.tap(PhoneTab::more);
    ASSERT_NE(topPopoverRoute(&w.window), nullptr);
    // At 800 the phone frame and its tab bar are replaced, so a menu left open would hang over a
    // frame that no longer has its anchor.
    w.resize(800);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::pump();
    EXPECT_EQ(topPopoverRoute(&w.window), nullptr);
}

TEST(PhoneFrameTest, AlertsButtonAndMenuDotFollowTheCounts) {
    PhoneWindow w;
    w.go(QStringLiteral("/mail"));
    PhoneTopBar* bar = w.phone()->topBar();
    EXPECT_EQ(bar->alertsButton()->toolTip(), QStringLiteral("알림"));
    EXPECT_FALSE(bar->alertsDotShown());
    EXPECT_FALSE(bar->menuButton()->dotShown());
    // Only the last count is set. It lights the alerts dot and shows as 3 on the notices tab, but
    // leaves the menu button alone.
    w.setCounts(RailCounts{0, 0, 0, 0, 3});
    EXPECT_EQ(bar->alertsButton()->toolTip(), QStringLiteral("알림, 새 소식 있음"));
    EXPECT_TRUE(bar->alertsDotShown());
    EXPECT_FALSE(bar->menuButton()->dotShown());  // only unseen mail marks the menu
    EXPECT_EQ(static_cast<BadgedTabItem*>(w.tab(PhoneTab::notices))->badgeText(), QStringLiteral("3"));
    // The talk badge is a sum: 2 + 1 = 3. The last count is back to 0, so the notices badge must
    // become empty text and not "0".
    w.setCounts(RailCounts{0, 2, 1, 4, 0});
    EXPECT_TRUE(bar->menuButton()->dotShown());
    EXPECT_EQ(static_cast<BadgedTabItem*>(w.tab(PhoneTab::talk))->badgeText(), QStringLiteral("3"));
    EXPECT_EQ(static_cast<BadgedTabItem*>(w.tab(PhoneTab::notices))->badgeText(), QString());
    w.setCounts(RailCounts{});
    EXPECT_EQ(bar->alertsButton()->toolTip(), QStringLiteral("알림"));
    EXPECT_FALSE(bar->alertsDotShown());
    EXPECT_FALSE(bar->menuButton()->dotShown());
}

TEST(PhoneFrameTest, EveryArrivalReplaysTheTalkIconOnce) {
    PhoneWindow w;
    w.go(QStringLiteral("/home"));
    // Finds the tab and its icon on every call, so no pointer is kept between arrivals.
    auto replay = [&](PhoneTab t) { return w.tab(t)->findChild<AnimatedLineIcon*>()->replayValue(); };
    EXPECT_FALSE(replay(PhoneTab::talk).isValid());  // a counter of 0 replays nothing
    w.c.read(arrivalPreviewProvider.notifier()).post(std::nullopt, {}, true);
    test::viewTurn();
    EXPECT_EQ(replay(PhoneTab::talk), QVariant(1));
    // An identical second arrival still has to move the value from 1 to 2. If it stayed the same,
    // the icon would have no change to replay on.
    w.c.read(arrivalPreviewProvider.notifier()).post(std::nullopt, {}, true);
    test::viewTurn();
    EXPECT_EQ(replay(PhoneTab::talk), QVariant(2));
    EXPECT_FALSE(replay(PhoneTab::notices).isValid());
}

TEST(PhoneFrameTest, AlertsSheetGoesToTheRowsPath) {
    ReducedMotion reduced;
    PhoneWindow w;
    w.setCounts(RailCounts{2, 0, 0, 0, 0});
    w.go(QStringLiteral("/mail"));
    w.phone()->topBar()->alertsButton()->click();
    test::pump();
    PopoverRoute* route = topPopoverRoute(&w.window);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->objectName(), QStringLiteral("alerts-sheet-barrier"));
    QWidget* sheet = route->findChild<QWidget*>(QStringLiteral("alerts-sheet"));
    ASSERT_NE(sheet, nullptr);
    // QRect::bottom() is top + height - 1, so a sheet flush with the end of a route 844 high has
    // its bottom at 843.
    EXPECT_EQ(sheet->geometry().bottom(), route->height() - 1);  // along the window's bottom
    // Closes the sheet with a path as its result, as a chosen row would; the code that opened the
    // sheet then sends the router there.
    popWithResult(sheet, QStringLiteral("/approvals"));
    test::pump();
    EXPECT_EQ(w.router().location(), QStringLiteral("/approvals"));
    EXPECT_EQ(topPopoverRoute(&w.window), nullptr);
}

TEST(PhoneFrameTest, TheTabBarPublishesItsTopEdge) {
    PhoneWindow w(390, 844);
    w.go(QStringLiteral("/home"));
    test::pump();
    test::pump();
    // The value is optional because there may be no tab bar to report; when present it is measured
    // from the top of the window, as mapTo shows below.
    const std::optional<double> top = phoneTabBarTopNotifier()->value();
    ASSERT_TRUE(top.has_value());
    const QPoint at = w.phone()->tabBar()->mapTo(&w.window, QPoint(0, 0));
    EXPECT_DOUBLE_EQ(*top, at.y());
    EXPECT_GE(w.phone()->tabBar()->height(), 56);
}

TEST(PhoneRouteFrameTest, ClosesWhenTheLocationMovesAndTabsGoToTheirSection) {
    PhoneWindow w;
    w.go(QStringLiteral("/talk/new"));
    // Held through a QPointer because the pushed frame deletes itself when it closes; a null
    // pointer is how the test sees that it is gone.
    QPointer<PhoneRouteFrame> search = pushPhoneRouteFrame(w.phone(), w.c, QStringLiteral("search"), new QLabel(QStringLiteral("검색")));
    test::pump();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->geometry(), w.window.rect());
    EXPECT_EQ(search->rememberedLocation(), QStringLiteral("/talk/new"));
    EXPECT_NE(search->findChild<QWidget*>(QStringLiteral("search-gnb")), nullptr);
    EXPECT_NE(search->findChild<QWidget*>(QStringLiteral("search-tabs")), nullptr);
    EXPECT_EQ(qobject_cast<PhoneTabBar*>(search->tabBar())->selected(), PhoneTab::talk);  // from the location it was opened at
    // A notification that moves the router closes it.
    w.go(QStringLiteral("/notices/4"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(search.isNull());

    // The location is "/notices/4" by now, so the explicit talk argument has to win over the tab
    // which that location would select.
    QPointer<PhoneRouteFrame> chat =
        pushPhoneRouteFrame(w.phone(), w.c, QStringLiteral("new-chat"), new QLabel(QStringLiteral("새 대화")), PhoneTab::talk);
    EXPECT_EQ(qobject_cast<PhoneTabBar*>(chat->tabBar())->selected(), PhoneTab::talk);
    // A tab of the pushed frame does two things: it moves the router to that section and closes
    // the frame on top of it.
    chat->tabBar()->findChild<QAbstractButton*>(QStringLiteral("tab-approvals"))->click();
    test::pump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chat.isNull());
    EXPECT_EQ(w.router().location(), QStringLiteral("/approvals"));

    // A null body is accepted. This frame closes by the Back key alone, so the location stays
    // "/approvals".
    QPointer<PhoneRouteFrame> back = pushPhoneRouteFrame(w.phone(), w.c, QStringLiteral("search"), nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QApplication::sendEvent(back, &press);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(back.isNull());
    EXPECT_EQ(w.router().location(), QStringLiteral("/approvals"));
    // The frame's own tab bar, uncovered again, reports its top edge again.
    test::pump();
    test::pump();
    EXPECT_TRUE(phoneTabBarTopNotifier()->value().has_value());
}

TEST(PhoneListPageTest, BackToChatGoesToTalk) {
    PhoneWindow w;
    w.go(QStringLiteral("/org"));
    QWidget* page = w.phone()->listPage();
    ASSERT_NE(page, nullptr);
    // The page says that Back leads to the chat, and the key event below has to follow that:
    // "/org" goes to "/talk" instead of leaving the app's window.
    EXPECT_TRUE(static_cast<PhoneListPage*>(page)->backToChat());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QApplication::sendEvent(page, &press);
    test::pump();
    EXPECT_EQ(w.router().location(), QStringLiteral("/talk"));
}

TEST(PhoneListPageTest, TheChatListOffersItsSearchAndANewChat) {
    ReducedMotion reduced;
    // The search has to work with and without a chat session; only the result of the "새 대화" button
    // differs. Each pass builds its own window, so no open search or location carries over.
    for (bool session : {false, true}) {
        SCOPED_TRACE(session ? "with a chat session" : "without a chat session");
        // With separate chat windows turned off, a new chat has to show up as a location in this
        // window, which the last check relies on.
        PhoneWindow w(390, 844, {chatSessionActiveProvider.overrideWithValue(session), canOpenChatWindowsProvider.overrideWithValue(false)});
        w.go(QStringLiteral("/talk"));
        auto* page = static_cast<PhoneListPage*>(w.phone()->listPage());
        ASSERT_NE(page, nullptr);
        // The search toggle is the header's trailing action; it opens and closes the list's field.
        auto* toggle = page->header()->findChild<HeaderIconButton*>(QStringLiteral("room-search-toggle"));
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->isVisible());
        // The list makes its header again when it learns its width: look the field up each time.
        auto fieldShown = [&] {
            for (QWidget* field : page->body()->findChildren<QWidget*>(QStringLiteral("room-search")))
                if (field->isVisible()) return true;
            return false;
        };
        test::pump();
        EXPECT_FALSE(fieldShown());
        EXPECT_EQ(toggle->tooltipText(), QStringLiteral("대화방 찾기"));
        toggle->click();
        test::pump();
        test::pump();
        EXPECT_TRUE(w.c.read(roomSearchOpenProvider));
        EXPECT_TRUE(fieldShown());
        EXPECT_TRUE(toggle->isSelected());
        EXPECT_EQ(toggle->tooltipText(), QStringLiteral("대화방 찾기 닫기"));
        toggle->click();
        test::pump();
        test::pump();
        EXPECT_FALSE(fieldShown());

        // The floating "새 대화" stands over the page's bottom right corner.
        auto* fab = page->findChild<FloatingCreateButton*>(QStringLiteral("talk-new"), Qt::FindDirectChildrenOnly);
        ASSERT_NE(fab, nullptr);
        QAbstractButton* pill = fab->pill();
        ASSERT_NE(pill, nullptr);
        EXPECT_TRUE(pill->isVisible());
        // Mapped to the page's coordinates, since the pill sits inside the button's own widget. On
        // a page 390 wide its centre must lie right of 195.
        const QRect pillRect(pill->mapTo(page, QPoint()), pill->size());
        EXPECT_TRUE(page->rect().contains(pillRect.center()));
        EXPECT_GT(pillRect.center().x(), page->width() / 2);
        EXPECT_GT(pillRect.center().y(), page->height() / 2);
        EXPECT_EQ(pill->text(), QStringLiteral("새 대화"));
        pill->click();
        test::pump();
        test::pump();
        // Without a session the click changes nothing and the location stays "/talk".
        EXPECT_EQ(w.router().location(), session ? QStringLiteral("/talk/new") : QStringLiteral("/talk"));
    }
}
