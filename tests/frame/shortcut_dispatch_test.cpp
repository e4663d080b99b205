// The main window's global shortcuts against the app's router: when the frame leaves a key alone,
// what each action does, the room steps, and the more section's panes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "../core/routing_test_support.h"
#include "chat/talk_state.h"
#include "composition/app_router.h"
#include "core/helpers.h"
#include "core/router.h"
#include "ui/anchored_popover.h"
#include "frame_model/frame_holders.h"
#include "frame_model/intranet_site.h"
#include "frame_model/layout_edit.h"
#include "frame/main_frame.h"
#include "frame/more_pane.h"
#include "frame/quick_openers.h"
#include "frame_model/rail_menu_layout.h"
#include "frame/shortcut_dispatcher.h"
#include "session/session_notifier.h"
#include "settings/shortcut_edit_row.h"
#include "settings/appearance_cards.h"
#include "settings/shortcut_list.h"
#include "link/chat_session.h"
#include "support/coro_test.h"
#include "support/qt_printers.h"
#include "ui/dialogs.h"
#include "ui/rows.h"
#include "ui/scaffolding.h"

using namespace kesto;

namespace {

// A default ShortcutSettings has shortcuts off, so tests that want them start from here, and tests
// of the off state pass a plain one.
ShortcutSettings shortcutsOn() {
    ShortcutSettings s;
    s.enabled = true;
    return s;
}

// The type decides the address a room opens at: "direct" leads to /dm/ and "group" to /groups/,
// which the room step tests read back.
RoomWithMembers room(const char* id, std::int64_t unread, const char* type = "group") {
    RoomWithMembers r;
    r.room.id = QString::fromLatin1(id);
    r.room.type = QString::fromLatin1(type);
    r.room.unreadCount = unread;
    return r;
}

// The app's router with a signed-in user and shortcuts on, in a window of the given width.
struct ShortcutFrame {
    // Declared before the window on purpose. Members are destroyed in reverse order, so the
    // widgets go while the container they were built on still exists.
    Container c;
    QWidget window;
    std::vector<QUrl> opened;
    explicit ShortcutFrame(int width = 1280, std::vector<Override> extra = {}, ShortcutSettings settings = shortcutsOn())
        : c([&] {
              // The caller's overrides come in by value and the common ones are added to that
              // copy.
              extra.push_back(test::sessionWithoutRestore());
              extra.push_back(test::scratchPreferences());
              extra.push_back(workspaceLayoutsEnabledProvider.overrideWithValue(true));
              extra.push_back(shortcutSettingsProvider.overrideWithValue(settings));
              // Records each address and reports success, so no browser starts. The lambda
              // captures this before opened is constructed, which is fine because it runs only
              // after the constructor has set up the members.
              extra.push_back(linkOpenerProvider.overrideWithValue(LinkOpener([this](const QUrl& url) {
                  opened.push_back(url);
                  return true;
              })));
              extra.push_back(intranetPortalAddressProvider.overrideWithValue(std::optional<QString>(QStringLiteral("https://intra.example.kr/"))));
              return extra;
          }()) {
        // The session is set before the router's view is asked for, and its false flag means no
        // password change is due, so the frame opens at once.
        c.read(sessionProvider.notifier()).setSession(SessionSignedIn{test::demoUser(), false});
        // Set by hand so that the tests do not depend on the window system reporting focus. One
        // test turns it off again.
        c.read(mainWindowFocusedProvider.notifier()).set(true);
        auto* col = new QVBoxLayout(&window);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(c.read(routerProvider)->view());
        window.resize(width, 720);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        test::pump();
    }
    // A test may end with the shortcut list still open. Visible dialogs are rejected and the
    // events run here, before the window and container go.
    ~ShortcutFrame() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        test::pump();
    }
    Router& router() { return *c.read(routerProvider); }
    void go(const QString& location) {
        router().go(location);
        test::pump();
    }
    // Sends the key where the focus is (the window when nothing has it), as the platform does.
    void press(int key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        // The fallback to the window means a press still arrives when no widget has focus, so
        // press() alone cannot prove that focus came back.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, Qt::Key(key), mods);
        test::pump();
    }
    // Searches the top-level widgets of the whole application, so with two frames in one test it
    // would find a list opened from either.
    ShortcutListDialog* shortcutList() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ShortcutListDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // Null when the current screen has no dispatcher in the window, so tests assert it before use.
    ShortcutDispatcher* dispatcher() { return window.findChild<ShortcutDispatcher*>(); }
};

}  // namespace

