// The desktop settings portal: the first read, changes, an old portal, no portal at all, and
// reduced motion following "enable-animations" under the environment's override.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "desktop/desktop_settings.h"
#include "support/fake_portal.h"
#include "ui/motion.h"

namespace kesto::test {
namespace {

// Runs DesktopSettingsPortal against a fake portal on a private bus, so the results don't depend
// on the desktop the tests run under. Where a fake is used, it is filled and started before the
// portal object is made; the test then waits for the first read and checks getters in which
// nullopt means unknown. Later changes arrive over the bus, so the tests wait for a signal or
// poll. Reduced motion is process-wide state with an environment override, and the fixture clears
// both.
const QString kAppearance = QString::fromLatin1(kAppearanceNamespace);
const QString kGnome = QString::fromLatin1(kGnomeInterfaceNamespace);
const QString kScheme = QString::fromLatin1(kColorSchemeKey);
const QString kAnimations = QString::fromLatin1(kEnableAnimationsKey);

// The scheme goes in as an unsigned number, because a value of another type is read as unknown.
// The font name is there to be ignored.
FakeSettingsPortal::Settings desktop(uint scheme, bool animations) {
    return {{kAppearance, {{kScheme, QVariant::fromValue(scheme)}}},
            {kGnome, {{kAnimations, animations}, {QStringLiteral("font-name"), QStringLiteral("Cantarell 11")}}}};
}

// The flag is checked first: a signal sent before the spy exists would be missed, and the wait
// would run its full five seconds. The result is false on a timeout.
bool waitLoaded(DesktopSettingsPortal& portal) {
    if (portal.isLoaded()) return true;
    QSignalSpy spy(&portal, &DesktopSettingsPortal::loaded);
    return spy.wait(5000);
}

class DesktopSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs without a bus.
        ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start";
        // A value inherited from the shell would override what the fake desktop says.
        qunsetenv("KESTO_REDUCED_MOTION");
    }
    void TearDown() override {
        // The setting is a singleton that outlives the test, so a desktop value left in it would
        // reach the next one. TearDown also runs after a failed ASSERT in the body.
        ReducedMotionSetting::instance().setDesktopValue(std::nullopt);
        qunsetenv("KESTO_REDUCED_MOTION");
    }
    PrivateBus bus;
};

TEST_F(DesktopSettingsTest, FirstReadGivesTheSchemeAndTheAnimationSwitch) {
    // 7 is a number without a meaning here and reads as no preference, which is not the same as
    // nullopt, the answer when nothing usable was read.
    for (const auto& [scheme, expected] :
         std::vector<std::pair<uint, std::optional<DesktopColorScheme>>>{{0, DesktopColorScheme::noPreference},
                                                                         {1, DesktopColorScheme::preferDark},
                                                                         {2, DesktopColorScheme::preferLight},
                                                                         {7, DesktopColorScheme::noPreference}}) {
        // Animations are off only in the round with scheme 1, so the loop sees both states of the
        // switch.
        FakeSettingsPortal fake(bus.connect(), desktop(scheme, scheme != 1));
        ASSERT_TRUE(fake.start());
        DesktopSettingsPortal portal(bus.connect());
        ASSERT_TRUE(waitLoaded(portal));
        EXPECT_TRUE(portal.isAvailable());
        EXPECT_EQ(portal.colorScheme(), expected) << scheme;
        EXPECT_EQ(portal.animationsEnabled(), scheme != 1);
        // Only the two settings it serves are kept.
        EXPECT_FALSE(portal.value(kGnome, QStringLiteral("font-name")));
    }
}

TEST_F(DesktopSettingsTest, ChangesAreFollowedAndValuesOfAnotherTypeAreUnknown) {
    FakeSettingsPortal fake(bus.connect(), desktop(2, true));
    ASSERT_TRUE(fake.start());
    DesktopSettingsPortal portal(bus.connect());
    ASSERT_TRUE(waitLoaded(portal));
    // The spies start after the first read, so the counts at the end hold changes only.
    QSignalSpy schemes(&portal, &DesktopSettingsPortal::colorSchemeChanged);
    QSignalSpy animations(&portal, &DesktopSettingsPortal::animationsEnabledChanged);

    fake.change(kAppearance, kScheme, QVariant::fromValue(uint(1)));
    ASSERT_TRUE(schemes.wait(5000));
    EXPECT_EQ(portal.colorScheme(), DesktopColorScheme::preferDark);

    fake.change(kGnome, kAnimations, false);
    ASSERT_TRUE(animations.wait(5000));
    EXPECT_EQ(portal.animationsEnabled(), false);

    // The same value again, and a key it does not serve, change nothing.
    fake.change(kGnome, kAnimations, false);
    fake.change(kGnome, QStringLiteral("cursor-size"), 48);
    // This change also marks the end of the two before it. They should cause no signal to wait
    // for, but the bus keeps one sender's order, so once this one arrives they have been handled.
    fake.change(kAppearance, kScheme, QStringLiteral("dark"));  // not a number: no wish we understand
    ASSERT_TRUE(schemes.wait(5000));
    // The earlier dark wish is dropped, not kept, when the new value can't be understood.
    EXPECT_EQ(portal.colorScheme(), std::nullopt);
    EXPECT_EQ(animations.count(), 1);
    // One for the change to dark, one for the change to unknown.
    EXPECT_EQ(schemes.count(), 2);
}

