// Approvals in their undo window on a clock moved by hand: when each is sent (the 50th tick, a
// pause, the one-minute limit, a kept snack), that a tick, a closing snack and a flush send it
// once, that undo sends nothing, that sign-out, quitting and hiding the window send first while
// losing the focus does not, the failures, and when a committed id is shown again.

#include "approval_routes.h"
#include "approvals/approvals_api.h"
#include "approvals/intranet_fixture.h"
#include "approvals/pending_approvals.h"
#include "core/api_error.h"
#include "core/main_window.h"
#include "platform/quit_app.h"
#include "session/session_service.h"
#include "support/manual_clock.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

class PendingApprovalsTest : public IntranetSessionTest {
protected:
    void SetUp() override {
        IntranetSessionTest::SetUp();
        makeContainer({clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock))});
        start();
        ListPage<ApprovalSummary> page = test::await(ApprovalsApi(api()).list(ApprovalBoxKind::todo, 1));
        for (const ApprovalSummary& s : page.items) ids.push_back(s.id);
        ASSERT_GE(ids.size(), 3u);
    }
    PendingApprovalsNotifier& pending() { return container->read(pendingApprovalsProvider.notifier()); }
    const PendingApprovalsState& state() { return container->read(pendingApprovalsProvider); }
    int posts(const QString& id) { return int(requestsTo(ApprovalsApi::documentPath(id) + QStringLiteral("/approve")).size()); }
    // Moves the clock and lets the requests it started finish.
    void advance(std::chrono::milliseconds by) {
        clock->advance(by);
        test::pump(50ms);
    }
    bool sent(const QString& id) { return waitFor([&] { return state().committed.count(id) > 0; }); }
    std::shared_ptr<ApprovalProgress> schedule(const QString& id, bool keep = false, std::optional<QString> comment = {}) {
        return pending().schedule(id, comment, keep, [this](std::exception_ptr e) { errors.push_back(approveFailureText(e)); });
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<QString> ids;
    QStringList errors;
};

TEST_F(PendingApprovalsTest, TheFiftiethTickSendsTheTrimmedCommentAndTheProgressRunsDown) {
    auto progress = schedule(ids[0], false, QStringLiteral("  좋습니다  "));
    EXPECT_TRUE(pending().isScheduled(ids[0]));
    advance(1000ms);
    EXPECT_DOUBLE_EQ(progress->value(), 0.8);
    advance(3900ms);  // the 49th tick
    EXPECT_EQ(posts(ids[0]), 0);
    advance(100ms);
    ASSERT_TRUE(sent(ids[0]));
    EXPECT_EQ(posts(ids[0]), 1);
    EXPECT_EQ(bodyOf(requestsTo(ApprovalsApi::documentPath(ids[0]) + QStringLiteral("/approve")).at(0)).value(QStringLiteral("comment")),
              QStringLiteral("좋습니다"));
    EXPECT_FALSE(pending().isScheduled(ids[0]));
    EXPECT_FALSE(pending().hasEntry(ids[0]));
    advance(60s);
    EXPECT_EQ(posts(ids[0]), 1);

    // A blank comment sends no body.
    schedule(ids[1], false, QStringLiteral("   "));
    advance(5s);
    ASSERT_TRUE(sent(ids[1]));
    EXPECT_TRUE(requestsTo(ApprovalsApi::documentPath(ids[1]) + QStringLiteral("/approve")).at(0).body.isEmpty());
}

TEST_F(PendingApprovalsTest, APauseOrAKeptSnackHoldsTheWindowForAMinuteAtMost) {
    schedule(ids[0]);
    advance(2s);
    pending().setPaused(ids[0], true);
    advance(20s);
    EXPECT_EQ(posts(ids[0]), 0);
    pending().setPaused(ids[0], false);
    advance(2900ms);  // 3 s of the window were left
    EXPECT_EQ(posts(ids[0]), 0);
    advance(100ms);
    EXPECT_TRUE(sent(ids[0]));

    // Paused throughout, and kept: both go on the 600th tick.
    schedule(ids[1]);
    pending().setPaused(ids[1], true);
    schedule(ids[2], true);
    advance(59900ms);
    EXPECT_EQ(posts(ids[1]) + posts(ids[2]), 0);
    advance(100ms);
    EXPECT_TRUE(sent(ids[1]));
    EXPECT_TRUE(sent(ids[2]));
}

TEST_F(PendingApprovalsTest, ATickASnackCloseAndAFlushSendOnceAndUndoSendsNothing) {
    int closed = 0;
    schedule(ids[0]);
    pending().setSnackCloser(ids[0], [&] { ++closed; });
    advance(4900ms);
    QCoro::Task<ApprovalCommitResult> byClose = pending().commit(ids[0]);  // as the closing snack does
    QCoro::Task<void> byFlush = pending().flushAll();
    advance(100ms);  // the tick that would have sent it
    test::await(std::move(byClose));
    test::await(std::move(byFlush));
    EXPECT_TRUE(sent(ids[0]));
    EXPECT_EQ(posts(ids[0]), 1);
    EXPECT_EQ(closed, 1);

    // Scheduling again restarts the window.
    schedule(ids[1]);
    advance(3s);
    schedule(ids[1]);
    advance(4900ms);
    EXPECT_EQ(posts(ids[1]), 0);
    pending().cancel(ids[1]);
    EXPECT_FALSE(pending().isScheduled(ids[1]));
    advance(60s);
    EXPECT_EQ(posts(ids[1]), 0);
    EXPECT_EQ(state().committed.count(ids[1]), 0u);
}

