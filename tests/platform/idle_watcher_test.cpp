// The idle watcher on a hand-moved clock, the 32-bit tick distance, and the X11 idle time of
// an X server of the test's own falling after a key press sent through XTest.

#include <gtest/gtest.h>

#include <QThread>
#include <stdexcept>

#include "platform/idle_watcher.h"
#include "store/link_fakes.h"
#include "support/own_x_server.h"

// Last: Xlib's macros (Status, Bool, None) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

struct Watched {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::chrono::milliseconds idleTime{0};
    bool failing = false;
    std::vector<bool> changes;
    std::unique_ptr<IdleWatcher> watcher;

    Watched(std::chrono::milliseconds threshold, std::chrono::milliseconds period) {
        watcher = std::make_unique<IdleWatcher>(
            [this] {
                if (failing) throw std::runtime_error("no idle time");
                return idleTime;
            },
            clock, threshold, period);
        QObject::connect(watcher.get(), &IdleWatcher::idleChanged, watcher.get(), [this](bool idle) { changes.push_back(idle); });
    }
    // Time passes without input.
    void idleFor(std::chrono::milliseconds d) {
        idleTime += d;
        clock->advance(d);
    }
};

TEST(IdleWatcherTest, TurnsIdleAtTheThresholdOnceAndActiveAtTheNextPollAfterInput) {
    Watched w(120s, 3s);
    w.idleFor(119s);
    EXPECT_TRUE(w.changes.empty());  // 119 s: still active
    w.idleFor(1s);                   // 120 s, a poll falls on it
    EXPECT_EQ(w.changes, std::vector<bool>{true});
    w.idleFor(60s);
    EXPECT_EQ(w.changes, std::vector<bool>{true});  // no repeats
    w.idleTime = 0ms;                               // input
    w.clock->advance(2999ms);
    EXPECT_EQ(w.changes, std::vector<bool>{true});
    w.clock->advance(1ms);
    EXPECT_EQ(w.changes, (std::vector<bool>{true, false}));
}

TEST(IdleWatcherTest, TheFirstPollComesOnePeriodAfterConstructionAndAFailingReadChangesNothing) {
    Watched w(600s, 15s);
    w.idleTime = 700s;
    w.clock->advance(14s);
    EXPECT_TRUE(w.changes.empty());
    w.failing = true;
    w.clock->advance(1s);
    EXPECT_TRUE(w.changes.empty());
    EXPECT_FALSE(w.watcher->idle());
    w.failing = false;
    w.clock->advance(15s);
    EXPECT_EQ(w.changes, std::vector<bool>{true});
    w.failing = true;  // a failure while idle does not make the user active
    w.clock->advance(15s);
    EXPECT_TRUE(w.watcher->idle());
    w.watcher->stop();
    w.failing = false;
    w.idleTime = 0ms;
    w.clock->advance(60s);
    EXPECT_EQ(w.changes, std::vector<bool>{true});
}

TEST(IdleTicksTest, AWrappedCounterGivesTheSmallTrueDistance) {
    const struct {
        std::uint32_t last, now;
        std::int64_t ms;
    } cases[] = {
        {1000, 6000, 5000},
        {0xFFFFFF00u, 0x00000100u, 0x200},  // the counter passed 2^32 since the last input
        {0xFFFFFFFFu, 0u, 1},
        {42, 42, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(idleTicksBetween(c.last, c.now).count(), c.ms) << c.last << " " << c.now;
}

TEST(X11IdleTimeTest, FallsAfterAKeyPressSentThroughXTest) {
    OwnXServer x;
    if (x.display().isEmpty()) GTEST_SKIP() << "Xvfb did not start";
    X11IdleTime idle(x.display());
    ASSERT_TRUE(idle.available()) << "no screen-saver extension";
    Display* input = XOpenDisplay(x.display().constData());
    ASSERT_NE(input, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(input, &event, &error, &major, &minor));

    QThread::msleep(600);
    const auto before = idle.read();
    EXPECT_GE(before, 500ms);
    const KeyCode key = XKeysymToKeycode(input, XStringToKeysym("a"));
    XTestFakeKeyEvent(input, key, True, CurrentTime);
    XTestFakeKeyEvent(input, key, False, CurrentTime);
    XSync(input, False);
    const auto after = idle.read();
    EXPECT_LT(after, before);
    EXPECT_LT(after, 300ms);
    XCloseDisplay(input);
}

TEST(X11IdleTimeTest, NoServerReadsAsActive) {
    X11IdleTime idle(QByteArray(":4093"));  // nobody there
    EXPECT_FALSE(idle.available());
    EXPECT_EQ(idle.read(), 0ms);
}

}  // namespace
}  // namespace kesto::test
