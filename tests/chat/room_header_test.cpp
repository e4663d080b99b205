/*
 * Checks the bar at the top of a chat room, together with the plain functions that decide its
 * compact form, its menu entries, the partner of a direct room and the place of the side panel.
 * The fixture hands a room, the fixed own id and a set of callbacks to one header in a shown
 * window, lets events run, and the tests then look children up by object name. Which callbacks are
 * set decides which buttons and menu entries exist, so many cases differ just in the fields filled
 * or cleared in the action struct. Presence comes from an overridden provider, and rooms are built
 * in memory.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QListView>
#include <QTest>
#include <cmath>

#include "chat/message_list_controls.h"
#include "chat/participants_panel.h"
#include "chat/presence.h"
#include "chat/room_header.h"
#include "ui/avatar.h"
#include "chat/room_list_row.h"
#include "chat/room_side_panel.h"
#include "core/state_container.h"
#include "ui/anchored_popover.h"
#include "support/coro_test.h"
#include "support/cached_rooms.h"
#include "ui/motion.h"
#include "ui/rows.h"
#include "ui/text_block.h"

using namespace kesto;
using test::cachedUser;

namespace {

const QString kMe = QStringLiteral("u001");

// Only a group gets a name; a direct room leaves it unset. The id is the same for each room built
// here, so two rooms given to the header in one test read as two states of one room.
RoomWithMembers room(const QString& type, std::vector<UserRow> members, bool muted = false,
                     std::optional<QString> department = std::nullopt) {
    RoomWithMembers r;
    r.room.id = QStringLiteral("r-1");
    r.room.type = type;
    if (type == QLatin1String("group")) r.room.name = QStringLiteral("기획팀");
    r.room.muted = muted;
    r.room.departmentId = department;
    r.members = std::move(members);
    return r;
}

// Pop out and dock are left unset, so a test that wants either adds it itself. Back is set only on
// request.
RoomHeaderActions allActions(bool back = false) {
    RoomHeaderActions a;
    auto nothing = [] {};
    if (back) a.onBack = nothing;
    // The callbacks do nothing, but they are not empty, and that is what makes their buttons and
    // entries appear. Clearing one with nullptr takes its entry away again.
    a.onSearch = a.onRoomInfo = a.onFiles = a.onInvite = a.onLeave = nothing;
    return a;
}

std::vector<QString> keysOf(const std::vector<ContentMenuEntry>& entries) {
    std::vector<QString> keys;
    for (const auto& e : entries) keys.push_back(e.key);
    return keys;
}

std::vector<QString> keys(std::initializer_list<const char*> list) {
    std::vector<QString> out;
    for (const char* k : list) out.push_back(QString::fromLatin1(k));
    return out;
}

class RoomHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The override is global and would outlive this test, so TearDown clears it with nullopt.
        setReducedMotionOverride(true);
        window.resize(900, 600);
        header = new RoomHeader(container, &window);
        // No layout manages the header, so its width is whatever a test sets. Tests can narrow it
        // to 359 while the window stays 900 wide.
        header->setGeometry(0, 0, 900, kRoomHeaderHeight);
        window.show();
    }
    void TearDown() override { setReducedMotionOverride(std::nullopt); }
    // Can be called repeatedly on the same header, which is how tests check an update. The pump
    // lets queued work finish, so the caller can check right after it returns.
    void set(const RoomWithMembers& r, RoomHeaderActions a = allActions(), bool phone = false) {
        header->setRoom(r, kMe, phone, std::move(a));
        test::pump();
    }
    QWidget* child(const char* key) const { return header->findChild<QWidget*>(QString::fromLatin1(key)); }

    // Declared before the window on purpose: members are destroyed in reverse order, so the window
    // deletes its child header while the container the header was built with still exists.
    Container container{{presenceMapProvider.overrideWith([](Ref&) { return std::make_shared<PresenceMapNotifier>(); })}};
    QWidget window;
    RoomHeader* header = nullptr;
};

}  // namespace

TEST(RoomHeaderRulesTest, CompactBelow360OrWithBackOrOnPhones) {
    struct Case {
        bool back, phone;
        double width;
        bool compact;
    };
    // 360 itself is wide. 359.9 is compact, so the width must not be rounded up to 360 before the
    // comparison. NaN counts as wide: `width < 360` is false for NaN, while the seemingly equal
    // `!(width >= 360)` would be true and break this case. Back or phone alone makes even 900
    // compact.
    const Case cases[] = {
        {false, false, 900, false}, {false, false, 360, false}, {false, false, 359, true},   {false, false, 359.9, true},
        {true, false, 900, true},   {false, true, 900, true},   {false, false, NAN, false}, {false, false, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isRoomHeaderCompact(c.back, c.phone, c.width), c.compact) << c.back << c.phone << c.width;
}

TEST(RoomHeaderRulesTest, MenusInOrderWideAndCompact) {
    RoomHeaderActions a = allActions();
    a.onPopOut = [] {};
    // The wide menu leaves out pop out, search and info although their callbacks are set, because
    // the wide bar has buttons for them. The compact menu takes all three in.
    EXPECT_EQ(keysOf(roomHeaderMenuEntries(a, false)), keys({"room-header-invite", "room-header-files", "room-header-leave"}));
    EXPECT_EQ(keysOf(roomHeaderMenuEntries(a, true)), keys({"room-header-invite", "room-pop-out", "room-header-search",
                                                           "room-header-files", "room-header-info", "room-header-leave"}));
    // A department room: neither invite nor leave.
    a.onInvite = a.onLeave = nullptr;
    a.onPopOut = nullptr;
    EXPECT_EQ(keysOf(roomHeaderMenuEntries(a, false)), keys({"room-header-files"}));
    EXPECT_EQ(keysOf(roomHeaderMenuEntries(a, true)), keys({"room-header-search", "room-header-files", "room-header-info"}));
    // Without pop out the compact menu is invite 0, search 1, files 2, info 3, leave 4, so the
    // indexes 2 and 3 below are files and info. Setting onPopOut in allActions would shift them by
    // one.
    const auto compact = roomHeaderMenuEntries(allActions(), true);
    EXPECT_EQ(compact[2].label, QStringLiteral("파일"));
    EXPECT_EQ(compact[3].label, QStringLiteral("대화방 정보"));
    EXPECT_TRUE(compact.back().destructive);
}

// Other members are taken in stored order, so u2 wins over u3. With only me in the room there is
// no partner, and a group has none even when it holds exactly one other person.
TEST(RoomHeaderRulesTest, ThePartnerIsTheFirstOtherMemberOfADirectRoom) {
    EXPECT_FALSE(roomPartner(room(QStringLiteral("direct"), {cachedUser(kMe, QStringLiteral("나"))}), kMe));
    const auto p = roomPartner(room(QStringLiteral("direct"), {cachedUser(kMe, QStringLiteral("나")), cachedUser(QStringLiteral("u2"), QStringLiteral("둘")),
                                                               cachedUser(QStringLiteral("u3"), QStringLiteral("셋"))}),
                               kMe);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id, QStringLiteral("u2"));
    EXPECT_FALSE(roomPartner(room(QStringLiteral("group"), {cachedUser(kMe, QStringLiteral("나")), cachedUser(QStringLiteral("u2"), QStringLiteral("둘"))}), kMe));
}

TEST_F(RoomHeaderTest, DirectRoomsShowThePartnersLivePresence) {
    // Only me: no line.
    set(room(QStringLiteral("direct"), {cachedUser(kMe, QStringLiteral("나"))}));
    EXPECT_EQ(header->partnerPresence(), QString());
    EXPECT_TRUE(header->participantsChip()->isHidden());

    set(room(QStringLiteral("direct"), {cachedUser(kMe, QStringLiteral("나")), cachedUser(QStringLiteral("u2"), QStringLiteral("이서연"), QStringLiteral("busy"))}));
    // Nothing has been put in the live map for u2 yet, so this text comes from the presence stored
    // in the member row. From the first put on, the live value takes over.
    EXPECT_EQ(header->partnerPresence(), QStringLiteral("다른 용무 중"));
    auto& map = container.read(presenceMapProvider.notifier());
    // "dnd" is not a value the header knows, and it falls back to the offline text rather than
    // showing the raw value or nothing.
    const std::pair<const char*, const char*> live[] = {{"online", "온라인"}, {"away", "자리 비움"}, {"dnd", "오프라인"}, {"offline", "오프라인"}};
    for (const auto& [value, text] : live) {
        map.put(QStringLiteral("u2"), QString::fromLatin1(value));
        // The header follows the map by itself: there is no new setRoom between the put and the
        // check, just a turn for the change to reach the view.
        test::viewTurn();
        EXPECT_EQ(header->partnerPresence(), QString::fromUtf8(text)) << value;
    }
    EXPECT_EQ(child("room-partner-presence")->isHidden(), false);
}

TEST_F(RoomHeaderTest, GroupRoomsShowTheParticipantsChip) {
    std::vector<UserRow> twelve;
    // The first member is me and the rest get the ids u11 to u21, so all twelve are distinct. The
    // chip counts me too: 12, not 11.
    for (int i = 0; i < 12; ++i) twelve.push_back(cachedUser(i == 0 ? kMe : QStringLiteral("u%1").arg(i + 10), QStringLiteral("사람%1").arg(i)));
    set(room(QStringLiteral("group"), twelve));
    // The pointer is used again after the room has changed to one without members, so the chip
    // must be hidden and not deleted.
    ParticipantsChip* chip = header->participantsChip();
    EXPECT_FALSE(chip->isHidden());
    EXPECT_EQ(chip->objectName(), QStringLiteral("room-participants"));
    EXPECT_EQ(chip->text(), QStringLiteral("참여 12"));
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("참여자 12명 보기"));
    EXPECT_EQ(header->partnerPresence(), QString());
    // A group without members: neither chip nor presence.
    set(room(QStringLiteral("group"), {}));
    EXPECT_TRUE(chip->isHidden());
    EXPECT_EQ(header->partnerPresence(), QString());
}

// The room list's avatar: a group's tile (a department room's too), a direct room's partner,
// never with presence.
TEST_F(RoomHeaderTest, TheAvatarIsTheGroupTileOrThePartner) {
    // The partner is stored as online so that the check for no presence means something: an avatar
    // that took over the stored value would fail it.
    const UserRow partner = cachedUser(QStringLiteral("u002"), QStringLiteral("이서연"), QStringLiteral("online"));
    RoomWithMembers dept = room(QStringLiteral("group"), {cachedUser(kMe, QStringLiteral("나")), partner}, false, QStringLiteral("d-dev"));
    dept.room.name = QStringLiteral("개발팀");
    struct Case {
        const char* name;
        RoomWithMembers room;
        // Exactly one of the two expectations is filled in each case, and the emptiness of this
        // one picks the branch in the loop.
        QString tile;     // the tile's initials, or empty for a person
        QString person;   // the person's name
    };
    const std::vector<Case> cases{
        {"group", room(QStringLiteral("group"), {cachedUser(kMe, QStringLiteral("나")), partner}), QStringLiteral("기"), {}},
        {"department", dept, QStringLiteral("개"), {}},
        {"direct", room(QStringLiteral("direct"), {cachedUser(kMe, QStringLiteral("나")), partner}), {}, QStringLiteral("이서연")},
    };
    for (const Case& c : cases) {
        set(c.room);
        QWidget* avatar = child("room-header-avatar");
        ASSERT_NE(avatar, nullptr) << c.name;
        // All cases run on one header, so an avatar left over from the previous room would make
        // this 2.
        EXPECT_EQ(header->findChildren<QWidget*>(QStringLiteral("room-header-avatar")).size(), 1) << c.name;
        EXPECT_EQ(avatar->size(), QSize(36, 36)) << c.name;
        auto* tile = avatar->findChild<GroupRoomTile*>();
        auto* face = avatar->findChild<PersonAvatar*>();
        if (!c.tile.isEmpty()) {
            ASSERT_NE(tile, nullptr) << c.name;
            EXPECT_EQ(tile->initials(), c.tile) << c.name;
            EXPECT_EQ(face, nullptr) << c.name;
        } else {
            ASSERT_NE(face, nullptr) << c.name;
            EXPECT_EQ(face->options().name, c.person) << c.name;
            EXPECT_FALSE(face->options().presence) << c.name;
        }
    }
}

TEST_F(RoomHeaderTest, TheMutedMarkAndThePlainTitle) {
    RoomWithMembers r = room(QStringLiteral("group"), {cachedUser(kMe, QStringLiteral("나"))}, true);
    r.room.name = QStringLiteral("<b>기획</b>팀");
    set(r);
    // Kept across both rooms: unmuting has to hide this widget, not delete it, or the last check
    // would read a dangling pointer.
    QWidget* muted = child("room-header-muted");
    ASSERT_NE(muted, nullptr);
    EXPECT_FALSE(muted->isHidden());
    EXPECT_EQ(muted->accessibleName(), QStringLiteral("알림 끔"));
    // The name is shown as it is, never as markup.
    EXPECT_EQ(header->findChild<TextBlock*>(QStringLiteral("room-header-title"))->text(), QStringLiteral("<b>기획</b>팀"));
    r.room.muted = false;
    set(r);
    EXPECT_TRUE(muted->isHidden());
}

TEST_F(RoomHeaderTest, ActionsByPlaceAndWidth) {
    const RoomWithMembers r = room(QStringLiteral("group"), {cachedUser(kMe, QStringLiteral("나"))});
    // Main window, wide, with pop-out windows.
    RoomHeaderActions a = allActions();
    a.onPopOut = [] {};
    set(r, a);
    EXPECT_FALSE(header->compact());
    // At 900 the bar carries search and info itself. Invite, files and leave have no button of
    // their own and are reached through room-more.
    EXPECT_EQ(header->barActionKeys(), keys({"room-search-button", "room-pop-out", "room-info-button", "room-more"}));
    EXPECT_TRUE(child("room-back")->isHidden());
    // A pop-out window: dock instead of pop out, no back.
    a = allActions();
    a.onDock = [] {};
    set(r, a);
    EXPECT_EQ(header->barActionKeys(), keys({"room-search-button", "room-dock", "room-info-button", "room-more"}));
    // Narrowed below 360 on a wide window: compact.
    header->resize(359, kRoomHeaderHeight);
    test::pump();
    EXPECT_TRUE(header->compact());
    // Compact moves search and info off the bar, but dock stays on it, unlike pop out, which the
    // compact menu lists.
    EXPECT_EQ(header->barActionKeys(), keys({"room-dock", "room-more"}));
    // Exactly 360 switches back to wide, and a resize alone is enough: the header works out its
    // form again without another setRoom.
    header->resize(360, kRoomHeaderHeight);
    test::pump();
    EXPECT_FALSE(header->compact());
    // The phone width with back.
    header->resize(900, kRoomHeaderHeight);
    set(r, allActions(true), true);
    // The header is 900 wide again here, so the compact form comes from the phone flag and the
    // back callback and not from the width.
    EXPECT_TRUE(header->compact());
    EXPECT_FALSE(child("room-back")->isHidden());
    EXPECT_EQ(header->barActionKeys(), keys({"room-more"}));
}

TEST_F(RoomHeaderTest, TheMenuRunsTheLatestActionsAndTheCompactOneHasNoDivider) {
    const RoomWithMembers r = room(QStringLiteral("group"), {cachedUser(kMe, QStringLiteral("나"))});
    int files = 0, leaves = 0;
    RoomHeaderActions a = allActions();
    a.onFiles = [&] { ++files; };
    a.onLeave = [&] { ++leaves; };
    set(r, a);
    header->menuButton()->click();
    test::pump();
    ContentMenu* menu = header->menuButton()->openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->property("kestoMenuRowHeight").toInt(), 48);
    int separators = 0;
    // isSeparator gives a bool, which adds 0 or 1 to the sum.
    for (QAction* action : menu->actions()) separators += action->isSeparator();
    EXPECT_EQ(separators, 1);
    menu->entryAction(QStringLiteral("room-header-files"))->trigger();
    EXPECT_EQ(files, 1);
    menu->close();
    // Given again (a rebuild of the view): the menu calls the new callback.
    int files2 = 0;
    // The header received its own copy of the actions, so changing the struct here has no effect
    // until it is set again. Afterwards files must stay at 1 while files2 rises, which shows that
    // the old callback is no longer reached.
    a.onFiles = [&] { ++files2; };
    set(r, a);
    header->menuButton()->click();
    test::pump();
    header->menuButton()->openMenu()->entryAction(QStringLiteral("room-header-files"))->trigger();
    EXPECT_EQ(files, 1);
    EXPECT_EQ(files2, 1);
    header->menuButton()->openMenu()->close();

    header->resize(300, kRoomHeaderHeight);
    test::pump();
    header->menuButton()->click();
    test::pump();
    menu = header->menuButton()->openMenu();
    ASSERT_NE(menu, nullptr);
    separators = 0;
    for (QAction* action : menu->actions()) separators += action->isSeparator();
    EXPECT_EQ(separators, 0);
    // The resize to 300 kept the callbacks of the last set, so leave in the compact menu still
    // counts here.
    menu->entryAction(QStringLiteral("room-header-leave"))->trigger();
    EXPECT_EQ(leaves, 1);
    menu->close();
}

TEST_F(RoomHeaderTest, AParticipantFirstClosesThePopoverThenOpensThePersonCard) {
    const RoomWithMembers r = room(QStringLiteral("group"), {cachedUser(kMe, QStringLiteral("나")), cachedUser(QStringLiteral("u2"), QStringLiteral("이서연"))});
    int invites = 0;
    RoomHeaderActions a = allActions();
    a.onInvite = [&] { ++invites; };
    set(r, a);
    header->participantsChip()->click();
    test::pump();
    PopoverBarrier* popover = topPopover(&window);
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->card()->objectName(), QStringLiteral("participants-popover"));
    EXPECT_EQ(popover->accessibleName(), QStringLiteral("참여자 목록 닫기"));
    EXPECT_EQ(popover->card()->width(), 280);
    auto* panel = popover->findChild<ParticipantsPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->model()->rowCount(), 2);
    // Row 1 is the other member, as the list puts me at row 0.
    const QModelIndex second = panel->model()->index(1, 0);
    EXPECT_EQ(second.data().toString(), QStringLiteral("이서연"));
    // The rows are painted by the view and are not widgets of their own, so the click goes to the
    // viewport at the centre of the row's rectangle.
    QTest::mouseClick(panel->view()->viewport(), Qt::LeftButton, {}, panel->view()->visualRect(second).center());
    test::pump();
    // Objects given to deleteLater can survive an ordinary pump. Sending their deletion now makes
    // sure that the next topPopover call cannot find the list that is closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PopoverBarrier* card = topPopover(&window);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->card()->objectName(), QStringLiteral("person-card"));
    // Picking a person closes the popover with a result too, and that result must not be taken for
    // an invitation.
    EXPECT_EQ(invites, 0);
    card->close(std::nullopt);
    test::pump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The invite row closes the popover and then invites; the barrier runs nothing.
    header->participantsChip()->click();
    test::pump();
    popover = topPopover(&window);
    ASSERT_NE(popover, nullptr);
    MenuRow* invite = popover->findChild<ParticipantsPanel*>()->inviteRow();
    ASSERT_NE(invite, nullptr);
    QTest::mouseClick(invite, Qt::LeftButton, {}, invite->rect().center());
    test::pump();
    EXPECT_EQ(invites, 1);
    header->participantsChip()->click();
    test::pump();
    // Closing with nullopt means nothing was chosen, so the count stays at the 1 from the click on
    // the invite row.
    topPopover(&window)->close(std::nullopt);
    test::pump();
    EXPECT_EQ(invites, 1);
}

TEST(RoomSideLayoutTest, BesideFrom720OverBelowAndNeverOnPhones) {
    // 720 and wider: beside, with the gap.
    RoomSideLayout wide = roomSideLayout({720, 500}, true, false);
    EXPECT_FALSE(wide.narrow);
    // The panel takes 300 and the gap 12, so the chat gets 720 - 300 - 12 = 408 and the panel
    // starts at 408 + 12 = 420. The three widths must add up to the whole.
    EXPECT_EQ(wide.chat, QRect(0, 0, 408, 500));
    EXPECT_EQ(wide.gap, QRect(408, 0, 12, 500));
    EXPECT_EQ(wide.side, QRect(420, 0, 300, 500));
    EXPECT_FALSE(wide.scrim);
    // 719: over the messages from 56 down, behind a scrim.
    RoomSideLayout narrow = roomSideLayout({719, 500}, true, false);
    EXPECT_TRUE(narrow.narrow);
    EXPECT_EQ(narrow.chat, QRect(0, 0, 719, 500));
    EXPECT_EQ(narrow.scrim, QRect(0, 56, 719, 444));
    // The panel keeps its 300 and sits at the right edge: 719 - 300 = 419. The top 56 stay free,
    // which leaves 500 - 56 = 444 in height. The chat keeps its full width beneath it. At a width
    // of 250 the panel shrinks to 250 and starts at 0 instead of going negative.
    EXPECT_EQ(narrow.side, QRect(419, 56, 300, 444));
    EXPECT_FALSE(narrow.gap);
    // Narrower than the panel: the whole width.
    EXPECT_EQ(roomSideLayout({250, 500}, true, false).side, QRect(0, 56, 250, 444));
    // Phones and rooms without a panel: only the chat.
    for (const RoomSideLayout& l : {roomSideLayout({400, 700}, true, true), roomSideLayout({1000, 700}, false, false)}) {
        // The first layout is a phone that does ask for a panel, the second a wide window that
        // does not. Either condition alone leaves all three parts unset.
        EXPECT_FALSE(l.side);
        EXPECT_FALSE(l.scrim);
        EXPECT_FALSE(l.gap);
    }
}

TEST(ChatTopBlockTest, ThePartnersCardStandsAboveTheSecureNote) {
    UserRow partner = cachedUser(QStringLiteral("u2"), QStringLiteral("이서연"));
    partner.departmentName = QStringLiteral("인사팀");
    // A position of blanks counts as missing. The details then use the title and give "인사팀 · 팀장",
    // without an empty part between the separators.
    partner.position = QStringLiteral(" ");
    partner.title = QStringLiteral("팀장");
    ChatTopBlock direct(partner);
    EXPECT_EQ(direct.objectName(), QStringLiteral("chat-top"));
    EXPECT_EQ(direct.partnerName(), QStringLiteral("이서연"));
    EXPECT_EQ(direct.partnerDetails(), QStringLiteral("인사팀 · 팀장"));
    ASSERT_NE(direct.findChild<SecureNote*>(QStringLiteral("secure-note")), nullptr);
    // A group passes no partner: the card is not created at all, while the note is still there.
    ChatTopBlock group(std::nullopt);
    EXPECT_EQ(group.partnerName(), QString());
    EXPECT_EQ(group.findChild<QWidget*>(QStringLiteral("chat-top-partner")), nullptr);
    EXPECT_NE(group.findChild<SecureNote*>(QStringLiteral("secure-note")), nullptr);
}
