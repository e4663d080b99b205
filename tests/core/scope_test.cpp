// Task scopes: what a scope starts ends with it, and the server sees the abandoned request.

#include <gtest/gtest.h>

#include "api_test_support.h"
#include "core/api_http.h"
#include "core/async_value.h"
#include "support/manual_clock.h"

using namespace kesto;
using namespace std::chrono_literals;

namespace {

// Gives a load something to depend on: a provider that watches `step` is built again when next()
// moves the state from 0 to 1.
class Step : public Notifier<int> {
public:
    Step() : Notifier(0) {}
    void next() { setState(state() + 1); }
};
const NotifierProvider<Step> step{"scope.step", [](Ref&) { return std::make_shared<Step>(); }};

class ScopeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start({}));
        // The route itself answers at once. The tests inject the 300 ms delay, so a request can be
        // cut off while the server still holds it.
        server.addRoute(QStringLiteral("/api/test/slow"), QHttpServerRequest::Method::Get,
                        [](const QHttpServerRequest&) { return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true}}); });
    }
    // The path is appended without a leading slash, so baseUrl() has to end in one for the URL to
    // match the route.
    HttpRequest slowRequest() const {
        HttpRequest r;
        r.url = QUrl(server.baseUrl() + QStringLiteral("api/test/slow"));
        return r;
    }
    dev::DevServer server;
    std::shared_ptr<HttpAdapter> http = createDefaultHttpAdapter();
};

// Work that runs until its handle is cancelled; `seen` gets the handle.
std::function<QCoro::Task<int>(std::shared_ptr<CancelHandle>)> untilCancelled(std::shared_ptr<CancelHandle>& seen) {
    // `seen` is reached through the lambda object, so it is set before the first suspension. After
    // that the coroutine uses just its own frame, which holds `c` and `wake`.
    return [&seen](std::shared_ptr<CancelHandle> c) -> QCoro::Task<int> {
        seen = c;
        auto wake = std::make_shared<Wakeup>();
        // The slot shares ownership of the wakeup, and the handle is its context object, so the
        // connection goes when the handle does.
        QObject::connect(c.get(), &CancelHandle::cancelled, c.get(), [wake] { wake->fire(); });
        co_await wake->wait();
        co_return 1;
    };
}

}  // namespace

TEST_F(ScopeServerTest, ASupersededLoadIsCancelledAndTheServerSeesItAbandoned) {
    server.injectFault(QStringLiteral("/api/test/slow"), dev::Fault::slow(300ms));
    int started = 0, finished = 0;
    const AsyncProvider<int> load{"scope.load", [&](Ref& ref) -> QCoro::Task<int> {
        // Watched before the suspension, so a step made during the request supersedes this build.
        // `n` stays at the value this build started with.
        const int n = ref.watch(step);
        ++started;
        HttpRequest r = slowRequest();
        // The handle belongs to this build's scope. When the build is superseded the handle is
        // cancelled, the fetch throws, and the increment of `finished` is never reached.
        std::shared_ptr<CancelHandle> cancel = ref.scope().cancelHandle();
        HttpResponse answer = co_await http->fetch(std::move(r), {}, cancel);
        ++finished;
        co_return answer.status * 10 + n;
    }};
    Container c;
    Subscription keep = c.listen(load, [](const auto*, const auto&) {});
    test::pump(50ms);  // the first request is at the server
    c.read(step.notifier()).next();
    EXPECT_TRUE(c.read(load).isLoading());
    const int value = test::await(awaitValue(c, load));
    // Status 200 times 10, plus step 1. A result of 2000 would mean the superseded build had won.
    EXPECT_EQ(value, 2001);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(finished, 1);  // the superseded one never got its answer
    // Waits past the 300 ms delay, so the server has had time to come to the first request's
    // answer and count it as abandoned.
    test::pump(400ms);
    EXPECT_EQ(server.abandonedCount(), 1);
}

