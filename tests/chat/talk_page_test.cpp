// The chat list page over a hand-filled room list: its bodies and empty states, the chips and
// the sort button per tab.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTemporaryDir>

#include "chat/room_list_view.h"
#include "chat/talk_page.h"
#include "core/config.h"
#include "core/preferences.h"
#include "core/service_holders.h"
#include "session/session_notifier.h"
#include "settings_model/user_prefs.h"
#include "support/cached_rooms.h"
#include "support/chat_sessions.h"
#include "support/coro_test.h"
#include "ui/scaffolding.h"

namespace kesto::test {
namespace {

// Feeds the chat list page from a provider that the tests set by hand, and checks which body, rows
// and sort button state result. The fixture's room list provider watches pageRooms, so a value
// given to RoomsValue travels through the container to the page. The tests pump the event loop
// after a provider change and before reading the page, while search text set on the page itself is
// checked at once.
class RoomsValue : public Notifier<AsyncValue<RoomList>> {
public:
    RoomsValue() : Notifier(AsyncValue<RoomList>::loading()) {}
    void set(AsyncValue<RoomList> v) { setState(std::move(v)); }
};
// The definition is shared but the notifier comes from the factory, so a test with its new
// container starts at loading again.
const NotifierProvider<RoomsValue> pageRooms{"pageRooms", [](Ref&) { return std::make_shared<RoomsValue>(); }};

// The id doubles as the room's name, which keeps expectations short.
RoomWithMembers room(const char* id, const char* type, int unread) {
    RoomWithMembers r = cachedRoom(QString::fromLatin1(id), QString::fromLatin1(type), QString::fromLatin1(id));
    r.room.unreadCount = unread;
    return r;
}

class TalkPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = Preferences::load(dir.filePath(QStringLiteral("prefs.json")));
        // The overrides go in when the container is built, ahead of the page, so the page's first
        // read already meets the hand-filled list.
        c = std::make_unique<Container>(std::vector<Override>{
            preferencesProvider.overrideWithValue(prefs),
            sessionProvider.overrideWith([](Ref&) { return std::make_shared<SessionNotifier>(); }), settableChatSessions(),
            roomListProvider.overrideWith([](Ref& ref) { return ref.watch(pageRooms); })});
        UserProfile me;
        me.id = QStringLiteral("u1");
        me.name = QStringLiteral("김하나");
        c->read(sessionProvider.notifier()).setSession(SessionSignedIn{me, false});
        putChatSession(*c, me, std::make_shared<ChatApi>(c->read(apiClientProvider)));
        page = std::make_unique<TalkPage>(*c);
        page->resize(900, 700);  // its own window: wider than phone width
        page->show();
        test::pump();
    }
    QString bodyName() const { return page->currentBody()->objectName(); }
    // The order of these members matters: they are destroyed from the bottom up, so the page goes
    // before the container it was built on, and the directory goes last.
    QTemporaryDir dir;
    std::shared_ptr<Preferences> prefs;
    std::unique_ptr<Container> c;
    std::unique_ptr<TalkPage> page;
};

TEST_F(TalkPageTest, BlankUntilLoadedThenRowsOrTheRightEmptyState) {
    EXPECT_EQ(bodyName(), QStringLiteral("talk-body-blank"));  // not loaded: no empty text
    c->read(pageRooms.notifier()).set(AsyncValue<RoomList>::data({}));
    test::pump();
    EXPECT_EQ(bodyName(), QStringLiteral("talk-empty"));
    c->read(pageRooms.notifier()).set(AsyncValue<RoomList>::data({room("d1", "direct", 0), room("g1", "group", 2)}));
    test::pump();
    EXPECT_EQ(page->currentBody(), page->roomList());
    EXPECT_EQ(page->roomList()->roomModel()->rowCount(), 2);

    page->setSearchText(QStringLiteral("없는 방"));
    // Read without a pump: setSearchText has to switch the body before it returns.
    EXPECT_EQ(bodyName(), QStringLiteral("talk-search-empty"));
    page->setSearchText(QString());

    // Unread-only reads the synced flag: without a server session the local copy holds it.
    c->read(userPrefsProvider.notifier()).setChatValue(QStringLiteral("talkUnreadOnly"), Json(true));
    test::pump();
    // g1 with its 2 unread messages is left; d1 has none and is filtered out.
    EXPECT_EQ(page->roomList()->roomModel()->rowCount(), 1);
    // The list still holds a room but none passes the filter, which must give a different body
    // from the talk-empty of a list without rooms.
    c->read(pageRooms.notifier()).set(AsyncValue<RoomList>::data({room("d1", "direct", 0)}));
    test::pump();
    EXPECT_EQ(bodyName(), QStringLiteral("talk-unread-empty"));
    auto* all = page->findChild<QAbstractButton*>(QStringLiteral("talk-show-all"));
    ASSERT_NE(all, nullptr);
    all->click();
    test::pump();
    // The click has to turn the unread filter off, since d1 still has nothing unread and would
    // stay hidden otherwise.
    EXPECT_EQ(page->currentBody(), page->roomList());
}

TEST_F(TalkPageTest, TheMeetingTabListsGroupsAndDisablesTheSort) {
    // The unread messages sit on the direct room and not on the group, so a tab that filtered by
    // unread instead of by kind would show d1 and fail below.
    c->read(pageRooms.notifier()).set(AsyncValue<RoomList>::data({room("d1", "direct", 5), room("g1", "group", 0)}));
    test::pump();
    EXPECT_TRUE(page->sortButton()->isEnabled());
    EXPECT_EQ(page->sortButton()->toolTip(), QStringLiteral("정렬: 최신 메시지 순"));
    c->read(talkTabProvider.notifier()).set(TalkTab::meeting);
    test::pump();
    EXPECT_FALSE(page->sortButton()->isEnabled());
    EXPECT_EQ(page->sortButton()->toolTip(), QStringLiteral("정렬은 전체 · 안읽음에서 쓸 수 있어요"));
    ASSERT_EQ(page->roomList()->roomModel()->rowCount(), 1);
    EXPECT_EQ(page->roomList()->roomModel()->rows()[0].room->room.id, QStringLiteral("g1"));
    // Desktop width offers no personal tab: a selected one falls back to chats.
    c->read(talkTabProvider.notifier()).set(TalkTab::personal);
    test::pump();
    EXPECT_EQ(page->roomList()->roomModel()->rowCount(), 2);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("seg-TalkTab.personal")), nullptr);
}

}  // namespace
}  // namespace kesto::test
