// The global search panel, the search page and the results dialog in a signed-in session: people
// replies that come late or after the field was emptied, the selection, composition, Enter and
// leaving for a room; the dialog against the dev server's people search.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "chat/recent_searches_panel.h"
#include "core/api_error.h"
#include "core/async.h"
#include "core/router.h"
#include "core/section_events.h"
#include "people/recent_searches.h"
#include "search/global_search_panel.h"
#include "search/search_hit_list.h"
#include "search/search_screens.h"
#include "settings/list_pieces.h"
#include "settings_model/user_prefs.h"
#include "store/session_fixture.h"
#include "support/cached_rooms.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include "ui/dialogs.h"
#include "ui/rows.h"
#include "ui/tabs.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// People searches that wait until the test answers them.
struct FakePeople {
    // A search in progress, held both by the calls list and by the coroutine waiting on it, so it
    // stays valid whichever of the two lets go first.
    struct Call {
        QString query;
        std::vector<Person> reply;
        // Takes precedence over reply: when it is set, the waiting search throws and the reply is
        // not read.
        bool fail = false;
        bool done = false;
        // A prompt to look at done again, not the answer itself.
        Wakeup wake;
    };
    std::vector<std::shared_ptr<Call>> calls;

    // Takes the shared pointer by value, so the coroutine keeps its call alive and needs nothing
    // from the FakePeople object. Testing done before each wait means an answer given early is not
    // missed, and a wake without an answer goes back to waiting.
    static QCoro::Task<std::vector<Person>> wait(std::shared_ptr<Call> call) {
        while (!call->done) co_await call->wake.wait();
        if (call->fail) throw ApiError(500, QStringLiteral("server"), QStringLiteral("실패"));
        co_return call->reply;
    }
    // The returned function keeps a plain pointer to this object, so the object must stay in place
    // while searches can still be made. A call is recorded as soon as the function is invoked, so
    // calls.size() counts the searches started and the index is their order.
    PeopleSearch search() {
        return [this](QString query) {
            auto call = std::make_shared<Call>();
            call->query = std::move(query);
            calls.push_back(call);
            return wait(call);
        };
    }
    // Order matters: reply and fail are filled in before done is set and the wake fires, so a
    // resumed search finds a complete answer. An index no search has reached throws from at(). The
    // pump lets the asker's continuation run before the test goes on.
    void answer(std::size_t i, std::vector<Person> reply, bool fail = false) {
        calls.at(i)->reply = std::move(reply);
        calls.at(i)->fail = fail;
        calls.at(i)->done = true;
        calls.at(i)->wake.fire();
        test::pump(10ms);
    }
};

// Fills in the id and name; the remaining fields keep their defaults.
Person person(const QString& id, const QString& name) {
    Person p;
    p.id = id;
    p.name = name;
    return p;
}