TEST_F(DesktopSettingsTest, AnOldPortalIsReadKeyByKey) {
    FakeSettingsPortal fake(bus.connect(), {{kAppearance, {{kScheme, QVariant::fromValue(uint(1))}}},
                                            {QString::fromLatin1(kGnomeNotificationsNamespace),
                                             {{QString::fromLatin1(kShowBannersKey), false}}}});
    // Set before the start, so the very first read already meets the old portal.
    fake.setOldStyle(true);
    ASSERT_TRUE(fake.start());
    DesktopSettingsPortal portal(bus.connect());
    ASSERT_TRUE(waitLoaded(portal));
    EXPECT_TRUE(portal.isAvailable());
    EXPECT_EQ(portal.colorScheme(), DesktopColorScheme::preferDark);
    // One missing key neither fails the load nor makes the portal unavailable.
    EXPECT_EQ(portal.animationsEnabled(), std::nullopt);  // that portal does not know the key
    EXPECT_EQ(portal.showBanners(), false);  // do not disturb
}

TEST_F(DesktopSettingsTest, WithoutAPortalEverythingStaysUnknown) {
    // The bus is up but nobody serves the portal. Loading must still finish, or whoever waits for
    // it would hang.
    DesktopSettingsPortal noService(bus.connect());
    ASSERT_TRUE(waitLoaded(noService));
    EXPECT_FALSE(noService.isAvailable());
    EXPECT_EQ(noService.colorScheme(), std::nullopt);
    EXPECT_EQ(noService.animationsEnabled(), std::nullopt);

    // No connection was ever made under this name, so Qt hands back a disconnected one.
    DesktopSettingsPortal noBus(QDBusConnection(QStringLiteral("never-connected")));
    ASSERT_TRUE(waitLoaded(noBus));
    EXPECT_FALSE(noBus.isAvailable());
    // An unknown animation switch counts as normal motion, not as reduced.
    followDesktopMotionSetting(noBus, nullptr);
    EXPECT_FALSE(isReducedMotion());
}

TEST_F(DesktopSettingsTest, ReducedMotionFollowsTheDesktopUnderTheEnvironmentsOverride) {
    FakeSettingsPortal fake(bus.connect(), desktop(0, false));
    ASSERT_TRUE(fake.start());
    DesktopSettingsPortal portal(bus.connect());
    ASSERT_TRUE(waitLoaded(portal));
    int motionChanges = 0;
    Subscription motion = ReducedMotionSetting::instance().changes.listen([&] { ++motionChanges; });
    // Following applies the value already read at once: animations off gives reduced motion, a
    // duration of 0 and one change.
    followDesktopMotionSetting(portal, nullptr);
    EXPECT_TRUE(isReducedMotion());
    EXPECT_EQ(motionDuration(), std::chrono::milliseconds(0));
    EXPECT_EQ(motionChanges, 1);

    // The override is read at each call and wins over the desktop. It raises no change of its own,
    // which is why the count below is exactly 2.
    qputenv("KESTO_REDUCED_MOTION", "0");
    EXPECT_FALSE(isReducedMotion());
    qunsetenv("KESTO_REDUCED_MOTION");

    // Turned on at the desktop while running: animations come back.
    fake.change(kGnome, kAnimations, true);
    // The motion setting has no Qt signal to spy on, so this polls for up to 500 times 10 ms, five
    // seconds. qWait runs the event loop, without which the bus message would not be delivered.
    for (int i = 0; i < 500 && motionChanges < 2; ++i) QTest::qWait(10);
    ASSERT_EQ(motionChanges, 2);
    EXPECT_FALSE(isReducedMotion());
    EXPECT_EQ(motionDuration(), std::chrono::milliseconds(200));
    // The other direction: the desktop now allows animations, and "1" still reduces them.
    qputenv("KESTO_REDUCED_MOTION", "1");
    EXPECT_TRUE(isReducedMotion());
}

}  // namespace
}  // namespace kesto::test
