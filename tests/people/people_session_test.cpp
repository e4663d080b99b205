// The people holders and screens against the dev server: favourites toggles that overlap, one
// failing, and a refresh asked meanwhile; one person's record asked by an encoded id; the
// organisation page's tabs, search and body states; the tree keeping what was collapsed.

#include <QAbstractButton>

#include "core/api_error.h"
#include "core/snack.h"
#include "people/favorites.h"
#include "people/org_tree.h"
#include "people/profile_rules.h"
#include "people/screens/favorites_list.h"
#include "people/screens/org_page.h"
#include "people/screens/org_tree_view.h"
#include "people/screens/profile_views.h"
#include "people_routes.h"
#include "store/session_fixture.h"
#include "ui/rows.h"
#include "ui/scaffolding.h"
#include "ui/segmented_switch.h"

namespace kesto::test {
namespace {

// Runs the favourites, organisation tree and profile code in a real container against a dev
// server, and checks both what the widgets show and which requests the server counted. A test that
// needs a session first prepares the server's data, then calls start, which signs in and waits for
// the favourites and the tree to load. Faults are injected after that, so they meet the call under
// test and not the first load. Subscriptions and widgets are held by the fixture, which keeps the
// providers listened to during the test and releases everything before the container goes.
class PeopleSessionTest : public SessionTest {
protected:
    // A container the test has already made is kept. An ASSERT that fails in here ends only this
    // method, and the calling test still goes on to its next line.
    void start(const QString& me = QStringLiteral("u001")) {
        if (!container) makeContainer();
        seedTokens(me);
        // Signed in with the demo record's department, as the server's sign-in gives it.
        UserProfile account = profile(me, QStringLiteral("김민준"));
        // The person without a department has no string here, and the account then keeps what
        // profile() gave it.
        const QJsonValue dept = server.data().userById(me)->profile.value(QStringLiteral("departmentId"));
        if (dept.isString()) account.departmentId = dept.toString();
        container->read(sessionProvider.notifier()).setSession(SessionSignedIn{account, false});
        ASSERT_TRUE(waitFor([&] { return session() != nullptr; }));
        // The callbacks do nothing. The subscriptions are there to keep both providers in use
        // between the reads a test makes.
        keep.push_back(std::make_unique<Subscription>(container->listen(favoriteListsProvider, [](const auto*, const auto&) {})));
        keep.push_back(std::make_unique<Subscription>(container->listen(orgTreeProvider, [](const auto*, const auto&) {})));
        ASSERT_TRUE(waitFor([&] { return lists().hasValue() && container->read(orgTreeProvider).hasValue(); }));
    }
    void TearDown() override {
        // Widgets go first because they were built on the container and follow its providers, then
        // the subscriptions, and the base class's own clean-up comes last.
        widgets.clear();
        keep.clear();
        SessionTest::TearDown();
    }
    FavoritesNotifier& favorites() { return container->read(favoriteListsProvider.notifier()); }
    const AsyncValue<FavoriteLists>& lists() { return container->read(favoriteListsProvider); }
    // Fills id, employeeNo and name, the keys a person cannot be without, all with the same text.
    // The id is read as Latin-1, so plain ASCII ids such as u002 are what it is meant for.
    Person someone(const char* id) {
        Person p;
        p.id = QString::fromLatin1(id);
        p.employeeNo = p.id;
        p.name = p.id;
        return p;
    }
    QStringList ids(const std::vector<Person>& people) {
        QStringList out;
        for (const Person& p : people) out << p.id;
        return out;
    }
    template <class W>
    W* keepWidget(W* w) {
        // The fixture owns the widget from here on, so pass one without a parent that would delete
        // it too. The returned pointer is good until TearDown.
        widgets.emplace_back(w);
        w->resize(420, 700);
        w->show();
        return w;
    }
    std::vector<std::unique_ptr<Subscription>> keep;
    std::vector<std::unique_ptr<QWidget>> widgets;
};

TEST_F(PeopleSessionTest, WithoutASessionTheListsAreEmptyAndNothingIsSent) {
    makeContainer();
    FavoritesNotifier& n = container->read(favoriteListsProvider.notifier());
    EXPECT_TRUE(container->read(favoriteListsProvider).hasValue());
    EXPECT_TRUE(n.currentLists().people.empty());
    // Both calls are awaited to their end, so they also have to finish without a session and not
    // wait for one. The zero counts below then show that neither reached the server.
    test::await(n.setPerson(someone("u002"), true));
    test::await(n.refresh());
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/favorites")), 0);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/favorites/people/u002")), 0);
}