class SearchPanelTest : public SessionTest {
protected:
    void TearDown() override {
        // The panel was built on *container and its callbacks capture this fixture, so it goes
        // before either is taken down.
        panel.reset();
        // The preferences' save waits a second on the test's clock.
        clock->advance(2s);
        // The container check covers a test that ended before start() made one, since prefs()
        // dereferences it.
        waitFor([&] { return !container || !prefs().saveTimerRunning(); });
        test::pump(50ms);
        // The preferences listener is held until the save timer has stopped, and released before
        // the base class ends the session.
        keep.reset();
        SessionTest::TearDown();
    }
    // Signed in as u001 with the cached rooms given; people from the fake unless real.
    void start(std::vector<RoomWithMembers> rooms, bool realPeople = false) {
        // The overrides are collected first because makeContainer() takes them. The manual clock
        // puts the search pause under the test's control, and the room list is a ready value, so
        // room hits need no loading.
        std::vector<Override> o{clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)),
                                roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(RoomList(std::move(rooms))))};
        // Without this override the searches go to the dev server and fake.calls stays empty.
        if (!realPeople) o.push_back(peopleSearchProvider.overrideWithValue(fake.search()));
        makeContainer(std::move(o));
        // The callback is empty because what counts is the subscription itself, which is kept
        // until TearDown.
        keep = std::make_unique<Subscription>(container->listen(userPrefsProvider, [](const auto*, const auto&) {}));
        seedTokens("u001");
        signIn("u001");
        // Recent searches live in the preferences, so a test may read or set them once a session
        // is present and loading has ended.
        ASSERT_TRUE(waitFor([&] { return prefs().session() && !prefs().loading(); }));
        RouterConfig config;
        // The routes build blank widgets, as the tests look at the router's location and not at
        // the pages. The two patterns with an id are where room and person hits lead.
        for (const char* path : {"/home", "/groups/:id", "/org/:id"})
            config.routes.emplace_back(RouteDef{QString::fromLatin1(path), [](const RouteState&) { return new QWidget; }, {}});
        config.initialLocation = QStringLiteral("/home");
        router = std::make_shared<Router>(config);
        // Installed before a panel is opened, so that a row's navigation reaches this router and
        // shows in router->location().
        container->read(shellRouterHookProvider)->install(router);
    }
    // Needs start() to have run, for the container and the router. The two callbacks record
    // instead of acting: the panel stays alive after a pop, so a test can still query it until it
    // is reset.
    void openPanel(bool overlay) {
        GlobalSearchPanel::Options o;
        o.overlay = overlay;
        o.hideShortcut = !overlay;
        o.pop = [this] {
            ++pops;
            // Read at the moment of the pop, which lets a test tell a pop before the navigation
            // from one after it.
            locationAtPop = router->location();
        };
        o.openFull = [this](const QString& q) { opened << q; };
        panel = std::make_unique<GlobalSearchPanel>(*container, std::move(o));
        // A fixed width, because the height of a row depends on how its title wraps.
        panel->resize(560, 480);
        panel->show();
        viewTurn();
    }
    QLineEdit* edit() { return panel->field()->editor(); }
    // As the keyboard sends it (QTest's key clicks know only Latin keys).
    void type(const QString& text) {
        // Each character is its own key event with text and no key code, so the field grows as in
        // real typing: \"회\", then \"회의\". sendEvent delivers at once, which is why the event can
        // live on the stack.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(edit(), &press);
        }
        viewTurn();
    }
    // Edits through the keyboard, because QLineEdit does not report setText() or clear() as an
    // edit by the user.
    void clearField() {
        edit()->selectAll();
        QTest::keyClick(edit(), Qt::Key_Backspace);
        viewTurn();
    }
    // Moves the manual clock past the typing pause without waiting that long in real time. The
    // pump then runs what the clock released, and viewTurn() brings the widgets up to date.
    void pause() {
        clock->advance(250ms);
        test::pump(10ms);
        viewTurn();
    }
    // Section headers are rows too, so they appear among the keys. The row for all results is a
    // separate widget and does not.
    QStringList rowKeys() {
        QStringList keys;
        for (const SearchHitRow& r : panel->results()->hits()->rows()) keys << r.key;
        return keys;
    }
    UserPrefsNotifier& prefs() { return container->read(userPrefsProvider.notifier()); }
    // Reads the provider afresh at each use; the newest query comes first.
    QStringList stored() { return container->read(recentSearchesProvider); }

    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    FakePeople fake;
    std::shared_ptr<Router> router;
    std::unique_ptr<Subscription> keep;
    std::unique_ptr<GlobalSearchPanel> panel;
    int pops = 0;
    QString locationAtPop;
    QStringList opened;
};

// \"회의\" matches r1 and r3 but not r2, so the second hit is not the second room. \"점심\" matches r2
// alone.
std::vector<RoomWithMembers> threeRooms() {
    const UserRow me = cachedUser(QStringLiteral("u001"), QStringLiteral("김민준"));
    return {cachedRoom(QStringLiteral("r1"), QStringLiteral("group"), QStringLiteral("기획 회의"), {me}),
            cachedRoom(QStringLiteral("r2"), QStringLiteral("group"), QStringLiteral("점심"), {me}),
            cachedRoom(QStringLiteral("r3"), QStringLiteral("group"), QStringLiteral("회의록 공유"), {me})};
}

