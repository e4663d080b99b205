// The favourites against the dev server: the lists, the optimistic membership with its undo,
// and the side panel's rows opening one direct room however fast they are tapped; the panel's
// model keeping its rows through presence changes and new lists.

#include <QSignalSpy>
#include <QVBoxLayout>

#include "core/api_error.h"
#include "composition/app_router.h"
#include "core/router.h"
#include "core/snack.h"
#include "frame/main_frame.h"
#include "frame/side_panel.h"
#include "people/favorites.h"
#include "people/person_favorite_star.h"
#include "people_routes.h"
#include "store/session_fixture.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// Follows favourites from the server's lists to the widgets that show them. The session tests seed
// the dev server first, sign in, and then go through FavoritesNotifier, the side panel's list view
// or a star. A change shows at once and the server's answer confirms it or has it undone, so the
// tests look both before and after the event loop runs. The last test needs no session: it feeds
// FavoritesModel by hand and watches which model signals it sends.
class FavoritesSessionTest : public SessionTest {
protected:
    // Listens to the lists only once the session exists, and keep holds that subscription until
    // TearDown(). Lists seeded on the server before this call are the ones the first load returns.
    void start() {
        if (!container) makeContainer();
        seedTokens("u001");
        signIn("u001");
        ASSERT_TRUE(waitFor([&] { return session() != nullptr; }));
        keep = std::make_unique<Subscription>(container->listen(favoriteListsProvider, [](const auto*, const auto&) {}));
    }
    // The subscription and the window go first, while the container whose providers and router
    // view they use has not yet been through the base class's tear-down.
    void TearDown() override {
        keep.reset();
        window.reset();
        SessionTest::TearDown();
    }
    FavoritesNotifier& favorites() { return container->read(favoriteListsProvider.notifier()); }
    const AsyncValue<FavoriteLists>& lists() { return container->read(favoriteListsProvider); }
    bool loaded() {
        return waitFor([&] { return lists().hasValue(); });
    }
    QStringList ids(const std::vector<Person>& people) {
        QStringList out;
        for (const Person& p : people) out << p.id;
        return out;
    }

    std::unique_ptr<Subscription> keep;
    std::unique_ptr<QWidget> window;
};

TEST_F(FavoritesSessionTest, ListsAndAnOptimisticChangeThatTheServerRefuses) {
    // The first list is people, the second cooperators.
    server.people().favorites(QStringLiteral("u001")) = {{QStringLiteral("u002")}, {QStringLiteral("u003")}};
    start();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(ids(lists().value->people), QStringList{QStringLiteral("u002")});
    EXPECT_EQ(ids(lists().value->cooperators), QStringList{QStringLiteral("u003")});
    // Only ids were seeded, so the name shows that the load brings whole person records.
    EXPECT_FALSE(lists().value->people.front().name.isEmpty());

    Person p;
    p.id = QStringLiteral("u004");
    p.name = QStringLiteral("넷");
    // Awaited to its end, so the server has the new favourite too when its list is read below.
    test::await(favorites().setPerson(p, true));
    EXPECT_TRUE(favorites().currentLists().containsPerson(QStringLiteral("u004")));
    EXPECT_TRUE(server.people().favorites(QStringLiteral("u001")).people.contains(QStringLiteral("u004")));

    // Refused: the change shows at once, is undone and raised.
    server.injectFault(QStringLiteral("/api/favorites/people/u002"), dev::Fault::serverError(500));
    // A copy, because the change below alters the lists this entry stands in.
    Person two = lists().value->people.front();
    // The task is kept and not yet awaited: the row must be gone as soon as setPerson() returns,
    // before the refusal can arrive. Awaiting it then raises the ApiError.
    auto task = favorites().setPerson(two, false);
    EXPECT_FALSE(favorites().currentLists().containsPerson(QStringLiteral("u002")));
    EXPECT_THROW(test::await(std::move(task)), ApiError);
    EXPECT_TRUE(favorites().currentLists().containsPerson(QStringLiteral("u002")));
    // The undo puts back u002 only; u004, added before, stays.
    EXPECT_TRUE(favorites().currentLists().containsPerson(QStringLiteral("u004")));

    // A load again keeps the shown lists while it runs.
    server.clearFaults();
    favorites().invalidate();
    EXPECT_TRUE(lists().isLoading());
    EXPECT_TRUE(lists().value.has_value());
    ASSERT_TRUE(loaded());
}

