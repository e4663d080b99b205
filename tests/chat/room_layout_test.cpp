/*
 * Puts one room view in a window of a chosen width and checks where its parts land, which header
 * actions it offers and how large its text is. The widths sit around the layout's limits: 420 is a
 * phone, at 719 a side panel covers the messages, and at 720 it stands beside them. A test calls
 * start(), changes the state or the width, and lets the view take a turn before it measures. The
 * panel claim and the panel rectangle are read outside the view, as other parts of the window
 * would see them. The last test needs no room and applies the text scale to a bare widget.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "chat/arrival_preview.h"
#include "chat/chat_text_scale.h"
#include "chat/message_list_view.h"
#include "chat/room_header.h"
#include "chat/room_view.h"
#include "frame_model/frame_holders.h"
#include "platform/chat_window_registry.h"
#include "platform/chat_window_scope.h"
#include "settings_model/appearance_settings.h"
#include "chat/route_wrappers.h"
#include "room_window_fixture.h"
#include "store/session_fixture.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include "ui/motion.h"

using namespace kesto;
using namespace std::chrono_literals;

namespace {

const QString kRoom = QStringLiteral("g-9");
const QString kMe = QStringLiteral("u001");

// The dev server's room in a window of its own.
class RoomLayoutTest : public test::RoomWindowTest {
protected:
    // A department id makes the room a department's room, and popOut wraps the view in a
    // ChatWindowScope, as in a window of its own.
    void start(int width, std::optional<QString> department = std::nullopt, bool popOut = false) {
        // Held by reference, so the department id set below lands in the server's own room, before
        // the client signs in and loads it.
        auto& r = server.chat().createRoom(kRoom, QStringLiteral("group"), {kMe, QStringLiteral("u002")}, QStringLiteral("기획팀"));
        r.departmentId = department;
        server.chat().post(QStringLiteral("u002"), kRoom, QStringLiteral("c-1"), QStringLiteral("text"), QStringLiteral("안녕하세요"));
        makeContainer({clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))});
        container->read(mainWindowFocusedProvider.notifier()).set(true);
        seedTokens(kMe);
        signIn(kMe);
        ASSERT_TRUE(waitFor([&] { return bool(session()); }));
        // The callback returns the widget to show for the view. The cast gives both branches of
        // the conditional one pointer type, QWidget*.
        showRoomView(kRoom, {width, 600}, [&](RoomView* v) { return popOut ? static_cast<QWidget*>(new ChatWindowScope(kRoom, v)) : v; });
        // The room's data and a visible header are both needed, since the tests measure geometry
        // straight after this.
        ASSERT_TRUE(waitFor([&] { return view->state().room && view->header()->isVisible(); }, 8000));
        test::pump(10ms);
    }
    // The height stays at 600, so the expected rectangles differ only by the width. The view gets
    // its turn here, and callers can measure at once.
    void resizeTo(int width) {
        window->resize(width, 600);
        test::pump(10ms);
        test::viewTurn();
    }

};

}  // namespace

TEST_F(RoomLayoutTest, At719ThePanelCoversTheMessagesBelowTheHeaderAndTheScrimClosesIt) {
    start(719);
    view->state().toggleMembersPanel();
    test::viewTurn();
    QWidget* panel = view->sidePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("room-side-card"));
    const QRect inView(panel->mapTo(view, QPoint(0, 0)), panel->size());
    // The card is 300 wide at the right edge, so x is 719 - 300 = 419. It starts below the 56
    // pixel header and takes the remaining 600 - 56 = 544.
    EXPECT_EQ(inView, QRect(419, 56, 300, 544));
    ASSERT_TRUE(view->sideScrim()->isVisible());
    EXPECT_EQ(view->sideScrim()->geometry(), QRect(0, 56, 719, 544));
    // The messages keep the full width, because the panel lies over them and takes no room from
    // them.
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("room-chat-card"))->width(), 719);
    EXPECT_TRUE(container->read(roomPanelClaimProvider).claimed);
    // The point is in the scrim's coordinates, which is (50, 106) in the view and well to the left
    // of the panel at 419.
    QTest::mouseClick(view->sideScrim(), Qt::LeftButton, {}, QPoint(50, 50));
    test::viewTurn();
    EXPECT_FALSE(view->state().membersPanelOpen);
    EXPECT_EQ(view->sidePanel(), nullptr);
    EXPECT_FALSE(view->sideScrim()->isVisible());
    EXPECT_FALSE(container->read(roomPanelClaimProvider).claimed);
}

TEST_F(RoomLayoutTest, At720TheFilesPanelStandsBesideTheMessages) {
    start(720);
    view->state().toggleFilesPanel();
    test::viewTurn();
    QWidget* panel = view->sidePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("files-") + kRoom), nullptr);
    // Beside the messages the panel has the full height, header included. Across, 408 for the
    // chat, 12 for the gap and 300 for the panel make 720.
    EXPECT_EQ(QRect(panel->mapTo(view, QPoint(0, 0)), panel->size()), QRect(420, 0, 300, 600));
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("room-chat-card"))->geometry(), QRect(0, 0, 408, 600));
    QWidget* gap = view->findChild<QWidget*>(QStringLiteral("room-side-gap"));
    ASSERT_TRUE(gap->isVisible());
    EXPECT_EQ(gap->geometry(), QRect(408, 0, 12, 600));
    EXPECT_FALSE(view->sideScrim()->isVisible());
    // The panel's window rectangle is reported for the arrival card.
    test::pump(10ms);
    ASSERT_TRUE(roomSidePanelRectNotifier()->value());
    // The reported rectangle is in window coordinates, unlike the checks above, so the panel is
    // mapped to the window here.
    EXPECT_EQ(roomSidePanelRectNotifier()->value()->toRect(), QRect(panel->mapTo(window.get(), QPoint(0, 0)), panel->size()));
    // Narrowed by one pixel: the same panel goes over the messages.
    resizeTo(719);
    ASSERT_NE(view->sidePanel(), nullptr);
    EXPECT_TRUE(view->sideScrim()->isVisible());
    EXPECT_FALSE(gap->isVisible());
    EXPECT_EQ(view->sidePanel()->mapTo(view, QPoint(0, 0)), QPoint(419, 56));
    // Files and members exclude each other.
    view->state().toggleMembersPanel();
    test::viewTurn();
    EXPECT_FALSE(view->state().filesPanelOpen);
    EXPECT_NE(view->sidePanel()->findChild<QWidget*>(QStringLiteral("room-info-panel")), nullptr);
    view->state().closeSidePanels();
    test::viewTurn();
    test::pump(10ms);
    // Closing the panel must also withdraw the rectangle, or the arrival card would go on avoiding
    // an empty place.
    EXPECT_FALSE(roomSidePanelRectNotifier()->value());
}

TEST_F(RoomLayoutTest, AtPhoneWidthThereIsBackAndNeverASidePanel) {
    start(420);
    RoomHeader* header = view->header();
    EXPECT_TRUE(header->compact());
    EXPECT_FALSE(header->findChild<QWidget*>(QStringLiteral("room-back"))->isHidden());
    EXPECT_TRUE(view->backGuard()->intercept());
    // The state accepts the toggle, but no side panel is built at this width.
    view->state().toggleMembersPanel();
    test::viewTurn();
    EXPECT_EQ(view->sidePanel(), nullptr);
    EXPECT_FALSE(view->sideScrim()->isVisible());
    // Wider than a phone: the back action and the guard go.
    view->state().closeSidePanels();
    resizeTo(900);
    EXPECT_FALSE(header->compact());
    EXPECT_TRUE(header->findChild<QWidget*>(QStringLiteral("room-back"))->isHidden());
    EXPECT_FALSE(view->backGuard()->intercept());
}

TEST_F(RoomLayoutTest, ADepartmentRoomOffersNeitherInviteNorLeave) {
    start(900, QStringLiteral("d-plan"));
    // Both handlers are set, so a missing handler cannot be the reason that the entries are absent
    // from the menu.
    view->onInvite = [] {};
    view->onLeave = [] {};
    // The handlers are assigned directly on the view, so a change is announced to bring the header
    // up to date.
    view->state().changed();
    test::viewTurn();
    std::vector<QString> keys;
    for (const ContentMenuEntry& e : view->header()->menuButton()->entries()) keys.push_back(e.key);
    EXPECT_EQ(keys, std::vector<QString>{QStringLiteral("room-header-files")});
}

TEST_F(RoomLayoutTest, APopOutWindowDocksBackAndKeepsItsPanelToItself) {
    start(900, std::nullopt, true);
    // The whole list is compared, so an extra action or a different order fails as well.
    const std::vector<QString> keys = view->header()->barActionKeys();
    EXPECT_EQ(keys, (std::vector<QString>{QStringLiteral("room-search-button"), QStringLiteral("room-dock"),
                                          QStringLiteral("room-info-button"), QStringLiteral("room-more")}));
    // A panel in a pop-out window claims nothing in the main window.
    view->state().toggleFilesPanel();
    test::viewTurn();
    ASSERT_NE(view->sidePanel(), nullptr);
    EXPECT_FALSE(container->read(roomPanelClaimProvider).claimed);
    test::pump(10ms);
    // A files panel in the main window at 720 does report its rectangle; here it must stay empty
    // although the panel is open.
    EXPECT_FALSE(roomSidePanelRectNotifier()->value());
}

TEST_F(RoomLayoutTest, TheChatTextSizeScalesTheMessagesAndNothingAroundThem) {
    start(800);
    const QString tileKey = QStringLiteral("msg-c-1");
    ASSERT_TRUE(waitFor([&] { return view->rectOfKey(tileKey).has_value(); }));
    auto& size = container->read(chatTextSizeProvider.notifier());
    // Starts at 0 so that the first size passes. From then on each height must beat the one
    // before, which relies on textScales() running from small to large.
    int lastHeight = 0;
    for (TextScale scale : textScales()) {
        size.set(scale);
        test::viewTurn();
        test::pump(20ms);
        const double f = textScaleFactor(scale);
        MessageListView* list = view->list();
        // Fetched anew for each size, as a change of scale may replace the row's widget.
        QWidget* tile = list->builtRow(tileKey);
        ASSERT_NE(tile, nullptr) << textScaleName(scale).toStdString();
        EXPECT_DOUBLE_EQ(themeOf(tile).style(TextRole::bodyMedium).size, 14 * f) << textScaleName(scale).toStdString();
        EXPECT_DOUBLE_EQ(themeOf(tile).style(KitText::secondary).size, 13 * f);  // the sender's line too
        // The header, the composer and the list's buttons keep the kit's sizes.
        EXPECT_DOUBLE_EQ(themeOf(view->header()).style(TextRole::bodyMedium).size, 14);
        EXPECT_DOUBLE_EQ(themeOf(view->newMessageButton()).style(TextRole::bodyMedium).size, 14);
        // At factor 1.0 the scale supplies no theme of its own, and lookups go on to the
        // surrounding one.
        EXPECT_EQ(view->textScale()->scopeTheme() == nullptr, f == 1.0);
        // Measured again at the new size: a larger size makes the message taller.
        const std::optional<QRect> r = view->rectOfKey(tileKey);
        ASSERT_TRUE(r.has_value());
        EXPECT_GT(r->height(), lastHeight) << textScaleName(scale).toStdString();
        lastHeight = r->height();
    }
}

TEST_F(RoomLayoutTest, TheChatTextSizeMultipliesTheScaleAlreadyInForce) {
    start(800);
    // A scope that has enlarged all text by 1.25 already, as a system text size would.
    struct Ambient : ThemeScope {
        AppTheme theme = scaledTextTheme(themeOf(nullptr), 1.25);
        const AppTheme* scopeTheme() const override { return &theme; }
    };
    Ambient ambient;
    auto* content = new QWidget;
    // The ambient scope is passed in as the outer one, so the chat's factor has to build on its
    // theme and not on the plain 14.
    auto* scale = new ChatTextScale(*container, content, &ambient);
    container->read(chatTextSizeProvider.notifier()).set(TextScale::larger);
    test::viewTurn();
    // 1.625 is the ambient 1.25 times 1.3 for the larger size, which gives 14 * 1.625 = 22.75.
    EXPECT_DOUBLE_EQ(themeOf(content).style(TextRole::bodyMedium).size, 14 * 1.625);
    container->read(chatTextSizeProvider.notifier()).set(TextScale::normal);
    test::viewTurn();
    EXPECT_EQ(scale->scopeTheme(), nullptr);
    // Back at normal the text is not 14 but 14 * 1.25 = 17.5: the ambient enlargement still
    // reaches the content when the chat scale steps aside.
    EXPECT_DOUBLE_EQ(themeOf(content).style(TextRole::bodyMedium).size, 14 * 1.25);
}