TEST(PickNeighbourRoomTest, Table) {
    // b and d are the unread rooms. That lets the unread steps both skip a read room and wrap
    // around the ends.
    const std::vector<NeighbourRoom> rooms{{"a", "group", 0}, {"b", "group", 2}, {"c", "direct", 0}, {"d", "group", 1}};
    struct Case {
        const char* current;  // "" for no current room
        int step;
        bool unread;
        const char* expected;  // "" for none
    };
    // Stepping back from b among unread rooms passes a, which is read, wraps to the end and stops
    // at d, so c is never reached. Over all rooms the same step gives a.
    const Case cases[] = {
        {"b", +1, false, "c"},  {"b", -1, false, "a"},
        {"d", +1, false, ""},   {"a", -1, false, ""},  // no wrap-around over all rooms
        {"", +1, false, "a"},   {"", -1, false, "d"},  // no current room: the first or the last
        {"zz", -1, false, "d"},                        // a current room not in the list counts as none
        {"d", +1, true, "b"},                          // wraps to the first unread room
        {"b", -1, true, "d"},   {"b", +1, true, "d"},
        {"", +1, true, "b"},    {"", -1, true, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " " + std::to_string(c.step) + (c.unread ? " unread" : ""));
        const std::optional<QString> current = *c.current ? std::optional<QString>(QString::fromLatin1(c.current)) : std::nullopt;
        const std::optional<NeighbourRoom> got = pickNeighbourRoom(rooms, current, c.step, c.unread);
        // A null QString equals an empty one, so "no room" compares equal to the "" in the table.
        EXPECT_EQ(got ? got->id : QString(), QString::fromLatin1(c.expected));
    }
    // The current room is the only unread one: nowhere to go, never the room itself.
    const std::vector<NeighbourRoom> one{{"a", "group", 0}, {"b", "group", 3}};
    // The wrap comes round to b itself, which is where the user already is, so the answer is none.
    EXPECT_FALSE(pickNeighbourRoom(one, QStringLiteral("b"), +1, true));
    // With no rooms at all there is no first or last one to fall back on, in either direction.
    EXPECT_FALSE(pickNeighbourRoom({}, std::nullopt, +1, false));
    EXPECT_FALSE(pickNeighbourRoom({}, std::nullopt, -1, true));
}

TEST(ShortcutDispatchTest, ActionsRunWhereTheFrameHasTheKeys) {
    ShortcutFrame f;
    f.go(QStringLiteral("/talk"));
    f.press(Qt::Key_Comma);
    EXPECT_EQ(f.router().location(), QStringLiteral("/settings"));
    f.press(Qt::Key_Slash);
    ASSERT_NE(f.shortcutList(), nullptr);
    EXPECT_EQ(f.shortcutList()->objectName(), QStringLiteral("shortcut-help"));
    // With the dialog open the frame's keys are off.
    f.go(QStringLiteral("/talk"));
    // The same key that opened the settings a moment ago. The location staying at /talk shows that
    // the open dialog is what stops it.
    f.press(Qt::Key_Comma);
    EXPECT_EQ(f.router().location(), QStringLiteral("/talk"));
    f.shortcutList()->findChild<QAbstractButton*>(QStringLiteral("shortcut-help-close"))->click();
    test::pump();
    EXPECT_EQ(f.shortcutList(), nullptr);
    f.press(Qt::Key_Comma);
    EXPECT_EQ(f.router().location(), QStringLiteral("/settings"));
}

