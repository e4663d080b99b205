// The user's own things (the rail's own button, the me popover, the phone menu's profile block),
// the phone menu with its order editor, the arrival preview's placement and host, and the quit.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "../core/routing_test_support.h"
#include "chat/arrival_preview.h"
#include "chat/presence.h"
#include "chat/presence_menu_button.h"
#include "core/api_facade.h"
#include "composition/app_router.h"
#include "core/platform_kind.h"
#include "core/router.h"
#include "ui/anchored_popover.h"
#include "frame/me_popover.h"
#include "frame/phone_frame.h"
#include "frame/phone_menu.h"
#include "frame/quick_openers.h"
#include "platform/quit_app.h"
#include "session/session_notifier.h"
#include "people/presence_label.h"
#include "settings/my_status_control.h"
#include "settings_model/user_prefs.h"
#include "link/chat_session.h"
#include "support/chat_sessions.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include "ui/motion.h"
#include "ui/text_block.h"
#include "update/auto_update.h"
#include "update/update_check.h"

using namespace kesto;

namespace {


// Makes the controller's setState callable from a test, so RowsByPlatformAndUpdate can put the
// updater straight into a status such as ready with nothing downloaded. The constructors are
// inherited as they are.
class TestUpdater : public AutoUpdateController {
public:
    using AutoUpdateController::AutoUpdateController;
    void set(UpdateState s) { setState(std::move(s)); }
};

// The demo user with the fields that the expected texts are built from: name and title give "홍길동
// 과장", position and department give "팀장 · 개발팀". The id stays the demo user's own, and the presence
// tests address it as "u1".
UserProfile me() {
    UserProfile u = test::demoUser();
    u.name = QStringLiteral("홍길동");
    u.title = QStringLiteral("과장");
    u.position = QStringLiteral("팀장");
    u.departmentName = QStringLiteral("개발팀");
    u.presence = QStringLiteral("online");
    return u;
}

// A signed-in user with a chat session (no server behind it) on a manual clock.
struct Signed {
    // Must stay above the container: members are initialised in declaration order, and the lambda
    // that builds c already reads the clock. Tests keep using this pointer to move the time by
    // hand.
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    Container c;
    // The caller's overrides come first in the list and the fixed ones are appended to it, so a
    // test passes only what differs from the plain signed-in state.
    explicit Signed(std::vector<Override> extra = {}, UserProfile user = me())
        : c([&] {
              extra.push_back(test::sessionWithoutRestore());
              extra.push_back(clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)));
              extra.push_back(test::settableChatSessions());
              // Synced preferences without a local copy; nothing reaches a server.
              extra.push_back(userPrefsProvider.overrideWith([](Ref& ref) {
                  return std::make_shared<UserPrefsNotifier>(ref.container(), ref.read(chatSessionProvider), nullptr);
              }));
              // The counts default to zero only when the caller has not overridden the same
              // provider key, so that key does not end up in the list twice.
              // EntriesBadgesAndGroups brings its own counts; most other tests get RailCounts{}.
              if (std::none_of(extra.begin(), extra.end(), [](const Override& o) { return o.key == railCountsProvider.key(); }))
                  extra.push_back(railCountsProvider.overrideWithValue(RailCounts{}));
              return extra;
          }()) {
        // Both steps use the same user, so the session and the chat session agree on the id. A
        // widget built after this finds both; NothingWithoutAChatSession does only the first step
        // and its button takes no room.
        c.read(sessionProvider.notifier()).setSession(SessionSignedIn{user, false});
        test::putChatSession(c, user, std::make_shared<ChatApi>(nullptr));  // no server: nothing may be sent
    }
};

// Searches the descendants at any depth by object name and type. The result is null when either
// does not match, so a test that clicks the result at once relies on the widget being there.
template <class W>
W* find(QWidget* root, const QString& key) {
    return root->findChild<W*>(key);
}

}  // namespace

// ---- me -------------------------------------------------------------------------------------

TEST(MeProfileTest, NameLineAndSubLine) {
    struct Case {
        const char* name;
        // An unset value and an empty one are different inputs. With position set to an empty
        // QString the sub-line is just 개발팀; with position unset it falls back to the title, 과장.
        std::optional<QString> title, position, department;
        QString nameLine, subLine;
    };
    // The two lines treat blanks differently: for position " 팀장 " the name line is trimmed to "홍길동
    // 팀장", while the sub-line keeps the spaces. The separator " · " appears only when both parts
    // of the sub-line are there.
    const Case cases[] = {
        {"title before position in the name line, position in the sub-line", QStringLiteral("과장"), QStringLiteral("팀장"),
         QStringLiteral("개발팀"), QStringLiteral("홍길동 과장"), QStringLiteral("팀장 · 개발팀")},
        {"a blank title gives way to the position", QStringLiteral("  "), QStringLiteral(" 팀장 "), std::nullopt,
         QStringLiteral("홍길동 팀장"), QStringLiteral(" 팀장 ")},
        {"an empty position hides its part and never falls back to the title", QStringLiteral("과장"), QString(),
         QStringLiteral("개발팀"), QStringLiteral("홍길동 과장"), QStringLiteral("개발팀")},
        {"no position at all: the title", QStringLiteral("과장"), std::nullopt, QString(), QStringLiteral("홍길동 과장"),
         QStringLiteral("과장")},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, QStringLiteral("홍길동"), QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh profile for each case, so nothing but the four fields set here can reach the two
        // lines.
        UserProfile u;
        u.name = QStringLiteral("홍길동");
        u.title = k.title;
        u.position = k.position;
        u.departmentName = k.department;
        EXPECT_EQ(meNameLine(u), k.nameLine);
        EXPECT_EQ(meSubLine(u), k.subLine);
    }
}

