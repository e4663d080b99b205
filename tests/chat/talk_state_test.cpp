// The chat list's rules: tabs by width, chips and their choice, the stored sort and unread-only
// flag, the effective settings per tab, the room search and sortAndFilterRooms.

#include <gtest/gtest.h>

#include "chat/talk_state.h"
#include "people/people_search.h"
#include "settings_model/user_prefs.h"
#include "store/session_fixture.h"
#include "support/cached_rooms.h"

namespace kesto::test {
namespace {

// Builds a room whose title is its own id, so a search for a letter of the id finds it. The count
// and the pin are written straight into the cached row, with no messages behind them.
RoomWithMembers room(const char* id, std::int64_t unread = 0, bool pinned = false, const char* type = "group") {
    RoomWithMembers r = cachedRoom(QString::fromLatin1(id), QString::fromLatin1(type), QString::fromLatin1(id));
    r.room.unreadCount = unread;
    r.room.pinned = pinned;
    return r;
}

// Reduces a list to its ids in order, so one comparison checks both which rooms are left and how
// they are sorted.
QStringList idsOf(const RoomList& rooms) {
    QStringList ids;
    for (const RoomWithMembers& r : rooms) ids << r.room.id;
    return ids;
}

// Empty parts are skipped, so an empty text gives an empty list and not a list holding one empty
// id.
QStringList split(const char* ids) { return QString::fromLatin1(ids).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

TEST(TalkTabsTest, PhoneWidthAloneOffersPersonalAndAMissingTabFallsBack) {
    EXPECT_EQ(talkTabsFor(true), (std::vector<TalkTab>{TalkTab::chats, TalkTab::meeting, TalkTab::personal}));
    EXPECT_EQ(talkTabsFor(false), (std::vector<TalkTab>{TalkTab::chats, TalkTab::meeting}));
    // A tab chosen at phone width may no longer be offered once the window is wide. Personal then
    // falls back to chats, while meeting, offered at both widths, is kept.
    EXPECT_EQ(offeredTalkTab(TalkTab::personal, talkTabsFor(false)), TalkTab::chats);
    EXPECT_EQ(offeredTalkTab(TalkTab::personal, talkTabsFor(true)), TalkTab::personal);
    EXPECT_EQ(offeredTalkTab(TalkTab::meeting, talkTabsFor(false)), TalkTab::meeting);
}

// The selected chip comes from the tab and the flag together. On chats the flag decides between
// all and unread; on the other tabs the tab alone decides, so meeting with the flag set still
// selects meeting. Sorting is enabled on chats only.
TEST(TalkChipBarTest, ChipsKeysAndSelectionAsATable) {
    const std::vector<TalkChip> desktop{TalkChip::all, TalkChip::unread, TalkChip::meeting};
    const std::vector<TalkChip> phone{TalkChip::all, TalkChip::unread, TalkChip::meeting, TalkChip::favorites};
    const struct {
        bool phone;
        TalkTab tab;
        bool unreadOnly;
        TalkChip selected;
        bool sortEnabled;
    } cases[] = {
        {false, TalkTab::chats, false, TalkChip::all, true},      {false, TalkTab::chats, true, TalkChip::unread, true},
        {false, TalkTab::meeting, true, TalkChip::meeting, false}, {true, TalkTab::personal, false, TalkChip::favorites, false},
        {true, TalkTab::meeting, false, TalkChip::meeting, false},
    };
    for (const auto& c : cases) {
        // The sort passed in is unread for each row, and it must come back unchanged even where
        // sorting is disabled, so the bar does not lose the stored choice.
        const TalkChipBar bar = buildTalkChipBar(talkTabsFor(c.phone), c.tab, c.unreadOnly, TalkSort::unread);
        EXPECT_EQ(bar.chips, c.phone ? phone : desktop);
        EXPECT_EQ(bar.selected, c.selected) << talkTabLabel(c.tab).toStdString();
        EXPECT_EQ(bar.sortEnabled, c.sortEnabled);
        EXPECT_EQ(bar.sort, TalkSort::unread);
    }
    // Three keys are built from tab names. Unread has a key of its own because it is a filter on
    // the chats tab and not a tab.
    const std::pair<TalkChip, const char*> keys[] = {{TalkChip::all, "seg-TalkTab.chats"},
                                                     {TalkChip::unread, "talk-unread-only"},
                                                     {TalkChip::meeting, "seg-TalkTab.meeting"},
                                                     {TalkChip::favorites, "seg-TalkTab.personal"}};
    for (const auto& [chip, key] : keys) EXPECT_EQ(talkChipKey(chip), QString::fromLatin1(key));
    EXPECT_EQ(talkChipLabel(TalkChip::unread), QStringLiteral("안읽음"));
    EXPECT_EQ(talkSortLabel(TalkSort::recent), QStringLiteral("최신 메시지 순"));
    EXPECT_EQ(talkSortLabel(TalkSort::unread), QStringLiteral("안 읽은 메시지 순"));
}

// Each row gives the chip tapped, the chip selected before it and the flag at that time, then the
// tab and flag that must follow. The earlier chip matters for unread: tapped from meeting it turns
// the filter on, tapped while selected it turns it off.
TEST(TalkChipChoiceTest, AsATable) {
    const struct {
        TalkChip chosen, before;
        bool unreadOnly;
        TalkChipChoice want;
    } cases[] = {
        {TalkChip::unread, TalkChip::all, false, {TalkTab::chats, true}},
        {TalkChip::unread, TalkChip::unread, true, {TalkTab::chats, false}},  // the selected 안읽음 again: off
        {TalkChip::unread, TalkChip::meeting, false, {TalkTab::chats, true}},
        {TalkChip::all, TalkChip::unread, true, {TalkTab::chats, false}},
        {TalkChip::all, TalkChip::all, false, {TalkTab::chats, false}},
        {TalkChip::meeting, TalkChip::unread, true, {TalkTab::meeting, true}},  // the flag stays stored
        {TalkChip::favorites, TalkChip::all, false, {TalkTab::personal, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(talkChipChoice(c.chosen, c.before, c.unreadOnly), c.want)
            << talkChipLabel(c.chosen).toStdString() << " after " << talkChipLabel(c.before).toStdString();
}

// Stored values are matched strictly. Only the JSON boolean true sets the flag, so 1 and the text
// "true" do not. Only the exact text "unread" sets the sort; another case, a trailing space, null
// or a number all give recent.
TEST(TalkStoredSettingsTest, OnlyTrueAndTheTextUnreadCount) {
    const std::pair<Json, bool> flags[] = {{true, true},  {false, false}, {nullptr, false}, {"true", false},
                                           {1, false},    {Json::array({true}), false},     {Json::object(), false}};
    for (const auto& [stored, want] : flags) EXPECT_EQ(talkUnreadOnlyFrom(stored), want) << stored.dump();
    const std::pair<Json, TalkSort> sorts[] = {{"unread", TalkSort::unread}, {"recent", TalkSort::recent},
                                               {"Unread", TalkSort::recent}, {"unread ", TalkSort::recent},
                                               {nullptr, TalkSort::recent},  {1, TalkSort::recent}};
    for (const auto& [stored, want] : sorts) EXPECT_EQ(talkSortFrom(stored), want) << stored.dump();
}

// The stored sort and flag reach the list on the chats tab alone. Meeting replaces them with
// recent and false but keeps the query, and personal drops the query as well.
TEST(TalkEffectiveSettingsTest, StoredValuesOnlyOnChatsAndNoSearchOnPersonal) {
    const QString q = QStringLiteral("김");
    EXPECT_EQ(effectiveTalkSettings(TalkTab::chats, TalkSort::unread, true, q), (TalkListSettings{TalkSort::unread, true, q}));
    EXPECT_EQ(effectiveTalkSettings(TalkTab::meeting, TalkSort::unread, true, q), (TalkListSettings{TalkSort::recent, false, q}));
    EXPECT_EQ(effectiveTalkSettings(TalkTab::personal, TalkSort::unread, true, q), (TalkListSettings{TalkSort::recent, false, {}}));
}

// In the unread order the counts 7, 3, 3, 0, 0 put e first, then b before d and a before c as in
// the source. With the filter on and room a open, c is dropped for its zero count, while a stays
// in its sorted place at the end.
TEST(SortAndFilterRoomsTest, AsATable) {
    // Source order as the store gives it: pinned first, then by activity.
    const RoomList source{room("p1", 1, true), room("p2", 9, true), room("a", 0), room("b", 3),
                          room("c", 0),        room("d", 3),        room("e", 7)};
    const struct {
        TalkSort sort;
        bool unreadOnly;
        std::optional<QString> open;
        const char* want;
    } cases[] = {
        {TalkSort::recent, false, std::nullopt, "p1 p2 a b c d e"},
        {TalkSort::recent, true, std::nullopt, "p1 p2 b d e"},
        {TalkSort::recent, true, QStringLiteral("c"), "p1 p2 b c d e"},  // the room being read stays
        {TalkSort::recent, true, QStringLiteral("gone"), "p1 p2 b d e"},
        // Pinned rooms keep their order whatever their counts; equal counts keep the source order.
        {TalkSort::unread, false, std::nullopt, "p1 p2 e b d a c"},
        {TalkSort::unread, true, QStringLiteral("a"), "p1 p2 e b d a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(sortAndFilterRooms(source, c.open, c.sort, c.unreadOnly)), split(c.want)) << c.want;
    // No rooms with both the filter and the sort in force gives an empty list.
    EXPECT_TRUE(sortAndFilterRooms({}, std::nullopt, TalkSort::unread, true).empty());
}

// The query is trimmed at its ends and compared without case, and a blank one matches every room.
// Spaces inside a title still count: "design팀" does not match "Design 팀". The signed-in user's own
// name counts as a member name too, which is why "민준" finds the group.
TEST(RoomMatchesQueryTest, TitleOrAMemberNameIgnoringCaseAndSpace) {
    UserRow me{QStringLiteral("u1"), {}, QStringLiteral("김민준")};
    UserRow kim{QStringLiteral("u2"), {}, QStringLiteral("Park Jiwoo")};
    RoomWithMembers dm = cachedRoom(QStringLiteral("d1"), QStringLiteral("direct"), std::nullopt, {me, kim});
    RoomWithMembers named = cachedRoom(QStringLiteral("g1"), QStringLiteral("group"), QStringLiteral("Design 팀"), {me});
    const struct {
        const RoomWithMembers* room;
        const char* query;
        bool want;
    } cases[] = {
        {&dm, "", true},          {&dm, "   ", true},       {&dm, "jiwoo", true}, {&dm, "  PARK ", true},
        {&dm, "이서연", false},   {&named, "design", true}, {&named, "팀", true}, {&named, "민준", true},
        {&named, "design팀", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roomMatchesQuery(*c.room, QStringLiteral("u1"), QString::fromUtf8(c.query)), c.want) << c.query;
}

// Direct rooms are removed on the meeting tab before the query can bring them back: searching "d"
// would match d1 and d2, yet the result is empty because neither g1 nor g2 contains it.
TEST(SelectTalkRoomsTest, MeetingListsGroupsOnlyWhateverTheSearch) {
    const RoomList source{room("d1", 2, false, "direct"), room("g1", 0), room("d2", 5, true, "direct"), room("g2", 4)};
    const TalkListSettings plain{};
    EXPECT_EQ(idsOf(selectTalkRooms(source, TalkTab::meeting, QStringLiteral("u1"), plain, std::nullopt)), split("g1 g2"));
    EXPECT_EQ(idsOf(selectTalkRooms(source, TalkTab::meeting, QStringLiteral("u1"), {TalkSort::recent, false, QStringLiteral("d")},
                                    std::nullopt)),
              QStringList{});
    // On chats, g1 is dropped for its zero count. Pinned d2 comes first, then g2 with 4 and d1
    // with 2, although d1 leads the source.
    EXPECT_EQ(idsOf(selectTalkRooms(source, TalkTab::chats, QStringLiteral("u1"), {TalkSort::unread, true, {}}, std::nullopt)),
              split("d2 g2 d1"));
    // The personal tab lists no rooms here, even with a full source and plain settings.
    EXPECT_TRUE(selectTalkRooms(source, TalkTab::personal, QStringLiteral("u1"), plain, std::nullopt).empty());
}

class TalkHoldersTest : public SessionTest {
protected:
    // The subscription listens on the fixture's container, so it is released before the base class
    // tears its own state down.
    void TearDown() override {
        keep.reset();
        SessionTest::TearDown();
    }
    std::unique_ptr<Subscription> keep;
};

// Follows the chips through the real providers: the flag and the sort are written into the synced
// chat preferences, while the tab is read back from a provider of its own.
TEST_F(TalkHoldersTest, ChipsWriteTheSyncedFlagAndTheTabStaysInMemory) {
    makeContainer();
    // Held for the whole test so that the preferences have a listener during sign-in and all the
    // reads that follow.
    keep = std::make_unique<Subscription>(container->listen(userPrefsProvider, [](const auto*, const auto&) {}));
    seedTokens("u001");
    signIn("u001");
    // The notifier is made again for the new session.
    const auto prefs = [&]() -> UserPrefsNotifier& { return container->read(userPrefsProvider.notifier()); };
    // The defaults below mean something only once the signed-in session has its preferences
    // loaded, so the test stops here if that does not happen.
    ASSERT_TRUE(waitFor([&] { return prefs().session() && !prefs().loading(); }));
    EXPECT_EQ(container->read(talkTabProvider), TalkTab::chats);
    EXPECT_FALSE(container->read(roomSearchOpenProvider));
    EXPECT_FALSE(container->read(talkUnreadOnlyProvider));
    EXPECT_EQ(container->read(talkSortProvider), TalkSort::recent);

    selectTalkChip(*container, TalkChip::unread, TalkChip::all);
    EXPECT_TRUE(container->read(talkUnreadOnlyProvider));
    // The stored value has to be a JSON boolean, since reading it back accepts nothing else as
    // true.
    EXPECT_EQ(sectionOf(container->read(userPrefsProvider), PreferenceSection::chat)->at("talkUnreadOnly"), Json(true));
    // Moving to meeting leaves the flag set, so it is the later choice of all, and not the change
    // of tab, that clears it.
    selectTalkChip(*container, TalkChip::meeting, TalkChip::unread);
    EXPECT_EQ(container->read(talkTabProvider), TalkTab::meeting);
    EXPECT_TRUE(container->read(talkUnreadOnlyProvider));
    selectTalkChip(*container, TalkChip::all, TalkChip::meeting);
    EXPECT_EQ(container->read(talkTabProvider), TalkTab::chats);
    EXPECT_FALSE(container->read(talkUnreadOnlyProvider));

    setTalkSort(*container, TalkSort::unread);
    EXPECT_EQ(container->read(talkSortProvider), TalkSort::unread);
    EXPECT_EQ(sectionOf(container->read(userPrefsProvider), PreferenceSection::chat)->at("talkSort"), Json("unread"));
    // Writes a text the client does not know past the typed setter. The sort was unread just
    // before, so reading recent shows a real fallback and not a value left over.
    prefs().setChatValue(QStringLiteral("talkSort"), Json("newest"));
    EXPECT_EQ(container->read(talkSortProvider), TalkSort::recent);
}

}  // namespace
}  // namespace kesto::test
