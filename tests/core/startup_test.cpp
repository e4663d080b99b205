/*
 * Checks what happens between launch and a mounted root: licence notices, the provider values
 * handed to the container, attaching the desktop shell, and a full runStartup(). Much of this
 * works on process-wide state, namely the licence registry, the log sink, the environment and the
 * shared Preferences instance. The tests therefore put the sink back and reset the instance around
 * their own use.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/licences.h"
#include "core/log.h"
#include "composition/startup.h"
#include "core/workspace_layout.h"
#include "platform/autostart.h"
#include "support/coro_test.h"

using namespace kesto;

TEST(Startup, LicenceNoticesRegisterOnce) {
    registerLicenceNotices();
    const auto n = licenceRegistry().size();
    registerLicenceNotices();
    ASSERT_EQ(licenceRegistry().size(), n);
    // Guards the indexing of entries 0 and 1 below.
    ASSERT_GE(n, 2u);
    EXPECT_EQ(licenceRegistry()[0].labels.first(), QStringLiteral("AnimateIcons (아이콘 움직임 값)"));
    EXPECT_TRUE(licenceRegistry()[0].text.contains(QStringLiteral("MIT License")));
    EXPECT_EQ(licenceRegistry()[1].labels.first(), QStringLiteral("Lucide (아이콘 도형)"));
    EXPECT_TRUE(licenceRegistry()[1].text.contains(QStringLiteral("ISC")));
    EXPECT_TRUE(licenceRegistry()[1].text.contains(QStringLiteral("Feather")));
}

TEST(Startup, ValuesWithoutShellAndFailingAttachIsLogged) {
    QTemporaryDir dir;
    auto prefs = Preferences::load(dir.filePath(QStringLiteral("p.json")));
    {
        Container c(startupValues(prefs, std::nullopt, false));
        // Compares pointers: the container hands out the very object it was given.
        EXPECT_EQ(c.read(preferencesProvider), prefs);
        EXPECT_TRUE(c.read(workspaceLayoutsEnabledProvider));
        EXPECT_FALSE(c.read(chatWindowOpenerProvider).has_value());
    }
    Container c(startupValues(prefs, std::nullopt, true));
    EXPECT_TRUE(c.read(chatWindowOpenerProvider).has_value());

    QStringList lines;
    auto old = setLogSink([&](const QString& l) { lines << l; });
    DesktopShell shell{{}, [](Container&) { throw std::runtime_error("attach failed"); }};
    attachDesktopShell(shell, c);
    // The old sink goes back before the assertions, because a failing ASSERT returns early and
    // would leave a sink that writes to the dead `lines`.
    setLogSink(old);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("[데스크톱 연동을 시작하지 못했습니다] attach failed"));
}

TEST(Startup, RemovesPreparedUpdateAndMountsTheRoot) {
    QTemporaryDir dir;
    // The folders are redirected before the instance is reset, so the next load finds its files in
    // the temporary directory.
    qputenv("KESTO_CONFIG_DIR", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("xdg")).toUtf8());
    Preferences::resetInstanceForTests();
    {
        // The leftover entry is written through a separate object, released before startup runs.
        auto p = Preferences::load(dir.filePath(QStringLiteral("preferences.json")));
        p->setString(QStringLiteral("preparedUpdate"), QStringLiteral("{\"version\":\"9\"}"));
    }
    test::await(runStartup({}));
    auto prefs = test::await(Preferences::instance());
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("preparedUpdate")));
    EXPECT_EQ(prefs->getBool(kAutostartInitializedKey), true);
    EXPECT_EQ(prefs->getBool(kAutostartEnabledKey), false);
    ASSERT_NE(appContainer(), nullptr);
    EXPECT_EQ(appContainer()->read(preferencesProvider)->filePath(), prefs->filePath());
    EXPECT_EQ(appContainer()->read(preferencesProvider), prefs);
    // Later tests must not inherit an instance tied to this test's temporary folder.
    Preferences::resetInstanceForTests();
}

