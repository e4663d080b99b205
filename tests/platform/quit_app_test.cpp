// The ordered quit on a manual clock: the steps in order, each limit (5 s, 3 s, 3 s; for the exit
// with a code 1 s, 2 s, 2 s and 5 s in all), no install without the step, the quit hooks (a copy,
// never the sign-out set), and a child process that ends with the code it was given.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "core/async.h"
#include "platform/fake_window_manager.h"
#include "platform/quit_app.h"
#include "session/session_service.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

// Shared by a test and its steps through shared_ptr, so a step that is still waiting keeps the log
// and the wakeup alive after the test's own pointer is gone.
struct Steps {
    QStringList log;
    Wakeup never;  // a step that hangs waits here until the test ends
};

// A hanging step and the limit around it hold each other; at the end of a test they are let go.
void releaseHangs(const std::shared_ptr<Steps>& steps) {
    steps->never.fire();
    pump();
}

// All parameters are taken by value because they must live in the coroutine's frame across the
// wait; a reference could dangle by then. The bare name is logged before the wait and the "done"
// entry after it, so a hanging step shows up as its name alone.
QCoro::Task<void> recordStep(std::shared_ptr<Steps> steps, QString name, bool hang) {
    steps->log << name;
    if (hang) co_await steps->never.wait();
    steps->log << name + QStringLiteral(" done");
}

// The returned lambda is no coroutine itself: it hands copies of its captures to recordStep, so
// the running step doesn't depend on the lambda staying alive.
QuitStep step(const std::shared_ptr<Steps>& steps, const char* name, bool hang = false) {
    return [steps, name = QString::fromLatin1(name), hang] { return recordStep(steps, name, hang); };
}

// Member order matters: the window's initializer uses wm, so wm has to be declared first, and it
// is destroyed after the fixture's own pointer to the window.
struct QuitFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Steps> steps = std::make_shared<Steps>();
    FakeWindowManager wm;
    std::shared_ptr<MainWindowController> window =
        std::make_shared<MainWindowController>(wm, [] { return std::vector<WindowRect>{}; }, MainWindowCallbacks{});
    bool done = false;

    // Runs the quit up to its first wait. The task and the flag go in as parameters, not captures,
    // since the lambda is a temporary and its captures would be gone when the coroutine resumes.
    // done turns true only when the task returns; the raw pointer needs the fixture to outlive the
    // coroutine.
    void start(QCoro::Task<void> task) {
        runDetached([](QCoro::Task<void> t, bool* done) -> QCoro::Task<void> {
            co_await std::move(t);
            *done = true;
        }(std::move(task), &done), QStringLiteral("test quit"));
        pump();
    }
    // Moving the clock isn't enough: the pump lets the coroutines whose limit has just run out go
    // on before the test looks at the log.
    void advance(std::chrono::milliseconds by) {
        clock->advance(by);
        pump();
    }
    // The destructor's body runs before any member is destroyed, so released steps resume while
    // done, wm and the window still exist.
    ~QuitFixture() { releaseHangs(steps); }
};

TEST(QuitAppTest, StepsRunInOrderThenTheWindowEnds) {
    QuitFixture f;
    // The close step is passed before the save step, but the log below shows save first: data is
    // written before anything is closed.
    f.start(quitApp(step(f.steps, "close"), step(f.steps, "save"), f.window, kQuitStepLimit, step(f.steps, "install"),
                    kQuitSaveLimit, f.clock));
    EXPECT_TRUE(f.done);
    EXPECT_EQ(f.steps->log, (QStringList{"save", "save done", "close", "close done", "install", "install done"}));
    EXPECT_TRUE(f.wm.destroyed);
    EXPECT_FALSE(f.wm.preventClose);
    EXPECT_TRUE(f.window->quitting());
}

TEST(QuitAppTest, EachHangingStepHoldsTheQuitOnlyForItsLimit) {
    QuitFixture f;
    // The limits add up one after the other: save holds from 0 to 5000 ms, close to 8000 ms,
    // install to 11000 ms, and only then is the window destroyed. Each check comes 1 ms before a
    // limit and again right on it.
    f.start(quitApp(step(f.steps, "close", true), step(f.steps, "save", true), f.window, kQuitStepLimit,
                    step(f.steps, "install", true), kQuitSaveLimit, f.clock));
    EXPECT_EQ(f.steps->log, QStringList{"save"});
    f.advance(4999ms);
    EXPECT_EQ(f.steps->log, QStringList{"save"});
    f.advance(1ms);
    EXPECT_EQ(f.steps->log, (QStringList{"save", "close"}));
    f.advance(2999ms);
    EXPECT_EQ(f.steps->log.size(), 2);
    f.advance(1ms);
    EXPECT_EQ(f.steps->log, (QStringList{"save", "close", "install"}));
    f.advance(2999ms);
    EXPECT_FALSE(f.wm.destroyed);
    f.advance(1ms);
    EXPECT_TRUE(f.wm.destroyed);
    EXPECT_TRUE(f.done);
}

TEST(QuitAppTest, WithoutAnInstallStepNothingIsInstalled) {
    QuitFixture f;
    // The empty step stands for "no install": it must be skipped rather than called, and the
    // window still ends.
    f.start(quitApp(step(f.steps, "close"), step(f.steps, "save"), f.window, kQuitStepLimit, {}, kQuitSaveLimit, f.clock));
    EXPECT_EQ(f.steps->log, (QStringList{"save", "save done", "close", "close done"}));
    EXPECT_TRUE(f.wm.destroyed);
}