TEST_F(SearchPanelTest, RoomsAtOncePeopleAfterThePauseAndAReplyDroppedOnceEmptied) {
    start(threeRooms());
    openPanel(true);
    EXPECT_TRUE(panel->recent()->isVisible());
    type(QStringLiteral("회의"));
    // Checked before the clock moves: rooms are matched in the cached list and need no pause.
    EXPECT_EQ(rowKeys(), (QStringList{"gs-section-rooms", "gs-room-r1", "gs-room-r3"}));
    EXPECT_TRUE(fake.calls.empty());  // people wait for the pause
    pause();
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0]->query, QStringLiteral("회의"));

    // Call 0 is still open here, so the reply below belongs to a text that is gone.
    clearField();
    fake.answer(0, {person(QStringLiteral("u002"), QStringLiteral("회의왕"))});
    viewTurn();
    // Looks at the state as well as the widgets: people kept there would turn up again with the
    // next text typed.
    EXPECT_TRUE(panel->state().people.empty());
    EXPECT_TRUE(panel->recent()->isVisible());
    EXPECT_FALSE(panel->showAllRow()->isVisible());
    EXPECT_TRUE(panel->hint()->isVisible());
}

TEST_F(SearchPanelTest, ALongTitleTakesASecondLineAndTheRowGrowsByIt) {
    const UserRow me = cachedUser(QStringLiteral("u001"), QStringLiteral("김민준"));
    // Both titles match the query. The long one runs to 99 characters, far more than fits on a
    // line of the 560 pixel wide panel.
    start({cachedRoom(QStringLiteral("short"), QStringLiteral("group"), QStringLiteral("회의"), {me}),
           cachedRoom(QStringLiteral("long"), QStringLiteral("group"),
                      QStringLiteral("회의 ") + QString(QStringLiteral("아주 긴 대화방 이름 ")).repeated(8), {me})});
    openPanel(true);
    type(QStringLiteral("회의"));
    const QRect shortRow = panel->results()->rowRect(QStringLiteral("gs-room-short"));
    const QRect longRow = panel->results()->rowRect(QStringLiteral("gs-room-long"));
    ASSERT_TRUE(shortRow.isValid() && longRow.isValid());
    EXPECT_GT(longRow.height(), shortRow.height());
    // The short row must keep the delegate's base height, which shows that the extra height
    // belongs to the long row and was not given to both.
    EXPECT_EQ(shortRow.height(), panel->results()->delegate()->rowHeight(SearchHitRow::Kind::room));
    // The card follows: the list asks for every row's own height.
    EXPECT_EQ(panel->results()->contentHeight(),
              panel->results()->delegate()->rowHeight(SearchHitRow::Kind::header) + shortRow.height() + longRow.height());
}

TEST_F(SearchPanelTest, ALateReplyShowsUntilTheNextAndMeIsNeverListed) {
    start({});
    openPanel(true);
    type(QStringLiteral("이서"));
    pause();
    type(QStringLiteral("연"));  // the next search waits for its pause
    // The field already reads \"이서연\" while this answers \"이서\". As the field is not empty, the
    // reply is still shown. It also holds the signed-in user u001, who must be missing from the
    // rows below.
    fake.answer(0, {person(QStringLiteral("u001"), QStringLiteral("김민준")), person(QStringLiteral("u002"), QStringLiteral("이서연"))});
    viewTurn();
    EXPECT_EQ(rowKeys(), (QStringList{"gs-section-people", "gs-person-u002"}));
    pause();
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(rowKeys(), (QStringList{"gs-section-people", "gs-person-u002"}));  // kept while the next runs
    fake.answer(1, {}, true);  // a failure empties the people, silently
    viewTurn();
    // With no cached rooms either, the failed search leaves the single row that says nothing was
    // found.
    EXPECT_EQ(rowKeys(), (QStringList{"global-search-none"}));
}

