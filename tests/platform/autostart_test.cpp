// Start with the desktop session in a temporary config home: the entry's round trip for paths
// with a blank, quote, `, $, \ and %, an Exec that differs only in case, a hidden entry, the
// package's choice (1, 0, 0x1, absent, unreadable), the start-up reconciliation and the switch.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

#include "core/config.h"
#include "platform/autostart.h"
#include "support/coro_test.h"

namespace kesto::test {
namespace {

// Checks AutostartService, syncAutostartOnStart and the settings switch against real files in
// temporary folders. A test puts a desktop entry or the package's choice file in place, awaits the
// service, then looks at what is on disk and at two stored preferences. At a start the choice file
// feeds the stored preference, and the preference decides whether a lost entry is written again.
// The switch works the other way round: it has to write the entry before it stores anything.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Missing parent folders are made first, because QFile::open doesn't create them. An existing file
// is replaced whole, and closing at the end of scope puts the text on disk before the service
// reads it. A failed ASSERT leaves only this helper: the calling test is marked failed but runs
// on.
void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The order of the members matters: the service and the preferences take their paths from home, so
// it must be built first, and it is destroyed last. The blank in the program's path means that the
// entries need a quoted Exec.
struct AutostartFixture {
    QTemporaryDir home;
    AutostartService service{QStringLiteral("/opt/kesto v2/kesto_v2"), home.path()};
    std::shared_ptr<Preferences> prefs = Preferences::load(home.filePath(QStringLiteral("prefs.json")));
};

TEST(AutostartTest, TheEntryRoundTripsForPathsThatNeedEscapes) {
    for (const char* path : {"/opt/kesto v2/kesto_v2", "/opt/a\"b/kesto", "/opt/$HOME/`x`/kesto", "/opt/back\\slash/k",
                             "/opt/100%/kesto"}) {
        SCOPED_TRACE(path);
        QTemporaryDir home;
        AutostartService s(QString::fromUtf8(path), home.path());
        EXPECT_EQ(s.entryPath(), home.filePath(QStringLiteral("autostart/kesto_v2.desktop")));
        EXPECT_FALSE(await(s.isRegistered()));
        await(s.setEnabled(true));
        // Reads back what setEnabled wrote, so a path that is escaped one way and compared another
        // fails here.
        EXPECT_TRUE(await(s.isRegistered()));
        await(s.setEnabled(false));
        EXPECT_FALSE(QFile::exists(s.entryPath()));
        await(s.setEnabled(false));  // removing nothing succeeds
    }
    EXPECT_EQ(AutostartService(QStringLiteral("/a\"b$c`d\\e%f"), QStringLiteral("/tmp")).commandLine(),
              QStringLiteral("\"/a\\\"b\\$c\\`d\\\\e%%f\" --minimized"));
    // In the file the backslashes are escaped once more, as a desktop entry's string value.
    QTemporaryDir home;
    AutostartService s(QStringLiteral("/opt/back\\slash/k"), home.path());
    await(s.setEnabled(true));
    // One backslash in the path is two in the command line and four in the file, which this
    // literal spells as eight.
    EXPECT_TRUE(readAll(s.entryPath()).contains("Exec=\"/opt/back\\\\\\\\slash/k\" --minimized\n"));
}

TEST(AutostartTest, AnExecDifferingInCaseCountsAndAHiddenOrOtherEntryDoesNot) {
    AutostartFixture f;
    writeFile(f.service.entryPath(), "[Desktop Entry]\nType=Application\nExec=\"/OPT/KESTO V2/KESTO_V2\" --MINIMIZED\n");
    EXPECT_TRUE(await(f.service.isRegistered()));
    // The Exec matches exactly here, so Hidden=true alone makes the entry count as absent.
    writeFile(f.service.entryPath(), "[Desktop Entry]\nExec=\"/opt/kesto v2/kesto_v2\" --minimized\nHidden=true\n");
    EXPECT_FALSE(await(f.service.isRegistered()));
    writeFile(f.service.entryPath(), "[Desktop Entry]\nExec=\"/opt/old/kesto_v2\" --minimized\n");
    EXPECT_FALSE(await(f.service.isRegistered()));
    // The right Exec under another group header doesn't count: the key has to stand in [Desktop
    // Entry].
    writeFile(f.service.entryPath(), "[Other]\nExec=\"/opt/kesto v2/kesto_v2\" --minimized\n");
    EXPECT_FALSE(await(f.service.isRegistered()));
}

TEST(AutostartTest, ThePackagesChoiceCountsOnlyOnceItsFileIsGone) {
    // choice is the expected answer, removed whether the file must be gone after the read. Text
    // that gives no choice leaves its file in place.
    struct Case {
        const char* text;
        std::optional<bool> choice;
        bool removed;
    };
    for (const Case& c : {Case{"1\n", true, true}, Case{"0", false, true}, Case{"0x1", true, true}, Case{"yes", std::nullopt, false}}) {
        SCOPED_TRACE(c.text);
        AutostartFixture f;
        writeFile(f.service.installerChoicePath(), c.text);
        EXPECT_EQ(await(f.service.readInstallerAutostartChoice()), c.choice);
        EXPECT_EQ(!QFile::exists(f.service.installerChoicePath()), c.removed);
    }
    AutostartFixture f;
    EXPECT_EQ(await(f.service.readInstallerAutostartChoice()), std::nullopt);
    if (geteuid() != 0) {  // root removes files from a read-only folder
        writeFile(f.service.installerChoicePath(), "1");
        // Deleting a file needs write access to its folder, not to the file. The "1" can therefore
        // be read but not removed, and the answer must be no choice: a file that stays would be
        // applied again at each start, over whatever the user has switched since.
        QFile::setPermissions(QFileInfo(f.service.installerChoicePath()).absolutePath(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(await(f.service.readInstallerAutostartChoice()), std::nullopt);
        // Write access comes back so that the temporary folder can be deleted with the fixture.
        QFile::setPermissions(QFileInfo(f.service.installerChoicePath()).absolutePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(QFile::exists(f.service.installerChoicePath()));
    }
}

// The steps build on each other: each start sees the preferences and files that the one before
// left behind.
TEST(AutostartTest, TheStartReconcilesTheEntryWithTheStoredChoice) {
    AutostartFixture f;
    await(syncAutostartOnStart(f.prefs, f.service));  // the first start without a choice: off
    EXPECT_EQ(f.prefs->getBool(kAutostartInitializedKey), true);
    EXPECT_EQ(f.prefs->getBool(kAutostartEnabledKey), false);
    EXPECT_FALSE(QFile::exists(f.service.entryPath()));

    // A choice file that turns up after the first start still overrides the stored "off".
    writeFile(f.service.installerChoicePath(), "1");
    await(syncAutostartOnStart(f.prefs, f.service));
    EXPECT_EQ(f.prefs->getBool(kAutostartEnabledKey), true);
    EXPECT_TRUE(await(f.service.isRegistered()));

    QFile::remove(f.service.entryPath());  // deleted by hand: put back at the next start
    // The previous start used up the choice file, so only the stored "on" can bring the entry
    // back.
    await(syncAutostartOnStart(f.prefs, f.service));
    EXPECT_TRUE(await(f.service.isRegistered()));

    writeFile(f.service.installerChoicePath(), "0");
    await(syncAutostartOnStart(f.prefs, f.service));
    EXPECT_EQ(f.prefs->getBool(kAutostartEnabledKey), false);
    EXPECT_FALSE(QFile::exists(f.service.entryPath()));

    // The stored value is off and no choice file is left. Only a fresh choice of "0" took the
    // entry away above; a stored "off" doesn't.
    writeFile(f.service.entryPath(), "[Desktop Entry]\nExec=\"/opt/kesto v2/kesto_v2\" --minimized\n");
    await(syncAutostartOnStart(f.prefs, f.service));  // added by hand while off: left alone
    EXPECT_TRUE(QFile::exists(f.service.entryPath()));
}

TEST(AutostartTest, AChoiceWhoseEntryCannotBeWrittenIsStoredAndRepairedAtTheNextStart) {
    QTemporaryDir home;
    // The preferences lie outside the config home, so the blocked entry can't affect storing them.
    const QString configHome = home.filePath(QStringLiteral("config"));
    AutostartService service(QStringLiteral("/opt/k"), configHome);
    auto prefs = Preferences::load(home.filePath(QStringLiteral("prefs.json")));
    writeFile(service.installerChoicePath(), "1");
    // The entry's name is taken by a folder: the write fails, the choice file is already gone.
    QDir().mkpath(service.entryPath());
    // The start must not throw although the write fails. With the choice file gone, the preference
    // is the only record of the choice, so it has to be stored despite the failure.
    await(syncAutostartOnStart(prefs, service));
    EXPECT_EQ(prefs->getBool(kAutostartEnabledKey), true);
    EXPECT_FALSE(QFile::exists(service.installerChoicePath()));
    EXPECT_FALSE(await(service.isRegistered()));
    // With the folder out of the way, the next start has just the stored "on" to go by, and that
    // is enough to write the entry.
    QDir(service.entryPath()).removeRecursively();
    await(syncAutostartOnStart(prefs, service));
    EXPECT_TRUE(await(service.isRegistered()));
}

TEST(AutostartTest, TheSwitchWritesStoresAndReadsAgain) {
    AutostartFixture f;
    // A second service over the fixture's folder, held by a shared pointer for the provider; the
    // fixture's own service isn't used here.
    auto service = std::make_shared<AutostartService>(QStringLiteral("/opt/k"), f.home.path());
    Container c({autostartProvider.overrideWithValue(service), preferencesProvider.overrideWithValue(f.prefs)});
    AutostartToggle& toggle = c.read(autostartToggleProvider.notifier());
    // Lets the switch finish its first read of the entry before its value is compared.
    pump();
    EXPECT_EQ(c.read(autostartToggleProvider).value, false);
    await(toggle.set(true));
    EXPECT_EQ(c.read(autostartToggleProvider).value, true);
    EXPECT_EQ(f.prefs->getBool(kAutostartEnabledKey), true);
    await(toggle.set(false));
    EXPECT_EQ(c.read(autostartToggleProvider).value, false);
    EXPECT_EQ(f.prefs->getBool(kAutostartEnabledKey), false);

    // A failure goes to the caller, and nothing is stored.
    QDir().mkpath(service->entryPath());
    try {
        await(toggle.set(true));
        // Reached only if set(true) didn't throw; without it a swallowed failure would pass
        // unnoticed.
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), kAutostartFailed);
    }
    // Unlike the start, which stores a choice even when its entry can't be written, the switch
    // keeps the earlier "off".
    EXPECT_EQ(f.prefs->getBool(kAutostartEnabledKey), false);
}

}  // namespace
}  // namespace kesto::test