// Closed with Esc, the list gives the window back its activation and focus: the next key
// reaches the frame without a click first.
TEST(ShortcutDispatchTest, EscOnTheListGivesTheKeysBackToTheWindow) {
    ShortcutFrame f;
    f.go(QStringLiteral("/talk"));
    f.press(Qt::Key_Slash);
    ShortcutListDialog* list = f.shortcutList();
    ASSERT_NE(list, nullptr);
    // Makes the list the active window explicitly, so that Esc goes to it and the return of
    // activation below is a real change.
    QApplication::setActiveWindow(list);
    test::pump();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : list, Qt::Key_Escape);
    test::pump();
    EXPECT_EQ(f.shortcutList(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), &f.window);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->window(), &f.window);
    // Sent to the focused widget itself and not through press(), whose fallback to the window
    // would hide a lost focus.
    QTest::keyClick(focus, Qt::Key_Slash, Qt::ControlModifier);
    test::pump();
    EXPECT_NE(f.shortcutList(), nullptr);
}

TEST(ShortcutDispatchTest, ConditionsLeaveTheKeyAlone) {
    // A user binding on Ctrl+C: a selection in a text field keeps its copy key.
    ShortcutSettings copyBound = shortcutsOn();
    // Binds the settings action to Ctrl+C, a key that a text field also wants, so the two can be
    // seen competing.
    copyBound.keys.emplace_back(QStringLiteral("settings"), KeyCombo{'c', true, false, false, false});
    ShortcutFrame f(1280, {}, copyBound);
    f.go(QStringLiteral("/talk"));
    // Placed inside the dispatcher, so the field is part of the frame and its keys are ones the
    // frame could take.
    auto* field = new QLineEdit(QStringLiteral("복사할 글"), f.dispatcher());
    field->show();
    field->setFocus();
    field->selectAll();
    test::pump();
    f.press(Qt::Key_C);
    EXPECT_EQ(f.router().location(), QStringLiteral("/talk"));
    // The selection is still there, so the key neither moved the app nor disturbed the field.
    EXPECT_EQ(field->selectedText(), QStringLiteral("복사할 글"));
    // Nothing else changes between the two presses. Without a selection there is nothing to copy,
    // so the shortcut runs.
    field->deselect();
    f.press(Qt::Key_C);
    EXPECT_EQ(f.router().location(), QStringLiteral("/settings"));
    // Removed so that the presses below are not sent to the field.
    delete field;

    // A dialog of the kit: the frame's keys do nothing.
    f.go(QStringLiteral("/talk"));
    auto* dialog = new DialogFrame(QStringLiteral("확인"), &f.window);
    // The dialog deletes itself when it closes, so it is not used again after reject().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    test::pump();
    f.press(Qt::Key_C);
    EXPECT_EQ(f.router().location(), QStringLiteral("/talk"));
    dialog->reject();
    test::pump();

    // The pushed search page: off until it closes.
    runDetached(openGlobalSearchPage(f.dispatcher(), f.c), QStringLiteral("test"));
    test::pump();
    ASSERT_NE(topPopoverRoute(&f.window), nullptr);
    f.press(Qt::Key_C);
    EXPECT_EQ(f.router().location(), QStringLiteral("/talk"));
    topPopoverRoute(&f.window)->close(std::nullopt);
    // Closing is not done within the call, so the events run a little longer before the page is
    // expected to be gone.
    test::pump(std::chrono::milliseconds(50));
    ASSERT_EQ(topPopoverRoute(&f.window), nullptr);

    // A row capturing a key combination: nothing at all.
    int row = 0;
    // The registry goes by address, so any local variable can stand for a row. It has to be
    // removed before it leaves scope, or capturing would seem to go on in later tests.
    shortcutCaptureRegistry().add(&row);
    f.press(Qt::Key_C);
    EXPECT_EQ(f.router().location(), QStringLiteral("/talk"));
    shortcutCaptureRegistry().remove(&row);

    // Nothing focused and the main window not in front: not for us.
    f.window.setFocus();
    f.window.clearFocus();
    // Clearing the focus of one widget can leave it on another, so whatever still has it is
    // cleared as well.
    if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
    f.c.read(mainWindowFocusedProvider.notifier()).set(false);
    f.press(Qt::Key_C);
    EXPECT_EQ(f.router().location(), QStringLiteral("/talk"));
    // The same press works again with the flag back on, so the flag, not the missing focus, was
    // what blocked it.
    f.c.read(mainWindowFocusedProvider.notifier()).set(true);
    f.press(Qt::Key_C);
    EXPECT_EQ(f.router().location(), QStringLiteral("/settings"));
}