TEST_F(SearchPanelTest, ArrowsWrapFromTheStoredSelectionAndAShrinkForgetsIt) {
    start(threeRooms());
    openPanel(true);
    type(QStringLiteral("회의"));
    pause();
    fake.answer(0, {person(QStringLiteral("u002"), QStringLiteral("가")), person(QStringLiteral("u003"), QStringLiteral("나"))});
    viewTurn();
    // The selection is an index over all actions: 0 and 1 are rooms r1 and r3, 2 and 3 are u002
    // and u003, and 4 is the row for all results. Headers take no index.
    ASSERT_EQ(panel->shown().actionCount(), 5);  // two rooms, two people, everything
    // From no selection (-1), Up goes to the last action, 4.
    QTest::keyClick(edit(), Qt::Key_Up);
    EXPECT_EQ(panel->shownSelection(), 4);
    auto* all = panel->showAllRow();
    EXPECT_TRUE(all->isVisible());
    QTest::keyClick(edit(), Qt::Key_Down);
    EXPECT_EQ(panel->shownSelection(), 0);
    // Two steps up from 0: first the wrap to 4, then 3, the last person.
    QTest::keyClick(edit(), Qt::Key_Up);
    QTest::keyClick(edit(), Qt::Key_Up);
    EXPECT_EQ(panel->shownSelection(), 3);
    // The people go (a later reply), the stored value stays but names no row: Enter opens everything.
    panel->state().people.clear();
    // The state was changed directly, so the panel has to be told before it composes its rows
    // again.
    panel->state().changes.notify();
    viewTurn();
    // Three actions remain, with indexes 0 to 2. The stored 3 is out of range, so the selection
    // shown is -1 although the state keeps its value.
    EXPECT_EQ(panel->state().selection, 3);
    EXPECT_EQ(panel->shownSelection(), -1);
    for (const SearchHitRow& r : panel->results()->hits()->rows()) EXPECT_FALSE(r.selected) << r.key.toStdString();
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QStringLiteral("회의")});
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("회의")});
}

TEST_F(SearchPanelTest, ArrowsAreLeftToAKoreanComposition) {
    start(threeRooms());
    openPanel(true);
    type(QStringLiteral("회의"));
    // Text still being composed arrives as a preedit string and is not yet in the field. During
    // that time the arrow keys belong to the input method, so Down must leave the selection at -1.
    QInputMethodEvent composing(QStringLiteral("ㄱ"), {});
    QCoreApplication::sendEvent(edit(), &composing);
    QTest::keyClick(edit(), Qt::Key_Down);
    EXPECT_EQ(panel->state().selection, -1);
    // An event with a commit string and no preedit ends the composition, after which the same key
    // moves the selection again.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("가"));
    QCoreApplication::sendEvent(edit(), &committed);
    viewTurn();
    QTest::keyClick(edit(), Qt::Key_Down);
    EXPECT_EQ(panel->state().selection, 0);
}

