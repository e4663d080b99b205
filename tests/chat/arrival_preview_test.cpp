// The arrival preview: the notifier's rules and the overlay's timings on a hand-moved clock.

#include <gtest/gtest.h>

#include "support/test_chat_windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTest>

#include "../core/routing_test_support.h"
#include "chat/arrival_preview.h"
#include "core/platform_kind.h"
#include "core/service_holders.h"
#include "core/main_window.h"
#include "chat/arrival_card.h"
#include "platform/chat_window_registry.h"
#include "session/session_notifier.h"
#include "link/chat_session.h"
#include "support/chat_sessions.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include "ui/buttons.h"
#include "ui/motion.h"

using namespace kesto;
using namespace std::chrono_literals;

namespace {

// Pins reduced motion for one scope and clears the override at its end, so the next test does not
// inherit it. Tests declare it before Arrivals and the overlays; locals are destroyed in reverse
// order, so the setting holds until those are gone.
struct MotionOff {
    MotionOff() { setReducedMotionOverride(true); }
    ~MotionOff() { setReducedMotionOverride(std::nullopt); }
};
// The counterpart for tests that look at the slide itself: it forces motion on, so they do not
// depend on the machine's own setting.
struct MotionOn {
    MotionOn() { setReducedMotionOverride(false); }
    ~MotionOn() { setReducedMotionOverride(std::nullopt); }
};

// The message id is built from the text, so different texts make different messages. The room kind
// matters only when a room is opened: "direct" leads to /dm/ and "group" to /groups/.
ArrivalPreviewItem arrival(const QString& roomId, const QString& text, const QString& kind = QStringLiteral("direct")) {
    return {.messageId = QStringLiteral("m-") + text, .roomId = roomId, .roomKind = kind, .senderId = QStringLiteral("u002"),
            .senderName = QStringLiteral("이서준"), .previewText = text};
}

// The fixture behind these tests: a container whose clock, chat windows and platform are replaced.
// Member order matters, because the constructor of c uses clock and windows, which must exist
// before it and are destroyed after it. Overlays keep using the fixture, so a test has to declare
// them after it.
struct Arrivals {
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    test::TestChatWindows windows;
    Container c;
    explicit Arrivals(PlatformKind platform = PlatformKind::windows)
        : c({test::sessionWithoutRestore(), test::settableChatSessions(), windows.override(),
             clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock)),
             platformKindProvider.overrideWithValue(platform)}) {
        // Every test starts with u001 signed in, as signing out empties the preview state and
        // posts are meant to come from a signed-in session.
        signIn(QStringLiteral("u001"));
    }
    void signIn(const QString& id) {
        UserProfile u;
        u.id = id;
        u.name = QStringLiteral("홍길동");
        c.read(sessionProvider.notifier()).setSession(SessionSignedIn{u, false});
    }
    ArrivalPreviewNotifier& notifier() { return c.read(arrivalPreviewProvider.notifier()); }
    const ArrivalPreviewState& state() { return c.read(arrivalPreviewProvider); }
    // Posts a card with a pulse and a bump, and makes the overlay for it as the host would.
    std::unique_ptr<ArrivalPreviewOverlay> show(const QString& text) {
        // The post has to come first, because the overlay is built from the item it leaves in the
        // state. During a blocking selection post is refused, and there would be no item to
        // dereference.
        notifier().post(arrival(QStringLiteral("r1"), text), QStringLiteral("r1"), true);
        auto overlay = std::make_unique<ArrivalPreviewOverlay>(c, *state().item);
        // Records the location instead of routing, so tests can compare paths. The lambda holds
        // this, so the fixture must outlive the overlay.
        overlay->setNavigator([this](const QString& location) { navigated << location; });
        return overlay;
    }
    // Checks for an item first, so it is simply false once the card is gone.
    bool shown(const QString& text) { return state().item && state().item->previewText == text; }
    QStringList navigated;
};

}  // namespace

// ---- the notifier ---------------------------------------------------------------------------

