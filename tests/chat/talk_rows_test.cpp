// The room row's texts, the group tile's initials, the row menu, the list model's updates, the
// people picker's rules and state, and the new chat screen and room actions against the dev
// server. Local times are Seoul's.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QJsonArray>
#include <ctime>
#include <QJsonDocument>
#include <QJsonObject>

#include "chat/new_chat_screen.h"
#include "chat/people_picker.h"
#include "chat/room_list_view.h"
#include "chat/room_service.h"
#include "chat/talk_page.h"
#include "composition/root_view.h"
#include "core/router.h"
#include "core/main_window.h"
#include "people/org_tree.h"
#include "people_routes.h"
#include "people/people_search.h"
#include "store/session_fixture.h"
#include "support/cached_rooms.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include "ui/buttons.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// Checks the chat list's parts from the inside out: label functions first, then the list model,
// its view and the picker's state, and last whole screens against the dev server. Model tests
// build rows with rowsOf and compare what setRows returns with the signals it sends. Picker tests
// move a manual clock and answer parked searches by index, so the test decides the order of
// replies. Server tests sign in first, then wait until the cache, the request log or the router
// shows the result. Times built by seoul are local times and mean Seoul only while the zone is
// pinned.
QDateTime seoul(int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime); }

// The zone is pinned here: the label is local time, and local must not be UTC for the last case.
class RoomRowTimeLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = qgetenv("TZ");
        qputenv("TZ", "Asia/Seoul");
        // Changing the variable does not by itself refresh the zone the C library has loaded;
        // tzset reads it again, here and after the restore.
        tzset();
    }
    void TearDown() override {
        // A null array means TZ was not set at all. It is removed again then, because an empty TZ
        // is a value of its own and would not bring the system's zone back.
        if (saved.isNull()) qunsetenv("TZ");
        else qputenv("TZ", saved);
        tzset();
    }
    QByteArray saved;
};

