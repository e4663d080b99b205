// The main window's geometry follows the synced section "window": applied fitted to the screens,
// phone-wide in the phone shape, saved after moves with a maximised window's normal bounds, and
// reset when the section goes away at sign-out.

#include "desktop/window_controller.h"
#include "platform/window_geometry_sync.h"
#include "settings_model/user_prefs.h"
#include "store/session_fixture.h"

namespace kesto::test {
namespace {

using P = PreferenceSection;

// Drives the sync through an in-memory window controller in both directions: a test writes a
// preference section and waits for the applied list to grow, or sets the window's geometry, calls
// simulateBoundsChanged and reads the stored section back. The work is asynchronous, so results
// are awaited before they are compared.
class GeometrySyncTest : public SessionTest {
protected:
    void startSignedIn() {
        makeContainer({windowControllerProvider.overrideWithValue(std::shared_ptr<WindowController>(window))});
        // Reading the provider creates the sync; done before the sign-in, so it is in place when
        // the session's preferences arrive.
        container->read(windowGeometrySyncProvider);
        seedTokens("u001");
        signIn("u001");
        ASSERT_TRUE(waitFor([&] { return prefs().session() && !prefs().loading(); }));
    }
    UserPrefsNotifier& prefs() { return container->read(userPrefsProvider.notifier()); }
    std::optional<Json> stored() { return sectionOf(container->read(userPrefsProvider), P::window); }
    // Waits for exactly n, so a count already past n fails as well as one that stays short.
    bool appliedCount(std::size_t n) { return waitFor([&] { return window->applied.size() == n; }); }

    // startSignedIn hands this pointer to the container, so a test that needs another controller
    // must assign it before that call.
    std::shared_ptr<InMemoryWindowController> window = std::make_shared<InMemoryWindowController>();
};

TEST_F(GeometrySyncTest, StoredGeometryIsFittedAndPhoneShapeKeepsItNarrow) {
    startSignedIn();
    // Counting from here keeps the test independent of what the sign-in itself may have applied.
    const std::size_t base = window->applied.size();
    prefs().setSection(P::window, json::parse(R"({"x":3000,"y":100,"w":800,"h":600,"max":true})"));
    ASSERT_TRUE(appliedCount(base + 1));
    // The rectangle is left, top, right, bottom. Left moves from 3000 to 1120 so that 1120 + 800
    // ends at 1920; the bottom is 100 + 600 = 700.
    EXPECT_EQ(window->applied.back(), (WindowGeometry{{1120, 100, 1920, 700}, true}));
    // The same geometry again (an echo of a save) is not applied twice.
    prefs().setSection(P::window, json::parse(R"({"x":3000,"y":100,"w":800,"h":600,"max":true})"));
    // There is no event to wait for when nothing should happen, so a wrong second application gets
    // 20 ms to show itself.
    test::pump(std::chrono::milliseconds(20));
    EXPECT_EQ(window->applied.size(), base + 1);

    prefs().setSection(P::shape, json::parse(R"({"mode":"mobile"})"));
    prefs().setSection(P::window, json::parse(R"({"x":10,"y":20,"w":1000,"h":700,"max":true})"));
    ASSERT_TRUE(appliedCount(base + 2));
    EXPECT_EQ(window->phoneWidthLocks, std::vector<bool>{true});
    // The stored width of 1000 becomes 609 - 10 = 599, the height stays 700, and "max" is dropped
    // although the section says true.
    EXPECT_EQ(window->applied.back(), (WindowGeometry{{10, 20, 609, 720}, false}));
    prefs().setSection(P::shape, json::parse(R"({"mode":"pc"})"));
    ASSERT_TRUE(waitFor([&] { return window->phoneWidthLocks.size() == 2; }));
    EXPECT_EQ(window->phoneWidthLocks.back(), false);
}

TEST_F(GeometrySyncTest, MovesAreSavedWithTheNormalBoundsOfAMaximisedWindow) {
    startSignedIn();
    window->geometry = {{100, 100, 900, 700}, false};
    window->simulateBoundsChanged();
    ASSERT_TRUE(waitFor([&] { return stored().has_value(); }));
    EXPECT_EQ(json::dump(*stored()), QByteArray(R"({"x":100,"y":100,"w":800,"h":600,"max":false})"));
    window->geometry = {{0, 0, 1920, 1080}, true};
    window->simulateBoundsChanged();
    // The section already exists, so has_value would pass too early; "max" is its one boolean, so
    // finding "true" means the new save has arrived.
    ASSERT_TRUE(waitFor([&] { return json::dump(*stored()).contains("true"); }));
    EXPECT_EQ(json::dump(*stored()), QByteArray(R"({"x":100,"y":100,"w":800,"h":600,"max":true})"));
    window->geometry = {{100, 100, 900, 700}, false};
    window->simulateBoundsChanged();
    ASSERT_TRUE(waitFor([&] { return json::dump(*stored()).contains("false"); }));
    EXPECT_EQ(json::dump(*stored()), QByteArray(R"({"x":100,"y":100,"w":800,"h":600,"max":false})"));
    // The saves were not applied back to the window.
    EXPECT_TRUE(window->applied.empty());

    // Signing out takes the section away: 400 by 720 at the window's corner.
    window->geometry = {{150, 120, 950, 720}, false};
    // The new geometry was not announced as a move, so the reset takes its corner from the window
    // itself: 150 + 400 = 550, 120 + 720 = 840.
    signOut();
    ASSERT_TRUE(appliedCount(1));
    EXPECT_EQ(window->applied.back(), (WindowGeometry{{150, 120, 550, 840}, false}));
}

TEST_F(GeometrySyncTest, AFailingWindowStepDoesNotStopTheChain) {
    class FailingOnce : public InMemoryWindowController {
    public:
        int failures = 1;
        QCoro::Task<void> applyGeometry(WindowGeometry g) override {
            // Throws on the first call, before the base class can record it; later calls find the
            // counter at zero or below and pass through.
            if (failures-- > 0) throw std::runtime_error("refused");
            co_await InMemoryWindowController::applyGeometry(g);
        }
    };
    auto failing = std::make_shared<FailingOnce>();
    window = failing;
    startSignedIn();
    prefs().setSection(P::window, json::parse(R"({"x":0,"y":0,"w":500,"h":600})"));
    prefs().setSection(P::window, json::parse(R"({"x":10,"y":0,"w":500,"h":600})"));
    ASSERT_TRUE(appliedCount(1));
    EXPECT_EQ(window->applied.back(), (WindowGeometry{{10, 0, 510, 600}, false}));
}

}  // namespace
}  // namespace kesto::test