TEST(ShortcutDispatchTest, ShortcutsOffOrSwitchedOffAreNotTaken) {
    ShortcutFrame off(1280, {}, ShortcutSettings{});
    off.go(QStringLiteral("/talk"));
    off.press(Qt::Key_Comma);
    EXPECT_EQ(off.router().location(), QStringLiteral("/talk"));

    ShortcutSettings settingsOff = shortcutsOn();
    // Shortcuts as a whole stay on here. Listing an action's id switches off that action alone.
    settingsOff.off = {QStringLiteral("settings")};
    ShortcutFrame f(1280, {}, settingsOff);
    f.go(QStringLiteral("/talk"));
    f.press(Qt::Key_Comma);
    EXPECT_EQ(f.router().location(), QStringLiteral("/talk"));
}

TEST(ShortcutDispatchTest, LayoutEditingLetsOnlyHelpThrough) {
    ShortcutFrame f;
    f.go(QStringLiteral("/talk"));
    // Asserted first because start() does nothing where editing is not offered, and the test would
    // then fail for another reason.
    ASSERT_TRUE(f.c.read(layoutEditAvailableProvider));
    f.c.read(layoutEditProvider.notifier()).start(f.c);
    test::pump();
    ASSERT_TRUE(f.c.read(layoutEditProvider).has_value());
    // The editing session blocks the settings key, while the key for the list still works just
    // below.
    f.press(Qt::Key_Comma);
    EXPECT_EQ(f.router().location(), QStringLiteral("/talk"));
    f.press(Qt::Key_Slash);
    EXPECT_NE(f.shortcutList(), nullptr);
}

TEST(ShortcutDispatchTest, TogglePanelNotOnHomeNorOnPhoneWidths) {
    ShortcutFrame f;
    f.go(QStringLiteral("/home"));
    // Compares with the state before and not with a fixed value, so the test does not depend on
    // how the panel starts out.
    const bool before = rightPanelOpenForWidth(&f.window, f.c);
    f.press(Qt::Key_Period);
    EXPECT_EQ(rightPanelOpenForWidth(&f.window, f.c), before);
    f.go(QStringLiteral("/talk"));
    f.press(Qt::Key_Period);
    EXPECT_NE(rightPanelOpenForWidth(&f.window, f.c), before);

    // A window 599 wide counts as a phone, where the key must leave the panel alone, although the
    // same key toggled it on /talk at 1280.
    ShortcutFrame phone(599);
    phone.go(QStringLiteral("/talk"));
    const bool phoneBefore = rightPanelOpenForWidth(&phone.window, phone.c);
    phone.press(Qt::Key_Period);
    EXPECT_EQ(rightPanelOpenForWidth(&phone.window, phone.c), phoneBefore);
}

TEST(ShortcutDispatchTest, MenuNumbersFollowTheRail) {
    // Six items without settings: Ctrl+7 has nothing to open.
    RailMenuLayout six = RailMenuLayout::defaults();
    // Hiding one item leaves six. Hidden items take no number, so the ones after it move up.
    six.hidden = {RailMenuItem::approvals};
    ASSERT_EQ(shortcutRailItems(six).size(), 6u);
    ShortcutFrame f(1280, {railMenuLayoutProvider.overrideWithValue(six)});
    f.go(QStringLiteral("/talk"));
    ASSERT_NE(f.dispatcher(), nullptr);
    // The argument counts from zero: 6 is the seventh item, the one Ctrl+7 asks for. With six
    // items it returns false and the location stays.
    EXPECT_FALSE(f.dispatcher()->openMenuByNumber(6));
    f.press(Qt::Key_7);
    EXPECT_EQ(f.router().location(), QStringLiteral("/talk"));
    f.press(Qt::Key_2);  // notices
    EXPECT_EQ(f.router().location(), QStringLiteral("/notices"));

    // The first visible item is the intranet site.
    RailMenuLayout mineFirst = RailMenuLayout::defaults();
    // Hides what stands before the intranet item, so Ctrl+1 falls on an entry that opens an
    // outside address instead of a location in the app.
    mineFirst.hidden = {RailMenuItem::talk, RailMenuItem::approvals, RailMenuItem::notices};
    ASSERT_EQ(shortcutRailItems(mineFirst).front(), RailMenuItem::mine);
    ShortcutFrame m(1280, {railMenuLayoutProvider.overrideWithValue(mineFirst)});
    m.go(QStringLiteral("/talk"));
    m.press(Qt::Key_1);
    // Allows a little time for the address to reach the opener, which need not happen within the
    // key press.
    test::pump(std::chrono::milliseconds(20));
    EXPECT_EQ(m.opened, (std::vector<QUrl>{QUrl(QStringLiteral("https://intra.example.kr/"))}));
    EXPECT_EQ(m.router().location(), QStringLiteral("/talk"));
}