TEST_F(RoomRowTimeLabelTest, TodayYesterdayAndOtherYears) {
    // The calendar decides, not the time elapsed: two minutes across midnight already turn a clock
    // time into 3.4, and twenty minutes across New Year add the year. A day of the same year stays
    // without one even 364 days later, as in the last row.
    const struct {
        QDateTime at, now;
        const char* want;
    } cases[] = {
        {seoul(2026, 3, 5, 15, 5), seoul(2026, 3, 5, 23, 59), "오후 3:05"},
        {seoul(2026, 3, 5, 0, 0), seoul(2026, 3, 5, 0, 1), "오전 12:00"},
        {seoul(2026, 3, 4, 23, 59), seoul(2026, 3, 5, 0, 1), "3.4"},  // yesterday has no word of its own
        {seoul(2025, 12, 31, 23, 50), seoul(2026, 1, 1, 0, 10), "2025.12.31"},
        {seoul(2026, 1, 1, 9, 0), seoul(2026, 12, 31, 9, 0), "1.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(roomRowTimeLabel(c.at, c.now), QString::fromUtf8(c.want)) << c.want;
    // A UTC instant is shown in local time: 15:30 UTC is past midnight in Seoul.
    const QDateTime utc(QDate(2026, 3, 4), QTime(15, 30), Qt::UTC);
    // Nine hours ahead makes it 00:30 on 5 March, the same local day as now, so a clock time is
    // due and not 3.4.
    EXPECT_EQ(roomRowTimeLabel(utc, seoul(2026, 3, 5, 9, 0)), QStringLiteral("오전 12:30"));
}

TEST(RoomRowTextsTest, BadgeCountAccessibleLabelAndPlainText) {
    // 99 is the last count written out and 100 the first one capped.
    const std::pair<qint64, const char*> counts[] = {{1, "1"}, {99, "99"}, {100, "99+"}, {12345, "99+"}};
    for (const auto& [n, want] : counts) EXPECT_EQ(formatUnreadBadgeCount(n), QString::fromLatin1(want));
    // Name and preview carry markup on purpose: both must come out of the row character for
    // character, as plain text.
    RoomWithMembers room = cachedRoom(QStringLiteral("g1"), QStringLiteral("group"), QStringLiteral("<b>기획</b>"));
    room.room.lastMessagePreview = QStringLiteral("<i>안녕</i>");
    room.room.unreadCount = 100;
    RoomListRow row;
    row.room = std::make_shared<const RoomWithMembers>(room);
    EXPECT_EQ(row.badgeText(), QStringLiteral("99+"));
    EXPECT_EQ(row.accessibleLabel(), QStringLiteral("<b>기획</b>, 안 읽음 100개"));
    EXPECT_EQ(row.preview(), QStringLiteral("<i>안녕</i>"));
    room.room.unreadCount = 0;
    // The row holds a const copy of its own, so the count set on the local room reaches it only
    // through a new snapshot.
    row.room = std::make_shared<const RoomWithMembers>(room);
    EXPECT_TRUE(row.badgeText().isEmpty());
    EXPECT_FALSE(row.accessibleLabel().contains(QStringLiteral("안 읽음")));
    EXPECT_EQ(row.avatarSize(), 28);
    row.phone = true;
    EXPECT_EQ(row.avatarSize(), 48);
    EXPECT_EQ(row.lines(), 2);
}

TEST(GroupInitialsTest, AsATable) {
    // A name starting with two Latin letters or digits gives two characters in upper case, taken
    // from its beginning and not one per word: "dev team" gives DE, not DT. Other names give one
    // visible character, so "7층 회의" gives 7. The emoji is several code points joined into one sign
    // and must not be cut apart. Outer spaces are dropped, and a blank name gives an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"dev team", "DE"}, {"A1 project", "A1"}, {"x", "X"},     {"  기획팀 ", "기"}, {"", ""},
        {"   ", ""},        {"7층 회의", "7"},    {"👩‍💻 모임", "👩‍💻"}, {"abc", "AB"},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(groupInitials(QString::fromUtf8(name)), QString::fromUtf8(want)) << name;
}

TEST(RoomRowMenuTest, ItemsByRoomKindAndPopOutSupport) {
    RoomRow plain;
    plain.id = QStringLiteral("r1");
    RoomRow pinnedMuted = plain;
    pinnedMuted.pinned = pinnedMuted.muted = true;
    RoomRow department = plain;
    department.departmentId = QStringLiteral("d-hr");
    // Joins value and label of the items in order, so one comparison covers which entries exist,
    // their sequence and their wording.
    const auto labels = [](const std::vector<RoomRowMenuItem>& items) {
        QStringList out;
        for (const auto& i : items) out << i.value + QLatin1Char(':') + i.label;
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(labels(roomRowMenuItems(plain, true)), QStringLiteral("window:따로 띄우기 pin:위로 고정 mute:알림 끄기 leave:나가기"));
    // Without pop-out support the window entry is missing, and the labels name the action that
    // undoes the present state: a pinned room offers to unpin.
    EXPECT_EQ(labels(roomRowMenuItems(pinnedMuted, false)), QStringLiteral("pin:고정 해제 mute:알림 켜기 leave:나가기"));
    // A room that belongs to a department has no leave entry, whatever else it offers.
    EXPECT_EQ(labels(roomRowMenuItems(department, false)), QStringLiteral("pin:위로 고정 mute:알림 끄기"));
}

// Builds new room objects on each call, with the id as the name. Two calls with equal arguments
// therefore share no pointers, and a model that reports no change between them must have compared
// contents.
std::vector<RoomListRow> rowsOf(const std::vector<std::pair<const char*, int>>& rooms) {
    std::vector<RoomListRow> out;
    for (const auto& [id, unread] : rooms) {
        RoomWithMembers room = cachedRoom(QString::fromLatin1(id), QStringLiteral("group"), QString::fromLatin1(id));
        room.room.unreadCount = unread;
        RoomListRow r;
        r.room = std::make_shared<const RoomWithMembers>(std::move(room));
        out.push_back(r);
    }
    return out;
}

TEST(RoomListModelTest, RowsKeepTheirIdentityThroughAReorderAndANewSetResets) {
    RoomListModel model;
    // The spies are attached before the first fill, so the counts at the end include it.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_EQ(model.setRows(rowsOf({{"a", 0}, {"b", 0}, {"c", 0}})), RoomListModel::Change::reset);
    // Same ids in the same order with one count different: b alone is announced, by a single
    // dataChanged.
    EXPECT_EQ(model.setRows(rowsOf({{"a", 0}, {"b", 2}, {"c", 0}})), RoomListModel::Change::rows);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.setRows(rowsOf({{"a", 0}, {"b", 2}, {"c", 0}})), RoomListModel::Change::none);
    // Taken while b is in row 1. A reset would invalidate this index, so a reorder has to go
    // through a layout change that moves persistent indexes along.
    QPersistentModelIndex b = model.index(1);
    // b moves up and its count goes from 2 to 3 in the same call; a changed order decides the
    // result even when contents change with it.
    EXPECT_EQ(model.setRows(rowsOf({{"b", 3}, {"a", 0}, {"c", 0}})), RoomListModel::Change::order);
    EXPECT_EQ(b.row(), 0);  // the persistent index followed its room
    EXPECT_EQ(model.positionOf(QStringLiteral("b")), 0);
    EXPECT_EQ(model.data(model.index(0), RoomListModel::KeyRole).toString(), QStringLiteral("room-b"));
    EXPECT_EQ(model.data(model.index(0), Qt::AccessibleTextRole).toString(), QStringLiteral("b, 안 읽음 3개"));
    EXPECT_EQ(layouts.count(), 1);
    // d takes the place of a, so the set of ids differs although the number of rows does not. That
    // is a reset, the second after the first fill.
    EXPECT_EQ(model.setRows(rowsOf({{"b", 3}, {"d", 0}, {"c", 0}})), RoomListModel::Change::reset);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.positionOf(QStringLiteral("a")), -1);
}

// A room whose sync marks alone moved (as after each arrival) is not painted again; what the row
// shows is.
TEST(RoomListModelTest, OnlyWhatTheRowShowsRepaintsIt) {
    RoomListModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    std::vector<RoomListRow> rows = rowsOf({{"a", 1}});
    // The first fill is a reset and sends no dataChanged, so the count below starts from zero.
    model.setRows(rows);
    // Applies a change to a copy of the starting room, not to the rows set last. The step that
    // mutes the room therefore also takes the preview back, and both differences arrive as one
    // dataChanged for the row.
    const auto with = [&rows](auto change) {
        RoomWithMembers room = *rows[0].room;
        change(room.room);
        std::vector<RoomListRow> next = rows;
        next[0].room = std::make_shared<const RoomWithMembers>(std::move(room));
        return next;
    };
    model.setRows(with([](RoomRow& r) {
        r.syncedSeq = 9;
        r.changeSeq = 9;
        r.myLastReadSeq = 3;
    }));
    EXPECT_EQ(changed.count(), 0);
    model.setRows(with([](RoomRow& r) { r.lastMessagePreview = QStringLiteral("새 글"); }));
    EXPECT_EQ(changed.count(), 1);
    model.setRows(with([](RoomRow& r) { r.muted = true; }));
    EXPECT_EQ(changed.count(), 2);
}

// The view keeps each row's picture: a reorder with changed rows shows what a new view of the
// same rows shows, and a later change of one row alone reaches the screen.
TEST(RoomListViewTest, KeptRowPicturesFollowChangedRowsAndANewOrder) {
    RoomListView::Options o;
    // The pictures are compared pixel for pixel, so the pulse is off to keep the moment of the
    // grab from mattering.
    o.pulseEnabled = false;
    // The reference picture: a view just built has no kept pictures that could be out of date.
    // Options and size have to match those of the list under test, or the images differ for that
    // reason alone.
    const auto shot = [&o](const std::vector<RoomListRow>& rows) {
        RoomListView fresh(o);
        fresh.resize(320, 280);
        fresh.setRows(rows);
        return fresh.grab().toImage();
    };
    RoomListView list(o);
    list.resize(320, 280);
    list.setRows(rowsOf({{"a", 0}, {"b", 0}, {"c", 2}}));
    const QImage before = list.grab().toImage();
    EXPECT_EQ(before, shot(rowsOf({{"a", 0}, {"b", 0}, {"c", 2}})));
    // Position and content change together: b moves to the top and goes from 0 to 5 unread. A
    // picture kept by row number, or kept by room without regard to its content, would be wrong
    // here.
    list.setRows(rowsOf({{"b", 5}, {"a", 0}, {"c", 2}}));
    const QImage moved = list.grab().toImage();
    // Rules out that the comparisons succeed merely because the grabs show nothing of the rows.
    EXPECT_NE(moved, before);
    EXPECT_EQ(moved, shot(rowsOf({{"b", 5}, {"a", 0}, {"c", 2}})));
    // The order stays and only c changes, from 2 to 120, which is drawn as 99+; the pictures kept
    // for b and a may be used again.
    list.setRows(rowsOf({{"b", 5}, {"a", 0}, {"c", 120}}));
    EXPECT_EQ(list.grab().toImage(), shot(rowsOf({{"b", 5}, {"a", 0}, {"c", 120}})));
}

// ---- the people picker --------------------------------------------------------------------------

Person person(const char* id, bool active = true) {
    Person p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromLatin1(id);
    p.active = active;
    return p;
}

// Takes members before children, while OrgUnit is filled with children first. The two vectors have
// different types, so a mix-up does not compile.
OrgUnit unit(const char* id, std::vector<Person> members, std::vector<OrgUnit> children = {}) {
    return OrgUnit{QString::fromLatin1(id), QString::fromLatin1(id), std::move(children), std::move(members)};
}

QStringList describe(const std::vector<PickerRow>& rows) {
    QStringList out;
    // A department becomes id=count and a person the bare id, so a list of strings shows kind,
    // order and counts at once.
    for (const PickerRow& r : rows)
        out << (r.kind == PickerRow::Kind::department ? r.id + QLatin1Char('=') + QString::number(r.count) : r.id);
    return out;
}

TEST(OrgTreePickerTest, CountsEligibilityAndHiddenUnits) {
    // me, an inactive person and an excluded one never count; a unit whose own people are all
    // left out stays for its sub-unit.
    const OrgTree tree{
        unit("exec", {person("me"), person("x1")}, {unit("hr", {person("a"), person("gone", false)})}),
        unit("empty", {person("me")}, {unit("empty-child", {person("gone", false)})}),
        unit("dev", {person("b")}, {unit("app", {person("c"), person("d")})}),
    };
    // Leaves out the user, the excluded x1 and, through the person's own flag, the inactive ones.
    const PersonFilter eligible = [](const Person& p) { return isEligiblePerson(p, QStringLiteral("me"), {QStringLiteral("x1")}); };
    // The count reaches into sub-units: exec has no eligible member of its own, and the 1 is a
    // from hr.
    EXPECT_EQ(OrgTreePicker::eligibleCount(tree[0], eligible), 1);
    EXPECT_EQ(OrgTreePicker::eligibleCount(tree[1], eligible), 0);
    // Roots expanded, deeper units collapsed; members before sub-units, in server order.
    EXPECT_EQ(describe(OrgTreePicker::rows(tree, {QStringLiteral("exec"), QStringLiteral("empty"), QStringLiteral("dev")}, eligible)),
              QStringList({"exec=1", "hr=1", "dev=3", "b", "app=2"}));
    // exec is not in the expanded set this time, so hr is not listed, yet exec still counts the
    // person inside it.
    const auto rows = OrgTreePicker::rows(tree, {QStringLiteral("dev"), QStringLiteral("app")}, eligible);
    EXPECT_EQ(describe(rows), QStringList({"exec=1", "dev=3", "b", "app=2", "c", "d"}));
    // One level of depth adds 16: b is a member of the root dev and gets 16, while c sits in app,
    // one level further down, and gets 32. The row of app itself has depth 1.
    EXPECT_EQ(rows[2].indent, 16);
    EXPECT_EQ(rows[4].indent, 32);
    EXPECT_EQ(rows[3].depth, 1);
    // A unit without any eligible person is dropped even at the root, so the picker can end up
    // with no rows at all.
    EXPECT_TRUE(OrgTreePicker::rows(OrgTree{unit("only-me", {person("me")})}, {}, eligible).empty());
}

// Lets a test hold the picker's searches open. search() gives the state a function whose coroutine
// records a Call and waits on it, and answer() completes the Call at a chosen index, in whatever
// order the test wants.
class PickerStateTest : public ::testing::Test {
protected:
    struct Call {
        QString query;
        std::shared_ptr<Wakeup> wake = std::make_shared<Wakeup>();
        std::vector<Person> reply;
        std::optional<QString> error;
        bool answered = false;
    };
    PeoplePickerState::Search search() {
        return [this](QString query) -> QCoro::Task<std::vector<Person>> {
            // The Call is shared between this coroutine and the calls list. After the wait the
            // code touches only this local, which lives in the coroutine's frame; the captured
            // this belongs to the lambda object and is used before the first suspension.
            auto call = std::make_shared<Call>();
            call->query = query;
            // Recorded before the wait, so the index of a Call is the order in which the searches
            // began.
            calls.push_back(call);
            while (!call->answered) co_await call->wake->wait();
            // An error takes precedence over the reply and reaches the state as an exception, the
            // way a refused request would.
            if (call->error) throw ApiError(500, QStringLiteral("x"), *call->error);
            co_return call->reply;
        };
    }
    // Finishes search i, which must have begun already, since the index is not checked. The pump
    // at the end lets the resumed search and the state's handling of it run, so callers can look
    // at the state right away.
    void answer(std::size_t i, std::vector<Person> reply, std::optional<QString> error = std::nullopt) {
        calls[i]->reply = std::move(reply);
        calls[i]->error = std::move(error);
        // Set before the wake fires: the coroutine tests this flag again after waking and would go
        // back to waiting if it were still false.
        calls[i]->answered = true;
        calls[i]->wake->fire();
        test::pump();
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<std::shared_ptr<Call>> calls;
    PersonFilter eligible = [](const Person& p) { return isEligiblePerson(p, QStringLiteral("me"), {QStringLiteral("ex")}); };
};

TEST_F(PickerStateTest, OneSearchAfterTheLastChangeAndStaleRepliesAreDropped) {
    PeoplePickerState state(clock, search(), eligible);
    state.onQueryChanged(QStringLiteral("김"));
    clock->advance(200ms);
    state.onQueryChanged(QStringLiteral(" 김민 "));
    // The change at 200 ms started the delay anew. 449 ms have passed since the first change and
    // 249 since the second, so nothing may be sent yet; one more millisecond completes the 250.
    clock->advance(249ms);
    EXPECT_TRUE(calls.empty());
    clock->advance(1ms);
    ASSERT_EQ(calls.size(), 1u);
    // The spaces around the text are gone and the earlier text was never searched for.
    EXPECT_EQ(calls[0]->query, QStringLiteral("김민"));
    EXPECT_TRUE(state.searching());
    // Whitespace only counts as empty: no search, and the one in flight is ignored.
    state.onQueryChanged(QStringLiteral("   "));
    clock->advance(1s);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(state.searching());
    // The reply belongs to the search for 김민, which the blank query has made obsolete.
    answer(0, {person("a")});
    EXPECT_TRUE(state.results().empty());

    state.onQueryChanged(QStringLiteral("박"));
    clock->advance(250ms);
    state.onQueryChanged(QStringLiteral("박지"));
    clock->advance(250ms);
    // Index 0 is the abandoned 김민, 1 is 박 and 2 is 박지; the last two are both unanswered now.
    ASSERT_EQ(calls.size(), 3u);
    answer(1, {person("old")});  // an older search answering late
    EXPECT_TRUE(state.results().empty());
    // The user, the inactive person and the excluded one are filtered out of the reply, and the
    // other two keep the order in which the server sent them.
    answer(2, {person("me"), person("p1"), person("off", false), person("ex"), person("p2")});
    ASSERT_EQ(state.results().size(), 2u);
    EXPECT_EQ(state.results()[0].id, QStringLiteral("p1"));
    EXPECT_EQ(state.results()[1].id, QStringLiteral("p2"));

    // A failure keeps the results and shows the message until the next toggle.
    state.onQueryChanged(QStringLiteral("박지훈"));
    clock->advance(250ms);
    answer(3, {}, QStringLiteral("잠시 후 다시 시도해 주세요"));
    EXPECT_EQ(state.errorText(), QStringLiteral("잠시 후 다시 시도해 주세요"));
    // Still p1 and p2 from the search for 박지.
    EXPECT_EQ(state.results().size(), 2u);
    state.toggle(person("p1"));
    EXPECT_FALSE(state.errorText());
}

TEST_F(PickerStateTest, ChoiceOrderAndTheConfirmLabel) {
    PeoplePickerState state(clock, search(), eligible);
    for (const char* id : {"A", "B", "C"}) state.toggle(person(id));
    // The first of these toggles removes A and the second adds it at the end, so the order follows
    // the latest choice and not the first one.
    state.toggle(person("A"));
    state.toggle(person("A"));
    QStringList order;
    for (const Person& p : state.chosen()) order << p.id;
    EXPECT_EQ(order, QStringList({"B", "C", "A"}));
    EXPECT_EQ(pickerConfirmText(QStringLiteral("초대"), 3), QStringLiteral("3명 초대"));
    // With nobody chosen the label has no number in it, rather than a zero.
    EXPECT_EQ(pickerConfirmText(QStringLiteral("초대"), 0), QStringLiteral("초대"));
}

TEST_F(PickerStateTest, AReplyAfterTheDialogClosedChangesNothing) {
    auto state = std::make_unique<PeoplePickerState>(clock, search(), eligible);
    state->onQueryChanged(QStringLiteral("김"));
    clock->advance(250ms);
    ASSERT_EQ(calls.size(), 1u);
    // The state goes away while its search is still waiting. The Call outlives it through the
    // calls list, so the answer below does resume the coroutine, and the test passes if that runs
    // through without touching the state.
    state.reset();
    answer(0, {person("a")});  // must not touch the gone state
    SUCCEED();
}

// ---- against the dev server -----------------------------------------------------------------------

class TalkServerTest : public SessionTest {
protected:
    // Signs u001 in and returns once the chat session exists and is online. Rooms made on the
    // server before this call can be part of the first sync.
    void start() {
        makeContainer();
        seedTokens(QStringLiteral("u001"));
        signIn(QStringLiteral("u001"));
        ASSERT_TRUE(waitFor([&] { return bool(session()); }));
        ASSERT_TRUE(waitOnline());
    }
    // Returns copies of the requests whose path matches exactly, oldest first as the server logged
    // them, so a result does not grow with later requests.
    std::vector<dev::RecordedRequest> requestsTo(const QString& path) {
        std::vector<dev::RecordedRequest> out;
        for (const auto& r : server.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    // Builds a Person with the id and name of a demo user. The id must exist on the server,
    // because the lookup is dereferenced unchecked.
    Person demo(const QString& id) {
        Person p;
        p.id = id;
        p.name = server.data().userById(id)->profile.value(QStringLiteral("name")).toString();
        return p;
    }
};

TEST_F(TalkServerTest, OrgTreeAndPeopleSearchFromTheDemoCompany) {
    start();
    // Held to the end of the test, so the provider keeps a listener while its tree is loading and
    // being read.
    Subscription keep = container->listen(orgTreeProvider, [](auto*, auto&) {});
    ASSERT_TRUE(waitFor([&] { return container->read(orgTreeProvider).hasValue() && !container->read(orgTreeProvider).value->empty(); }));
    const OrgTree& tree = *container->read(orgTreeProvider).value;
    QStringList roots;
    for (const OrgUnit& u : tree) roots << u.id;
    EXPECT_EQ(roots, QStringList({"d-exec", "d-dev", "d-sales"}));
    EXPECT_EQ(tree[0].children.size(), 2u);  // 인사팀, 재무팀
    EXPECT_EQ(tree[0].members.front().id, QStringLiteral("u001"));
    EXPECT_EQ(findMemberPresence(tree, QStringLiteral("u001")), QStringLiteral("online"));  // connected and reported

    UserApi users(container->read(apiClientProvider));
    const std::vector<Person> byDept = test::await(users.searchUsers(QStringLiteral("서버")));
    // Nobody needs this word in the name: the search also matches the department, which brings
    // four people.
    EXPECT_EQ(byDept.size(), 4u);
    const std::vector<Person> byName = test::await(users.searchUsers(QStringLiteral("전우진")));
    ASSERT_EQ(byName.size(), 1u);
    // The search itself returns inactive people; leaving them out is up to the filter the picker
    // applies to replies.
    EXPECT_FALSE(byName[0].active);  // the inactive demo user
    // Text that looks like a query language is only text.
    EXPECT_TRUE(test::await(users.searchUsers(QStringLiteral("' OR 1=1 --"))).empty());
    EXPECT_TRUE(test::await(users.searchUsers(QStringLiteral("&q=김"))).empty());
    // The server received the whole string as one search text, so & and = were encoded and did not
    // begin a second parameter.
    EXPECT_EQ(server.people().searches().back(), QStringLiteral("&q=김"));
}

// The picker's view follows its state once per turn: two choices in one turn are drawn together
// when the turn ends.
TEST_F(TalkServerTest, ThePickerViewDrawsItsStateOncePerTurn) {
    start();
    PeoplePickerState::Search none = [](QString) -> QCoro::Task<std::vector<Person>> { co_return std::vector<Person>{}; };
    auto view = std::make_unique<PeoplePickerView>(*container, PeoplePicker{}, none, false);
    // Lets the first drawing happen, so that what follows starts from a settled view.
    test::viewTurn();
    EXPECT_EQ(view->submitButton()->text(), QStringLiteral("초대"));
    view->state().toggle(demo(QStringLiteral("u002")));
    view->state().toggle(demo(QStringLiteral("u003")));
    // No turn has ended yet: the state already holds two people while the button and the chips
    // still show none.
    EXPECT_EQ(view->submitButton()->text(), QStringLiteral("초대"));
    EXPECT_EQ(view->chipList()->model()->rowCount(), 0);
    test::viewTurn();
    EXPECT_EQ(view->submitButton()->text(), QStringLiteral("2명 초대"));
    EXPECT_EQ(view->chipList()->model()->rowCount(), 2);
}

TEST_F(TalkServerTest, NewChatWithOnePersonOpensTheDirectRoomAndThreeMakeAGroup) {
    start();
    std::vector<Person> pick{demo(QStringLiteral("u003"))};
    std::optional<RoomRef> created;
    NewChatScreen::Options o;
    // The lambda refers to pick and does not copy it, so the same options hand out one person now
    // and three after pick is refilled below.
    o.choosePeople = [&pick](QWidget*) -> QCoro::Task<std::optional<std::vector<Person>>> {
        std::vector<Person> copy = pick;  // g++ 12 moves from a captured reference in co_return
        co_return copy;
    };
    o.onCreated = [&](const RoomRef& r) { created = r; };
    NewChatScreen screen(*container, o);
    test::await(screen.inviteAndCreate());
    ASSERT_TRUE(created);
    // One chosen person means a direct room, made by a single request that carries that person's
    // id.
    EXPECT_EQ(created->kind, RoomKind::direct);
    EXPECT_EQ(requestsTo(QStringLiteral("/api/rooms/direct")).size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(requestsTo(QStringLiteral("/api/rooms/direct"))[0].body).object().value("userId").toString(),
              QStringLiteral("u003"));

    // Three people with long names: one group request, names joined and cut at 100, me left out.
    pick.clear();
    for (const char* id : {"u002", "u007", "u011"}) {
        Person p = demo(QString::fromLatin1(id));
        // With 40 characters added to each, the three names come to more than 120 when joined,
        // which is certain to pass the limit of 100.
        p.name += QString(40, QChar(u'가'));
        pick.push_back(p);
    }
    // A screen that made its room stays busy until it is replaced: the group is a new screen.
    EXPECT_TRUE(screen.busy());
    created.reset();
    NewChatScreen group(*container, o);
    test::await(group.inviteAndCreate());
    ASSERT_TRUE(created);
    EXPECT_EQ(created->kind, RoomKind::group);
    // Still the one request from the first screen: the group did not go through the direct route.
    EXPECT_EQ(requestsTo(QStringLiteral("/api/rooms/direct")).size(), 1u);
    const auto groups = requestsTo(QStringLiteral("/api/rooms/group"));
    ASSERT_FALSE(groups.empty());
    const QJsonObject body = QJsonDocument::fromJson(groups.back().body).object();
    const QString name = body.value("name").toString();
    // The ellipsis counts towards the limit: 99 characters of the joined names and the sign
    // itself.
    EXPECT_EQ(name.size(), 100);
    EXPECT_TRUE(name.endsWith(QStringLiteral("…")));
    EXPECT_TRUE(name.startsWith(pick[0].name.left(10)));
    QStringList ids;
    for (const QJsonValue& v : body.value("memberIds").toArray()) ids << v.toString();
    // In the order they were picked, and without u001, who is signed in and making the room.
    EXPECT_EQ(ids, QStringList({"u002", "u007", "u011"}));

    // Cancelling the picker leaves the screen as it was.
    o.choosePeople = [](QWidget*) -> QCoro::Task<std::optional<std::vector<Person>>> { co_return std::nullopt; };
    NewChatScreen cancelled(*container, o);
    created.reset();
    test::await(cancelled.inviteAndCreate());
    EXPECT_FALSE(created);
    // Unlike the screen that made a room, a cancelled one is not busy, so it can be used again.
    EXPECT_FALSE(cancelled.busy());
}

TEST_F(TalkServerTest, PinMuteAndLeaveChangeTheCacheOnlyAfterTheServerAccepted) {
    server.chat().createRoom(QStringLiteral("g-leave"), QStringLiteral("group"), {QStringLiteral("u001"), QStringLiteral("u002")},
                             QStringLiteral("나갈 방"));
    start();
    Subscription keep = container->listen(roomListProvider, [](auto*, auto&) {});
    // Looks the room up anew on each call. The pointer leads into the cached list and must not be
    // kept across a wait, during which the list may be replaced. Null means the list has not
    // loaded or the room is not in it.
    const auto cached = [&]() -> const RoomWithMembers* {
        const auto* rooms = container->read(roomListProvider).valueOrNull();
        if (!rooms) return nullptr;
        for (const RoomWithMembers& r : *rooms)
            if (r.room.id == QStringLiteral("g-leave")) return &r;
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return cached() != nullptr; }));
    RoomService service(session());
    // An empty optional leaves that setting alone: this call pins the room and says nothing about
    // muting.
    test::await(service.setRoomPrefs(QStringLiteral("g-leave"), true, std::nullopt));
    ASSERT_TRUE(waitFor([&] { return cached() && cached()->room.pinned; }));
    EXPECT_TRUE(server.chat().room(QStringLiteral("g-leave"))->pinnedFor.count(QStringLiteral("u001")));

    // A refused change leaves the row as it was.
    server.injectFault(QStringLiteral("/api/rooms/g-leave/prefs"), dev::Fault::serverError(500));
    EXPECT_THROW(test::await(service.setRoomPrefs(QStringLiteral("g-leave"), std::nullopt, true)), ApiError);
    // Gives a mistaken update time to arrive; checking right after the exception could miss it.
    test::pump(50ms);
    EXPECT_FALSE(cached()->room.muted);

    test::await(service.leaveRoom(QStringLiteral("g-leave")));
    ASSERT_TRUE(waitFor([&] { return cached() == nullptr; }));
    EXPECT_FALSE(server.chat().room(QStringLiteral("g-leave"))->members.contains(QStringLiteral("u001")));
}

// The row menu's leave, in the signed-in window: leaving another room keeps the open one; once
// the server let the user out of the open room, the window goes to the chat list.
TEST_F(TalkServerTest, LeavingTheOpenRoomFromItsRowGoesToTheChatList) {
    for (const char* id : {"g-open", "g-other"})
        server.chat().createRoom(QString::fromLatin1(id), QStringLiteral("group"), {QStringLiteral("u001"), QStringLiteral("u002")},
                                 QString::fromLatin1(id));
    makeContainer({preferencesProvider.overrideWithValue(prefs)});
    seedTokens(QStringLiteral("u001"));
    signIn(QStringLiteral("u001"));
    ASSERT_TRUE(waitFor([&] { return session() && session()->realtime->status() == RealtimeLinkState::online; }));
    container->read(mainWindowFocusedProvider.notifier()).set(true);
    // A local declared after the container was made, so the window is destroyed at the end of the
    // test body, before the fixture takes its container down.
    std::unique_ptr<QWidget> root(makeRootView(*container));
    root->resize(1280, 720);
    root->show();
    const auto page = [&] { return root->findChild<TalkPage*>(); };
    // True only when the page exists, shows the room list as its body and has the room in the
    // model. An empty state or a missing page therefore counts as not listed.
    const auto listed = [&](const char* id) {
        return page() && page()->currentBody() == page()->roomList() &&
               page()->roomList()->roomModel()->positionOf(QString::fromLatin1(id)) >= 0;
    };
    QWidget* frame = nullptr;
    ASSERT_TRUE(waitFor([&] { return (frame = root->findChild<QWidget*>(QStringLiteral("main-frame"))) != nullptr; }, 8000))
        << container->read(mainLocationProvider).toStdString();
    routerOf(frame).go(QStringLiteral("/groups/g-open"));
    ASSERT_TRUE(waitFor([&] { return listed("g-open") && listed("g-other"); }, 8000));
    ASSERT_EQ(container->read(mainLocationProvider), QStringLiteral("/groups/g-open"));

    // Leaves a room the way a user does: row menu, leave entry, confirm button. It then waits for
    // the request to reach the server and, unless a refusal is expected, for the result to show in
    // the window.
    const auto leaveFromItsRow = [&](const char* id, bool refused) {
        SCOPED_TRACE(id);
        const QString roomId = QString::fromLatin1(id);
        page()->roomList()->openMenuAt(roomId, std::nullopt);  // as the menu key does
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitFor([&] {
            // A popup menu is a window of its own, so it is looked for among the top-level widgets
            // and not under root.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("room-row-menu") && w->isVisible()) menu = qobject_cast<QMenu*>(w);
            return menu != nullptr;
        }));
        QAction* leave = menu->findChild<QAction*>(QStringLiteral("room-menu-leave"));
        ASSERT_NE(leave, nullptr);
        menu->close();
        // Triggering the action does not need the menu on screen, so the menu is closed first and
        // does not stay open over the dialog.
        leave->trigger();
        QAbstractButton* confirm = nullptr;
        ASSERT_TRUE(waitFor([&] {
            QWidget* dialog = root->findChild<QWidget*>(QStringLiteral("leave-room-dialog"));
            confirm = dialog ? dialog->findChild<QAbstractButton*>(QStringLiteral("leave-confirm")) : nullptr;
            return confirm && confirm->isVisible();
        }));
        // Counted before the click because g-open is asked for twice, once refused and once
        // accepted. Waiting for more than this number keeps the first request from passing for the
        // second.
        const std::size_t asked = requestsTo(QStringLiteral("/api/rooms/") + roomId + QStringLiteral("/members/u001")).size();
        confirm->click();
        ASSERT_TRUE(waitFor([&] {
            return requestsTo(QStringLiteral("/api/rooms/") + roomId + QStringLiteral("/members/u001")).size() > asked;
        }));
        if (refused) {
            // The request has been seen but its answer may still be on the way; the pause lets the
            // window react before the caller checks that nothing moved.
            test::pump(100ms);
            return;
        }
        ASSERT_TRUE(waitFor([&] { return !server.chat().room(roomId)->members.contains(QStringLiteral("u001")); }));
        // Either sign is enough: leaving g-other takes its row off the list while the location
        // stays, and leaving the open room may change the location first.
        ASSERT_TRUE(waitFor([&] { return !listed(id) || container->read(mainLocationProvider) == QStringLiteral("/talk"); }));
        test::pump(50ms);
    };
    // The other room goes first, while g-open is still there to show that the location does not
    // move.
    leaveFromItsRow("g-other", false);
    EXPECT_EQ(container->read(mainLocationProvider), QStringLiteral("/groups/g-open"));
    // Refused by the server: the user stays in the open room.
    server.injectFault(QStringLiteral("/api/rooms/g-open/members/u001"), dev::Fault::serverError(500));
    leaveFromItsRow("g-open", true);
    EXPECT_EQ(container->read(mainLocationProvider), QStringLiteral("/groups/g-open"));
    EXPECT_TRUE(listed("g-open"));
    // Without this the second attempt on g-open could be refused as well.
    server.clearFaults();
    leaveFromItsRow("g-open", false);
    // Location and list are waited for separately, since the helper returns as soon as one of them
    // has changed.
    EXPECT_TRUE(waitFor([&] { return container->read(mainLocationProvider) == QStringLiteral("/talk"); }));
    EXPECT_TRUE(waitFor([&] { return !listed("g-open"); }));
}

}  // namespace
}  // namespace kesto::test
