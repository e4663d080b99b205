// The global search's decisions without widgets: the overlay's card, the panel's rows and
// selection, the results dialog's counts and bodies, and recording a recent query.

#include <gtest/gtest.h>

#include "people/people_search.h"
#include "people/recent_searches.h"
#include "search/search_rules.h"
#include "search/search_screens.h"
#include "support/cached_rooms.h"
#include "support/qt_printers.h"

namespace kesto {
namespace {

using test::cachedRoom;
using test::cachedUser;

// People made without a name share the same one, so tests tell them apart by id.
Person person(const QString& id, const QString& name = QStringLiteral("사람")) {
    Person p;
    p.id = id;
    p.name = name;
    return p;
}

// The ids count from 1: people(3) gives p1, p2 and p3.
std::vector<Person> people(int n, const QString& prefix = QStringLiteral("p")) {
    std::vector<Person> out;
    for (int i = 1; i <= n; ++i) out.push_back(person(prefix + QString::number(i)));
    return out;
}

// Ids run from r1 and titles from \"검색 방1\", so by default every room matches \"검색\". The one
// member is \"me\".
RoomList rooms(int n, const QString& name = QStringLiteral("검색 방")) {
    std::vector<RoomWithMembers> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(cachedRoom(QStringLiteral("r%1").arg(i), QStringLiteral("group"), name + QString::number(i),
                                 {cachedUser(QStringLiteral("me"), QStringLiteral("나"))}));
    return RoomList(std::move(out));
}

TEST(SearchOverlayGeometryTest, WidthAndTheCappedHeightFollowTheWindow) {
    // The width is the window's less 32, at most 560, so 592 is the first window that reaches the
    // cap. The height is the window's less 88, kept between 120 and 480: 400 gives 312, while 720
    // would give 632 and is cut to 480.
    const struct {
        QSize window;
        int width, maxHeight;
    } cases[] = {
        {{500, 720}, 468, 480}, {{592, 720}, 560, 480}, {{1280, 720}, 560, 480},
        {{1280, 150}, 560, 120},  // 62 raised to the floor
        {{1280, 1000}, 560, 480}, // 912 lowered to the cap
        {{1280, 400}, 560, 312},
    };
    for (const auto& c : cases) {
        const SearchOverlayGeometry g = searchOverlayGeometry(c.window);
        EXPECT_EQ(g.width, c.width) << c.window.width();
        EXPECT_EQ(g.maxHeight, c.maxHeight) << c.window.height();
        EXPECT_EQ(g.top, 68);
    }
    // The dialog has limits of its own: 680 by 560 in a large window. In a window of 500 by 400 it
    // takes 468 by 352, which is 32 less in width and 48 less in height.
    EXPECT_EQ(SearchResultsDialog::boxSize({1280, 720}), QSize(680, 560));
    EXPECT_EQ(SearchResultsDialog::boxSize({500, 400}), QSize(468, 352));
}

TEST(SearchPanelRulesTest, AtMostFiveRoomsAndEightPeopleWithoutMe) {
    std::vector<Person> found = people(9);
    // \"me\" goes in third place, among the first eight of ten. Cutting the list to eight before
    // leaving \"me\" out would show seven people, so the size check below fixes the order of the
    // two steps.
    found.insert(found.begin() + 2, person(QStringLiteral("me")));
    const PanelResults r = composePanelResults(rooms(6), found, QStringLiteral("me"), QStringLiteral("  검색 "), true);
    ASSERT_EQ(r.rooms.size(), 5u);
    EXPECT_EQ(r.rooms.back().room.id, QStringLiteral("r5"));
    ASSERT_EQ(r.people.size(), 8u);
    for (const Person& p : r.people) EXPECT_NE(p.id, QStringLiteral("me"));
    EXPECT_EQ(r.people.back().id, QStringLiteral("p8"));  // the ninth is not shown
    EXPECT_TRUE(r.showAll);
    // Five rooms, eight people and the row for all results: 5 + 8 + 1 = 14.
    EXPECT_EQ(r.actionCount(), 14);
    // A blank text finds no rooms and, in page mode, has no "전체 결과 보기".
    const PanelResults blank = composePanelResults(rooms(6), {}, QStringLiteral("me"), QStringLiteral("   "), true);
    EXPECT_TRUE(blank.rooms.empty());
    EXPECT_FALSE(blank.showAll);
    // With the last argument false there is no such row, even though the text is not blank and the
    // rooms match.
    EXPECT_FALSE(composePanelResults(rooms(2), {}, {}, QStringLiteral("방"), false).showAll);
}

TEST(SearchPanelRulesTest, ArrowsWrapAndAShrunkListForgetsTheSelection) {
    // The columns are the stored index, the number of actions, the direction and the index
    // expected. With three actions the valid indexes are 0 to 2, and -1 means none.
    const struct {
        int stored, actions;
        bool down;
        int want;
    } moves[] = {
        {-1, 3, true, 0}, {0, 3, true, 1}, {2, 3, true, 0},   // from none the first; from the last the first
        {-1, 3, false, 2}, {0, 3, false, 2}, {2, 3, false, 1},  // from none or the first the last
        {5, 3, true, 0},  // a stored value past a shrunk list wraps from it
    };
    for (const auto& m : moves) EXPECT_EQ(movedSelection(m.stored, m.actions, m.down), m.want) << m.stored << m.down;
    // An index counts while it is from 0 to actions - 1. So 4 of 3 becomes -1, 2 of 3 stays, and
    // -1 stays -1.
    EXPECT_EQ(effectiveSelection(4, 3), -1);
    EXPECT_EQ(effectiveSelection(2, 3), 2);
    EXPECT_EQ(effectiveSelection(-1, 3), -1);
}

TEST(SearchDialogRulesTest, CountsSectionsAndTheBodyInOrder) {
    const QString me = QStringLiteral("me");
    // Seven entries go in, but the cases expect a count of 6: \"me\" is left out before the
    // counting, not just from the rows shown.
    std::vector<Person> six = people(6);
    six.push_back(person(me));
    // For people, no value means the search is still running and an empty list means it ended
    // without hits. In the same way, an expected count without a value is unknown, which is not
    // the same as 0.
    const struct {
        const char* name;
        RoomList rooms;
        std::optional<std::vector<Person>> people;
        bool failed;
        SearchTab tab;
        QString text;
        // The body depends on what the chosen tab can show. After a failure with two matching
        // rooms, the all and rooms tabs still list sections, but the people tab has nothing to
        // list and shows the error.
        SearchResultsBody body;
        std::optional<int> peopleCount, roomsCount;
        std::size_t shownPeople, shownRooms;
        // The note tells of the failed people search above rooms that are still listed. The rooms
        // tab goes without it, as no people are expected there.
        bool morePeople, moreRooms, note;
    } cases[] = {
        {"blank", rooms(3), std::vector<Person>{}, false, SearchTab::all, QStringLiteral("  "), SearchResultsBody::prompt, std::nullopt, std::nullopt, 0, 0,
         false, false, false},
        {"six people, all tab", RoomList{}, six, false, SearchTab::all, QStringLiteral("사람"), SearchResultsBody::sections, 6, 0, 5, 0, true,
         false, false},
        {"six people, people tab", RoomList{}, six, false, SearchTab::people, QStringLiteral("사람"), SearchResultsBody::sections, 6, 0, 6,
         0, false, false, false},
        {"five people: no more", RoomList{}, people(5), false, SearchTab::all, QStringLiteral("사람"), SearchResultsBody::sections, 5, 0, 5,
         0, false, false, false},
        {"twenty rooms on the rooms tab", rooms(20), std::vector<Person>{}, false, SearchTab::rooms, QStringLiteral("검색"),
         SearchResultsBody::sections, 0, 20, 0, 20, false, false, false},
        {"waiting: rooms counted, people not", rooms(2), std::nullopt, false, SearchTab::all, QStringLiteral("검색"),
         SearchResultsBody::sections, std::nullopt, 2, 0, 2, false, false, false},
        {"waiting with nothing", RoomList{}, std::nullopt, false, SearchTab::people, QStringLiteral("검색"), SearchResultsBody::busy,
         std::nullopt, 0, 0, 0, false, false, false},
        {"failed without rooms", RoomList{}, std::vector<Person>{}, true, SearchTab::rooms, QStringLiteral("검색"),
         SearchResultsBody::error, 0, 0, 0, 0, false, false, false},
        {"failed with rooms, rooms tab: no note", rooms(2), std::vector<Person>{}, true, SearchTab::rooms, QStringLiteral("검색"),
         SearchResultsBody::sections, 0, 2, 0, 2, false, false, false},
        {"failed with rooms, all tab: the note", rooms(2), std::vector<Person>{}, true, SearchTab::all, QStringLiteral("검색"),
         SearchResultsBody::sections, 0, 2, 0, 2, false, false, true},
        {"failed, people tab hides the rooms", rooms(2), std::vector<Person>{}, true, SearchTab::people, QStringLiteral("검색"),
         SearchResultsBody::error, 0, 2, 0, 0, false, false, false},
        {"nothing", rooms(2), std::vector<Person>{}, false, SearchTab::all, QStringLiteral("없는"), SearchResultsBody::empty, 0, 0, 0, 0,
         false, false, false},
        {"only me", RoomList{}, std::vector<Person>{person(me)}, false, SearchTab::all, QStringLiteral("나"), SearchResultsBody::empty, 0,
         0, 0, 0, false, false, false},
    };
    for (const auto& c : cases) {
        // Adds the name of the case to each failure message, since all rows of the table run
        // through the same checks.
        SCOPED_TRACE(c.name);
        const SearchResultsView v = composeSearchResults(c.rooms, c.people, c.failed, c.tab, me, c.text);
        EXPECT_EQ(v.body, c.body);
        EXPECT_EQ(v.peopleCount, c.peopleCount);
        EXPECT_EQ(v.roomsCount, c.roomsCount);
        // What is shown can be less than what is counted. The all tab lists five of six people and
        // sets morePeople, and the people tab counts two rooms while listing none.
        EXPECT_EQ(v.shownPeople.size(), c.shownPeople);
        EXPECT_EQ(v.shownRooms.size(), c.shownRooms);
        EXPECT_EQ(v.morePeople, c.morePeople);
        EXPECT_EQ(v.moreRooms, c.moreRooms);
        EXPECT_EQ(v.peopleNote, c.note);
    }
}

TEST(SearchDialogRulesTest, RoomSubtitlesAndPaths) {
    // A group with three members, which gives the \"3명\" below when the count is asked for.
    RoomWithMembers group = cachedRoom(QStringLiteral("g 1"), QStringLiteral("group"), QStringLiteral("팀"),
                                       {cachedUser("a", "가"), cachedUser("b", "나"), cachedUser("c", "다")});
    RoomWithMembers direct = cachedRoom(QStringLiteral("d1"), QStringLiteral("direct"), std::nullopt, {cachedUser("a", "가")});
    EXPECT_EQ(searchRoomSubtitle(group, true), QStringLiteral("그룹채팅 · 3명"));
    // Without the flag the member count is left out. A direct chat shows no count even with it.
    EXPECT_EQ(searchRoomSubtitle(group, false), QStringLiteral("그룹채팅"));
    EXPECT_EQ(searchRoomSubtitle(direct, true), QStringLiteral("1:1 채팅"));
    // The id is percent-encoded, slash included, so it stays a single path segment and fits a
    // route such as /org/:id.
    EXPECT_EQ(personPath(QStringLiteral("u/1 2")), QStringLiteral("/org/u%2F1%202"));
}

TEST(RoomMatchesQueryTest, TheDisplayNameWithoutThePartnersRank) {
    UserRow me = cachedUser(QStringLiteral("u1"), QStringLiteral("김민준"));
    UserRow partner = cachedUser(QStringLiteral("u2"), QStringLiteral("이서연"));
    partner.position = QStringLiteral("부장");
    // The room has no title, so its display name comes from the member who is not u1.
    const RoomWithMembers dm = cachedRoom(QStringLiteral("d"), QStringLiteral("direct"), std::nullopt, {me, partner});
    EXPECT_TRUE(roomMatchesQuery(dm, QStringLiteral("u1"), QStringLiteral("서연")));
    // \"부장\" stands in the partner's position and nowhere else, so a match here could come only
    // from the rank.
    EXPECT_FALSE(roomMatchesQuery(dm, QStringLiteral("u1"), QStringLiteral("부장")));
}

TEST(RecentSearchAddTest, NormalisedFirstNoCopiesAtMostTen) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one code point, two UTF-16 units
    // q0 is the newest and q9 the oldest. Adding an eleventh keeps q0 to q8 behind it, which is
    // ten.mid(0, 9).
    QStringList ten;
    for (int i = 0; i < 10; ++i) ten << QStringLiteral("q%1").arg(i);
    // Spaces are reduced before the cut to fifty. 45 x, two spaces and 13 y make 60 characters,
    // then 59 with one space, and the cut leaves 45 + 1 + 4; cutting first would leave three y.
    // Length is counted in code points: 49 z and two emoji are 51, so one whole emoji stays, where
    // a cut after fifty UTF-16 units would split it.
    const struct {
        const char* name;
        QStringList before;
        QString query;
        QStringList after;
    } cases[] = {
        {"one character is not kept", {QStringLiteral("가나")}, QStringLiteral("a"), {QStringLiteral("가나")}},
        {"spaces made one", {}, QStringLiteral("  회의   자료 "), {QStringLiteral("회의 자료")}},
        {"an old copy moves to the front", {QStringLiteral("a1"), QStringLiteral("b2")}, QStringLiteral(" b2"),
         {QStringLiteral("b2"), QStringLiteral("a1")}},
        {"the eleventh pushes out the oldest", ten, QStringLiteral("new"),
         QStringList{QStringLiteral("new")} + ten.mid(0, 9)},
        {"sixty characters keep fifty", {}, QString(45, QLatin1Char('x')) + QStringLiteral("  ") + QString(13, QLatin1Char('y')),
         {QString(45, QLatin1Char('x')) + QStringLiteral(" ") + QString(4, QLatin1Char('y'))}},
        {"an emoji counts once", {}, QString(49, QLatin1Char('z')) + emoji + emoji, {QString(49, QLatin1Char('z')) + emoji}},
        {"an emoji and a letter are two", {}, emoji + QStringLiteral("a"), {emoji + QStringLiteral("a")}},
    };
    for (const auto& c : cases) EXPECT_EQ(withRecentSearch(c.before, c.query), c.after) << c.name;
}

}  // namespace
}  // namespace kesto