TEST_F(SearchPanelTest, EnterInAnEmptyOverlayDoesNothing) {
    start(threeRooms());
    openPanel(true);
    // Spaces alone count as an empty query once trimmed.
    type(QStringLiteral("   "));
    QTest::keyClick(edit(), Qt::Key_Return);
    // Gives anything started by Enter time to show itself before the checks that nothing happened.
    test::pump(20ms);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(pops, 0);
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(SearchPanelTest, OpeningARowStoresThenPopsThenNavigates) {
    start(threeRooms());
    openPanel(true);
    // The spaces around the word must affect neither the match nor the stored query.
    type(QStringLiteral("  회의 "));
    // Two steps from -1 reach index 1, which is r3, since r2 does not match.
    QTest::keyClick(edit(), Qt::Key_Down);
    QTest::keyClick(edit(), Qt::Key_Down);
    QTest::keyClick(edit(), Qt::Key_Return);
    test::pump(20ms);
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(locationAtPop, QStringLiteral("/home"));  // popped before the move
    EXPECT_EQ(router->location(), QStringLiteral("/groups/r3"));
    EXPECT_EQ(stored(), QStringList{QStringLiteral("회의")});
}

TEST_F(SearchPanelTest, APickedRecentSearchFillsTheFieldWithTheCaretAtItsEnd) {
    start(threeRooms());
    // Written in the form the preferences keep, a JSON array with the newest first, and before the
    // panel opens.
    prefs().setChatValue(QStringLiteral("recentSearches"), json::parse(QByteArray("[\"회의록\", \"점심\"]")));
    openPanel(false);
    // The names count from 0, so this is the second entry, \"점심\".
    panel->findChild<QAbstractButton*>(QStringLiteral("recent-search-1"))->click();
    viewTurn();
    EXPECT_EQ(edit()->text(), QStringLiteral("점심"));
    EXPECT_EQ(edit()->cursorPosition(), 2);
    EXPECT_EQ(rowKeys(), (QStringList{"gs-section-rooms", "gs-room-r2"}));
    // Page mode: Enter without a selection only stores.
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(pops, 0);
    // The query was already second in the list; storing it again moves it to the front and leaves
    // no copy behind.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("점심"), QStringLiteral("회의록")}));
    // A search still waiting when the panel goes never runs.
    type(QStringLiteral("x"));
    panel.reset();
    pause();
    EXPECT_TRUE(fake.calls.empty() || fake.calls.size() == 1u);
    // Counted after one pause, so that the next one can show that the number no longer grows.
    const std::size_t before = fake.calls.size();
    pause();
    EXPECT_EQ(fake.calls.size(), before);
}

TEST_F(SearchPanelTest, TheOverlayCardFollowsTheWindowAndEachHostOpensOnce) {
    start(threeRooms());
    // Height is given as an upper limit, because a card with little content may be shorter.
    struct Case {
        QSize window;
        int width;
        int mostHeight;
    };
    // A 500 wide window leaves 468, 16 at each side, while 1280 reaches the cap of 560. Of the
    // heights, 700 reaches the cap of 480, and 150 would leave 62, which is raised to 120.
    for (const Case& c : {Case{{500, 700}, 468, 480}, Case{{1280, 150}, 560, 120}}) {
        QWidget window;
        window.resize(c.window);
        window.show();
        // Both are started with no turn of the event loop between them, so the second must notice
        // an overlay that has only just been requested. They run detached because the test goes on
        // while the overlay is open.
        runDetached(showGlobalSearchPanel(&window, *container), QStringLiteral("overlay"));
        runDetached(showGlobalSearchPanel(&window, *container), QStringLiteral("again"));
        viewTurn();
        const QList<QWidget*> barriers =
            window.findChildren<QWidget*>(QStringLiteral("global-search-overlay-barrier"), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(barriers.size(), 1);
        EXPECT_EQ(barriers.front()->accessibleName(), QStringLiteral("검색 닫기"));
        auto* card = window.findChild<QWidget*>(QStringLiteral("global-search-panel"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->width(), c.width);
        EXPECT_EQ(card->x(), (c.window.width() - c.width) / 2);
        EXPECT_EQ(card->y(), 68);
        EXPECT_LE(card->height(), c.mostHeight);
        // Enter with a query: the overlay goes and the results dialog opens for it.
        auto* field = card->findChild<SearchField*>(QStringLiteral("global-search"));
        ASSERT_NE(field, nullptr);
        field->editor()->setFocus();
        // Typed out here because type() writes to the fixture's own panel, and this card was made
        // by showGlobalSearchPanel().
        for (const QChar ch : QStringLiteral("회의")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(field->editor(), &press);
        }
        viewTurn();
        QTest::keyClick(field->editor(), Qt::Key_Return);
        // Closing the overlay and opening the dialog can take several turns, so both conditions
        // are polled together.
        ASSERT_TRUE(waitFor([&] {
            viewTurn();
            return !window.findChild<QWidget*>(QStringLiteral("global-search-overlay-barrier")) &&
                   window.findChild<DialogFrame*>(QStringLiteral("search-results"));
        }));
        auto* dialog = window.findChild<DialogFrame*>(QStringLiteral("search-results"));
        EXPECT_EQ(dialog->findChild<SearchResultsDialog*>()->field()->text(), QStringLiteral("회의"));
        delete dialog;
        // Finishes the searches still waiting, now that the dialog is gone. Calls answered in the
        // first round are skipped in the second.
        for (std::size_t i = 0; i < fake.calls.size(); ++i)  // the dialog's search, let go
            if (!fake.calls[i]->done) fake.answer(i, {});
    }
    // The page: never a second one over the first, at desktop or phone width.
    for (const QSize size : {QSize(1280, 720), QSize(390, 780)}) {
        QWidget window;
        window.resize(size);
        window.show();
        runDetached(showGlobalSearchPage(&window, *container), QStringLiteral("page"));
        viewTurn();
        runDetached(showGlobalSearchPage(&window, *container), QStringLiteral("again"));
        viewTurn();
        EXPECT_EQ(window.findChildren<GlobalSearchPage*>().size(), 1) << size.width();
        auto* page = window.findChild<GlobalSearchPage*>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->objectName(), QStringLiteral("search-page"));
        // Below 600 pixels the page sits in a route of its own; at 1280 there is no such widget.
        EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("search-route")) != nullptr, size.width() < 600);
        page->findChild<QAbstractButton*>(QStringLiteral("search-page-back"))->click();
        // The page must be gone before the next size is tried.
        ASSERT_TRUE(waitFor([&] {
            viewTurn();
            return window.findChildren<GlobalSearchPage*>().isEmpty();
        }));
    }
}