TEST(ArrivalPreviewNotifierTest, PostingNumbersEachArrivalAndDismissingKeepsPulsesAndBump) {
    Arrivals a;
    EXPECT_EQ(a.state(), ArrivalPreviewState{});
    const std::optional<int> first = a.notifier().post(arrival(QStringLiteral("r1"), QStringLiteral("하나")), QStringLiteral("r1"), true);
    const std::optional<int> second = a.notifier().post(arrival(QStringLiteral("r2"), QStringLiteral("둘")), QStringLiteral("r2"), true);
    // Both results are optional and are dereferenced below, so an empty one must end the test
    // here.
    ASSERT_TRUE(first && second);
    EXPECT_LT(*first, *second);
    EXPECT_EQ(a.state().item->number, *second);
    // One counter: each room's pulse takes the number after its card's.
    EXPECT_EQ(a.state().pulses, (std::map<QString, int>{{QStringLiteral("r1"), *first + 1}, {QStringLiteral("r2"), *second + 1}}));
    EXPECT_EQ(a.state().bump, 2);
    EXPECT_EQ(a.c.read(arrivalCounterProvider), 2);

    // Only the card with its own number goes: an older card's close leaves a newer arrival.
    a.notifier().dismissIfCurrent(*first);
    EXPECT_TRUE(a.shown(QStringLiteral("둘")));
    a.notifier().dismissIfCurrent(*second);
    EXPECT_FALSE(a.state().item);
    // Dismissing clears the item alone. Pulses and bump belong to the rooms and the counter, and
    // outlive the card.
    EXPECT_EQ(a.state().bump, 2);
    EXPECT_EQ(a.state().pulses.size(), 2u);
}