TEST(ShortcutDispatchTest, RoomStepsFollowTheListOrder) {
    // The middle room is the one unread room and also the one direct chat, so a step to it shows
    // in both the target and the kind of address.
    const RoomList rooms{room("r1", 0), room("r2", 4, "direct"), room("r3", 0)};
    ShortcutFrame f(1280, {roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(rooms))});
    f.go(QStringLiteral("/talk"));
    f.press(Qt::Key_Up, Qt::AltModifier);  // no current room: the last one
    EXPECT_EQ(f.router().location(), QStringLiteral("/groups/r3"));
    f.press(Qt::Key_Down, Qt::AltModifier);  // the last room stays
    EXPECT_EQ(f.router().location(), QStringLiteral("/groups/r3"));
    f.press(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);  // wraps to the unread one
    EXPECT_EQ(f.router().location(), QStringLiteral("/dm/r2"));
    f.press(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);  // never the current room
    EXPECT_EQ(f.router().location(), QStringLiteral("/dm/r2"));
    // Held down, the key repeats.
    ASSERT_NE(f.dispatcher(), nullptr);
    // The last argument marks the event as an auto-repeat. It goes straight to the dispatcher so
    // that its return value, whether the key was taken, can be checked.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier, QString(), true);
    EXPECT_TRUE(f.dispatcher()->dispatchGlobalShortcut(repeat));
    test::pump();
    EXPECT_EQ(f.router().location(), QStringLiteral("/groups/r1"));
    // Now at the first room. Steps over all rooms do not wrap, so nothing is opened and the key
    // counts as not taken.
    EXPECT_FALSE(f.dispatcher()->dispatchGlobalShortcut(repeat));  // the first room: nowhere further
    // The menu keys do not repeat.
    QKeyEvent menuRepeat(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier, QString(), true);
    // Holding a menu key would otherwise open the same section over and over. Room steps repeat
    // because each one moves on.
    EXPECT_FALSE(f.dispatcher()->dispatchGlobalShortcut(menuRepeat));

    // The chat list sorted by unread count and showing unread rooms only: the steps see its order.
    ShortcutFrame sorted(1280, {roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(rooms)),
                                talkSortProvider.overrideWithValue(TalkSort::unread)});
    sorted.go(QStringLiteral("/talk"));
    // There is no current room, so the step takes the first one listed. Sorting by unread puts r2
    // ahead of r1, and r2 is opened.
    sorted.press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(sorted.router().location(), QStringLiteral("/dm/r2"));
    ShortcutFrame unreadOnly(1280, {roomListProvider.overrideWithValue(AsyncValue<RoomList>::data(rooms)),
                                    talkUnreadOnlyProvider.overrideWithValue(true)});
    unreadOnly.go(QStringLiteral("/groups/r1"));
    unreadOnly.press(Qt::Key_Down, Qt::AltModifier);  // r1 stays listed as the open room; r3 is not
    EXPECT_EQ(unreadOnly.router().location(), QStringLiteral("/dm/r2"));
    // r1 was listed because it was open. With r2 open it drops out, which leaves r2 alone in the
    // list and no room to step to.
    unreadOnly.press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(unreadOnly.router().location(), QStringLiteral("/dm/r2"));
}