TEST_F(PeopleSessionTest, OverlappingTogglesOneFailingUndoOnlyItsOwnChangeAndReadTheListsAgainOnce) {
    server.people().favorites(QStringLiteral("u001")) = {{QStringLiteral("u002")}, {}};
    start();
    // start has already loaded the lists, so later counts are measured from this number and not
    // from zero.
    const int loads = server.requestCount(QStringLiteral("/api/favorites"));
    server.injectFault(QStringLiteral("/api/favorites/people/u003"), dev::Fault::serverError(500));
    // None of the three is awaited yet. Each call runs far enough by itself to change the lists
    // and count itself in flight, which is why the checks below see 3 toggles and the new ids
    // before a reply has been handled.
    auto adding = favorites().setPerson(someone("u004"), true);
    auto failing = favorites().setPerson(someone("u003"), true);
    auto removing = favorites().setCooperator(someone("u005"), true);
    EXPECT_EQ(favorites().inFlight(), 3);
    EXPECT_EQ(ids(favorites().currentLists().people), (QStringList{"u002", "u004", "u003"}));  // at once
    EXPECT_EQ(ids(favorites().currentLists().cooperators), QStringList{"u005"});
    // Awaiting a refresh here does not wait for the toggles: it returns with pendingRefresh set,
    // and the second call adds nothing to that.
    test::await(favorites().refresh());  // asked mid-toggles: waits
    test::await(favorites().refresh());
    EXPECT_TRUE(favorites().pendingRefresh());
    test::await(std::move(adding));
    EXPECT_THROW(test::await(std::move(failing)), ApiError);
    test::await(std::move(removing));
    EXPECT_EQ(favorites().inFlight(), 0);
    // Only u003 is taken out again. Putting back the lists as they stood before the failing call
    // would also have dropped u005, which was added after it.
    EXPECT_FALSE(favorites().currentLists().containsPerson(QStringLiteral("u003")));
    EXPECT_TRUE(favorites().currentLists().containsPerson(QStringLiteral("u004")));  // the server took it: stays
    // One refresh after the last toggle, however many were asked.
    ASSERT_TRUE(waitFor([&] { return server.requestCount(QStringLiteral("/api/favorites")) == loads + 1; }));
    // waitFor returns as soon as the count reaches loads + 1, so a second refresh could still be
    // on its way. This gives it time to show up before the count is checked again.
    test::pump(std::chrono::milliseconds(50));
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/favorites")), loads + 1);
    EXPECT_EQ(ids(favorites().currentLists().people), (QStringList{"u002", "u004"}));
    EXPECT_EQ(ids(favorites().currentLists().cooperators), QStringList{"u005"});
}

TEST_F(PeopleSessionTest, AFullListRefusesAndTheChangeGoesBack) {
    dev::DevPeople::Favorites full;
    // Width 3 with zero padding turns 21 into u021, so the loop gives u021 to u050: 30 people,
    // exactly the limit, with u002 not among them.
    for (int i = 21; i <= 50; ++i) full.people << QStringLiteral("u%1").arg(i, 3, 10, QLatin1Char('0'));
    server.people().favorites(QStringLiteral("u001")) = full;
    start();
    try {
        // A try block is used because the error's code matters and not only its type. If nothing
        // is thrown, ADD_FAILURE fails the test.
        test::await(favorites().setPerson(someone("u002"), true));
        ADD_FAILURE() << "a 31st frequent contact was taken";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("too_many_favorites"));
    }
    EXPECT_FALSE(favorites().currentLists().containsPerson(QStringLiteral("u002")));
    // Still 30: the change shown at the start of the toggle was undone without pushing out someone
    // who was there before.
    EXPECT_EQ(favorites().currentLists().people.size(), 30u);
}