TEST_F(PendingApprovalsTest, SignOutQuitAndHidingSendFirstAndFocusLossDoesNot) {
    schedule(ids[0]);
    container->read(mainWindowFocusedProvider.notifier()).set(false);
    test::pump(50ms);
    EXPECT_EQ(posts(ids[0]), 0);
    container->read(mainWindowVisibleProvider.notifier()).set(false);
    EXPECT_TRUE(sent(ids[0]));
    container->read(mainWindowVisibleProvider.notifier()).set(true);

    // The sign-out hooks, and the quit hooks the quit runs before it ends: each runs the flush once.
    EXPECT_EQ(container->read(signOutHooksProvider)->all().size(), 2u);  // the read marks' and ours
    EXPECT_EQ(container->read(quitHooksProvider)->all().size(), 1u);
    schedule(ids[1]);
    test::await(runSignOutHooks(container->read(signOutHooksProvider)));
    EXPECT_EQ(posts(ids[1]), 1);
    EXPECT_TRUE(state().committed.count(ids[1]));

    schedule(ids[2]);
    test::await(makeSaveStep([&] { return container.get(); })());
    EXPECT_EQ(posts(ids[2]), 1);
}

TEST_F(PendingApprovalsTest, FailuresShowTheServersMessageOnlyForClientErrorsAndAConflictReloads) {
    struct Case {
        const char* name;
        dev::Fault fault;
        QString shown;
    };
    dev::Fault forbidden;
    forbidden.status = 403;
    forbidden.body = R"({"error":"forbidden","message":"결재 권한이 없습니다"})";
    dev::Fault conflict;
    conflict.status = 409;
    conflict.body = R"({"error":"conflict","message":"이미 처리된 문서입니다"})";
    const QString retry = QStringLiteral("승인하지 못했어요. 다시 해 주세요.");
    const std::vector<Case> cases{{"403", forbidden, QStringLiteral("결재 권한이 없습니다")},
                                  {"500", dev::Fault::serverError(500), retry},
                                  {"offline", dev::Fault::cutConnection(-1), retry},
                                  {"409", conflict, QStringLiteral("이미 처리된 문서입니다")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        const QString path = ApprovalsApi::documentPath(ids[0]) + QStringLiteral("/approve");
        server.injectFault(path, c.fault);
        const std::size_t badgeLoads = requestsTo(QStringLiteral("/api/intranet/badges")).size();
        schedule(ids[0]);
        advance(5s);
        ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
        EXPECT_EQ(errors, QStringList{c.shown});
        EXPECT_FALSE(pending().isScheduled(ids[0]));
        EXPECT_EQ(state().committed.count(ids[0]), 0u);
        badgesSettled();
        // A conflict reloads the rail's counts (other failures leave them; the realtime link may
        // reload them on its own, so only the reload is checked).
        if (std::string(c.name) == "409") { EXPECT_GT(requestsTo(QStringLiteral("/api/intranet/badges")).size(), badgeLoads); }
        server.clearFaults();
    }
}

TEST_F(PendingApprovalsTest, ACommittedIdShowsAgainOnceAToDoReloadAfterItNoLongerListsIt) {
    std::unique_ptr<Subscription> keep = std::make_unique<Subscription>(
        container->listen(approvalPageProvider(ApprovalPageKey{ApprovalBoxKind::todo, 1}), [](const auto*, const auto&) {}));
    ASSERT_TRUE(waitFor([&] { return container->read(approvalPageProvider(ApprovalPageKey{ApprovalBoxKind::todo, 1})).value.has_value(); }));
    // Sent while the server still lists it: the reload the commit starts no longer does, and
    // only then may the id leave the committed set.
    schedule(ids[0]);
    advance(5s);
    ASSERT_TRUE(waitFor([&] { return posts(ids[0]) == 1; }));
    ASSERT_TRUE(waitFor([&] { return state().committed.empty() && !container->read(approvalPageProvider(ApprovalPageKey{ApprovalBoxKind::todo, 1})).isLoading(); }));
    // So a document back in the box under the same id would show again.

    // A reload that had begun before the commit does not count.
    server.injectFault(QStringLiteral("/api/approvals"), dev::Fault::slow(300ms));
    container->invalidateFamily(approvalPageProvider);
    test::pump(20ms);
    schedule(ids[1]);
    advance(5s);
    ASSERT_TRUE(waitFor([&] { return posts(ids[1]) == 1; }));
    ASSERT_TRUE(waitFor([&] { return state().committed.count(ids[1]) == 1; }));
    server.clearFaults();
    ASSERT_TRUE(waitFor([&] { return state().committed.empty(); }));
}

}  // namespace
}  // namespace kesto::test
