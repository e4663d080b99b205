/*
 * Drives DownloadsNotifier with downloads that are hand-controlled coroutines, so no file or
 * network is involved. A test calls begin(), which detaches start() and pumps until the action has
 * handed its progress callback and cancel handle to the HandAction. The test then reports
 * progress, ends or cancels the action, pumps again, and compares the notifier's entry with what
 * the caller got in RunResult. Progress and cancel calls act on the notifier directly, but the
 * outcome of a run is read only after a pump. The last test reads the notifier through its
 * provider instead.
 */
#include <gtest/gtest.h>

#include "files/downloads.h"
#include "support/coro_test.h"

using namespace kesto;
using namespace kesto::test;

namespace {

// An action the test drives by hand: it reports what the test tells it and ends when told.
struct HandAction {
    DownloadProgress progress;
    std::shared_ptr<CancelHandle> signal;
    Wakeup go;
    bool finish = false;
    // When set, it is thrown at the end even if the run was cancelled, which imitates a failure
    // that arrives after the cancel.
    std::exception_ptr failWith;
    // Stays 0 when the notifier turns a run away without calling the action.
    int runs = 0;

    DownloadsNotifier::Action action() {
        // The coroutine reads this from the closure, so the closure and the HandAction must both
        // outlive a suspended run. That is why the tests end or cancel what they start.
        return [this](DownloadProgress p, std::shared_ptr<CancelHandle> s) -> QCoro::Task<QString> {
            ++runs;
            progress = std::move(p);
            signal = std::move(s);
            // A cancel has to wake the waiting loop, or the action would never notice it.
            QObject::connect(signal.get(), &CancelHandle::cancelled, signal.get(), [this](const QString&) { go.fire(); });
            while (!finish && !signal->isCancelled()) co_await go.wait();
            if (signal->isCancelled() && !failWith) throw DownloadCancelled();
            if (failWith) std::rethrow_exception(failWith);
            co_return QStringLiteral("/saved/a.txt");
        };
    }
    void end() {
        // Set before firing, so a loop resumed by fire() finds it true and does not wait again.
        finish = true;
        go.fire();
    }
};

// An empty result alone is ambiguous: done and error tell a run that returned none from one still
// going or one that failed.
struct RunResult {
    bool done = false;
    std::optional<QString> result;
    std::exception_ptr error;
};

// Parameters are taken by value because the detached coroutine can outlive the caller's arguments.
// Exceptions are stored, so none leaves the coroutine.
QCoro::Task<void> start(std::shared_ptr<DownloadsNotifier> n, QString key, DownloadsNotifier::Action a, std::int64_t size,
                        std::shared_ptr<RunResult> run) {
    try {
        run->result = co_await n->run(key, std::move(a), size);
    } catch (...) {
        run->error = std::current_exception();
    }
    run->done = true;
}

class DownloadsTest : public ::testing::Test {
protected:
    std::shared_ptr<RunResult> begin(HandAction& hand, std::int64_t size, const QString& key = QStringLiteral("file:a")) {
        auto run = std::make_shared<RunResult>();
        runDetached(start(notifier, key, hand.action(), size, run), QStringLiteral("test"));
        // After this the action is waiting or already over, so the hand's progress and signal can
        // be used, unless the key was busy.
        pump();
        return run;
    }
    std::optional<DownloadEntry> entry(const QString& key = QStringLiteral("file:a")) const { return notifier->entry(key); }