TEST_F(PeopleSessionTest, AProfileIdIsAskedAsOneEncodedSegment) {
    start();
    // Left unencoded, the slash would split the id into two path segments. Nobody has this id, so
    // the load is expected to end in an error.
    keep.push_back(std::make_unique<Subscription>(container->listen(userProfileProvider(QStringLiteral("a/b")), [](const auto*, const auto&) {})));
    ASSERT_TRUE(waitFor([&] { return container->read(userProfileProvider(QStringLiteral("a/b"))).hasError(); }));
    // Compared with the whole list of reads, so it has to come before u002 is asked for.
    EXPECT_EQ(server.people().userReads(), QStringList{QStringLiteral("a/b")});
    keep.push_back(std::make_unique<Subscription>(container->listen(userProfileProvider(QStringLiteral("u002")), [](const auto*, const auto&) {})));
    ASSERT_TRUE(waitFor([&] { return container->read(userProfileProvider(QStringLiteral("u002"))).hasValue(); }));
    const UserProfile& p = *container->read(userProfileProvider(QStringLiteral("u002"))).value;
    EXPECT_EQ(p.name, QStringLiteral("이서연"));
    EXPECT_EQ(p.extension, QStringLiteral("7001"));
}

TEST_F(PeopleSessionTest, TheTabsTheSearchAndTheBodyStates) {
    start();
    auto* page = keepWidget(new OrgPage(*container, std::nullopt, true));
    test::pump();
    EXPECT_EQ(page->body()->objectName(), QStringLiteral("member-directory"));
    ASSERT_NE(page->findChild<QAbstractButton*>(QStringLiteral("seg-OrgTab.dept")), nullptr);
    // Only spaces: the tab's normal content, with the clear button.
    page->setSearchText(QStringLiteral("   "));
    EXPECT_EQ(page->body()->objectName(), QStringLiteral("member-directory"));
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("org-search-clear"))->isVisibleTo(page));
    page->setSearchText(QStringLiteral("개발"));
    // Has to stop the test when there is no results view, because the next line goes through the
    // pointer.
    ASSERT_NE(page->resultsView(), nullptr);
    EXPECT_NE(page->resultsView()->rowByObjectKey(QStringLiteral("org-result-u006")), nullptr);
    page->setSearchText(QStringLiteral("아무도없다"));
    EXPECT_EQ(page->body()->objectName(), QStringLiteral("org-search-empty"));
    // A tab change clears the search first; u001 is in 경영지원본부.
    page->findChild<QAbstractButton*>(QStringLiteral("seg-OrgTab.dept"))->click();
    // Lets the page follow the new tab before its body is read.
    test::pump();
    EXPECT_EQ(page->searchText(), QString());
    EXPECT_EQ(container->read(orgTabProvider), OrgTab::dept);
    EXPECT_EQ(page->body()->objectName(), QStringLiteral("my-department"));
    ASSERT_NE(page->treeView(), nullptr);
    EXPECT_NE(page->treeView()->rowByObjectKey(QStringLiteral("department-summary")), nullptr);
    EXPECT_NE(page->treeView()->rowByObjectKey(QStringLiteral("tree-dept-d-hr")), nullptr);
    // Opening a person highlights that person's rows.
    page->setSelectedPersonId(QStringLiteral("u002"));
    // rowByObjectKey gives null for a row that is not in the tree, so this line needs u002 to be
    // in the department on show.
    EXPECT_TRUE(page->treeView()->rowByObjectKey(QStringLiteral("emp-u002"))->selected);
    container->read(orgTabProvider.notifier()).set(OrgTab::all);
}

TEST_F(PeopleSessionTest, SomeoneWithoutADepartmentAndAnEmptyTree) {
    start(QStringLiteral("u060"));  // the demo's person without a department
    // Set before the page is built, so the page opens on this tab.
    container->read(orgTabProvider.notifier()).set(OrgTab::dept);
    auto* page = keepWidget(new OrgPage(*container, std::nullopt, false));
    test::pump();
    EXPECT_EQ(page->body()->objectName(), QStringLiteral("no-dept"));
    // An empty tree comes first.
    server.injectFault(QStringLiteral("/api/org/tree"), dev::Fault{.status = 200, .body = "[]"});
    container->invalidate(orgTreeProvider);
    // Emptiness is part of the condition because start has already loaded a filled tree, and
    // hasValue alone cannot tell the two apart.
    ASSERT_TRUE(waitFor([&] { return page->body()->findChild<QWidget*>() && container->read(orgTreeProvider).hasValue() &&
                                     container->read(orgTreeProvider).value->empty(); }));
    test::pump();
    EXPECT_EQ(qobject_cast<EmptyState*>(page->body())->title(), QStringLiteral("조직도가 비어 있어요"));
    // A reply of the wrong shape: the generic message, with a retry.
    server.injectFault(QStringLiteral("/api/org/tree"), dev::Fault{.status = 200, .body = R"({"units":[]})"});
    container->invalidate(orgTreeProvider);
    ASSERT_TRUE(waitFor([&] { return container->read(orgTreeProvider).hasError(); }));
    test::pump();
    EXPECT_EQ(page->body()->objectName(), QStringLiteral("org-error"));
    EXPECT_EQ(qobject_cast<EmptyState*>(page->body())->title(), QStringLiteral("조직도를 불러오지 못했습니다"));
    container->read(orgTabProvider.notifier()).set(OrgTab::all);
}