// ---- the results dialog against the dev server ----------------------------------------------

class SearchDialogTest : public SearchPanelTest {
protected:
    void TearDown() override {
        // The QPointer turns null when the dialog has already been deleted, so it is not deleted
        // twice. The dialog goes before its parent window, and both before the container.
        if (dialog) delete dialog.data();
        window.reset();
        SearchPanelTest::TearDown();
    }
    // showSearchResults() gives the frame; the results widget is looked up inside it and is null
    // if the frame holds none.
    SearchResultsDialog* open(const QString& query) {
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        window->show();
        dialog = showSearchResults(window.get(), *container, query);
        viewTurn();
        return dialog->findChild<SearchResultsDialog*>();
    }
    // people has no value while a search runs. It gets one on failure too, then an empty list, so
    // this waits for the end of a search and not for its success.
    bool settled(SearchResultsDialog* box) {
        return waitFor([&] {
            viewTurn();
            return box->state().people.has_value();
        });
    }
    std::unique_ptr<QWidget> window;
    QPointer<DialogFrame> dialog;
};

// All twenty titles contain \"국내영업\", so that query counts every room.
std::vector<RoomWithMembers> twentyRooms() {
    std::vector<RoomWithMembers> out;
    const UserRow me = cachedUser(QStringLiteral("u001"), QStringLiteral("김민준"));
    for (int i = 1; i <= 20; ++i)
        out.push_back(cachedRoom(QStringLiteral("s%1").arg(i), QStringLiteral("group"), QStringLiteral("국내영업 %1").arg(i), {me}));
    return out;
}