TEST_F(FavoritesSessionTest, TwoFastTapsOnAFavouriteOpenOneRoom) {
    server.people().favorites(QStringLiteral("u001")) = {{QStringLiteral("u002")}, {}};
    start();
    std::vector<QString> snacks;
    // The presenter is shared by the whole process and this one writes to a local vector, so the
    // old one is put back at the end of the test.
    const SnackPresenter old = setSnackPresenter([&](QWidget*, const QString& m) { snacks.push_back(m); });
    window = std::make_unique<QWidget>();
    auto* col = new QVBoxLayout(window.get());
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(container->read(routerProvider)->view());
    window->resize(1280, 720);
    window->show();
    container->read(routerProvider)->go(QStringLiteral("/talk"));
    ASSERT_TRUE(waitFor([&] { return window->findChild<MainFrame*>() != nullptr; }));
    setRightPanelOpen(window->findChild<MainFrame*>(), *container, true);
    FavoritesListView* view = nullptr;
    // The panel's view appears some time after the panel is opened, and its rows after the lists
    // have loaded. The search is therefore repeated until the one favourite has its row.
    ASSERT_TRUE(waitFor([&] {
        view = window->findChild<FavoritesListView*>();
        return view && view->favorites()->rowCount() == 1;
    }));
    EXPECT_EQ(view->favorites()->index(0).data(FavoritesModel::KeyRole).toString(), QStringLiteral("panel-fav-u002"));
    EXPECT_TRUE(view->favorites()->index(0).data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral(", 1:1 대화 열기")));

    // The request goes through to the real handler but takes 150ms, which keeps the first open
    // running while the second tap comes.
    server.injectFault(QStringLiteral("/api/rooms/direct"), dev::Fault{.status = 200, .delay = 150ms, .passThrough = true});
    // No event loop turn lies between the two calls. The first marks u002 busy, and the second
    // must then send nothing.
    view->openRoom(QStringLiteral("u002"));
    view->openRoom(QStringLiteral("u002"));
    EXPECT_TRUE(view->isBusy(QStringLiteral("u002")));
    Router& router = *container->read(routerProvider);
    ASSERT_TRUE(waitFor([&] { return router.location().startsWith(QStringLiteral("/dm/")); }));
    // Counts the requests the server recorded, since two opens of the same room would end at the
    // same location and look like one.
    const auto directPosts = std::count_if(server.requests().begin(), server.requests().end(), [](const dev::RecordedRequest& r) {
        return r.method == "POST" && r.path == QLatin1String("/api/rooms/direct");
    });
    EXPECT_EQ(directPosts, 1);
    EXPECT_FALSE(view->isBusy(QStringLiteral("u002")));
    EXPECT_TRUE(snacks.empty());

    // The server's refusal is shown as its message; the row is free again.
    server.injectFault(QStringLiteral("/api/rooms/direct"), dev::Fault::serverError(500));
    // Leaves the room first, so that the location check below proves the failed open did not
    // navigate.
    router.go(QStringLiteral("/talk"));
    view->openRoom(QStringLiteral("u002"));
    ASSERT_TRUE(waitFor([&] { return !snacks.empty(); }));
    EXPECT_EQ(snacks.front(), QStringLiteral("서버 오류가 발생했습니다"));
    EXPECT_FALSE(view->isBusy(QStringLiteral("u002")));
    EXPECT_EQ(router.location(), QStringLiteral("/talk"));
    setSnackPresenter(old);
}