TEST(ArrivalPreviewNotifierTest, TheWindowFlagsDismissAsThePlatformSays) {
    struct Case {
        const char* name;
        PlatformKind platform;
        bool hide;       // the main window minimised or in the tray
        bool blur;       // another application takes the focus
        bool cardStays;
    };
    // Hiding the window dismisses on both platforms. Losing focus dismisses only on the phone,
    // since a desktop window can stay in view while another application is in use.
    const Case cases[] = {
        {"hidden on the desktop", PlatformKind::windows, true, false, false},
        {"focus lost on the desktop", PlatformKind::windows, false, true, true},
        {"focus lost on a phone", PlatformKind::android, false, true, false},
        {"hidden on a phone", PlatformKind::android, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The platform is fixed when the container is built, so each row needs its own fixture;
        // this also keeps pulses and bump at one per row.
        Arrivals a(k.platform);
        // Both flags are read before the post, so the later set(false) is a change to a value
        // already in place.
        a.c.read(mainWindowVisibleProvider);
        a.c.read(mainWindowFocusedProvider);
        a.notifier().post(arrival(QStringLiteral("r1"), QStringLiteral("안녕")), QStringLiteral("r1"), true);
        if (k.hide) a.c.read(mainWindowVisibleProvider.notifier()).set(false);
        if (k.blur) a.c.read(mainWindowFocusedProvider.notifier()).set(false);
        EXPECT_EQ(a.state().item.has_value(), k.cardStays);
        // The room's pulse and the bump stay either way.
        EXPECT_EQ(a.state().pulses.size(), 1u);
        EXPECT_EQ(a.state().bump, 1);
    }
}

TEST(ArrivalPreviewNotifierTest, AnotherUserOrTheBlockingSelectionStartsFromNothing) {
    Arrivals a;
    a.notifier().post(arrival(QStringLiteral("r1"), QStringLiteral("안녕")), QStringLiteral("r1"), true);
    a.signIn(QStringLiteral("u009"));
    // Comparing with a default state covers pulses and bump too. A change of user clears
    // everything, unlike a dismissal, which leaves those two.
    EXPECT_EQ(a.state(), ArrivalPreviewState{});
    a.notifier().post(arrival(QStringLiteral("r1"), QStringLiteral("또")), QStringLiteral("r1"), true);
    a.c.read(sessionProvider.notifier()).setSession(SessionSignedOut{});
    EXPECT_EQ(a.state(), ArrivalPreviewState{});

    a.signIn(QStringLiteral("u001"));
    a.notifier().post(arrival(QStringLiteral("r1"), QStringLiteral("전")), QStringLiteral("r1"), true);
    a.c.read(appSessionStateProvider.notifier()).setBlocking(1, true);
    EXPECT_EQ(a.state(), ArrivalPreviewState{});
    // Refused while blocked; the card from before does not come back afterwards.
    EXPECT_FALSE(a.notifier().post(arrival(QStringLiteral("r1"), QStringLiteral("중")), QStringLiteral("r1"), true));
    EXPECT_EQ(a.state(), ArrivalPreviewState{});
    // Uses the same first argument as the call that set the block. Lifting it must bring back
    // neither the card from before nor the refused one.
    a.c.read(appSessionStateProvider.notifier()).setBlocking(1, false);
    EXPECT_EQ(a.state(), ArrivalPreviewState{});
    EXPECT_TRUE(a.notifier().post(arrival(QStringLiteral("r1"), QStringLiteral("후"))));
    EXPECT_TRUE(a.shown(QStringLiteral("후")));
}

// ---- the overlay's time ---------------------------------------------------------------------

TEST(ArrivalPreviewOverlayTest, FourSecondsWithoutMotionAreStillFourSeconds) {
    MotionOff off;
    Arrivals a;
    auto overlay = a.show(QStringLiteral("안녕"));
    EXPECT_DOUBLE_EQ(overlay->motionValue(), 1.0);  // in place at once
    EXPECT_TRUE(overlay->hideTimerRunning());
    // 3999 ms and then 1 ms pin the limit at exactly 4000 ms. Only the manual clock moves, so no
    // real waiting is involved.
    a.clock->advance(3999ms);
    EXPECT_TRUE(a.shown(QStringLiteral("안녕")));
    a.clock->advance(1ms);
    EXPECT_FALSE(a.state().item);  // gone without a slide-out
}

TEST(ArrivalPreviewOverlayTest, HoverAfterThreeSecondsAndLeavingAfterAMinuteGivesOneSecondMore) {
    MotionOff off;
    Arrivals a;
    auto overlay = a.show(QStringLiteral("안녕"));
    a.clock->advance(3000ms);
    // The arguments are hover and focus, and nullopt leaves that one as it was. Here 3000 of 4000
    // ms are used up, so 1000 ms are kept while the timer stands still.
    overlay->setHoverFocus(true, std::nullopt);
    EXPECT_FALSE(overlay->hideTimerRunning());
    EXPECT_EQ(overlay->remaining(), 1000ms);
    a.clock->advance(60s);
    EXPECT_TRUE(a.shown(QStringLiteral("안녕")));
    // The minute under the pointer did not count. The kept 1000 ms run from here: at 999 ms the
    // card is still there, and 1 ms later it is gone.
    overlay->setHoverFocus(false, std::nullopt);
    a.clock->advance(999ms);
    EXPECT_TRUE(a.shown(QStringLiteral("안녕")));
    a.clock->advance(1ms);
    EXPECT_FALSE(a.state().item);
}

TEST(ArrivalPreviewOverlayTest, KeyboardFocusOnTheCardPausesLikeThePointer) {
    MotionOff off;
    Arrivals a;
    auto overlay = a.show(QStringLiteral("안녕"));
    overlay->resize(320, 80);
    overlay->QWidget::show();
    // The card can take real keyboard focus only in an active window, so the test waits for that
    // instead of assuming it.
    QApplication::setActiveWindow(overlay.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(overlay.get()));
    // Without this, the setFocus below might change nothing and so give the overlay no focus event
    // to react to. void() is there because both branches of the conditional need the same type.
    QApplication::focusWidget() ? QApplication::focusWidget()->clearFocus() : void();  // activation may focus it
    test::pump();
    // Sets both values outright, so the timer surely runs before the 1500 ms are counted.
    overlay->setHoverFocus(false, false);  // the pointer may have started inside
    ASSERT_TRUE(overlay->hideTimerRunning());
    a.clock->advance(1500ms);
    overlay->card()->setFocus(Qt::TabFocusReason);
    test::pump();
    EXPECT_FALSE(overlay->hideTimerRunning());
    // 4000 - 1500 = 2500 ms are left, and the same 2500 ms end the card at the bottom of the test.
    EXPECT_EQ(overlay->remaining(), 2500ms);
    // Hover and focus together: only when both are gone does the time run again.
    overlay->setHoverFocus(true, std::nullopt);
    overlay->card()->clearFocus();
    test::pump();
    EXPECT_FALSE(overlay->hideTimerRunning());
    overlay->setHoverFocus(false, std::nullopt);
    EXPECT_TRUE(overlay->hideTimerRunning());
    a.clock->advance(2500ms);
    EXPECT_FALSE(a.state().item);
}

TEST(ArrivalPreviewOverlayTest, ASecondArrivalWhileShownStaysInPlaceAndRestartsTheTime) {
    MotionOn on;
    Arrivals a;
    auto overlay = a.show(QStringLiteral("하나"));
    EXPECT_TRUE(overlay->controller()->isAnimating());  // sliding in
    // Jumps to the end of the entrance. The slide does not follow the manual clock, so advancing
    // that would not finish it.
    overlay->controller()->setValue(1);
    a.clock->advance(3000ms);
    a.notifier().post(arrival(QStringLiteral("r1"), QStringLiteral("둘")), QStringLiteral("r1"), true);
    // Hands the new item over by hand, as no host is running in this test.
    overlay->setItem(*a.state().item);
    EXPECT_DOUBLE_EQ(overlay->motionValue(), 1.0);
    EXPECT_FALSE(overlay->controller()->isAnimating());  // no second entrance
    // The new item gets the full 4000 ms, not the 1000 ms left of the first.
    EXPECT_EQ(overlay->remaining(), 4000ms);
    a.clock->advance(3999ms);
    EXPECT_FALSE(overlay->isClosing());
    a.clock->advance(1ms);
    // With motion on, the end of the time only starts the slide-out; the item goes when the slide
    // is over.
    EXPECT_TRUE(overlay->isClosing());
}

TEST(ArrivalPreviewOverlayTest, TheSlideOutEndsWithTheItemItStartedWith) {
    MotionOn on;
    Arrivals a;
    auto overlay = a.show(QStringLiteral("하나"));
    overlay->controller()->setValue(1);
    EXPECT_EQ(overlay->controller()->duration(), 220ms);
    a.clock->advance(4000ms);
    ASSERT_TRUE(overlay->isClosing());
    EXPECT_TRUE(a.shown(QStringLiteral("하나")));  // still there while it slides out
    EXPECT_TRUE(overlay->controller()->isAnimating());
    // The slide runs in real time, so the loop turns the event loop until the item is gone. It is
    // bounded at 300 turns of 10 ms, far more than the 220 ms needed, so a stuck slide fails the
    // checks below instead of hanging.
    for (int i = 0; i < 300 && a.state().item; ++i) test::pump(10ms);
    EXPECT_FALSE(a.state().item);
    EXPECT_DOUBLE_EQ(overlay->motionValue(), 0.0);

    // A new arrival during the slide-out enters again from the start and is not removed.
    auto next = a.show(QStringLiteral("둘"));
    next->controller()->setValue(1);
    a.clock->advance(4000ms);
    ASSERT_TRUE(next->isClosing());
    // Arrives while the card for the earlier message is sliding out, which is the moment when the
    // end of that slide could take the wrong item with it.
    a.notifier().post(arrival(QStringLiteral("r1"), QStringLiteral("셋")), QStringLiteral("r1"), true);
    next->setItem(*a.state().item);
    EXPECT_FALSE(next->isClosing());
    EXPECT_DOUBLE_EQ(next->motionValue(), 0.0);  // enters again from the start
    // Waits past the point where the interrupted slide-out would have ended. If it still removed
    // the item, the check for the new text would fail.
    for (int i = 0; i < 300 && next->controller()->isAnimating(); ++i) test::pump(10ms);
    EXPECT_TRUE(a.shown(QStringLiteral("셋")));
    EXPECT_DOUBLE_EQ(next->motionValue(), 1.0);
}

TEST(ArrivalPreviewOverlayTest, TheCardsCloseActionRemovesItAtOnce) {
    MotionOn on;
    Arrivals a;
    auto overlay = a.show(QStringLiteral("안녕"));
    overlay->controller()->setValue(1);
    EXPECT_EQ(overlay->card()->closeButton()->toolTip(), QStringLiteral("닫기"));
    // Motion is on here, yet the item must be gone right after the click, with no pump and no
    // clock step in between.
    overlay->card()->closeButton()->click();
    EXPECT_FALSE(a.state().item);
    EXPECT_EQ(a.state().bump, 1);
}

// ---- opening the room -----------------------------------------------------------------------

TEST(ArrivalPreviewOverlayTest, OpeningPrefersTheRoomsOwnWindowElseNavigates) {
    MotionOff off;
    Arrivals a;
    auto overlay = a.show(QStringLiteral("안녕"));
    // The spoken name joins the sender, the text and what pressing does, so the card makes sense
    // without being seen.
    EXPECT_EQ(overlay->card()->body()->accessibleName(), QStringLiteral("이서준님의 새 메시지: 안녕, 눌러서 대화 열기"));
    QTest::keyClick(overlay->card()->body(), Qt::Key_Return);  // activating the body opens
    EXPECT_FALSE(a.state().item);
    // A direct room without a window of its own opens in the main window, under /dm/ and the room
    // id. Opening also removes the card.
    EXPECT_EQ(a.navigated, QStringList{QStringLiteral("/dm/r1")});

    a.c.read(chatWindowRegistryProvider.notifier()).openOrFocus(QStringLiteral("r1"), QStringLiteral("t"));
    ChatWindow& popOut = *test::TestChatWindows::windowOf(a.c, QStringLiteral("r1"));
    // Minimised on purpose: opening has to restore the window, which merely finding it in the
    // registry would not show.
    popOut.showMinimized();
    test::pump();
    auto second = a.show(QStringLiteral("또"));
    second->openRoom();
    EXPECT_FALSE(a.state().item);
    // The one entry is still the path from the first opening, so the second went to the window
    // alone.
    EXPECT_EQ(a.navigated.size(), 1);  // no navigation this time
    EXPECT_FALSE(popOut.isMinimized());
    EXPECT_TRUE(popOut.isVisible());

    // A group room without a window of its own.
    a.notifier().post(arrival(QStringLiteral("g7"), QStringLiteral("회의"), QStringLiteral("group")));
    // Lives on the stack and is declared after the fixture, so it is destroyed before the
    // container it refers to.
    ArrivalPreviewOverlay group(a.c, *a.state().item);
    group.setNavigator([&](const QString& location) { a.navigated << location; });
    group.openRoom();
    EXPECT_EQ(a.navigated.last(), QStringLiteral("/groups/g7"));
}

// ---- focus ----------------------------------------------------------------------------------

TEST(ArrivalPreviewOverlayTest, ACardThatTookTheFocusGivesItBackWhenItGoes) {
    MotionOff off;
    struct Case {
        const char* name;
        bool cardFocused;
        bool earlierGone;  // the element focused before is hidden meanwhile
    };
    // The rows separate three outcomes: focus returns to the composer, stays where the user put
    // it, or goes nowhere because the earlier field is hidden.
    const Case cases[] = {
        {"focused card gives it back", true, false},
        {"an unfocused card takes nothing", false, false},
        {"nowhere to go back to", true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Arrivals a;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* composer = new QLineEdit(&window);
        auto* other = new QLineEdit(&window);
        layout->addWidget(composer);
        layout->addWidget(other);
        a.notifier().post(arrival(QStringLiteral("r1"), QStringLiteral("안녕")));
        // The window is the Qt parent, but the unique_ptr deletes the overlay first, at the reset
        // below. A deleted child takes itself off its parent, so it is not deleted twice.
        auto overlay = std::make_unique<ArrivalPreviewOverlay>(a.c, *a.state().item, &window);
        layout->addWidget(overlay.get());
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Gives the composer focus before the card gets it, so that the card has an earlier
        // element to return to.
        composer->setFocus();
        test::pump();
        if (k.cardFocused) {
            overlay->card()->setFocus(Qt::TabFocusReason);
            test::pump();
            ASSERT_TRUE(overlay->card()->hasFocus());
        } else {
            // The user has moved on to another field. A card that went back to the composer anyway
            // would steal the focus from it.
            other->setFocus();
            test::pump();
        }
        // A hidden widget cannot hold the focus, so nullptr is expected instead of a jump to the
        // other field.
        if (k.earlierGone) composer->hide();
        overlay.reset();
        test::pump();
        QWidget* expected = k.earlierGone ? nullptr : k.cardFocused ? composer : other;
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
}

TEST(ArrivalPreviewOverlayTest, TheHostGivesTheFocusBackBeforeItHides) {
    MotionOff off;
    Arrivals a;
    UserProfile me;
    me.id = QStringLiteral("u001");
    // Uses the same id as the user the fixture signed in, so the chat session and the signed-in
    // session agree.
    test::putChatSession(a.c, me, nullptr);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* composer = new QLineEdit(content);
    auto* after = new QLineEdit(content);  // next in the tab chain after the card
    column->addWidget(composer);
    column->addWidget(after);
    auto* entry = new AppOverlayRoot(a.c, content);
    layout->addWidget(entry);
    window.resize(800, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    a.notifier().post(arrival(QStringLiteral("r1"), QStringLiteral("안녕")));
    // The host appears only after a turn of the view, not inside post; the check that follows
    // guards the calls made through it.
    test::viewTurn();
    ASSERT_NE(entry->host(), nullptr);
    // When a focused widget is hidden, Qt moves the focus to the next one in the tab chain.
    // Placing this field right behind the close button makes a late give-back visible: the focus
    // would land here and not on the composer.
    QWidget::setTabOrder(entry->host()->card()->card()->closeButton(), after);
    composer->setFocus();
    test::pump();
    // host()->card() is the overlay, and its card() is the focusable card inside.
    entry->host()->card()->card()->setFocus(Qt::TabFocusReason);
    test::pump();
    ASSERT_TRUE(entry->host()->card()->card()->hasFocus());
    // Dismisses through the notifier, so the whole path runs: the state loses its item, the host
    // goes on the next view turn, and the focus must already have been handed back.
    a.notifier().dismiss();
    test::viewTurn();
    test::pump();
    EXPECT_EQ(entry->host(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), composer);
}