TEST_F(PeopleSessionTest, CollapsingAChildThenItsParentAndExpandingTheParentKeepsTheChildCollapsed) {
    start();
    OrgTreeView::Options o;
    o.key = QStringLiteral("tree-all");
    auto* tree = keepWidget(new OrgTreeView(*container, *container->read(orgTreeProvider).value, o));
    EXPECT_NE(tree->rowByObjectKey(QStringLiteral("emp-u007")), nullptr);  // 앱개발팀 under 개발본부
    // Activating a department's row toggles it. This hides u007, and the next call collapses the
    // parent, which takes the team's own row out as well.
    tree->activate(QStringLiteral("tree-dept-d-dev-app"));
    tree->activate(QStringLiteral("tree-dept-d-dev"));
    EXPECT_EQ(tree->rowByObjectKey(QStringLiteral("tree-dept-d-dev-app")), nullptr);
    // The parent opens again and the team's row returns, but u007 stays hidden: what is collapsed
    // is remembered for each department and not reset by its parent.
    tree->activate(QStringLiteral("tree-dept-d-dev"));
    EXPECT_NE(tree->rowByObjectKey(QStringLiteral("tree-dept-d-dev-app")), nullptr);
    EXPECT_EQ(tree->rowByObjectKey(QStringLiteral("emp-u007")), nullptr);
    // New roots keep what was collapsed.
    tree->setRoots(*container->read(orgTreeProvider).value);
    EXPECT_EQ(tree->rowByObjectKey(QStringLiteral("emp-u007")), nullptr);
    // The person in two departments is listed under both.
    int listings = 0;
    // Both rows carry the same objectKey, so a lookup by key could not tell one listing from two.
    // Each match adds 1.
    for (const OrgRow& r : tree->rowModel()->rows()) listings += r.objectKey == QLatin1String("emp-u033");
    EXPECT_EQ(listings, 2);
}

TEST_F(PeopleSessionTest, TheDepartmentStarAddsTheMissingMembersAndReportsAFullList) {
    dev::DevPeople::Favorites f;
    for (int i = 21; i <= 49; ++i) f.cooperators << QStringLiteral("u%1").arg(i, 3, 10, QLatin1Char('0'));  // 29 of 30
    server.people().favorites(QStringLiteral("u001")) = f;
    start();
    std::vector<QString> snacks;
    // Setting a presenter returns the one before it. The lambda refers to the local vector, so the
    // old presenter has to be back in place before the test returns.
    const SnackPresenter old = setSnackPresenter([&](QWidget*, const QString& m) { snacks.push_back(m); });
    OrgTreeView::Options o;
    auto* tree = keepWidget(new OrgTreeView(*container, *container->read(orgTreeProvider).value, o));
    // 서버개발팀: u011..u014, none a cooperator yet.
    const OrgUnit* unit = findOrgUnit(tree->roots(), QStringLiteral("d-dev-srv"));
    ASSERT_NE(unit, nullptr);
    // targets are the members the star would add; starred is false while some of them are missing
    // from the cooperators.
    const DepartmentStar star = departmentStar(*unit, QStringLiteral("u001"), favorites().currentLists().cooperators);
    ASSERT_FALSE(star.starred);
    test::await(tree->toggleDepartmentCooperators(unit->id, star.targets, true));
    ASSERT_EQ(snacks.size(), 1u);
    const int n = int(star.targets.size());
    // The numbers come from targets, so the text follows the demo data. One place is free, so with
    // 4 targets it reads 1 of 4 added and 3 not.
    EXPECT_EQ(snacks.front(), QStringLiteral("%1명 중 1명을 협조 부서에 추가했어요. %2명은 추가하지 못했어요: 즐겨찾기는 30명까지 둘 수 있습니다. "
                                             "별을 다시 누르면 빠진 사람만 다시 해요.")
                                  .arg(n)
                                  .arg(n - 1));
    // Only one request was refused; the rest were never sent.
    int puts = 0;
    for (const auto& r : server.requests()) puts += r.method == QLatin1String("PUT");
    // The first PUT fills the list from 29 to 30, the second is refused, and the run stops there.
    // The count is 2 however many targets remain.
    EXPECT_EQ(puts, 2);
    setSnackPresenter(old);
}