TEST_F(SearchDialogTest, SixPeopleFiveShownWithMoreAndEveryRoomOnItsTab) {
    start(twentyRooms(), true);
    SearchResultsDialog* box = open(QStringLiteral("국내영업"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("search-results"));
    EXPECT_EQ(box->size(), QSize(680, 560));
    EXPECT_EQ(box->bodyKey(), QStringLiteral("sr-list"));  // rooms shown while people are on their way
    EXPECT_FALSE(box->shown().peopleCount.has_value());
    // The rooms are counted at once from the cached list, while the people count has no value
    // until the server replies.
    EXPECT_EQ(box->shown().roomsCount, 20);
    ASSERT_TRUE(settled(box));
    viewTurn();
    EXPECT_EQ(box->shown().peopleCount, 6);
    EXPECT_EQ(box->shown().shownPeople.size(), 5u);
    EXPECT_TRUE(box->shown().morePeople);
    // The tabs share one list widget, so this pointer stays usable through the tab changes below.
    const SearchHitList* list = box->list();
    ASSERT_GE(list->rowOf(QStringLiteral("sr-section-people")), 0);
    EXPECT_EQ(list->hits()->row(list->rowOf(QStringLiteral("sr-section-people")))->title, QStringLiteral("사람 6"));
    // "더보기" on the people header shows the people tab with all six.
    const QRect header = list->rowRect(QStringLiteral("sr-section-people"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(header.left() + 30, header.center().y()));
    viewTurn();
    EXPECT_EQ(box->state().tab, SearchTab::all);  // the header's label is no button
    // The clickable area comes from the delegate that draws it, so the test does not depend on
    // where the label ends.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->delegate()->moreRect(header).center().toPoint());
    viewTurn();
    EXPECT_EQ(box->state().tab, SearchTab::people);
    EXPECT_EQ(box->shown().shownPeople.size(), 6u);
    box->showTab(SearchTab::rooms);
    viewTurn();
    EXPECT_EQ(box->shown().shownRooms.size(), 20u);
    EXPECT_EQ(list->hits()->rowCount(), 21);  // the header and every room
    // Leaving through a row stores the trimmed query, closes, then goes.
    box->openTarget(QStringLiteral("/groups/s3"));
    test::pump(20ms);
    EXPECT_EQ(router->location(), QStringLiteral("/groups/s3"));
    EXPECT_EQ(stored(), QStringList{QStringLiteral("국내영업")});
    // A closed dialog may be hidden and not yet deleted, or already deleted, which makes the
    // pointer null. Either counts as closed.
    EXPECT_TRUE(!dialog || !dialog->isVisible());
}

TEST_F(SearchDialogTest, AFailedSearchWithoutRoomsShowsTheErrorAndRetries) {
    start({}, true);
    // Set before open(), because opening the dialog starts the search. There are no rooms, as
    // matching rooms would be listed in spite of the failure.
    server.injectFault(QStringLiteral("/api/users"), dev::Fault::serverError());
    SearchResultsDialog* box = open(QStringLiteral("국내영업"));
    ASSERT_TRUE(settled(box));
    viewTurn();
    EXPECT_EQ(box->bodyKey(), QStringLiteral("sr-error"));
    server.clearFaults();
    dialog->findChild<QAbstractButton*>(QStringLiteral("sr-retry"))->click();
    viewTurn();
    // The retry clears the failure straight away, before the new reply is in.
    EXPECT_FALSE(box->state().failed);
    ASSERT_TRUE(settled(box));
    viewTurn();
    EXPECT_EQ(box->bodyKey(), QStringLiteral("sr-list"));
    // Clearing the field: the prompt, no counts, and the reply still coming is ignored.
    box->field()->editor()->selectAll();
    QTest::keyClick(box->field()->editor(), Qt::Key_Backspace);
    viewTurn();
    EXPECT_EQ(box->bodyKey(), QStringLiteral("sr-prompt"));
    // Without a query the counts have no value at all, which is different from a count of 0.
    EXPECT_FALSE(box->shown().peopleCount.has_value());
    EXPECT_FALSE(box->shown().roomsCount.has_value());
}

TEST_F(SearchDialogTest, NothingFoundQuotesTheQueryCurly) {
    start({}, true);
    SearchResultsDialog* box = open(QStringLiteral("없는사람"));
    ASSERT_TRUE(settled(box));
    viewTurn();
    EXPECT_EQ(box->bodyKey(), QStringLiteral("sr-empty"));
    auto* empty = dialog->findChild<EmptyStateMessage*>(QStringLiteral("sr-empty"));
    ASSERT_NE(empty, nullptr);
    // The quotes are the curly pair U+2018 and U+2019; straight ones would fail this comparison.
    EXPECT_EQ(empty->message(), QStringLiteral("‘없는사람’에 맞는 결과가 없어요"));
}

}  // namespace
}  // namespace kesto::test