TEST(QuitAppTest, TheTrayQuitGoesOnWhenTheIconCannotBeRemoved) {
    QuitFixture f;
    DesktopQuit::Parts parts;
    // The co_return is never reached, but it makes the lambda a coroutine, so the exception
    // travels inside the task and appears where the task is awaited, not at the call.
    parts.disposeTray = []() -> QCoro::Task<void> { throw std::runtime_error("tray gone"); co_return; };
    parts.window = f.window;
    parts.saveStep = step(f.steps, "save");
    parts.closeStep = step(f.steps, "close");
    parts.installStep = step(f.steps, "install");
    parts.clock = f.clock;
    DesktopQuit quit(std::move(parts));
    f.start(quit.trayQuit());
    // Three steps with two entries each: all of them ran to their end in spite of the tray's
    // exception.
    EXPECT_EQ(f.steps->log.size(), 6);
    EXPECT_TRUE(f.wm.destroyed);
}

TEST(QuitAppTest, TheExitWithACodeEndsWithinItsLimitsWhenEverythingHangs) {
    QuitFixture f;
    std::vector<int> codes;
    DesktopQuit::Parts parts;
    // The tray hangs on a log of its own, so the steps' log can be checked for being empty while
    // the tray is still waiting. The fixture doesn't know this object, which is why the test
    // releases it by hand at the end.
    auto hangingTray = std::make_shared<Steps>();
    parts.disposeTray = [hangingTray] { return recordStep(hangingTray, QStringLiteral("tray"), true); };
    parts.window = f.window;
    parts.saveStep = step(f.steps, "save", true);
    parts.closeStep = step(f.steps, "close", true);
    parts.installStep = step(f.steps, "install", true);
    // Records the code instead of ending the process, so the test can see that it is called once,
    // with 3, and not before 5000 ms: 1000 for the tray, 2000 for save, 2000 for close.
    parts.endProcess = [&codes](int code) { codes.push_back(code); };
    parts.clock = f.clock;
    DesktopQuit quit(std::move(parts));
    f.start(quit.runExit(3));
    f.advance(999ms);
    EXPECT_TRUE(f.steps->log.isEmpty());
    f.advance(1ms);  // the tray's second is over
    EXPECT_EQ(f.steps->log, QStringList{"save"});
    f.advance(2000ms);
    EXPECT_EQ(f.steps->log, (QStringList{"save", "close"}));
    f.advance(1999ms);
    EXPECT_TRUE(codes.empty());
    f.advance(1ms);  // no install on this way out
    EXPECT_EQ(f.steps->log, (QStringList{"save", "close"}));
    EXPECT_TRUE(f.wm.destroyed);
    EXPECT_EQ(codes, std::vector<int>{3});
    releaseHangs(hangingTray);
}

TEST(QuitAppTest, TheSaveStepRunsACopyOfTheQuitHooksEachLimitedButNotTheSignOutOnes) {
    auto clock = std::make_shared<ManualClock>();
    Container c({clockProvider.overrideWithValue(std::static_pointer_cast<Clock>(clock))});
    auto steps = std::make_shared<Steps>();
    c.read(quitHooksProvider)->add(step(steps, "quit hook"));
    c.read(quitHooksProvider)->add(step(steps, "hanging hook", true));
    c.read(signOutHooksProvider)->add(step(steps, "sign-out hook"));
    QuitStep save = makeSaveStep([&c] { return &c; });
    bool done = false;
    runDetached([](QuitStep s, bool* done) -> QCoro::Task<void> {
        co_await s();
        *done = true;
    }(save, &done), QStringLiteral("test save"));
    pump();
    EXPECT_EQ(steps->log, (QStringList{"quit hook", "quit hook done", "hanging hook"}));
    EXPECT_FALSE(done);
    // One hook limit is enough, as only the second hook hangs; the first was done before the clock
    // moved.
    clock->advance(kQuitHookLimit);
    pump();
    EXPECT_TRUE(done);
    EXPECT_FALSE(steps->log.contains("sign-out hook"));
    releaseHangs(steps);

    // Before the container is there, the steps do nothing.
    bool ran = false;
    // With a null container the step must still complete, or a quit during startup would wait on
    // it.
    runDetached([](QuitStep s, bool* ran) -> QCoro::Task<void> {
        co_await s();
        *ran = true;
    }(makeCloseStep([] { return static_cast<Container*>(nullptr); }), &ran), QStringLiteral("test close"));
    pump();
    EXPECT_TRUE(ran);
}

// A real process ends with the code even when every step hangs (on the real clock, 5 s).
TEST(QuitAppDeathTest, ExitWithCodeEndsTheProcessWithItsCode) {
    // This style runs the test binary afresh for the child instead of going on in a forked copy,
    // which is unreliable once the parent has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child only. QCoreApplication::exit needs a running event loop, which
    // exec() provides; exec() then returns 7 and _Exit passes it to the system without running
    // destructors, while the steps still hang.
    EXPECT_EXIT(
        {
            FakeWindowManager wm;
            auto steps = std::make_shared<Steps>();
            DesktopQuit::Parts parts;
            parts.window = std::make_shared<MainWindowController>(wm, [] { return std::vector<WindowRect>{}; }, MainWindowCallbacks{});
            parts.disposeTray = [steps] { return recordStep(steps, QStringLiteral("tray"), true); };
            parts.saveStep = step(steps, "save", true);
            parts.closeStep = step(steps, "close", true);
            parts.endProcess = [](int code) { QCoreApplication::exit(code); };
            DesktopQuit quit(std::move(parts));
            quit.exitWithCode(7);
            std::_Exit(QCoreApplication::exec());
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace kesto::test