TEST_F(FavoritesSessionTest, TheStarFollowsTheListsAndTakesNoSpaceOnOnesOwnRow) {
    server.people().favorites(QStringLiteral("u001")) = {{QStringLiteral("u002")}, {}};
    start();
    ASSERT_TRUE(loaded());
    std::vector<QString> snacks;
    const SnackPresenter old = setSnackPresenter([&](QWidget*, const QString& m) { snacks.push_back(m); });
    Person me;
    me.id = QStringLiteral("u001");
    // The person has the signed-in user's id, u001. Such a star has no size, and toggle() returns
    // null instead of a task, which a caller has to expect.
    PersonFavoriteStar own(*container, me);
    EXPECT_TRUE(own.isOwnRecord());
    EXPECT_EQ(own.sizeHint(), QSize(0, 0));
    EXPECT_EQ(own.toggle(), nullptr);

    Person two = lists().value->people.front();
    PersonFavoriteStar star(*container, two);
    test::pump();
    EXPECT_EQ(star.objectName(), QStringLiteral("fav-star-u002"));
    EXPECT_TRUE(star.isStarred());
    star.flip();
    EXPECT_FALSE(star.isStarred());  // at once
    // Waits until the server has dropped u002, so the first change is complete before the fault is
    // set and the next flip starts.
    ASSERT_TRUE(waitFor([&] { return !server.people().favorites(QStringLiteral("u001")).people.contains(QStringLiteral("u002")); }));
    // Refused: back on, with the server's message.
    server.injectFault(QStringLiteral("/api/favorites/people/u002"), dev::Fault::serverError(500));
    // This flip adds u002 again: the star is on at once and goes off when the refusal arrives.
    star.flip();
    EXPECT_TRUE(star.isStarred());
    ASSERT_TRUE(waitFor([&] { return !snacks.empty(); }));
    EXPECT_FALSE(star.isStarred());
    EXPECT_EQ(snacks.front(), QStringLiteral("서버 오류가 발생했습니다"));
    setSnackPresenter(old);
}

// Uses the model alone. Views keep their selection and scroll position through dataChanged and
// layoutChanged but lose them on a reset, so the kind of signal matters as much as the data.
TEST(FavoritesModelTest, APresenceChangeRepaintsItsRowOnlyAndReorderedListsKeepTheRows) {
    auto person = [](const char* id) {
        Person p;
        p.id = QString::fromLatin1(id);
        p.name = p.id;
        return p;
    };
    FavoritesModel model;
    model.setLists({person("u1"), person("u2")}, {person("u3")});  // u1, u2, the label, u3
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setPresence({{QStringLiteral("u2"), QStringLiteral("busy")}});
    // One signal, with row 1 as both its first and last index: u2's row and no other. u1 has no
    // entry in the map and reads as offline.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(model.index(1).data(FavoritesModel::PresenceRole).toString(), QStringLiteral("busy"));
    EXPECT_EQ(model.index(0).data(FavoritesModel::PresenceRole).toString(), QStringLiteral("offline"));

    // A persistent index follows its row only if the model updates it during a layout change. Here
    // u2 moves from row 1 to row 0 and keeps its busy state, although setLists() was given no
    // presence.
    QPersistentModelIndex u2 = model.index(1);
    model.setLists({person("u2"), person("u1")}, {person("u3")});
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(u2.row(), 0);
    EXPECT_EQ(u2.data(FavoritesModel::PresenceRole).toString(), QStringLiteral("busy"));
    // The key names the group as well as the person. u3 is a cooperator, in row 3 after the two
    // people and the label, so the same id under the favourites' key finds nothing.
    EXPECT_EQ(model.rowOfKey(QStringLiteral("panel-coop-u3")), 3);
    EXPECT_EQ(model.rowOfKey(QStringLiteral("panel-fav-u3")), std::nullopt);

    // Here rows disappear instead of changing places, and the model resets. With no cooperators
    // the label goes too, which leaves one row.
    model.setLists({person("u2")}, {});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace
}  // namespace kesto::test