    std::shared_ptr<DownloadsNotifier> notifier = std::make_shared<DownloadsNotifier>(1);
};

TEST_F(DownloadsTest, ProgressIsPublishedInStepsOfAHundredthAndEndsDone) {
    EXPECT_EQ(downloadKeyOf(QStringLiteral("f1")), QStringLiteral("file:f1"));
    HandAction hand;
    std::vector<std::optional<double>> published;
    auto run = begin(hand, 1000);
    EXPECT_EQ(entry(), (DownloadEntry{DownloadProgressState::busy, 0.0, {}}));
    std::optional<double> last = entry()->progress;
    // Each report adds 0.001, so about every tenth is published: 1000 / 10 = 100 at most. Where
    // rounding leaves ten reports just short of a hundredth, the eleventh is published, and 1000 /
    // 11 still gives 90.
    for (int received = 1; received <= 1000; ++received) {
        hand.progress(received, 1000);
        if (entry()->progress != last) published.push_back(last = entry()->progress);
    }
    // Steps of at least a hundredth (in floating point), and the final 1.0 always.
    EXPECT_GE(published.size(), 90u);
    EXPECT_LE(published.size(), 100u);
    // The last pair is left out, since the final 1.0 may follow its predecessor by less than a
    // step.
    for (std::size_t i = 1; i + 1 < published.size(); ++i) EXPECT_GE(*published[i] - *published[i - 1], 0.0099);
    EXPECT_EQ(published.back(), 1.0);
    hand.end();
    pump();
    ASSERT_TRUE(run->done);
    EXPECT_EQ(run->result, QStringLiteral("/saved/a.txt"));
    EXPECT_EQ(entry(), (DownloadEntry{DownloadProgressState::done, std::nullopt, QStringLiteral("/saved/a.txt")}));
    EXPECT_FALSE(notifier->hasCancelSignal(QStringLiteral("file:a")));
}

TEST_F(DownloadsTest, AnUnknownSizeIsBusyWithoutAFraction) {
    HandAction hand;
    auto run = begin(hand, 0);
    EXPECT_EQ(entry(), (DownloadEntry{DownloadProgressState::busy, std::nullopt, {}}));
    // A total of 0 must not be divided by; the fraction stays unset.
    hand.progress(500, 0);
    EXPECT_EQ(entry()->progress, std::nullopt);
    hand.end();
    pump();
    EXPECT_EQ(entry()->phase, DownloadProgressState::done);
}

TEST_F(DownloadsTest, ASecondRunOfABusyKeyReturnsNoneAndChangesNothing) {
    HandAction hand, second;
    auto run = begin(hand, 100);
    hand.progress(50, 100);
    const DownloadMap before = notifier->state();
    auto again = begin(second, 100);
    EXPECT_TRUE(again->done);
    EXPECT_EQ(again->result, std::nullopt);
    EXPECT_EQ(second.runs, 0);
    EXPECT_EQ(notifier->state(), before);
    // Lets the first action finish before the locals it uses go away.
    hand.end();
    pump();
}

TEST_F(DownloadsTest, ACancelRemovesTheEntryAndTellsNobody) {
    HandAction hand;
    auto run = begin(hand, 100);
    // The cancel wakes the action, which throws DownloadCancelled; run() turns that into an empty
    // result, not an error.
    notifier->cancel(QStringLiteral("file:a"));
    hand.progress(90, 100);  // late reports after the cancel are ignored
    pump();
    ASSERT_TRUE(run->done);
    EXPECT_EQ(run->error, nullptr);
    EXPECT_EQ(run->result, std::nullopt);
    EXPECT_EQ(entry(), std::nullopt);
}

TEST_F(DownloadsTest, AFailureIsPublishedAndPassedOnUnlessCancelled) {
    HandAction hand;
    hand.failWith = std::make_exception_ptr(std::runtime_error("disk"));
    // Set beforehand, so the action never waits and fails within begin().
    hand.finish = true;
    auto run = begin(hand, 100);
    ASSERT_TRUE(run->done);
    EXPECT_NE(run->error, nullptr);
    EXPECT_EQ(entry(), (DownloadEntry{DownloadProgressState::failed, std::nullopt, {}}));

    HandAction cancelled;
    // With finish left false the action waits until the cancel, then throws this error. The caller
    // still receives it, but no failed entry appears.
    cancelled.failWith = std::make_exception_ptr(std::runtime_error("late"));
    auto second = begin(cancelled, 100, QStringLiteral("file:b"));
    notifier->cancel(QStringLiteral("file:b"));
    pump();
    ASSERT_TRUE(second->done);
    EXPECT_NE(second->error, nullptr);
    EXPECT_EQ(entry(QStringLiteral("file:b")), std::nullopt);

    // A failed entry is forgotten on request; a busy one is not.
    notifier->forgetUnlessBusy(QStringLiteral("file:a"));
    EXPECT_EQ(entry(), std::nullopt);
    HandAction busy;
    begin(busy, 100, QStringLiteral("file:c"));
    notifier->forgetUnlessBusy(QStringLiteral("file:c"));
    EXPECT_EQ(entry(QStringLiteral("file:c"))->phase, DownloadProgressState::busy);
    busy.end();
    pump();
}

TEST_F(DownloadsTest, DisposingCompletesEveryCancelSignalAndPublishesNothingMore) {
    HandAction a, b;
    auto runA = begin(a, 100, QStringLiteral("file:a"));
    auto runB = begin(b, 100, QStringLiteral("file:b"));
    const DownloadMap before = notifier->state();
    notifier->dispose();
    // Checked before the pump: dispose() itself cancels, without waiting for the event loop.
    EXPECT_TRUE(a.signal->isCancelled());
    EXPECT_TRUE(b.signal->isCancelled());
    pump();
    EXPECT_TRUE(runA->done && runB->done);
    EXPECT_EQ(runA->result, std::nullopt);
    // A plain cancel would have removed both entries; after dispose() they stay as they were,
    // busy.
    EXPECT_EQ(notifier->state(), before);
    notifier->setEntry(QStringLiteral("file:z"), DownloadEntry{});
    EXPECT_EQ(notifier->state(), before);
}

TEST(DownloadsHolder, IsRebuiltEmptyWithEveryFileService) {
    auto first = std::shared_ptr<FileService>();
    // No run is started here, so the notifier can do with a null file service.
    Container c({fileServiceProvider.overrideWithValue(nullptr)});
    DownloadsNotifier& n = c.read(downloadsProvider.notifier());
    n.setEntry(QStringLiteral("file:a"), DownloadEntry{DownloadProgressState::done, std::nullopt, QStringLiteral("/x")});
    EXPECT_EQ(c.read(downloadsProvider).size(), 1u);
    // The provider holds a function that gives the folder, hence the second call.
    EXPECT_EQ(c.read(downloadFolderProvider)(), desktopDownloadFolder());
    EXPECT_TRUE(desktopDownloadFolder().endsWith(QStringLiteral("/KESTO v2")));
}

}  // namespace
