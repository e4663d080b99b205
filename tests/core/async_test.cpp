/*
 * Exercises the coroutine helpers for ordering and sharing work: a lock, a single-flight runner, a
 * timeout, a serial queue and detached tasks. QCoro tasks start running when they are called, so
 * creating several before awaiting the first is what makes them overlap. Counters and logs
 * captured by reference record what really ran. Test-controlled Wakeups hold a step open where the
 * order matters, and short sleeps do so elsewhere.
 */
#include <gtest/gtest.h>

#include "core/async.h"
#include "support/coro_test.h"

using namespace kesto;
using namespace std::chrono_literals;

// Worker 1 takes the lock at once and sleeps, so 2 and 3 queue behind it. Its exception destroys
// the guard while unwinding; if that did not release the lock, the later awaits would never
// finish.
TEST(AsyncLock, ServesWaitersInOrderAndReleasesOnFailure) {
    AsyncLock lock;
    std::vector<int> order;
    // The captures live in the lambda object, not in the coroutine frame, so worker must outlive
    // the tasks it made.
    auto worker = [&](int id, bool fail) -> QCoro::Task<void> {
        auto guard = co_await lock.acquire();
        order.push_back(id);
        co_await QCoro::sleepFor(5ms);
        if (fail) throw std::runtime_error("fail");
    };
    auto t1 = worker(1, true);
    auto t2 = worker(2, false);
    auto t3 = worker(3, false);
    EXPECT_THROW(test::await(std::move(t1)), std::runtime_error);
    test::await(std::move(t2));
    test::await(std::move(t3));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(lock.locked());
}

TEST(SingleFlight, SharesOneRunThenStartsAnew) {
    SingleFlight<int> flight;
    int runs = 0;
    auto work = [&]() -> QCoro::Task<int> {
        ++runs;
        co_await QCoro::sleepFor(10ms);
        // Read after the sleep: had b started a run of its own, runs would be 2 by now and both
        // results would show it.
        co_return runs;
    };
    auto a = flight.run(work);
    auto b = flight.run(work);
    EXPECT_EQ(test::await(std::move(a)), 1);
    EXPECT_EQ(test::await(std::move(b)), 1);
    EXPECT_EQ(test::await(flight.run(work)), 2);
}

TEST(SingleFlight, ANextRunStartsAfterTheRunningOneAndLaterCallersJoinIt) {
    SingleFlight<int> flight;
    std::vector<QString> log;
    Wakeup release;
    bool released = false;
    auto first = [&]() -> QCoro::Task<int> {
        log.push_back(QStringLiteral("first starts"));
        while (!released) co_await release.wait();
        log.push_back(QStringLiteral("first ends"));
        co_return 1;
    };
    int seconds = 0;
    auto second = [&]() -> QCoro::Task<int> {
        log.push_back(QStringLiteral("second starts"));
        // A second start would return 3, so b and c both yielding 2 proves that they shared one
        // run.
        co_return 2 + seconds++;
    };
    auto a = flight.run(first);
    auto joining = flight.join();
    auto b = flight.runNext(second);
    auto c = flight.run(second);  // joins the next run, starts none
    // Gives the next run a chance to start too early; the log must still hold only the first one.
    test::pump();
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("first starts")}));
    released = true;
    release.fire();
    EXPECT_EQ(test::await(std::move(a)), 1);
    test::await(std::move(joining));
    EXPECT_EQ(test::await(std::move(b)), 2);
    EXPECT_EQ(test::await(std::move(c)), 2);
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("first starts"), QStringLiteral("first ends"),
                                         QStringLiteral("second starts")}));
    EXPECT_FALSE(flight.running());
    test::await(flight.join());  // nothing running: returns at once
}

// The shared exception is delivered to both awaiting callers, and a failed run leaves the flight
// free for another.
TEST(SingleFlight, FailureReachesEveryCaller) {
    SingleFlight<void> flight;
    auto work = []() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(5ms);
        throw std::runtime_error("down");
    };
    auto a = flight.run(work);
    auto b = flight.run(work);
    EXPECT_THROW(test::await(std::move(a)), std::runtime_error);
    EXPECT_THROW(test::await(std::move(b)), std::runtime_error);
    EXPECT_FALSE(flight.running());
}

// Running out of time ends the wait, not the work: the slow task goes on sleeping up to 300 ms, so
// the 400 ms pump sees it out before the test ends.
TEST(WithTimeout, ValueInTimeAndTimeoutOtherwise) {
    auto quick = []() -> QCoro::Task<int> { co_await QCoro::sleepFor(5ms); co_return 4; };
    auto slow = []() -> QCoro::Task<int> { co_await QCoro::sleepFor(300ms); co_return 5; };
    EXPECT_EQ(test::await(withTimeout(quick(), 200ms)), 4);
    EXPECT_THROW(test::await(withTimeout(slow(), 20ms)), TimeoutError);
    test::pump(400ms);  // the late task finishes alone
}

TEST(SerialQueue, RunsOneAtATime) {
    SerialQueue q;
    int running = 0, peak = 0;
    auto job = [&]() -> QCoro::Task<int> {
        // Counts on entry and only drops after the sleep, so any overlap would push the peak to 2.
        peak = std::max(peak, ++running);
        co_await QCoro::sleepFor(3ms);
        --running;
        co_return 0;
    };
    auto a = q.run<int>(job), b = q.run<int>(job), c = q.run<int>(job);
    test::await(std::move(a));
    test::await(std::move(b));
    test::await(std::move(c));
    EXPECT_EQ(peak, 1);
}

// A stop drops what is queued but lets the running step end; later steps run again.
TEST(SerialQueue, DropPendingSkipsQueuedStepsOnly) {
    SerialQueue q;
    Wakeup release;
    bool released = false;
    QStringList ran;
    q.append([&]() -> QCoro::Task<void> {
        ran << "running";
        while (!released) co_await release.wait();
        ran << "running ended";
    });
    q.append([&]() -> QCoro::Task<void> { ran << "queued 1"; co_return; });
    q.append([&]() -> QCoro::Task<void> { ran << "queued 2"; co_return; });
    // Lets the first step get under way, so that the drop finds it running and the other two still
    // queued.
    test::pump(5ms);
    q.dropPending();
    q.append([&]() -> QCoro::Task<void> { ran << "after"; co_return; });
    released = true;
    release.fire();
    test::await(q.drained());
    EXPECT_EQ(ran, (QStringList{"running", "running ended", "after"}));
    EXPECT_TRUE(q.idle());
}

TEST(RunDetached, FailureIsLoggedNotThrown) {
    QStringList lines;
    auto old = setLogSink([&](const QString& l) { lines << l; });
    // The coroutine outlives this temporary lambda, which works because it captures nothing.
    runDetached([]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("늦은 실패");
    }(), QStringLiteral("배경 작업"));
    test::pump(20ms);
    // Restored before the ASSERT, which may return early and would leave a sink pointing at the
    // dead lines variable.
    setLogSink(old);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("[배경 작업] 늦은 실패"));
}
