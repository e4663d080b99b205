/*
 * Checks the room information panel, the member lists shown by it and by the participants popover,
 * and the static room avatar. The earlier tests build widgets from hand-made rooms and a session
 * that holds just an id. The later ones sign in to a dev server and take one room through
 * renaming, hand-over, removal, leaving and inviting. There a panel method usually runs as a
 * detached coroutine that stops at a dialog; the test finds and answers that dialog, then waits
 * for a request, the cached room list, the route or a message to change. In those tests start has
 * to run first, since it fills the room list that the helpers read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

#include "chat/message_list_controls.h"
#include "chat/participants_panel.h"
#include "chat/presence.h"
#include "chat/room_info.h"
#include "chat/room_list_row.h"
#include "chat/room_service.h"
#include "core/api_error.h"
#include "core/async.h"
#include "core/helpers.h"
#include "core/router.h"
#include "core/snack.h"
#include "ui/anchored_popover.h"
#include "settings_model/appearance_settings.h"
#include "chat/chat_text_size_sheet.h"
#include "ui/filter_chips.h"
#include "link/chat_session.h"
#include "store/session_fixture.h"
#include "support/coro_test.h"
#include "ui/avatar.h"
#include "ui/dialogs.h"
#include "support/cached_rooms.h"
#include "ui/motion.h"
#include "ui/rows.h"
#include "ui/text_block.h"

using namespace kesto;
using test::cachedUser;
using namespace std::chrono_literals;

namespace {

const QString kMe = QStringLiteral("u001");

// Passing no name does not give an unnamed group: a group then gets the default name, and only a
// direct room stays without one. A given name wins for both kinds.
RoomWithMembers makeRoom(const QString& type, std::vector<UserRow> members, std::optional<QString> owner,
                         std::optional<QString> department = std::nullopt, std::optional<QString> name = std::nullopt) {
    RoomWithMembers r;
    r.room.id = QStringLiteral("r-1");
    r.room.type = type;
    r.room.name = name ? name : type == QLatin1String("group") ? std::optional(QStringLiteral("기획팀")) : std::nullopt;
    r.room.ownerId = owner;
    r.room.departmentId = department;
    r.members = std::move(members);
    return r;
}

std::shared_ptr<ChatSession> sessionOf(const QString& id) {
    auto s = std::make_shared<ChatSession>();
    s->account.id = id;
    return s;
}

// Asks whether the widget exists, not whether it is visible. Rows that do not apply to a room are
// therefore expected to be absent, not merely hidden.
bool has(QWidget* w, const char* key) { return w->findChild<QWidget*>(QString::fromLatin1(key)) != nullptr; }

// The open dialog with the key, once it shows.
QDialog* dialogNamed(const QString& key, int limitMs = 3000) {
    // Pumps about 5 ms per round and returns null after the limit. The visibility test matters: a
    // dialog that was answered earlier may still exist under the same name and must not be found
    // again. The second loop also reaches dialogs embedded in a window, which are not top-level
    // widgets.
    for (int waited = 0; waited <= limitMs; waited += 5) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == key && d->isVisible()) return d;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == key && d->isVisible()) return d;
        test::pump(5ms);
    }
    return nullptr;
}

void answer(QDialog* dialog, bool yes) {
    auto* actions = dialog->findChild<DialogActions*>();
    // A failed ASSERT returns from this helper only. The calling test goes on and will fail at its
    // own next check.
    ASSERT_NE(actions, nullptr);
    (yes ? actions->confirmButton() : actions->cancelButton())->click();
    test::pump();
}

QString messageOf(QDialog* dialog) {
    auto* body = dialog->findChild<TextBlock*>(QStringLiteral("confirm-message"));
    return body ? body->text() : QString();
}

class RoomInfoPanelTest : public ::testing::Test {
protected:
    void SetUp() override { setReducedMotionOverride(true); }
    void TearDown() override { setReducedMotionOverride(std::nullopt); }
    // The panel is left hidden, which is enough for checks on its content; a test that needs row
    // positions shows it first. Tests hold the result in a local variable, so it is gone before
    // the fixture's container.
    std::unique_ptr<RoomInfoPanel> panel(const RoomWithMembers& room, const QString& me = kMe) {
        RoomInfoPanel::Options o;
        o.room = room;
        o.session = sessionOf(me);
        auto p = std::make_unique<RoomInfoPanel>(container, std::move(o));
        p->resize(300, 700);
        return p;
    }
    Container container{{presenceMapProvider.overrideWith([](Ref&) { return std::make_shared<PresenceMapNotifier>(); })}};
};

}  // namespace

// Who sees which action, by room kind and role, and how members are marked.
TEST_F(RoomInfoPanelTest, EachRowShowsOnlyForTheRoomsAndPeopleItIsFor) {
    const std::vector<UserRow> people{cachedUser(kMe, QStringLiteral("김민준")), cachedUser(QStringLiteral("u002"), QStringLiteral("이서연")),
                                      cachedUser(QStringLiteral("u003"), QStringLiteral("박지훈"))};
    const std::optional<QString> dept = QStringLiteral("d-hr");
    struct Case {
        const char* name;
        RoomWithMembers room;
        // Rename needs me as the owner of a group without a department. Invite is missing only in
        // department rooms, and leave only in department and direct rooms. The note appears
        // exactly for department rooms.
        bool rename, invite, leave, note;
        std::vector<bool> ownerBadge;    // per member, in member order
        std::vector<bool> ownerActions;  // per member
    };
    const std::vector<Case> cases{
        {"group, I own it", makeRoom("group", people, kMe), true, true, true, false, {true, false, false}, {false, true, true}},
        {"group, someone else owns it", makeRoom("group", people, QStringLiteral("u002")), false, true, true, false,
         {false, true, false}, {false, false, false}},
        // A direct room never shows owner things, even with an owner id stored.
        {"direct", makeRoom("direct", {people[0], people[1]}, kMe), false, true, false, false, {false, false}, {false, false}},
        {"department, I own it", makeRoom("group", people, kMe, dept), false, false, false, true, {true, false, false},
         {false, true, true}},
        {"department, someone else owns it", makeRoom("group", people, QStringLiteral("u003"), dept), false, false, false, true,
         {false, false, true}, {false, false, false}},
    };
    for (const Case& c : cases) {
        auto p = panel(c.room);
        EXPECT_EQ(p->objectName(), QStringLiteral("room-info")) << c.name;
        EXPECT_EQ(has(p.get(), "room-rename"), c.rename) << c.name;
        EXPECT_EQ(has(p.get(), "room-invite"), c.invite) << c.name;
        EXPECT_EQ(has(p.get(), "room-leave"), c.leave) << c.name;
        EXPECT_EQ(has(p.get(), "dept-room-note"), c.note) << c.name;
        EXPECT_TRUE(has(p.get(), "room-text-size")) << c.name;
        EXPECT_EQ(p->findChild<TextBlock*>(QStringLiteral("room-info-count"))->text(),
                  QStringLiteral("참여자 %1명").arg(c.room.members.size()))
            << c.name;
        const auto& lines = p->members()->lines();
        // Must stop the test on a mismatch, because the loop below uses one index for the lines,
        // the members and both expectation lists.
        ASSERT_EQ(lines.size(), c.room.members.size()) << c.name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].id, c.room.members[i].id) << c.name;  // the room's member order
            EXPECT_EQ(lines[i].owner, c.ownerBadge[i]) << c.name << " member " << i;
            EXPECT_EQ(lines[i].ownerActions, c.ownerActions[i]) << c.name << " member " << i;
            // Compares two bools, so it checks both directions: my line ends with the mark, and no
            // other line does.
            EXPECT_EQ(lines[i].nameLine.endsWith(QStringLiteral(" (나)")), lines[i].id == kMe) << c.name;
        }
    }
}

TEST_F(RoomInfoPanelTest, TheSidePanelHasItsHeadingAndThePageNone) {
    RoomInfoPanel::Options o;
    o.room = makeRoom("group", {cachedUser(kMe, QStringLiteral("김민준"))}, kMe);
    o.session = sessionOf(kMe);
    int closed = 0;
    o.onClose = [&] { ++closed; };
    // Takes a copy of the options, so changing asPage afterwards turns only the next panel into a
    // page. Both still share the counter through the callback.
    RoomInfoPanel side(container, o);
    o.asPage = true;
    RoomInfoPanel page(container, o);
    EXPECT_EQ(page.objectName(), QStringLiteral("room-info-page"));
    EXPECT_EQ(page.findChild<PanelHeaderBar*>(), nullptr);
    auto* bar = side.findChild<PanelHeaderBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->title(), QStringLiteral("방 정보"));
    bar->button()->click();
    EXPECT_EQ(closed, 1);
}

TEST_F(RoomInfoPanelTest, TheOwnerButtonsOfARowRunTheirActionAndTheRowItselfNothing) {
    auto p = panel(makeRoom("group", {cachedUser(kMe, QStringLiteral("김민준")), cachedUser(QStringLiteral("u002"), QStringLiteral("이서연"))}, kMe));
    // The panel has to be shown and its events run before the list has laid out its rows; the
    // rectangles below depend on that.
    p->show();
    test::pump();
    QListView* list = p->memberList();
    const QRect row = list->visualRect(p->members()->index(1, 0));
    // The buttons are areas computed from the row's rectangle, not widgets. The same static
    // functions give the area and the label at a point, so the test clicks where the delegate
    // itself expects the button.
    EXPECT_EQ(ParticipantDelegate::actionLabelAt(row, ParticipantDelegate::handOverRect(row).center()), QStringLiteral("방장 넘기기"));
    EXPECT_EQ(ParticipantDelegate::actionLabelAt(row, ParticipantDelegate::removeRect(row).center()), QStringLiteral("내보내기"));
    EXPECT_EQ(ParticipantDelegate::actionLabelAt(row, row.topLeft() + QPoint(30, 30)), QString());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ParticipantDelegate::removeRect(row).center());
    QDialog* question = dialogNamed(QStringLiteral("remove-member-dialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(messageOf(question), QStringLiteral("이서연님을 내보낼까요?"));
    // Answered with no, as the session here is a bare object with an account id and the test is
    // only about the question being asked.
    answer(question, false);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ParticipantDelegate::handOverRect(row).center());
    question = dialogNamed(QStringLiteral("hand-over-dialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(messageOf(question), QStringLiteral("이서연님에게 방장을 넘길까요?"));
    answer(question, false);
    // My own row has no buttons: a click there asks nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ParticipantDelegate::removeRect(list->visualRect(p->members()->index(0, 0))).center());
    // To prove that no dialog comes, the search has to run to its end, hence 100 ms in place of
    // the usual 3000.
    EXPECT_EQ(dialogNamed(QStringLiteral("remove-member-dialog"), 100), nullptr);
}

TEST(ParticipantsPanelTest, MeFirstThenTheOwnerThenTheRestWithTheirPresence) {
    const UserRow a = cachedUser(QStringLiteral("u002"), QStringLiteral("이서연"), QStringLiteral("away"));
    const UserRow b = cachedUser(QStringLiteral("u003"), QStringLiteral("박지훈"), QStringLiteral("busy"));
    const UserRow me = cachedUser(kMe, QStringLiteral("김민준"), QStringLiteral("online"));
    const UserRow c = cachedUser(QStringLiteral("u004"), QStringLiteral("최유나"), QStringLiteral("gone"));
    struct Case {
        const char* name;
        RoomWithMembers room;
        std::vector<QString> order;
        std::vector<bool> badges;
    };
    const std::vector<Case> cases{
        {"someone else owns it", makeRoom("group", {a, b, me, c}, QStringLiteral("u003")),
         {kMe, QStringLiteral("u003"), QStringLiteral("u002"), QStringLiteral("u004")}, {false, true, false, false}},
        {"I own it", makeRoom("group", {a, b, me, c}, kMe), {kMe, QStringLiteral("u002"), QStringLiteral("u003"), QStringLiteral("u004")},
         {true, false, false, false}},
        {"direct rooms have no owner badge", makeRoom("direct", {a, me}, QStringLiteral("u002")), {kMe, QStringLiteral("u002")},
         {false, false}},
    };
    for (const Case& k : cases) {
        // Works without a container, so with the stored presence alone. The empty invite callback
        // is why no invite row is expected below.
        ParticipantsPanel panel(nullptr, k.room, kMe, {}, {});
        const auto& lines = panel.model()->lines();
        ASSERT_EQ(lines.size(), k.order.size()) << k.name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].id, k.order[i]) << k.name;
            EXPECT_EQ(lines[i].owner, k.badges[i]) << k.name;
            const QString key = QStringLiteral("participant-") + k.order[i];
            EXPECT_EQ(panel.model()->index(int(i)).data(ParticipantsModel::keyRole).toString(), key) << k.name;
            // rowOfKey is the inverse of keyRole: the key read from row i leads back to row i, and
            // an unknown key gives -1.
            EXPECT_EQ(panel.model()->rowOfKey(key), int(i)) << k.name;
        }
        EXPECT_EQ(panel.model()->rowOfKey(QStringLiteral("participant-nobody")), -1) << k.name;
        EXPECT_EQ(lines.front().nameLine, QStringLiteral("김민준 (나)")) << k.name;
        EXPECT_EQ(panel.heading(), QStringLiteral("참여자 %1명").arg(k.order.size())) << k.name;
        EXPECT_EQ(panel.inviteRow(), nullptr) << k.name;
    }
    // An empty or unknown presence reads as offline, so a value this client does not know still
    // gives a sensible line.
    const std::vector<std::pair<QString, QString>> texts{{"online", "온라인"}, {"away", "자리 비움"}, {"busy", "다른 용무 중"},
                                                         {"offline", "오프라인"}, {"", "오프라인"}, {"weird", "오프라인"}};
    for (const auto& [presence, text] : texts) EXPECT_EQ(participantPresenceText(presence), text) << presence.toStdString();
}

TEST(ParticipantsPanelTest, TheNameLineCarriesTheTitleAndPresenceFollowsTheLiveMap) {
    Container container{{presenceMapProvider.overrideWith([](Ref&) { return std::make_shared<PresenceMapNotifier>(); })}};
    UserRow other = cachedUser(QStringLiteral("u002"), QStringLiteral("이서연"), QStringLiteral("offline"));
    other.position = QStringLiteral("대리");
    const RoomWithMembers room = makeRoom("group", {other, cachedUser(kMe, QStringLiteral("김민준"))}, QStringLiteral("u002"));
    int invited = 0;
    ParticipantsPanel panel(&container, room, kMe, {}, [&] { ++invited; });
    test::viewTurn();
    const ParticipantLine& line = panel.model()->lines().at(1);
    EXPECT_EQ(line.nameLine, appendTitleToName(QStringLiteral("이서연"), QStringLiteral("대리"), std::nullopt));
    EXPECT_EQ(line.secondLine, QStringLiteral("오프라인"));
    container.read(presenceMapProvider.notifier()).put(QStringLiteral("u002"), QStringLiteral("busy"));
    test::viewTurn();
    // Reads the line again instead of using the reference from above, as the model may have
    // replaced its lines when the presence changed.
    EXPECT_EQ(panel.model()->lines().at(1).secondLine, QStringLiteral("다른 용무 중"));
    // The invite row comes after the list.
    ASSERT_NE(panel.inviteRow(), nullptr);
    EXPECT_EQ(panel.inviteRow()->objectName(), QStringLiteral("participants-invite"));
    auto* col = static_cast<QVBoxLayout*>(panel.layout());
    // Compares places in the layout, so the order can be checked without showing the panel.
    EXPECT_GT(col->indexOf(panel.inviteRow()), col->indexOf(panel.view()));
}

TEST(StaticRoomAvatarTest, TheDirectPartnerOrMyselfOrTheGroupTile) {
    const UserRow me = cachedUser(kMe, QStringLiteral("김민준"));
    UserRow other = cachedUser(QStringLiteral("u002"), QStringLiteral("이서연"));
    other.photoUrl = QStringLiteral("/api/users/u002/photo");
    struct Case {
        const char* name;
        RoomWithMembers room;
        QString shown;  // the avatar's name, or the tile's initials
        bool tile;
    };
    // A direct room without a partner falls back to me, and without any member to a person with an
    // empty name, never to a tile. The initials ignore leading blanks and are upper case: "  ab c"
    // gives "AB". A Korean name gives one syllable: "기획팀" gives "기".
    const std::vector<Case> cases{
        {"the partner", makeRoom("direct", {me, other}, std::nullopt), QStringLiteral("이서연"), false},
        {"only me", makeRoom("direct", {me}, std::nullopt), QStringLiteral("김민준"), false},
        {"nobody", makeRoom("direct", {}, std::nullopt), QString(), false},
        {"a group", makeRoom("group", {me, other}, kMe, std::nullopt, QStringLiteral("  ab c")), QStringLiteral("AB"), true},
        {"a Korean group", makeRoom("group", {me}, kMe, std::nullopt, QStringLiteral("기획팀")), QStringLiteral("기"), true},
    };
    for (const Case& c : cases) {
        StaticRoomAvatar avatar(nullptr, c.room, kMe, 40);
        if (c.tile) {
            auto* tile = avatar.findChild<GroupRoomTile*>();
            ASSERT_NE(tile, nullptr) << c.name;
            EXPECT_EQ(tile->initials(), c.shown) << c.name;
        } else {
            auto* face = avatar.findChild<PersonAvatar*>();
            ASSERT_NE(face, nullptr) << c.name;
            EXPECT_EQ(face->options().name, c.shown) << c.name;
            // Only the partner has a photo address. The cases that show me or nobody must
            // therefore have none, so a photo cannot end up on the wrong face.
            EXPECT_EQ(face->options().photoAddress, c.shown == other.name ? other.photoUrl : std::nullopt) << c.name;
            EXPECT_FALSE(face->options().presence) << c.name;  // never live presence
        }
    }
}

// The messenger is found before the action runs, so the message shows even when the context has
// gone meanwhile; only a server refusal is turned into a message.
TEST(RunGuardedTest, AServerRefusalBecomesTheServersTextAndAnythingElseGoesOn) {
    // QPointer turns null when its widget is deleted, so the check on the target below cannot
    // touch a dangling pointer.
    QList<std::pair<QPointer<QWidget>, QString>> shown;
    // Replaces the presenter for the whole process. The lambda refers to locals of this test, so
    // the old one is put back at the end.
    const SnackPresenter old = setSnackPresenter([&](QWidget* at, const QString& text) { shown.append({at, text}); });
    QWidget window;
    auto* context = new QWidget(&window);
    // Holds the action halfway, which gives the test a point at which to delete the context.
    Wakeup go;
    bool finished = false;
    std::function<QCoro::Task<void>()> refused = [&]() -> QCoro::Task<void> {
        co_await go.wait();
        throw ApiError(403, QStringLiteral("forbidden"), QStringLiteral("권한이 없습니다"));
    };
    // Everything is passed as a parameter and nothing is captured. Parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, a temporary that is gone after
    // this statement although the coroutine is still suspended.
    runDetached([](QWidget* c, std::function<QCoro::Task<void>()> a, bool* done) -> QCoro::Task<void> {
        co_await RoomInfoPanel::runGuarded(c, std::move(a));
        *done = true;
    }(context, refused, &finished), QStringLiteral("guarded"));
    // Lets the coroutine get as far as waiting on the wakeup. The order counts: start, delete the
    // context, then fire, so that the refusal arrives when the context no longer exists.
    test::pump();
    delete context;
    go.fire();
    for (int i = 0; i < 200 && !finished; ++i) test::pump(5ms);
    ASSERT_TRUE(finished);
    ASSERT_EQ(shown.size(), 1);
    // The message is shown at the window and not at the deleted child, so the place for it was
    // settled before the wait.
    EXPECT_EQ(shown[0].first.data(), &window);
    EXPECT_EQ(shown[0].second, QStringLiteral("권한이 없습니다"));

    std::function<QCoro::Task<void>()> broken = []() -> QCoro::Task<void> {
        throw std::runtime_error("disk");
        // Never reached, but needed: it makes the lambda a coroutine. Without it the exception
        // would come straight out of the call instead of out of the awaited task.
        co_return;
    };
    EXPECT_THROW(test::await(RoomInfoPanel::runGuarded(&window, broken)), std::runtime_error);
    // Still the one message from the refusal; the other exception reached the caller without being
    // shown.
    EXPECT_EQ(shown.size(), 1);
    setSnackPresenter(old);
}

// ---- against the dev server -------------------------------------------------------------------

namespace {

const QString kRoom = QStringLiteral("g-info");

// The room information of a room of the dev server, in a router whose other place is "/groups".
class RoomInfoFlowTest : public test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        setReducedMotionOverride(true);
        oldSnacks = setSnackPresenter([this](QWidget*, const QString& text) { snacks << text; });
    }
    void TearDown() override {
        // The window goes first because it holds the router's view, then the router, then the
        // subscription. All of them use the container and have to be gone before the base fixture
        // tears down.
        window.reset();
        router.reset();
        keep.reset();
        setSnackPresenter(oldSnacks);
        setReducedMotionOverride(std::nullopt);
        SessionTest::TearDown();
    }
    // The room is created on the server before signing in, so the first room list already contains
    // it. A name of nullopt makes a truly unnamed group. The ASSERTs inside return only from this
    // function.
    void start(std::optional<QString> name = QStringLiteral("기획팀"), const QString& owner = kMe) {
        auto& r = server.chat().createRoom(kRoom, QStringLiteral("group"), {kMe, QStringLiteral("u002"), QStringLiteral("u003")}, name);
        r.ownerId = owner;
        makeContainer();
        seedTokens(kMe);
        signIn(kMe);
        ASSERT_TRUE(waitFor([&] { return bool(session()); }));
        // The listener does nothing. The subscription is held so that the room list stays in use,
        // and thus loaded and up to date, for the whole test.
        keep = std::make_unique<Subscription>(container->listen(roomListProvider, [](auto*, auto&) {}));
        ASSERT_TRUE(waitFor([&] { return cached(); }, 8000));
        RouterConfig config;
        config.initialLocation = QStringLiteral("/room");
        Container* c = container.get();
        config.routes.emplace_back(RouteDef{QStringLiteral("/room"), [c, this](const RouteState&) -> QWidget* {
                                                return new RoomInfoSlot(*c, kRoom, false, [this] { ++closes; }, {});
                                            }, {}});
        config.routes.emplace_back(RouteDef{QStringLiteral("/groups"), [](const RouteState&) { return new QWidget; }, {}});
        router = std::make_unique<Router>(config);
        window = std::make_unique<QWidget>();
        auto* col = new QVBoxLayout(window.get());
        // Adding the view to the layout makes it a child of the window, which is why panel() can
        // search from there.
        col->addWidget(router->view());
        window->resize(400, 700);
        window->show();
        router->go(QStringLiteral("/room"));
        ASSERT_TRUE(waitFor([&] { return panel() != nullptr; }));
    }
    // Null while the list has no value yet, and also when the room is not in it. The pointer leads
    // into the container's own list, so call this again after a change rather than keeping the
    // result.
    const RoomWithMembers* cached() {
        const RoomList* rooms = container->read(roomListProvider).valueOrNull();
        if (!rooms) return nullptr;
        for (const RoomWithMembers& r : *rooms)
            if (r.room.id == kRoom) return &r;
        return nullptr;
    }
    // Searched afresh on each call, since the panel can be deleted or rebuilt during a test. Null
    // means that none is there now.
    RoomInfoPanel* panel() { return window ? window->findChild<RoomInfoPanel*>() : nullptr; }
    // Counts every matching request recorded so far, so within one test the expected numbers add
    // up.
    int requests(const QByteArray& method, const QString& path) {
        int n = 0;
        for (const dev::RecordedRequest& r : server.requests()) n += r.method == method && r.path == path;
        return n;
    }
    QString title() { return panel()->findChild<TextBlock*>(QStringLiteral("room-info-title"))->text(); }
    // Returns a copy, which stays valid when the cached list changes. An unknown id is reported as
    // a failure and gives an empty row. Needs the room to be in the cache.
    UserRow member(const QString& id) {
        for (const UserRow& m : cached()->members)
            if (m.id == id) return m;
        ADD_FAILURE() << "no member " << id.toStdString();
        return {};
    }
    std::vector<QString> memberIds() {
        std::vector<QString> ids;
        for (const ParticipantLine& l : panel()->members()->lines()) ids.push_back(l.id);
        // Sorted so that comparisons do not depend on the order in which the panel shows the
        // members.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::unique_ptr<Subscription> keep;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    QStringList snacks;
    SnackPresenter oldSnacks;
    int closes = 0;
};

}  // namespace

TEST_F(RoomInfoFlowTest, ARenameIsTrimmedAndABlankOrCancelledOneSendsNothing) {
    start();
    const QString path = QStringLiteral("/api/rooms/") + kRoom;
    struct Step {
        const char* name;
        QString typed;
        bool confirm;
        bool enter;
    };
    for (const Step& s : {Step{"cancelled", QStringLiteral("다른 이름"), false, false}, Step{"blanks only", QStringLiteral("   "), true, false}}) {
        runDetached(panel()->renameRoom(), QStringLiteral("rename"));
        QDialog* dialog = dialogNamed(QStringLiteral("rename-room-dialog"));
        ASSERT_NE(dialog, nullptr) << s.name;
        auto* field = static_cast<RenameRoomDialog*>(dialog)->field();
        // Opens with the current name filled in. This is why confirming without typing, further
        // below, sends the same name.
        EXPECT_EQ(field->text(), QStringLiteral("기획팀")) << s.name;
        field->setText(s.typed);
        answer(dialog, s.confirm);
        // Nothing can be waited for when no request is expected, so a wrong one gets 50 ms to
        // appear before the count.
        test::pump(50ms);
        EXPECT_EQ(requests("PATCH", path), 0) << s.name;
    }
    // The same name again is still sent.
    runDetached(panel()->renameRoom(), QStringLiteral("rename"));
    QDialog* dialog = dialogNamed(QStringLiteral("rename-room-dialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<DialogActions*>()->confirmButton()->text(), QStringLiteral("확인"));
    answer(dialog, true);
    ASSERT_TRUE(waitFor([&] { return requests("PATCH", path) == 1; }));
    // Lets the first rename finish after its request was recorded, before the next one is started.
    test::pump(50ms);
    // Enter in the field confirms; the blanks around the name are not sent.
    runDetached(panel()->renameRoom(), QStringLiteral("rename"));
    dialog = dialogNamed(QStringLiteral("rename-room-dialog"));
    ASSERT_NE(dialog, nullptr);
    QLineEdit* field = static_cast<RenameRoomDialog*>(dialog)->field();
    field->setText(QStringLiteral("  새 기획팀  "));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return title() == QStringLiteral("새 기획팀"); }));
    // One request from sending the same name and one from this rename; the cancelled and the blank
    // attempt added none.
    EXPECT_EQ(requests("PATCH", path), 2);
    EXPECT_EQ(server.chat().room(kRoom)->name, QStringLiteral("새 기획팀"));
    EXPECT_TRUE(snacks.isEmpty());
}

TEST_F(RoomInfoFlowTest, HandingOverStoresTheReturnedRoomAndTheOwnerActionsGo) {
    start();
    ASSERT_TRUE(panel()->findChild<QWidget*>(QStringLiteral("room-rename")));
    runDetached(panel()->handOverOwnership(member(QStringLiteral("u002"))), QStringLiteral("hand over"));
    QDialog* question = dialogNamed(QStringLiteral("hand-over-dialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<DialogActions*>()->confirmButton()->text(), QStringLiteral("넘기기"));
    answer(question, true);
    // The panel changes its role without being opened again: the owner comes from the stored room,
    // and rows made for the owner disappear with it.
    ASSERT_TRUE(waitFor([&] { return !panel()->isOwner(); }));
    EXPECT_EQ(panel()->room().room.ownerId, QStringLiteral("u002"));
    EXPECT_EQ(panel()->findChild<QWidget*>(QStringLiteral("room-rename")), nullptr);
    for (const ParticipantLine& l : panel()->members()->lines()) {
        EXPECT_FALSE(l.ownerActions) << l.id.toStdString();
        EXPECT_EQ(l.owner, l.id == QStringLiteral("u002")) << l.id.toStdString();
    }
}

TEST_F(RoomInfoFlowTest, ARefusedRemovalShowsTheServersTextAndKeepsTheMember) {
    start();
    const QString path = QStringLiteral("/api/rooms/") + kRoom + QStringLiteral("/members/u003");
    dev::Fault refusal;
    refusal.status = 403;
    // The text in the body is what has to appear to the user, word for word, so it is unlike any
    // general message.
    refusal.body = R"({"error":"forbidden","message":"지금은 내보낼 수 없습니다"})";
    server.injectFault(path, refusal);
    runDetached(panel()->removeMember(member(QStringLiteral("u003"))), QStringLiteral("remove"));
    QDialog* question = dialogNamed(QStringLiteral("remove-member-dialog"));
    ASSERT_NE(question, nullptr);
    answer(question, true);
    ASSERT_TRUE(waitFor([&] { return !snacks.isEmpty(); }));
    EXPECT_EQ(snacks, QStringList{QStringLiteral("지금은 내보낼 수 없습니다")});
    // Leaves time for a late update, so that a member removed in spite of the refusal would be
    // noticed.
    test::pump(50ms);
    EXPECT_EQ(memberIds(), (std::vector<QString>{kMe, QStringLiteral("u002"), QStringLiteral("u003")}));

    // Accepted: the list follows the server's room list.
    server.clearFaults();
    // Remembered before the second attempt; a higher count later shows that the room list was
    // fetched again and not just edited locally.
    const int listed = server.requestCount(QStringLiteral("/api/rooms"));
    runDetached(panel()->removeMember(member(QStringLiteral("u003"))), QStringLiteral("remove"));
    question = dialogNamed(QStringLiteral("remove-member-dialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<DialogActions*>()->confirmButton()->text(), QStringLiteral("내보내기"));
    answer(question, true);
    ASSERT_TRUE(waitFor([&] { return memberIds().size() == 2; }));
    EXPECT_EQ(memberIds(), (std::vector<QString>{kMe, QStringLiteral("u002")}));
    EXPECT_GT(server.requestCount(QStringLiteral("/api/rooms")), listed);
    // Still only the text of the refusal: a successful removal shows no message.
    EXPECT_EQ(snacks.size(), 1);
}

TEST_F(RoomInfoFlowTest, LeavingAnUnnamedGroupAsksAboutThisRoomThenGoesToGroups) {
    start(std::nullopt, QStringLiteral("u002"));
    // Not the owner: leaving is offered all the same.
    ASSERT_NE(panel()->findChild<QWidget*>(QStringLiteral("room-leave")), nullptr);
    runDetached(panel()->leaveRoom(), QStringLiteral("leave"));
    QDialog* question = dialogNamed(QStringLiteral("room-info-leave-dialog"));
    ASSERT_NE(question, nullptr);
    // Without a name the question falls back to "이 대화방", so the quotes are not left empty.
    EXPECT_EQ(messageOf(question), QStringLiteral("'이 대화방' 대화방에서 나가시겠습니까?"));
    EXPECT_FALSE(static_cast<DialogFrame*>(question)->hasTitle());
    answer(question, true);
    ASSERT_TRUE(waitFor([&] { return router->location() == QStringLiteral("/groups"); }));
    EXPECT_FALSE(server.chat().room(kRoom)->members.contains(kMe));
    // Leaving has two effects that arrive separately, the change of place and the room's
    // disappearance from the cached list, so each has its own wait.
    ASSERT_TRUE(waitFor([&] { return cached() == nullptr; }));
}

TEST_F(RoomInfoFlowTest, ARefusedLeaveStaysAndKeepsTheRoom) {
    start();
    server.injectFault(QStringLiteral("/api/rooms/") + kRoom + QStringLiteral("/members/") + kMe, dev::Fault::serverError(503));
    runDetached(panel()->leaveRoom(), QStringLiteral("leave"));
    QDialog* question = dialogNamed(QStringLiteral("room-info-leave-dialog"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(messageOf(question), QStringLiteral("'기획팀' 대화방에서 나가시겠습니까?"));
    answer(question, true);
    ASSERT_TRUE(waitFor([&] { return !snacks.isEmpty(); }));
    EXPECT_EQ(snacks, QStringList{QStringLiteral("서버 오류가 발생했습니다")});
    // The change of place belongs to success only. After the 503 the user stays in the room, and
    // the room stays in the list.
    EXPECT_EQ(router->location(), QStringLiteral("/room"));
    EXPECT_NE(cached(), nullptr);
}

TEST_F(RoomInfoFlowTest, AQuestionConfirmedAfterThePanelClosedSendsNothing) {
    start();
    const QString room = QStringLiteral("/api/rooms/") + kRoom;
    struct Case {
        const char* name;
        // These lambdas are not coroutines themselves. They just return the task of the panel's
        // method, so nothing captured has to live on while the dialog is open.
        std::function<QCoro::Task<void>(RoomInfoPanel&)> run;
        QString dialog;
        QByteArray method;
        QString path;
    };
    // A copy taken up front, as the cases delete the panel and open it again.
    const UserRow target = member(QStringLiteral("u003"));
    const std::vector<Case> cases{
        {"remove", [target](RoomInfoPanel& p) { return p.removeMember(target); }, QStringLiteral("remove-member-dialog"), "DELETE",
         room + QStringLiteral("/members/u003")},
        {"hand over", [target](RoomInfoPanel& p) { return p.handOverOwnership(target); }, QStringLiteral("hand-over-dialog"), "POST",
         room + QStringLiteral("/owner")},
        {"leave", [](RoomInfoPanel& p) { return p.leaveRoom(); }, QStringLiteral("room-info-leave-dialog"), "DELETE",
         room + QStringLiteral("/members/") + kMe},
        {"rename", [](RoomInfoPanel& p) { return p.renameRoom(); }, QStringLiteral("rename-room-dialog"), "PATCH", room},
    };
    for (const Case& c : cases) {
        // The previous case deleted the panel inside its page. Going to another place and back
        // makes the router build the page again.
        if (!panel()) router->go(QStringLiteral("/groups")), router->go(QStringLiteral("/room"));
        ASSERT_TRUE(waitFor([&] { return panel() != nullptr; })) << c.name;
        runDetached(c.run(*panel()), QStringLiteral("question"));
        QDialog* question = dialogNamed(c.dialog);
        ASSERT_NE(question, nullptr) << c.name;
        // A name that differs from the current one, so that a rename that got through would also
        // show in the server's name at the end.
        if (auto* rename = qobject_cast<RenameRoomDialog*>(question)) rename->field()->setText(QStringLiteral("닫힌 뒤"));
        // Deleted while its question is still open. The dialog has to survive this, and the
        // waiting coroutine has to notice on resuming that its panel is gone.
        delete panel();
        answer(question, true);
        test::pump(100ms);
        EXPECT_EQ(requests(c.method, c.path), 0) << c.name;
        // Matters most for leaving, which would otherwise move the user to "/groups" from a panel
        // that no longer exists.
        EXPECT_EQ(router->location(), QStringLiteral("/room")) << c.name;
    }
    EXPECT_TRUE(server.chat().room(kRoom)->members.contains(QStringLiteral("u003")));
    EXPECT_EQ(server.chat().room(kRoom)->name, QStringLiteral("기획팀"));
    EXPECT_TRUE(snacks.isEmpty());
}

// Without a host flow the invite row opens the people picker for the panel's own room.
TEST_F(RoomInfoFlowTest, TheInviteRowOpensThePickerForTheRoom) {
    start();
    auto* row = panel()->findChild<QAbstractButton*>(QStringLiteral("room-invite"));
    ASSERT_NE(row, nullptr);
    row->click();
    auto picker = [] {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("people-picker") && w->isVisible()) return w;
        // The cast gives both returns the type QWidget*, which the deduced return type of the
        // lambda requires.
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_TRUE(waitFor([&] { return picker() != nullptr; }));
}

// A member with a photo shows it in both lists once its bytes have arrived; one without keeps
// the initials.
TEST_F(RoomInfoFlowTest, MembersShowTheirPhotosOnceTheyArrive) {
    start();
    ParticipantsPanel popover(container.get(), *cached(), kMe, {}, {});
    for (ParticipantsModel* model : {panel()->members(), popover.model()}) {
        // Asking for the photo is what starts its loading, so the waits below both trigger the
        // fetch and poll for its result.
        auto photoOf = [model](const QString& id) {
            return model->index(model->rowOfKey(QStringLiteral("participant-") + id)).data(ParticipantsModel::photoRole).value<QImage>();
        };
        ASSERT_TRUE(waitFor([&] { return !photoOf(QStringLiteral("u002")).isNull(); }));
        EXPECT_LE(photoOf(QStringLiteral("u002")).width(), 96);
        EXPECT_TRUE(photoOf(kMe).isNull());
    }
    // Only the photos of rows that are shown are fetched.
    ParticipantsModel model;
    model.setContainer(container.get());
    std::vector<ParticipantLine> lines;
    for (const char* id : {"u006", "u007"}) {
        ParticipantLine l;
        l.id = QString::fromLatin1(id);
        l.photoAddress = QStringLiteral("/api/users/%1/photo").arg(l.id);
        lines.push_back(l);
    }
    model.setLines(lines);
    test::pump(50ms);
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/users/u006/photo")), 0);
    // Asks row 0 until its image is there. Row 1 is never asked, so the photo of u007 must not be
    // requested, even though its address is known.
    ASSERT_TRUE(waitFor([&] { return !model.index(0).data(ParticipantsModel::photoRole).value<QImage>().isNull(); }));
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/users/u007/photo")), 0);
}

TEST_F(RoomInfoFlowTest, ThePanelEmptiesWhenTheRoomLeavesTheList) {
    start();
    // Leaves through the service and not through the panel, so the panel can learn of it only from
    // the room list.
    runDetached(RoomService(session()).leaveRoom(kRoom), QStringLiteral("leave"));
    ASSERT_TRUE(waitFor([&] { return cached() == nullptr; }));
    ASSERT_TRUE(waitFor([&] { return panel() == nullptr; }));
    // The slot stays in the page; just the panel inside it is removed.
    EXPECT_NE(window->findChild<RoomInfoSlot*>(), nullptr);
}

TEST_F(RoomInfoFlowTest, TheTextSizeRowOpensTheSheetWhoseSliderStoresTheSize) {
    start();
    auto* row = panel()->findChild<QAbstractButton*>(QStringLiteral("room-text-size"));
    ASSERT_NE(row, nullptr);
    row->click();
    ChatTextSizeSheet* sizes = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sizes = window->findChild<ChatTextSizeSheet*>()) != nullptr; }));
    auto* title = sizes->findChild<TextBlock*>(QStringLiteral("chat-text-size-sheet"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("대화 글자 크기"));
    // The slider's position stands for a step of the text scale, and 3 is TextScale::larger.
    // Moving it is enough to store the size; there is no button to confirm.
    sizes->control()->slider()->setValue(3);
    test::viewTurn();
    EXPECT_EQ(container->read(chatTextSizeProvider), TextScale::larger);
}