TEST_F(ScopeServerTest, AnEndedScopeAbortsItsRequestWakesItsWaitsAndStopsItsSleeps) {
    server.injectFault(QStringLiteral("/api/test/slow"), dev::Fault::slow(300ms));
    auto scope = std::make_unique<TaskScope>();
    Wakeup never;
    std::vector<QString> outcomes;
    // Task and name are taken by value so that they live in the coroutine frame. The lambda must
    // stay a named local, because `outcomes` is reached through it after the suspension.
    auto record = [&](QCoro::Task<void> t, QString name) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
            outcomes.push_back(name + QStringLiteral(" done"));
        } catch (const CancelledError&) {
            outcomes.push_back(name + QStringLiteral(" cancelled"));
        } catch (const HttpTransportError& e) {
            // A fetch stopped by its handle ends with a transport error of kind cancelled, not
            // with CancelledError, hence the separate word "aborted".
            outcomes.push_back(name + (e.kind() == HttpTransportError::Kind::cancelled ? QStringLiteral(" aborted")
                                                                                        : QStringLiteral(" failed")));
        }
    };
    // Captures nothing and owns its arguments, so the adapter and the handle live as long as the
    // request. It also drops the response, since record() takes a Task<void>.
    auto fetch = [](std::shared_ptr<HttpAdapter> h, HttpRequest r, std::shared_ptr<CancelHandle> c) -> QCoro::Task<void> {
        co_await h->fetch(std::move(r), {}, std::move(c));
    };
    auto request = fetch(http, slowRequest(), scope->cancelHandle());
    auto waiting = scope->wait(never);
    auto sleeping = scope->sleep(10s);
    auto a = record(std::move(request), QStringLiteral("request"));
    auto b = record(std::move(waiting), QStringLiteral("wait"));
    auto d = record(std::move(sleeping), QStringLiteral("sleep"));
    test::pump(50ms);
    EXPECT_TRUE(outcomes.empty());
    // Taken while the scope exists, so that it can still be asked after the scope is destroyed.
    const LifeGuard guard = scope->guard();
    scope.reset();
    EXPECT_FALSE(guard.alive());
    test::pump(20ms);
    // Sorted because the test does not fix the order in which the three tasks wake.
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<QString>{QStringLiteral("request aborted"), QStringLiteral("sleep cancelled"),
                                              QStringLiteral("wait cancelled")}));
    test::pump(400ms);
    EXPECT_EQ(server.abandonedCount(), 1);

    // A scope that has ended refuses new waits at once.
    TaskScope ended;
    ended.end();
    EXPECT_THROW(test::await(ended.wait(never)), CancelledError);
}

TEST(WithTimeoutCancel, TheAbandonedWorkIsCancelled) {
    std::shared_ptr<CancelHandle> seen;
    std::function<QCoro::Task<int>(std::shared_ptr<CancelHandle>)> work = untilCancelled(seen);
    EXPECT_THROW(test::await(withTimeout(work, 30ms)), TimeoutError);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->isCancelled());
    EXPECT_EQ(seen->reason(), QStringLiteral("time limit reached"));
    test::pump();  // the abandoned work ends
}

TEST(TimeOnTheClock, AHandMovedClockEndsATimeLimitAndASleepAndAnEndedScopeDropsItsTimer) {
    auto clock = std::make_shared<test::ManualClock>();
    std::shared_ptr<CancelHandle> seen;
    std::function<QCoro::Task<int>(std::shared_ptr<CancelHandle>)> work = untilCancelled(seen);
    std::vector<QString> outcomes;
    auto record = [&](QCoro::Task<void> t, QString name) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
            outcomes.push_back(name + QStringLiteral(" done"));
        } catch (const TimeoutError&) {
            outcomes.push_back(name + QStringLiteral(" timed out"));
        } catch (const CancelledError&) {
            outcomes.push_back(name + QStringLiteral(" cancelled"));
        }
    };
    // Drops the int result so that record() can take the task; a TimeoutError still passes
    // through.
    auto limited = [](QCoro::Task<int> t) -> QCoro::Task<void> { co_await std::move(t); };
    auto a = record(limited(withTimeout(work, 5s, clock)), QStringLiteral("limit"));
    test::pump();
    // One millisecond short of the 5 s limit; the next advance reaches it exactly.
    clock->advance(4999ms);
    EXPECT_TRUE(outcomes.empty());
    clock->advance(1ms);
    test::pump();
    EXPECT_EQ(outcomes, (std::vector<QString>{QStringLiteral("limit timed out")}));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->isCancelled());
    test::pump();  // the abandoned work ends
    EXPECT_EQ(clock->liveTimers(), 0);

    auto scope = std::make_unique<TaskScope>(clock);
    auto b = record(scope->sleep(10s), QStringLiteral("first sleep"));
    clock->advance(9s);
    EXPECT_EQ(outcomes.size(), 1u);
    clock->advance(1s);
    test::pump();
    EXPECT_EQ(outcomes.back(), QStringLiteral("first sleep done"));
    auto d = record(scope->sleep(10s), QStringLiteral("second sleep"));
    // The sleep sets its timer as soon as it is called, without a turn of the event loop.
    EXPECT_EQ(clock->liveTimers(), 1);
    scope.reset();
    test::pump();
    EXPECT_EQ(outcomes.back(), QStringLiteral("second sleep cancelled"));
    EXPECT_EQ(clock->liveTimers(), 0);
    // Moves well past the second sleep's 10 s. A timer left behind would show up here as a fourth
    // outcome.
    clock->advance(20s);
    EXPECT_EQ(outcomes.size(), 3u);
}