TEST(MorePaneTest, PaneAndDetailFollowTheLocation) {
    ShortcutFrame f;
    f.go(QStringLiteral("/more"));
    auto* pane = f.window.findChild<MorePane*>(QStringLiteral("more-pane"));
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->row(MoreEntry::shortcuts), nullptr);
    ASSERT_NE(pane->row(MoreEntry::layoutEdit), nullptr);
    ASSERT_NE(pane->row(MoreEntry::about), nullptr);
    // /more names no entry, so the pane selects the platform's default one, here the shortcuts.
    EXPECT_TRUE(pane->row(MoreEntry::shortcuts)->isSelected());
    EXPECT_FALSE(pane->row(MoreEntry::layoutEdit)->isSelected());
    auto* detail = f.window.findChild<MoreDetailPane*>(QStringLiteral("more-detail-shortcuts"));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_NE(detail->findChild<ShortcutList*>(QStringLiteral("shortcut-list")), nullptr);

    f.go(QStringLiteral("/more/about"));
    // Looked up again after each change of location, since the earlier pointer may belong to a
    // pane that has been replaced.
    pane = f.window.findChild<MorePane*>(QStringLiteral("more-pane"));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->row(MoreEntry::about)->isSelected());
    EXPECT_FALSE(pane->row(MoreEntry::shortcuts)->isSelected());
    auto* about = f.window.findChild<MoreDetailPane*>(QStringLiteral("more-detail-about"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_NE(about->findChild<SystemSectionBody*>(), nullptr);

    // The layout edit row starts editing and leaves the location alone.
    QTest::mouseClick(pane->row(MoreEntry::layoutEdit), Qt::LeftButton);
    test::pump();
    // Layout editing is an action, not a page: the edit state appears while the about pane stays
    // open behind it.
    EXPECT_TRUE(f.c.read(layoutEditProvider).has_value());
    EXPECT_EQ(f.router().location(), QStringLiteral("/more/about"));
}

TEST(MorePaneTest, EntryTapsGoToTheirPathsAndStartEditingOnce) {
    ShortcutFrame f;
    f.go(QStringLiteral("/more"));
    auto* pane = f.window.findChild<MorePane*>(QStringLiteral("more-pane"));
    ASSERT_NE(pane, nullptr);
    // moreEntryTap returns the function a row runs when tapped. The trailing () calls it directly,
    // without a mouse event.
    moreEntryTap(MoreEntry::about, pane, f.c)();
    test::pump();
    EXPECT_EQ(f.router().location(), QStringLiteral("/more/about"));
    pane = f.window.findChild<MorePane*>(QStringLiteral("more-pane"));
    moreEntryTap(MoreEntry::shortcuts, pane, f.c)();
    test::pump();
    EXPECT_EQ(f.router().location(), QStringLiteral("/more/shortcuts"));

    // A second start while editing keeps the session as it stands.
    pane = f.window.findChild<MorePane*>(QStringLiteral("more-pane"));
    moreEntryTap(MoreEntry::layoutEdit, pane, f.c)();
    auto& edit = f.c.read(layoutEditProvider.notifier());
    ASSERT_TRUE(edit.editing());
    EXPECT_EQ(edit.state()->startName, QStringLiteral("기본"));
    // Moves a block so that the working copy differs from the layout it started from. If the
    // second tap started over, this change would be lost and the comparison below would fail.
    const WorkspaceLayout moved = moveBlockByArrow(edit.state()->layout, LayoutBlock::body, DropArea::left);
    edit.setLayout(moved);
    moreEntryTap(MoreEntry::layoutEdit, pane, f.c)();
    EXPECT_EQ(edit.state()->layout, moved);
    EXPECT_EQ(f.router().location(), QStringLiteral("/more/shortcuts"));

    // Where editing is not offered, the entry does nothing.
    ShortcutFrame off(1280, {layoutEditAvailableProvider.overrideWithValue(false)});
    off.go(QStringLiteral("/more"));
    // The row is not needed for this: the entry is tapped through the window, and the check lies
    // in the action itself.
    moreEntryTap(MoreEntry::layoutEdit, &off.window, off.c)();
    EXPECT_FALSE(off.c.read(layoutEditProvider).has_value());
}

TEST(MorePaneTest, EntriesByPlatform) {
    using E = MoreEntry;
    // The flag says whether layout editing is offered. The shortcuts entry depends on the platform
    // and is absent on Android.
    EXPECT_EQ(availableMoreEntries(PlatformKind::windows, true), (std::vector<E>{E::shortcuts, E::layoutEdit, E::about}));
    EXPECT_EQ(availableMoreEntries(PlatformKind::android, true), (std::vector<E>{E::layoutEdit, E::about}));
    EXPECT_EQ(availableMoreEntries(PlatformKind::web, false), (std::vector<E>{E::shortcuts, E::about}));
    // Android's first entry is layout editing, but the default is about, because the default must
    // have a pane to show and editing has none.
    EXPECT_EQ(defaultMoreEntry(PlatformKind::android), E::about);
    EXPECT_EQ(defaultMoreEntry(PlatformKind::windows), E::shortcuts);
    EXPECT_EQ(moreEntryForPath(QStringLiteral("/more")), std::nullopt);
    // The path has to match an entry exactly. A longer path under a known entry yields nothing,
    // not that entry.
    EXPECT_EQ(moreEntryForPath(QStringLiteral("/more/about/x")), std::nullopt);
    EXPECT_EQ(moreEntryForPath(QStringLiteral("/more/shortcuts")), E::shortcuts);
    EXPECT_EQ(moreEntryText(E::layoutEdit), QStringLiteral("MoreEntry.layoutEdit"));

    ShortcutFrame android(1280, {platformKindProvider.overrideWithValue(PlatformKind::android)});
    android.go(QStringLiteral("/more"));
    EXPECT_NE(android.window.findChild<MoreDetailPane*>(QStringLiteral("more-detail-about")), nullptr);
}

TEST(MorePaneTest, PhoneMoreRedirectsToTalk) {
    ShortcutFrame f(420);
    f.go(QStringLiteral("/more"));
    test::pump();
    // At phone width there is no two-part more screen, so the bare address leads to the chats. An
    // entry's own address still works and opens as a page of its own.
    EXPECT_EQ(f.router().location(), QStringLiteral("/talk"));
    f.go(QStringLiteral("/more/about"));
    EXPECT_EQ(f.router().location(), QStringLiteral("/more/about"));
    auto* page = f.window.findChild<MoreEntryPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
}

TEST(ShortcutListTest, OffDialogLeadsToTheSettingsAndTheListDimsRows) {
    ShortcutFrame f(1280, {}, ShortcutSettings{});
    f.go(QStringLiteral("/talk"));
    // Opened by a direct call, since the keys are off in this frame and Ctrl+/ would not bring the
    // list up.
    openShortcutList(f.dispatcher(), f.c);
    test::pump();
    ShortcutListDialog* dialog = f.shortcutList();
    ASSERT_NE(dialog, nullptr);
    auto* offNotice = dialog->findChild<QWidget*>(QStringLiteral("shortcut-help-off"));
    ASSERT_NE(offNotice, nullptr);
    EXPECT_TRUE(offNotice->isVisible());
    auto* list = dialog->findChild<ShortcutList*>(QStringLiteral("shortcut-list"));
    ASSERT_NE(list, nullptr);
    // The dialog's list is for reading, so it has no switch. The same widget on the settings
    // screen has one.
    EXPECT_EQ(list->enabledSwitch(), nullptr);  // the plain form
    // These rows belong to shortcuts that the main switch turns off, so each is dimmed and its
    // remarks end with the word for off.
    for (const char* id : {"search", "menu1", "togglePanel"}) {
        auto* row = list->findChild<ShortcutViewRow*>(QStringLiteral("shortcut-row-") + id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_FALSE(row->shownEnabled());
        EXPECT_TRUE(row->remarks().endsWith(QStringLiteral("꺼짐")));
    }
    // These three keys work whatever the switch says, so their rows must not be dimmed.
    for (const char* id : {"close", "send", "newline"}) {
        auto* row = list->findChild<ShortcutViewRow*>(QStringLiteral("shortcut-row-") + id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_TRUE(row->shownEnabled());
    }
    auto* menu1 = list->findChild<ShortcutViewRow*>(QStringLiteral("shortcut-row-menu1"));
    // The spoken name joins the label, the rail item that number 1 stands for, the keys and the
    // off remark, so it changes when the rail does.
    EXPECT_EQ(menu1->accessibleName(), QStringLiteral("메뉴 1번으로 이동 (사내대화): Ctrl + 1. 꺼짐"));
    // The button both closes the dialog and moves to the settings, so the user does not land
    // behind an open dialog.
    dialog->findChild<QAbstractButton*>(QStringLiteral("shortcut-help-open-settings"))->click();
    test::pump();
    EXPECT_EQ(f.shortcutList(), nullptr);
    EXPECT_EQ(f.router().location(), QStringLiteral("/more/shortcuts"));
}

TEST(ShortcutListTest, SettingsFormHasTheSwitchHintAndReset) {
    ShortcutFrame f;
    f.go(QStringLiteral("/more/shortcuts"));
    auto* list = f.window.findChild<ShortcutList*>(QStringLiteral("shortcut-list"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->enabledSwitch(), nullptr);
    EXPECT_EQ(list->enabledSwitch()->objectName(), QStringLiteral("shortcuts-enabled"));
    EXPECT_TRUE(list->enabledSwitch()->value());
    auto* hint = list->findChild<ShortcutHint*>(QStringLiteral("shortcut-hint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("어디서든 Ctrl+/로 이 목록을 열어요"));
    ASSERT_NE(list->resetAllButton(), nullptr);
    // The button has nothing to undo while the settings hold no switched-off action and no changed
    // keys.
    EXPECT_FALSE(list->resetAllButton()->isEnabled());  // nothing switched off or rebound
    for (const char* group : {"basic", "navigate", "chat", "input"})
        EXPECT_NE(list->findChild<QWidget*>(QStringLiteral("shortcut-group-") + group), nullptr) << group;
}

// While a row of the shortcuts screen records keys, the frame finds no shortcut: the key is the
// row's, and the frame's keys come back once it ends.
TEST(ShortcutListTest, NoShortcutRunsWhileARowRecords) {
    ShortcutFrame f;
    f.go(QStringLiteral("/more/shortcuts"));
    auto* list = f.window.findChild<ShortcutList*>(QStringLiteral("shortcut-list"));
    ASSERT_NE(list, nullptr);
    ShortcutEditRow* help = list->editRow(QStringLiteral("help"));
    ASSERT_NE(help, nullptr);
    // A click on the key box starts the recording. From here the next combination belongs to the
    // row.
    QTest::mouseClick(help->keyBox(), Qt::LeftButton);
    test::pump();
    ASSERT_TRUE(help->capturing());
    f.press(Qt::Key_Comma);  // settings' keys: refused, and no move
    EXPECT_EQ(f.router().location(), QStringLiteral("/more/shortcuts"));
    // A combination used by another action is refused with a message that names the action holding
    // it.
    EXPECT_EQ(help->error(), QStringLiteral("Ctrl+,는 이미 ‘설정’에 쓰고 있어요"));
    QTest::mouseClick(help->keyBox(), Qt::LeftButton);
    test::pump();
    ASSERT_TRUE(help->capturing());
    f.press(Qt::Key_K);
    // The location would not show a search page that had opened, so the topmost popover is checked
    // instead.
    EXPECT_EQ(topPopoverRoute(&f.window), nullptr);
    EXPECT_EQ(help->error(), QStringLiteral("Ctrl+K는 이미 ‘전체 검색’에 쓰고 있어요"));
    QTest::mouseClick(help->keyBox(), Qt::LeftButton);
    test::pump();
    // The row already owns this combination, so it is no conflict: the recording ends normally and
    // the key is used up by it.
    f.press(Qt::Key_Slash);  // its own keys: taken, and no list opens
    EXPECT_FALSE(help->capturing());
    EXPECT_EQ(f.shortcutList(), nullptr);
    // The registry must be empty again at this point. A leftover entry would keep the frame's
    // shortcuts off for good.
    EXPECT_FALSE(isCapturingShortcut());
    // The same key as a moment ago, now with no recording going on, opens the list.
    f.press(Qt::Key_Slash);
    EXPECT_NE(f.shortcutList(), nullptr);
}