TEST_F(PeopleSessionTest, TheProfileShowsItsFieldsAndMyOwnOffersNoChat) {
    start();
    auto* other = keepWidget(makeProfilePage(*container, QStringLiteral("u058")));  // the demo's person without contacts
    // The buttons appear once the record has loaded. Without this wait, the checks for missing
    // widgets would also pass on a page that is still empty.
    ASSERT_TRUE(waitFor([&] { return other->findChild<QWidget*>(QStringLiteral("profile-actions")) != nullptr; }));
    EXPECT_NE(other->findChild<QWidget*>(QStringLiteral("profile-no-contact")), nullptr);
    EXPECT_NE(other->findChild<QWidget*>(QStringLiteral("profile-chat")), nullptr);
    EXPECT_EQ(other->findChild<QWidget*>(QStringLiteral("profile-mail")), nullptr);
    EXPECT_EQ(other->findChild<QWidget*>(QStringLiteral("profile-call")), nullptr);
    // Both pages use the same object names, so each lookup starts from its own page.
    auto* mine = keepWidget(makeProfilePage(*container, QStringLiteral("u001")));
    ASSERT_TRUE(waitFor([&] { return mine->findChild<QWidget*>(QStringLiteral("profile-actions")) != nullptr; }));
    EXPECT_NE(mine->findChild<QWidget*>(QStringLiteral("profile-edit")), nullptr);
    EXPECT_NE(mine->findChild<QWidget*>(QStringLiteral("profile-edit-icon")), nullptr);
    EXPECT_EQ(mine->findChild<QWidget*>(QStringLiteral("profile-chat")), nullptr);
    EXPECT_EQ(mine->findChild<QWidget*>(QStringLiteral("profile-favorite")), nullptr);
    EXPECT_NE(mine->findChild<QWidget*>(QStringLiteral("profile-field-email")), nullptr);
}

TEST_F(PeopleSessionTest, TheFavouritesRowsAndAFailedRemovalThatComesBack) {
    server.people().favorites(QStringLiteral("u001")) = {{QStringLiteral("u002")}, {QStringLiteral("u045"), QStringLiteral("u011")}};
    start();
    std::vector<QString> snacks;
    const SnackPresenter old = setSnackPresenter([&](QWidget*, const QString& m) { snacks.push_back(m); });
    QString chosen;
    auto* list = keepWidget(new FavoritesList(*container, [&](const QString& id) { chosen = id; }));
    QStringList keys;
    for (const FavoriteListRow& r : list->rowModel()->rows()) keys << r.key;
    // Headers and the gap are rows too, which makes eight keys for three people. Cooperators are
    // grouped by department: u045 has none and comes under "부서 없음", u011 under its team.
    EXPECT_EQ(keys, (QStringList{"fav-people-header", "fav-person-u002", "fav-gap", "fav-coops-header", "fav-dept-부서 없음", "fav-coop-u045",
                                 "fav-dept-서버개발팀", "fav-coop-u011"}));
    server.injectFault(QStringLiteral("/api/favorites/people/u002"), dev::Fault::serverError(500));
    // The row leaves before the server has answered, and the refusal then brings it back.
    list->pressRemove(QStringLiteral("fav-person-u002"));
    test::pump();
    EXPECT_EQ(list->rowByKey(QStringLiteral("fav-person-u002")), nullptr);  // at once
    ASSERT_TRUE(waitFor([&] { return !snacks.empty(); }));
    // Checked right after the message arrives, so the row has to be restored by the time the snack
    // is shown.
    EXPECT_NE(list->rowByKey(QStringLiteral("fav-person-u002")), nullptr);
    EXPECT_EQ(snacks.front(), QStringLiteral("서버 오류가 발생했습니다"));
    setSnackPresenter(old);
}

}  // namespace
}  // namespace kesto::test