// Two sources feed the button: the live presence map and the user's own choice. The test first
// lets the map's "away" show through, then chooses "busy" while the map still says "away", and the
// choice has to win in both the dot's value and the accessible name.
TEST(MeButtonTest, BusyShowsRedWhateverTheLivePresenceAndOnlineShowsTheLiveOne) {
    Signed s;
    MeButton button(s.c);
    button.show();
    test::viewTurn();
    EXPECT_EQ(button.size(), QSize(44, 44));
    EXPECT_EQ(button.toolTip(), QStringLiteral("홍길동 과장"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("내 정보: 홍길동 과장, 온라인"));
    ASSERT_NE(button.presenceDot(), nullptr);
    EXPECT_EQ(button.presenceDot()->objectName(), QStringLiteral("my-presence"));

    // The entry is keyed by the signed-in user's id; only that entry speaks for the button. The
    // view turn after it lets the widget take up the change before it is read.
    s.c.read(presenceMapProvider.notifier()).put(QStringLiteral("u1"), QStringLiteral("away"));
    test::viewTurn();
    EXPECT_EQ(button.presence(), QStringLiteral("away"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("내 정보: 홍길동 과장, 자리 비움"));

    s.c.read(myPresenceProvider.notifier()).setPresence(QStringLiteral("busy"));
    test::viewTurn();
    EXPECT_EQ(button.presence(), QStringLiteral("busy"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("내 정보: 홍길동 과장, 다른 용무 중"));
}

// The home card and the right panel show my presence from the same holders as the rail's face:
// the stored profile says "offline", the choice and the live map say otherwise.
TEST(MeButtonTest, TheStatusControlsShowTheSamePresenceAsTheRail) {
    UserProfile user = me();
    user.presence = QStringLiteral("offline");
    Signed s({}, user);
    MeButton button(s.c);
    MyStatusCard home(s.c, true, QStringLiteral("home"));
    MyStatusCard panel(s.c, false, QStringLiteral("panel"));
    button.show();
    home.show();
    panel.show();
    // The chip's object name is the card's key plus "-presence", so "home" gives "home-presence".
    // A missing chip yields an empty string, which equals none of the expected words, and the step
    // then fails without dereferencing null.
    auto word = [](MyStatusCard& card, const QString& key) {
        auto* chip = card.findChild<PresenceMenuButton*>(key + QStringLiteral("-presence"));
        return chip ? presenceWord(chip->presence()) : QString();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        QString presence;
        QString shown;
    };
    // The steps build on each other, on the same three widgets. After step one the map says
    // online, and step two's choice of away outranks it. Step three first sets the choice back to
    // online, which lets the map's busy through again.
    const std::vector<Step> steps{
        {"live map", [&] { s.c.read(presenceMapProvider.notifier()).put(user.id, QStringLiteral("online")); },
         QStringLiteral("online"), QStringLiteral("온라인")},
        {"chosen away", [&] { s.c.read(myPresenceProvider.notifier()).setPresence(QStringLiteral("away")); },
         QStringLiteral("away"), QStringLiteral("자리 비움")},
        {"chosen online again, map busy", [&] {
             s.c.read(myPresenceProvider.notifier()).setPresence(QStringLiteral("online"));
             s.c.read(presenceMapProvider.notifier()).put(user.id, QStringLiteral("busy"));
         }, QStringLiteral("busy"), QStringLiteral("다른 용무 중")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        test::viewTurn();
        EXPECT_EQ(button.presence(), step.presence);
        EXPECT_EQ(word(home, QStringLiteral("home")), step.shown);
        EXPECT_EQ(word(panel, QStringLiteral("panel")), step.shown);
    }
}

TEST(MeButtonTest, NothingWithoutAChatSession) {
    // A signed-in session without putChatSession: the sessions are settable but none is set for
    // this user.
    Container c({test::sessionWithoutRestore(),
                 test::settableChatSessions()});
    c.read(sessionProvider.notifier()).setSession(SessionSignedIn{me(), false});
    MeButton button(c);
    test::viewTurn();
    EXPECT_TRUE(button.isHidden());
    // An empty size hint means that a layout holding the button reserves no space for it.
    EXPECT_EQ(button.sizeHint(), QSize(0, 0));
}

TEST(MePopoverTest, RowsByPlatformAndUpdate) {
    struct Case {
        PlatformKind platform;
        UpdaterStatus status;
        bool autoUpdate;
        QStringList rows;
    };
    const QString out = QStringLiteral("me-logout"), restart = QStringLiteral("me-update-restart"), quit = QStringLiteral("me-quit");
    // The restart row needs three things at once: Windows, an update that is ready, and automatic
    // updates switched on. The second case drops the switch, the third and fourth the ready
    // status, and the fifth the platform; each loses the row. Quit is listed for Windows only,
    // logout everywhere.
    const Case cases[] = {
        {PlatformKind::windows, UpdaterStatus::ready, true, {out, restart, quit}},
        {PlatformKind::windows, UpdaterStatus::ready, false, {out, quit}},
        {PlatformKind::windows, UpdaterStatus::downloading, true, {out, quit}},
        {PlatformKind::windows, UpdaterStatus::idle, true, {out, quit}},
        {PlatformKind::android, UpdaterStatus::ready, true, {out}},
        {PlatformKind::web, UpdaterStatus::idle, true, {out}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.platform) * 10 + int(k.status));
        // The update platform as a build without the guest trial has it.
        const std::optional<QString> updatePlatform = k.platform == PlatformKind::windows   ? std::optional(QStringLiteral("windows"))
                                                      : k.platform == PlatformKind::android ? std::optional(QStringLiteral("android"))
                                                                                            : std::nullopt;
        Signed s({platformKindProvider.overrideWithValue(k.platform), updatePlatformProvider.overrideWithValue(updatePlatform),
                  autoUpdateProvider.overrideWith([on = k.autoUpdate](Ref&) {
                      return std::make_shared<AutoUpdateSetting>(on, nullptr);
                  }),
                  autoUpdateControllerProvider.overrideWith([](Ref& ref) { return std::make_shared<TestUpdater>(ref.container()); })});
        UpdateState shown;
        shown.status = k.status;
        shown.version = QStringLiteral("2.1.0");
        // The cast holds only because the override above builds the controller as a TestUpdater;
        // with another type behind the provider it would be undefined behaviour. The state is set
        // before the popover is built, so its rows already reflect it.
        static_cast<TestUpdater&>(s.c.read(autoUpdateControllerProvider.notifier())).set(shown);
        MePopover popover(s.c, [](QString) {});
        popover.show();
        test::viewTurn();
        EXPECT_EQ(popover.actionKeys(), k.rows);
        // The same list is asked of the plain function, which gets the conditions as two booleans.
        // Widget and function have to agree, order included.
        std::vector<QString> keys = mePopoverActionKeys(k.platform == PlatformKind::windows,
                                                        k.status == UpdaterStatus::ready && k.autoUpdate);
        EXPECT_EQ(QStringList(keys.begin(), keys.end()), k.rows);
    }
}

TEST(MePopoverTest, HeadStatusPlaceholderAndEdit) {
    UserProfile user = me();
    // Spaces alone count as no status message, so the row shows the placeholder text checked
    // below.
    user.statusMessage = QStringLiteral("   ");
    Signed s({}, user);
    QStringList went;
    MePopover popover(s.c, [&](QString path) { went << path; });
    // No card sizes the popover here, so it gets the 240 px width it has when opened from the
    // rail, and the height that follows from that width.
    popover.resize(240, popover.heightForWidth(240));
    popover.show();
    test::viewTurn();
    // The head shows the bare name, without the title that meNameLine adds for the rail button's
    // tooltip.
    EXPECT_EQ(find<TextBlock>(&popover, QStringLiteral("me-name"))->text(), QStringLiteral("홍길동"));
    EXPECT_EQ(find<TextBlock>(&popover, QStringLiteral("me-sub"))->text(), QStringLiteral("팀장 · 개발팀"));
    auto* status = find<QAbstractButton>(&popover, QStringLiteral("me-status"));
    ASSERT_NE(status, nullptr);
    // The text is a nameless child of the status button, hence the search by type alone.
    auto* text = status->findChild<TextBlock*>();
    EXPECT_EQ(text->text(), QStringLiteral("상태 메시지를 적어 보세요"));
    // The status row and the edit button both lead to the profile settings. The popover hands the
    // path to the callback, so the two clicks must leave the same path twice in the list.
    status->click();
    find<QAbstractButton>(&popover, QStringLiteral("me-edit"))->click();
    EXPECT_EQ(went, (QStringList{QStringLiteral("/settings/profile"), QStringLiteral("/settings/profile")}));
    // The chip's menu: three choices, keyed by the popover's prefix.
    auto* chip = find<PresenceMenuButton>(&popover, QStringLiteral("me-presence-chip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("내 상태 온라인, 바꾸기"));
    // The click returns while the menu is still up, which is why its actions can be read through
    // openMenu() right after.
    chip->click();
    ASSERT_NE(chip->openMenu(), nullptr);
    QStringList items;
    for (QAction* a : chip->openMenu()->actions()) items << a->objectName();
    EXPECT_EQ(items, (QStringList{QStringLiteral("me-presence-online"), QStringLiteral("me-presence-away"),
                                  QStringLiteral("me-presence-busy")}));
    // Index 2 is the busy entry, as the list above has just confirmed. Triggering it must reach
    // the user's own choice, not only the chip.
    chip->openMenu()->actions().at(2)->trigger();
    EXPECT_EQ(s.c.read(myPresenceProvider), QStringLiteral("busy"));
    // Triggering an action from code does not by itself close its QMenu, so the menu is closed
    // here if it is still open.
    if (chip->openMenu()) chip->openMenu()->close();
}

TEST(MePopoverTest, TheRailButtonOpensThePopoverOverTheRailAndQuitClosesFirst) {
    int quits = 0;
    // Starts as true, so that only the quit action can turn it false. The action notes whether a
    // popover is on the window and not yet closing at the moment it runs; one that is still
    // sliding out counts as closed.
    bool openWhenQuit = true;
    // Declared before the container, because the quit override captures it by reference.
    QWidget window;
    Signed s({quitAppProvider.overrideWithValue(QuitAction([&] {
        ++quits;
        openWhenQuit = topPopover(&window) && !topPopover(&window)->isClosing();
    }))});
    window.resize(1280, 720);
    auto* button = new MeButton(s.c, &window);
    // The button covers x 10 to 54 and y 660 to 704 in a window 720 high. The card's place below
    // is worked out from these numbers.
    button->move(10, 660);
    window.show();
    test::viewTurn();
    button->click();
    test::pump();
    PopoverBarrier* popover = topPopover(&window);
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->card()->objectName(), QStringLiteral("me-popover"));
    EXPECT_EQ(popover->accessibleName(), QStringLiteral("내 정보 닫기"));
    EXPECT_EQ(popover->card()->width(), 240);
    // The card stands 8 px to the right of the button, at x = 62. Its lower edge is level with the
    // button's, at y = 704; QRect::bottom() is one less than that edge, hence the + 1.
    EXPECT_EQ(popover->card()->x(), 10 + 44 + 8);
    EXPECT_EQ(popover->card()->geometry().bottom() + 1, 660 + 44);  // grows upwards from the button's bottom
    find<QAbstractButton>(popover, QStringLiteral("me-quit"))->click();
    // Nothing is pumped between the click and these checks: quit has to run within the click
    // itself, and by then the popover must already be on its way out.
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(openWhenQuit);
    // Lets the closing popover finish before the window and the container are destroyed.
    test::pump();
}

TEST(MePopoverTest, InstallOutcomesAsSnackTexts) {
    // A launched installer and an empty attempt stay silent: no value means that no snack is
    // shown. Only the damaged and the failed outcome have a text.
    EXPECT_EQ(installResultMessage(InstallAttemptResult::launched), std::nullopt);
    EXPECT_EQ(installResultMessage(InstallAttemptResult::nothing), std::nullopt);
    EXPECT_EQ(installResultMessage(InstallAttemptResult::damaged), QStringLiteral("받은 파일이 손상돼 설치하지 않았어요. 다시 받아 둘게요."));
    EXPECT_EQ(installResultMessage(InstallAttemptResult::failed), QStringLiteral("설치를 시작하지 못했어요. 잠시 뒤 다시 해 주세요."));
    // Nothing prepared: nothing to install.
    Container c;
    // A bare container, without overrides or a session. The updater is not in the ready state
    // there, and installPrepared has to report nothing instead of failing.
    AutoUpdateController& updater = c.read(autoUpdateControllerProvider.notifier());
    EXPECT_NE(updater.state().status, UpdaterStatus::ready);
    EXPECT_EQ(test::await(updater.installPrepared(InstallerRelaunchMode::normal)), InstallAttemptResult::nothing);
}

// The chip can show a presence that the user cannot pick: "offline" comes in from the live map,
// while the menu keeps to online, away and busy. The profile block uses the prefix "menu" where
// the popover uses "me", so the same chip gets different object names in the two places.
TEST(PhoneMenuProfileTest, ChipWithTheLivePresenceAndOfflineShown) {
    Signed s;
    int edits = 0;
    PhoneMenuProfile profile(s.c, [&] { ++edits; });
    profile.show();
    test::viewTurn();
    EXPECT_EQ(profile.objectName(), QStringLiteral("menu-profile"));
    s.c.read(presenceMapProvider.notifier()).put(QStringLiteral("u1"), QStringLiteral("offline"));
    test::viewTurn();
    auto* chip = find<PresenceMenuButton>(&profile, QStringLiteral("menu-presence-chip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->presence(), QStringLiteral("offline"));
    EXPECT_EQ(chip->toolTip(), QStringLiteral("내 상태 바꾸기"));
    chip->click();
    QStringList items;
    for (QAction* a : chip->openMenu()->actions()) items << a->objectName();
    // Never "offline" among the choices.
    EXPECT_EQ(items, (QStringList{QStringLiteral("menu-presence-online"), QStringLiteral("menu-presence-away"),
                                  QStringLiteral("menu-presence-busy")}));
    // An action lists the objects it was added to, so one that sits in the open menu has at least
    // one entry.
    EXPECT_EQ(chip->openMenu()->actions().at(0)->associatedObjects().isEmpty(), false);
    chip->openMenu()->close();
    // The block does not navigate on its own; the edit button calls the function given to the
    // constructor, here a counter.
    find<QAbstractButton>(&profile, QStringLiteral("menu-profile-edit"))->click();
    EXPECT_EQ(edits, 1);
}

// ---- phone menu -----------------------------------------------------------------------------

TEST(PhoneMenuTest, MetricsByWindowWidth) {
    // The panel takes half the window's width, kept between 240 and 360: 400 would give 200 and is
    // raised to 240, while 599 gives 299.5. A tile is the panel less 16 px, divided by the
    // columns, so three columns in 240 px get 224 / 3 each.
    EXPECT_EQ(phoneMenuMetrics(400), (PhoneMenuMetrics{240, 3, (240 - 16) / 3.0}));
    EXPECT_EQ(phoneMenuMetrics(599), (PhoneMenuMetrics{299.5, 3, (299.5 - 16) / 3.0}));
    // Here the panel is wide enough for a fourth column: (320 - 16) / 4 = 76. At 1000, half would
    // be 500; the width stops at 360 and the tiles at (360 - 16) / 4 = 86.
    EXPECT_EQ(phoneMenuMetrics(640), (PhoneMenuMetrics{320, 4, 76}));
    EXPECT_EQ(phoneMenuMetrics(1000), (PhoneMenuMetrics{360, 4, 86}));
}

// The two groups act as one list for the up and down buttons. An item at the edge of its group
// crosses into the other one, talk stays first, and a press passes over settings together with a
// visible neighbour, so that it has an effect the user can see.
TEST(PhoneMenuTest, MovesOnTheDefaultArrangement) {
    using I = RailMenuItem;
    const RailMenuLayout d = RailMenuLayout::defaults();  // [talk, approvals, notices, mine] [calendar, org, settings, mail]
    struct Case {
        const char* name;
        I item;
        bool up;
        std::vector<I> top, bottom;  // empty both: unchanged
    };
    const Case cases[] = {
        {"approvals cannot pass talk", I::approvals, true, {}, {}},
        {"mail passes the hidden settings and org in one press", I::mail, true,
         {I::talk, I::approvals, I::notices, I::mine}, {I::calendar, I::mail, I::org, I::settings}},
        {"calendar goes to the end of the top group", I::calendar, true,
         {I::talk, I::approvals, I::notices, I::mine, I::calendar}, {I::org, I::settings, I::mail}},
        {"mine goes to the top of the bottom group", I::mine, false,
         {I::talk, I::approvals, I::notices}, {I::mine, I::calendar, I::org, I::settings, I::mail}},
        {"mail is last", I::mail, false, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Every case starts from the default arrangement again; the moves do not add up.
        const RailMenuLayout moved = phoneMenuMove(d, k.item, k.up);
        // An empty top is enough to mark an unchanged case, since every case that does move lists
        // its top group. Equality then covers the whole layout, the place of settings included.
        if (k.top.empty()) {
            EXPECT_EQ(moved, d);
            continue;
        }
        // Settings is taken out of both sides before comparing, so the test fixes the order of the
        // visible items and leaves open where settings ends up. The vector comes in by value;
        // erasing from it does not touch the layout.
        auto visible = [](std::vector<I> v) {
            std::erase(v, I::settings);
            return v;
        };
        EXPECT_EQ(visible(moved.order), visible(k.top));
        EXPECT_EQ(visible(moved.bottom), visible(k.bottom));
    }
}

TEST(PhoneMenuTest, EntriesBadgesAndGroups) {
    // Talk's unread 3 further down is the 2 and the 1 from here added up; mail's 5 is a count of
    // its own.
    Signed s({railCountsProvider.overrideWithValue(RailCounts{0, 2, 1, 5, 0})});
    QWidget window;
    window.resize(390, 844);
    window.show();
    std::optional<QString> result;
    // The coroutine stays suspended in showPopoverRoute until the menu closes, and only then
    // writes the result. Its captures live in the lambda object, not in the coroutine frame, so
    // the lambda needs a name and has to outlive the task; a temporary would leave it with
    // dangling captures.
    auto run = [&]() -> QCoro::Task<void> {
        std::function<QWidget*(PopoverRoute&)> page = [&](PopoverRoute& route) -> QWidget* { return new PhoneMenu(s.c, route); };
        PopoverRoute::Options o;
        o.key = QStringLiteral("phone-menu");
        result = co_await showPopoverRoute(&window, o, page);
    };
    QCoro::Task<void> task = run();
    test::pump();
    auto* menu = window.findChild<PhoneMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->panel()->width(), 240);
    // Keeps those entry ids for which the body really has a button named "menu-" plus the id.
    const QStringList all = [&] {
        QStringList out;
        for (const QString& id : phoneMenuEntryIds())
            if (menu->body()->findChild<QAbstractButton*>(QStringLiteral("menu-") + id)) out << id;
        return out;
    }();
    EXPECT_TRUE(all.contains(QStringLiteral("mine")));
    EXPECT_TRUE(all.contains(QStringLiteral("shortcuts")));  // windows
    // Profile is a valid choice as well, see ChoicesGoWhereTheyName, but it has no tile among the
    // others.
    EXPECT_FALSE(all.contains(QStringLiteral("profile")));
    auto* mail = menu->body()->findChild<QAbstractButton*>(QStringLiteral("menu-mail"));
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->accessibleName(), QStringLiteral("메일, 안 읽음 5개"));
    // A tile with unread items carries a marker named "menu-new-" plus its id. Org has nothing to
    // count, so the same lookup on its tile must come back null.
    EXPECT_NE(mail->findChild<QWidget*>(QStringLiteral("menu-new-mail")), nullptr);
    auto* talk = menu->body()->findChild<QAbstractButton*>(QStringLiteral("menu-talk"));
    EXPECT_EQ(talk->accessibleName(), QStringLiteral("사내대화, 안 읽음 3개"));
    auto* org = menu->body()->findChild<QAbstractButton*>(QStringLiteral("menu-org"));
    EXPECT_EQ(org->findChild<QWidget*>(QStringLiteral("menu-new-org")), nullptr);
    // The tiles in their groups' order.
    const QStringList order{QStringLiteral("menu-home"), QStringLiteral("menu-talk"), QStringLiteral("menu-approvals"),
                            QStringLiteral("menu-notices"), QStringLiteral("menu-mine"), QStringLiteral("menu-calendar"),
                            QStringLiteral("menu-org"), QStringLiteral("menu-mail"), QStringLiteral("menu-search"),
                            QStringLiteral("menu-new-chat"), QStringLiteral("menu-settings"), QStringLiteral("menu-shortcuts"),
                            QStringLiteral("menu-about")};
    QStringList shown;
    // Collects the buttons in object tree order, so tiles must be created in the order they are
    // meant to be shown. The comparison is exact: an extra button in the body fails it too.
    // Settings appears after search and new-chat here, although the rail layout lists it between
    // org and mail.
    for (auto* b : menu->body()->findChildren<QAbstractButton*>()) shown << b->objectName();
    EXPECT_EQ(shown, order);
    // Three columns of tiles inside the 240-wide panel.
    for (auto* b : menu->body()->findChildren<QAbstractButton*>()) {
        // (240 - 16) / 3 is 74.67, and the whole-pixel width is 74. Rounding up to 75 would ask
        // for 225 px where 224 are left. The next check maps each tile's right edge into the
        // panel, so margins and gaps count as well.
        EXPECT_EQ(b->width(), 74) << b->objectName().toStdString();
        EXPECT_LE(b->mapTo(menu->panel(), QPoint(b->width(), 0)).x(), 240) << b->objectName().toStdString();
    }

    // The toggle swaps in the order editor; 결재 cannot go up, 메일 cannot go down.
    auto* toggle = menu->findChild<QAbstractButton*>(QStringLiteral("phone-menu-order-toggle"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("메뉴 순서"));
    toggle->click();
    test::viewTurn();
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("메뉴 순서 조정 끝내기"));
    EXPECT_TRUE(toggle->isChecked());
    auto* editor = menu->findChild<PhoneMenuOrderEditor*>(QStringLiteral("phone-menu-order"));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->findChild<QAbstractButton*>(QStringLiteral("phone-menu-up-approvals"))->isEnabled());
    EXPECT_FALSE(editor->findChild<QAbstractButton*>(QStringLiteral("phone-menu-down-mail"))->isEnabled());
    EXPECT_TRUE(editor->findChild<QAbstractButton*>(QStringLiteral("phone-menu-up-mail"))->isEnabled());
    // Talk is pinned, so its row has no up button at all, whereas an item that has merely reached
    // a limit keeps a disabled one.
    EXPECT_EQ(editor->findChild<QAbstractButton*>(QStringLiteral("phone-menu-up-talk")), nullptr);
    EXPECT_EQ(editor->findChild<QWidget*>(QStringLiteral("phone-menu-row-talk"))->accessibleName(),
              QStringLiteral("사내대화, 맨 위 고정"));

    // A tile closes the menu with its id.
    toggle->click();
    test::viewTurn();
    menu->body()->findChild<QAbstractButton*>(QStringLiteral("menu-shortcuts"))->click();
    test::pump();
    EXPECT_EQ(result, QStringLiteral("shortcuts"));
    // The editing switch went with the panel.
    EXPECT_FALSE(s.c.read(phoneMenuOrderEditingProvider));
}

TEST(PhoneMenuTest, AndroidHasNoShortcutsEntryAndAWideningClosesTheMenu) {
    Signed s({platformKindProvider.overrideWithValue(PlatformKind::android)});
    QWidget window;
    window.resize(390, 844);
    window.show();
    bool done = false;
    // Starts with a value that no entry has. The final std::nullopt therefore has to come from the
    // menu closing without a choice, not from a variable nobody wrote to.
    std::optional<QString> result = QStringLiteral("unset");
    auto run = [&]() -> QCoro::Task<void> {
        std::function<QWidget*(PopoverRoute&)> page = [&](PopoverRoute& route) -> QWidget* { return new PhoneMenu(s.c, route); };
        PopoverRoute::Options o;
        o.key = QStringLiteral("phone-menu");
        result = co_await showPopoverRoute(&window, o, page);
        done = true;
    };
    QCoro::Task<void> task = run();
    test::pump();
    auto* menu = window.findChild<PhoneMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->body()->findChild<QAbstractButton*>(QStringLiteral("menu-shortcuts")), nullptr);
    EXPECT_NE(menu->body()->findChild<QAbstractButton*>(QStringLiteral("menu-about")), nullptr);
    // 599 is still a phone width: the menu stays open and only its width follows, to 299.5. At 700
    // the window is no longer a phone's, and the menu closes by itself.
    window.resize(599, 844);
    test::pump();
    EXPECT_FALSE(done);
    EXPECT_DOUBLE_EQ(phoneMenuMetrics(599).width, 299.5);
    window.resize(700, 844);
    test::pump();
    test::pump();
    EXPECT_TRUE(done);
    EXPECT_EQ(result, std::nullopt);
}

TEST(PhoneMenuTest, AMoveKeepsTheStoredHiddenSet) {
    Signed s;
    UserPrefsNotifier& prefs = s.c.read(userPrefsProvider.notifier());
    // The stored section hides mine; the editor's copy does not know it.
    const std::set<RailMenuItem> hidden{RailMenuItem::mine};
    // An argument of std::nullopt leaves that part as it is, so this stores the default groups
    // with only the hidden set replaced.
    prefs.setSection(PreferenceSection::rail, RailMenuLayout::defaults().copyWith(std::nullopt, std::nullopt, hidden).toJson());
    const RailMenuLayout editorCopy = RailMenuLayout::defaults();
    // Only the two groups are taken from the moved copy; the hidden set comes from the stored
    // section. If the copy were written whole, its own hidden set would replace the stored one and
    // mine would show up again.
    writePhoneMenuOrder(s.c, phoneMenuMove(editorCopy, RailMenuItem::calendar, true));
    const RailMenuLayout written = RailMenuLayout::fromJson(&prefs.state().at(PreferenceSection::rail));
    EXPECT_EQ(written.hidden, hidden);
    // Calendar was first in the bottom group, so one press up puts it at the end of the top group.
    EXPECT_EQ(written.order.back(), RailMenuItem::calendar);
    // "기본 순서로 되돌리기": the default groups, the hidden set still the stored one.
    writePhoneMenuOrder(s.c, withDefaultRailOrder(editorCopy));
    EXPECT_EQ(RailMenuLayout::fromJson(&prefs.state().at(PreferenceSection::rail)),
              RailMenuLayout::defaults().copyWith(std::nullopt, std::nullopt, hidden));
    EXPECT_TRUE(prefs.saveTimerRunning());  // pushed one second after the last write
}

// ---- arrival preview ------------------------------------------------------------------------

TEST(ArrivalPreviewPlacementTest, Cases) {
    using P = ArrivalPreviewPlacement;
    struct Case {
        const char* name;
        ArrivalPreviewInputs in;
        // The five values are left, top, right, bottom and width, the first four being distances
        // from the window's edges. A missing one is left open: desktop cards have a right distance
        // and a width of 320, phone cards a left and a right distance and no width.
        P want;
    };
    auto in = [](bool room, double w, double h) {
        ArrivalPreviewInputs i;
        i.inRoom = room;
        i.width = w;
        i.height = h;
        return i;
    };
    // Works on a copy of the inputs, which lets a case change a few fields inside the table
    // without affecting the others.
    auto with = [](ArrivalPreviewInputs i, auto f) {
        f(i);
        return i;
    };
    // Bottom distances are measured from the window's lower edge. With a snack whose top is at 640
    // in a window 720 high, the card goes 12 px above it: 720 - 640 + 12 = 92.
    const Case cases[] = {
        {"desktop, no room", in(false, 1280, 720), {std::nullopt, std::nullopt, 16.0, 16.0, 320.0}},
        {"desktop, no room, a snack at 640", with(in(false, 1280, 720), [](auto& i) { i.snackTop = 640; }),
         {std::nullopt, std::nullopt, 16.0, 92.0, 320.0}},
        {"desktop room before the composer, compact", in(true, 1000, 650), {std::nullopt, 132.0, 16.0, std::nullopt, 320.0}},
        {"desktop room before the composer", in(true, 1280, 720), {std::nullopt, 144.0, 16.0, std::nullopt, 320.0}},
        {"composer with a side panel at 980", with(in(true, 1280, 720), [](auto& i) {
             // Inside a room the card sits 8 px above the composer: 720 - 600 + 8 = 128. The side
             // panel starts at 980, so the right distance grows to 1280 - 980 + 16 = 316 and the
             // card stays clear of it.
             i.composer = QRectF(QPointF(400, 600), QPointF(1200, 700));
             i.sidePanel = QRectF(QPointF(980, 0), QPointF(1280, 720));
         }), {std::nullopt, std::nullopt, 316.0, 128.0, 320.0}},
        {"the side panel at 650 leaves too little", with(in(true, 1280, 720), [](auto& i) {
             i.composer = QRectF(QPointF(400, 600), QPointF(1200, 700));
             // Between the composer's left edge at 400 and the panel at 650 there are 250 px, too
             // few for a card of 320. The panel is then ignored and the card lines up with the
             // composer's right edge: 1280 - 1200 + 16 = 96.
             i.sidePanel = QRectF(QPointF(650, 0), QPointF(1280, 720));
         }), {std::nullopt, std::nullopt, 96.0, 128.0, 320.0}},
        {"a composer outside a room is not read", with(in(false, 1280, 720), [](auto& i) {
             i.composer = QRectF(QPointF(400, 600), QPointF(1200, 700));
         }), {std::nullopt, std::nullopt, 16.0, 16.0, 320.0}},
        {"a composer below the window clamps to 0", with(in(true, 1280, 720), [](auto& i) {
             // The composer's top lies 80 px below the window's edge, which would give 720 - 800 +
             // 8 = -72. The distance stops at 0, so the card does not leave the window.
             i.composer = QRectF(QPointF(400, 800), QPointF(1200, 900));
         }), {std::nullopt, std::nullopt, 96.0, 0.0, 320.0}},
        {"phone room with composer", with(in(true, 390, 844), [](auto& i) {
             i.composer = QRectF(QPointF(0, 780), QPointF(390, 844));
         }), {12.0, std::nullopt, 12.0, 72.0, std::nullopt}},
        {"phone keyboard, field near the top", with(in(false, 390, 844), [](auto& i) {
             // The card rests 8 px above the keyboard, 300 + 8 = 308, as long as the focused field
             // is far enough from it.
             i.keyboard = 300;
             i.focused = QRectF(20, 100, 300, 40);
         }), {12.0, std::nullopt, 12.0, 308.0, std::nullopt}},
        {"phone keyboard, field near the bottom", with(in(false, 390, 844), [](auto& i) {
             i.keyboard = 300;
             // The field ends at 520 and the keyboard begins at 844 - 300 = 544. A card above the
             // keyboard would cover the field, so it moves to the top edge instead, 8 px down.
             i.focused = QRectF(20, 480, 300, 40);
         }), {12.0, 8.0, 12.0, std::nullopt, std::nullopt}},
        {"phone room before the composer", in(true, 390, 844), {12.0, 120.0, 12.0, std::nullopt, std::nullopt}},
        {"phone, tab bar not reported", in(false, 390, 844), {12.0, std::nullopt, 12.0, 84.0, std::nullopt}},
        {"phone above the tab bar", with(in(false, 390, 844), [](auto& i) { i.tabBarTop = 780; }),
         {12.0, std::nullopt, 12.0, 76.0, std::nullopt}},
        {"phone above a snack over the tab bar", with(in(false, 390, 844), [](auto& i) {
             // Of the two obstacles the higher one counts: the snack at 700 gives 844 - 700 + 12 =
             // 156, while the tab bar alone would give 844 - 780 + 12 = 76.
             i.tabBarTop = 780;
             i.snackTop = 700;
         }), {12.0, std::nullopt, 12.0, 156.0, std::nullopt}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(placeArrivalPreview(k.in), k.want);
    }
    // A card hugging the right edge, and one spanning between its margins.
    EXPECT_EQ(arrivalPreviewRect({std::nullopt, std::nullopt, 16.0, 16.0, 320.0}, 1280, 720, 60), QRectF(944, 644, 320, 60));
    // Without a width the card fills what its margins leave, 390 - 12 - 12 = 366. The card before
    // it has no left distance, so its x is counted from the right: 1280 - 16 - 320 = 944.
    EXPECT_EQ(arrivalPreviewRect({12.0, 120.0, 12.0, std::nullopt, std::nullopt}, 390, 844, 60), QRectF(12, 120, 366, 60));
}

// Only the text varies. Two arrivals from here share the message id "m1", and the second one still
// has to restart the card's time.
ArrivalPreviewItem arrival(const QString& text) {
    return {.messageId = QStringLiteral("m1"), .roomId = QStringLiteral("r1"), .roomKind = QStringLiteral("direct"),
            .senderId = QStringLiteral("u002"), .senderName = QStringLiteral("이서준"), .previewText = text};
}

TEST(ArrivalPreviewHostTest, TheEntryStacksTheHostWhileAnItemExistsAndTheCardFollowsTheComposer) {
    Signed s;
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    // Without margins the overlay fills the window exactly, so card positions can be checked
    // against the window's own size.
    col->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* entry = new AppOverlayRoot(s.c, content);
    col->addWidget(entry);
    window.resize(1280, 720);
    window.show();
    test::viewTurn();
    // The host exists only while there is something to show. Before the first post there is none.
    EXPECT_EQ(entry->host(), nullptr);
    s.c.read(arrivalPreviewProvider.notifier()).post(arrival(QStringLiteral("안녕하세요")));
    test::viewTurn();
    ASSERT_NE(entry->host(), nullptr);
    ArrivalPreviewOverlay* card = entry->host()->card();
    // Puts the entrance animation at its end and lays the card out again, so the geometry below is
    // the resting one and not a frame on the way in.
    card->controller()->setValue(1);
    entry->host()->place();
    EXPECT_EQ(card->geometry().width(), 320);
    EXPECT_EQ(card->geometry().right() + 1, 1280 - 16);
    EXPECT_EQ(card->geometry().bottom() + 1, 720 - 16);
    // Exactly four seconds remain, because the clock is manual and has not been moved yet.
    EXPECT_EQ(card->remaining(), std::chrono::milliseconds(4000));
    EXPECT_TRUE(card->hideTimerRunning());

    // In a room with its composer reported, 8 px above it.
    s.c.read(mainLocationProvider.notifier()).set(QStringLiteral("/dm/r1"));
    // The composer's rectangle is held outside the container and so outlives this test. It is set
    // back to std::nullopt further down, or a later test would place its card by it.
    composerRectNotifier()->set(QRectF(QPointF(400, 600), QPointF(1200, 700)));
    test::viewTurn();
    EXPECT_EQ(card->geometry().bottom() + 1, 600 - 8);
    EXPECT_EQ(card->geometry().right() + 1, 1200 - 16);
    composerRectNotifier()->set(std::nullopt);
    s.c.read(mainLocationProvider.notifier()).set(QStringLiteral("/home"));

    // Another message restarts the four seconds.
    setReducedMotionOverride(true);  // the slide-out is left out
    s.clock->advance(std::chrono::milliseconds(3000));
    s.c.read(arrivalPreviewProvider.notifier()).post(arrival(QStringLiteral("또 왔어요")));
    test::viewTurn();
    s.clock->advance(std::chrono::milliseconds(3000));
    // Six seconds after the first message but only three after the second, so the item must still
    // be there. One more second completes the second message's four.
    EXPECT_TRUE(s.c.read(arrivalPreviewProvider).item.has_value());
    s.clock->advance(std::chrono::milliseconds(1000));
    test::viewTurn();
    EXPECT_FALSE(s.c.read(arrivalPreviewProvider).item.has_value());
    test::pump();
    EXPECT_EQ(entry->host(), nullptr);
    // The motion override is global as well and has to be lifted again for the tests that follow.
    setReducedMotionOverride(std::nullopt);
}

TEST(ArrivalPreviewHostTest, ARecordedSessionFailureShowsNoCardAndThePagesStay) {
    Signed s;
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* entry = new AppOverlayRoot(s.c, content);
    col->addWidget(entry);
    window.resize(1280, 720);
    window.show();
    s.c.read(arrivalPreviewProvider.notifier()).post(arrival(QStringLiteral("안녕하세요")));
    test::viewTurn();
    ASSERT_NE(entry->host(), nullptr);
    const QString user = s.c.read(sessionProvider.notifier()).signedIn()->user.id;
    // The failure is recorded for the signed-in user's own id. It takes the host away, card
    // included, while the content widget stays the same object and stays visible.
    s.c.read(chatSessionFailure.notifier()).set(ChatSessionFailure{user, std::make_exception_ptr(std::runtime_error("db"))});
    test::viewTurn();
    EXPECT_EQ(entry->host(), nullptr);
    EXPECT_EQ(entry->child(), content);
    EXPECT_TRUE(content->isVisible());
    // Nothing is posted again: the arrival outlived the failure, so clearing the failure is enough
    // to bring the host back.
    s.c.read(chatSessionFailure.notifier()).clear();
    test::viewTurn();
    EXPECT_NE(entry->host(), nullptr);
    EXPECT_TRUE(content->isVisible());
}

// ---- quit -----------------------------------------------------------------------------------

TEST(QuitTest, TheSaveStepFlushesTheSyncedPreferences) {
    Signed s;
    // The factory takes a getter for the container and returns the step as a callable. Calling it
    // starts the task, and waiting for that task ends with no save timer running.
    test::await(makeSaveStep([&s] { return &s.c; })());
    EXPECT_FALSE(s.c.read(userPrefsProvider.notifier()).saveTimerRunning());
}

TEST(PhoneMenuTest, ChoicesGoWhereTheyName) {
    Signed s;
    RouterConfig config;
    // Every route builds a blank widget, since only the router's location matters here. The paths
    // cover the targets of the choices below, plus the root.
    for (const char* path : {"/", "/more/shortcuts", "/settings/profile", "/more/about", "/approvals", "/talk/new", "/home"})
        config.routes.emplace_back(RouteDef{QString::fromLatin1(path), [](const RouteState&) { return new QWidget; }, {}});
    Router router(config);
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(router.view());
    window.resize(390, 844);
    window.show();
    test::pump();
    const std::pair<const char*, const char*> cases[] = {
        {"shortcuts", "/more/shortcuts"}, {"profile", "/settings/profile"}, {"about", "/more/about"},
        {"approvals", "/approvals"},      {"new-chat", "/talk/new"},        {"home", "/home"}};
    // The choices run one after another on the same router. Each target differs from the one
    // before it, so a choice that did nothing would leave the previous path behind and fail.
    for (const auto& [id, path] : cases) {
        SCOPED_TRACE(id);
        test::await(runPhoneMenuChoice(router.view(), s.c, QString::fromLatin1(id)));
        test::pump();
        EXPECT_EQ(router.location(), QString::fromLatin1(path));
    }
    // The search page opens once, over the window, and closes with its back button.
    QCoro::Task<void> search = runPhoneMenuChoice(router.view(), s.c, QStringLiteral("search"));
    test::pump();
    auto* page = window.findChild<QWidget*>(QStringLiteral("search-page"));
    ASSERT_NE(page, nullptr);
    // A second request made from within the open page must not stack another one, so the count
    // stays at one.
    QCoro::Task<void> again = openGlobalSearchPage(page, s.c);
    test::pump();
    EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("search-page")).size(), 1);
    page->findChild<QAbstractButton*>(QStringLiteral("search-page-back"))->click();
    test::pump();
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("search-page")), nullptr);
}

TEST(PhoneMenuTest, ThePhoneTopBarsButtonsOpenTheMenuAndTheSearchPage) {
    Signed s;
    QWidget window;
    window.resize(390, 844);
    window.show();
    const std::shared_ptr<PhoneTopBarActions> actions = s.c.read(phoneTopBarActionsProvider);
    // Both callbacks have to be set before they are called below; the assertion stops the test if
    // one is empty.
    ASSERT_TRUE(actions->openMenu && actions->openSearch);
    actions->openMenu(&window);
    test::pump();
    PopoverRoute* menu = topPopoverRoute(&window);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("phone-menu-barrier"));
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("메뉴 닫기"));
    // Closing with std::nullopt means that no entry was chosen. The menu goes first, so that the
    // search page opens over the plain window.
    menu->close(std::nullopt);
    test::pump();
    actions->openSearch(&window);
    test::pump();
    auto* page = window.findChild<QWidget*>(QStringLiteral("search-page"));
    ASSERT_NE(page, nullptr);
    page->findChild<QAbstractButton*>(QStringLiteral("search-page-back"))->click();
    test::pump();
}
