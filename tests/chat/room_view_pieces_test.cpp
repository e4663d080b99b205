// The room view's hooks on a change of its surroundings, in their order: the drop target of a
// pop-out window, the reset when the pane is shown again, the panel claim let go after the
// current work and only by its owner. And the entrance of an arriving message.

#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "chat/message_list_controls.h"
#include "chat/room_view.h"
#include "frame_model/frame_holders.h"
#include "platform/chat_window_scope.h"
#include "support/chat_sessions.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include "ui/motion.h"
#include "ui/pane_activity.h"

using namespace kesto;

namespace {

// The view sits in `pane`, and `pane` in `window`, so a test can change the pane's activity or
// move the view to another layout without building it anew. The members' order matters: `c` reads
// `clock` in its initialiser, and `window` is declared after `c`, so the widgets go before the
// container they use.
class RoomViewHooks : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* col = new QVBoxLayout(window.get());
        pane = new QWidget;
        col->addWidget(pane);
        paneLayout = new QVBoxLayout(pane);
        view = new RoomView(c, QStringLiteral("g-1"));
        paneLayout->addWidget(view);
        window->resize(400, 400);
        window->show();
        test::pump();
    }
    void TearDown() override {
        // Takes the pane and the view along, unless a test has already deleted the view. The pump
        // then runs what is still queued while the container exists.
        window.reset();
        test::pump();
    }
    RoomViewState& state() { return view->state(); }
    // Calls the hook directly after setting the scope, so its immediate effects can be checked
    // before any event loop turn. Deferred effects still need a pump.
    void setActive(bool active) {
        PaneActivityScope::set(pane, {active, false});
        state().onSurroundingsChanged();
    }
    const RoomPanelClaim& claim() { return c.read(roomPanelClaimProvider); }

    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    Container c{std::vector<Override>{clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)), test::settableChatSessions()}};
    std::unique_ptr<QWidget> window;
    QWidget* pane = nullptr;
    QVBoxLayout* paneLayout = nullptr;
    QPointer<RoomView> view;
};

}  // namespace

TEST_F(RoomViewHooks, OnlyAPaneShownAgainResetsAndAHiddenOneOnlyRecordsTheFlag) {
    // The first change (the view shown) finds no earlier flag: nothing is reset.
    EXPECT_EQ(state().paneWasActive, std::optional<bool>(true));
    // Planted values that a reset would clear. Going from shown to shown must keep them, as must
    // going from shown to hidden; only hidden to shown drops both.
    state().readSeq = 7;
    state().positioned = true;
    setActive(true);
    EXPECT_EQ(state().readSeq, std::optional<std::int64_t>(7));

    setActive(false);
    EXPECT_EQ(state().paneWasActive, std::optional<bool>(false));
    EXPECT_EQ(state().readSeq, std::optional<std::int64_t>(7));
    EXPECT_FALSE(claim().claimed);

    setActive(true);
    EXPECT_FALSE(state().readSeq);
    EXPECT_FALSE(state().positioned);
}

TEST_F(RoomViewHooks, AHiddenPaneClosesItsPanelsAndLetsGoOfTheClaimAfterwardsOnlyAsOwner) {
    struct Case {
        const char* name;
        bool otherTakesItMeanwhile;
        bool claimedAfter;
    };
    // The second round starts from the hidden pane and closed panels the first one left, so its
    // `setActive(true)` is a real change and the toggle opens the members panel again.
    for (const Case& k : {Case{"owner", false, false}, Case{"taken by another view", true, true}}) {
        setActive(true);
        state().toggleMembersPanel();
        ASSERT_TRUE(claim().claimed) << k.name;
        ASSERT_EQ(claim().owner, &state()) << k.name;

        setActive(false);
        EXPECT_FALSE(state().membersPanelOpen) << k.name;
        EXPECT_FALSE(state().filesPanelOpen) << k.name;
        EXPECT_TRUE(claim().claimed) << k.name;  // not yet: after the current work
        // Only its address is used, as an owner different from `&state()`.
        int other = 0;
        if (k.otherTakesItMeanwhile) c.read(roomPanelClaimProvider.notifier()).claim(&other);
        test::pump();
        EXPECT_EQ(claim().claimed, k.claimedAfter) << k.name;
        // Leaves no claim for the next round. After the second case it would still hold the
        // address of `other`, which ends with this round.
        c.read(roomPanelClaimProvider.notifier()).release();
    }
}

TEST_F(RoomViewHooks, TheDropTargetFollowsThePopOutWindowAndDropsOnlyWithPathsWhileMounted) {
    std::vector<QStringList> dropped;
    state().onDroppedPaths = [&](const QStringList& paths) { dropped.push_back(paths); };
    EXPECT_FALSE(state().dropWindow);  // outside a pop-out window: attached to nothing

    auto* scope = new ChatWindowScope(QStringLiteral("g-1"), nullptr);
    paneLayout->addWidget(scope);
    // Adding the view to the scope's layout also reparents it, which takes it out of `paneLayout`.
    // The hook then finds the scope among its parents.
    scope->layout()->addWidget(view);
    state().onSurroundingsChanged();
    ASSERT_EQ(state().dropWindow, scope);
    ASSERT_TRUE(scope->hasDropHandler());
    // An empty list must not reach the callback: two calls, one entry in `dropped`.
    scope->dropPaths({});
    scope->dropPaths({QStringLiteral("/tmp/a.txt")});
    EXPECT_EQ(dropped, (std::vector<QStringList>{{QStringLiteral("/tmp/a.txt")}}));

    // Moved out of the window: the window's callback goes.
    paneLayout->addWidget(view);
    state().onSurroundingsChanged();
    EXPECT_FALSE(state().dropWindow);
    EXPECT_FALSE(scope->hasDropHandler());

    scope->layout()->addWidget(view);
    state().onSurroundingsChanged();
    ASSERT_TRUE(scope->hasDropHandler());
    // The scope outlives the view here, so a handler left behind would call into a deleted object.
    delete view.data();
    EXPECT_FALSE(scope->hasDropHandler());
}

TEST(MessageArrival, AnArrivingMessageEntersOnceOver150MsUnlessMotionIsReduced) {
    struct Case {
        bool arriving, reduced, enters;
    };
    for (const Case& k : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        // Set before the effect is built, since the entrance has either started or been skipped by
        // the time `running()` is read below.
        setReducedMotionOverride(k.reduced);
        MessageArrivalEffect effect(k.arriving, new QWidget);
        effect.resize(300, 40);
        EXPECT_EQ(effect.running(), k.enters) << k.arriving << k.reduced;
        ASSERT_EQ(bool(effect.controller()), k.enters);
        if (!k.enters) continue;
        EXPECT_EQ(effect.controller()->duration(), std::chrono::milliseconds(150));
        EXPECT_LT(effect.controller()->value(), 0.5);
        // Bounded to 200 pumps of 10 ms, so an entrance that never ends fails the assertion below
        // instead of hanging the test.
        for (int waited = 0; effect.running() && waited < 2000; waited += 10) test::pump(std::chrono::milliseconds(10));
        ASSERT_FALSE(effect.running());
        EXPECT_EQ(effect.controller()->value(), 1.0);
        // Later changes (shown, resized) never start it again.
        effect.show();
        effect.resize(320, 40);
        EXPECT_FALSE(effect.running());
        EXPECT_EQ(effect.child()->geometry().top(), 0);
    }
    setReducedMotionOverride(std::nullopt);
}
