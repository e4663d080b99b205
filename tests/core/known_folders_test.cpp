// The program's folders from a given environment and given system folders, by the rules of
// Windows and of Linux; on Windows also this system's own known folders.

#include <QDir>
#include <QMap>
#include <gtest/gtest.h>

#include "core/known_folders.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace kesto;

namespace {

struct FakeSystem {
    QMap<QString, QString> environment;
    QMap<KnownFolder, QString> known;
    // Only the Linux rules fall back to this folder. The third Windows case has neither a
    // downloads folder nor USERPROFILE nor HOME, and still expects C:/work/Downloads.
    QString home = QStringLiteral("/home/kim");
    QString current = QStringLiteral("C:/work");

    // The callbacks hold this, so the FakeSystem must outlive the sources and stay where it is.
    // They read the maps at each call, so a later change shows through sources already handed out.
    // A name missing from its map reads as a null QString.
    FolderSources sources(bool windows) const {
        return {windows, [this](const char* name) { return environment.value(QString::fromLatin1(name)); },
                [this](KnownFolder f) { return known.value(f); }, [this] { return home; }, [this] { return current; }};
    }
};

}  // namespace

TEST(KnownFolders, WindowsRules) {
    struct Case {
        const char* what;
        QMap<QString, QString> environment;
        QMap<KnownFolder, QString> known;
        QString support, database, preferences, downloads;
    };
    const QString roaming = QStringLiteral("C:/Users/kim/AppData/Roaming");
    const QString downloads = QStringLiteral("D:/받은 파일");
    // Support and database hang off APPDATA, else the roaming known folder; with neither, support
    // is empty and the database is the relative "db". Preferences follow support unless
    // KESTO_CONFIG_DIR is set, which is taken as it stands, without the program's name. Downloads
    // has its own chain: known folder, USERPROFILE, HOME, current folder. The fourth case sets
    // both variables to fix the order between them.
    const std::vector<Case> cases{
        {"APPDATA first",
         {{QStringLiteral("APPDATA"), QStringLiteral("E:/profile/AppData")}},
         {{KnownFolder::roamingAppData, roaming}, {KnownFolder::downloads, downloads}},
         QStringLiteral("E:/profile/AppData/KESTO v2"), QStringLiteral("E:/profile/AppData/KESTO v2/db"),
         QStringLiteral("E:/profile/AppData/KESTO v2"), QStringLiteral("D:/받은 파일/KESTO v2")},
        {"no APPDATA: the known folder",
         {{QStringLiteral("APPDATA"), QString()}},
         {{KnownFolder::roamingAppData, roaming}, {KnownFolder::downloads, downloads}},
         roaming + QStringLiteral("/KESTO v2"), roaming + QStringLiteral("/KESTO v2/db"), roaming + QStringLiteral("/KESTO v2"),
         QStringLiteral("D:/받은 파일/KESTO v2")},
        {"a configured preferences folder",
         {{QStringLiteral("KESTO_CONFIG_DIR"), QStringLiteral("C:/cfg")}},
         {{KnownFolder::roamingAppData, roaming}},
         roaming + QStringLiteral("/KESTO v2"), roaming + QStringLiteral("/KESTO v2/db"), QStringLiteral("C:/cfg"),
         QStringLiteral("C:/work/Downloads/KESTO v2")},
        {"no downloads folder: USERPROFILE",
         {{QStringLiteral("USERPROFILE"), QStringLiteral("C:/Users/kim")}, {QStringLiteral("HOME"), QStringLiteral("C:/home")}},
         {{KnownFolder::roamingAppData, roaming}},
         roaming + QStringLiteral("/KESTO v2"), roaming + QStringLiteral("/KESTO v2/db"), roaming + QStringLiteral("/KESTO v2"),
         QStringLiteral("C:/Users/kim/Downloads/KESTO v2")},
        {"then HOME",
         {{QStringLiteral("HOME"), QStringLiteral("C:/home")}},
         {},
         QString(), QStringLiteral("db"), QString(), QStringLiteral("C:/home/Downloads/KESTO v2")},
    };
    for (const Case& c : cases) {
        // Only the two maps are given; home and current keep the defaults of the struct.
        const FakeSystem system{c.environment, c.known};
        const FolderSources s = system.sources(true);
        EXPECT_EQ(applicationSupportFolder(s), c.support) << c.what;
        EXPECT_EQ(databaseFolder(s), c.database) << c.what;
        EXPECT_EQ(preferencesFolder(s), c.preferences) << c.what;
        EXPECT_EQ(downloadsFolder(s), c.downloads) << c.what;
    }
}

TEST(KnownFolders, LinuxRules) {
    FakeSystem system;
    // This known folder already ends in the program's name, so support is the folder itself. The
    // configuration folder does not, and there preferencesFolder adds "/KESTO v2".
    system.known = {{KnownFolder::roamingAppData, QStringLiteral("/home/kim/.local/share/KESTO v2")},
                    {KnownFolder::configuration, QStringLiteral("/home/kim/.config")}};
    const FolderSources s = system.sources(false);
    EXPECT_EQ(applicationSupportFolder(s), QStringLiteral("/home/kim/.local/share/KESTO v2"));
    EXPECT_EQ(databaseFolder(s), QStringLiteral("/home/kim/.local/share/KESTO v2/db"));
    EXPECT_EQ(preferencesFolder(s), QStringLiteral("/home/kim/.config/KESTO v2"));
    EXPECT_EQ(downloadsFolder(s), QStringLiteral("/home/kim/Downloads/KESTO v2"));
    // The sources made above see this change, since they read system at each call. APPDATA goes
    // before the known folder under the Linux rules too, and here the program's name is added:
    // "/srv/appdata/" gives "/srv/appdata/KESTO v2/db", with no doubled slash.
    system.environment = {{QStringLiteral("APPDATA"), QStringLiteral("/srv/appdata/")}};
    system.known[KnownFolder::downloads] = QStringLiteral("/home/kim/내려받기");
    EXPECT_EQ(databaseFolder(s), QStringLiteral("/srv/appdata/KESTO v2/db"));
    EXPECT_EQ(downloadsFolder(s), QStringLiteral("/home/kim/내려받기/KESTO v2"));
}

TEST(KnownFolders, WindowsSystemPathTakesOnlyDrivePaths) {
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {QStringLiteral("D:\\Win"), QStringLiteral("C:\\Other"), QStringLiteral("D:\\Win\\explorer.exe")},
        {QStringLiteral("  D:\\Win\\  "), QString(), QStringLiteral("D:\\Win\\explorer.exe")},
        {QStringLiteral("Win"), QStringLiteral("E:\\W"), QStringLiteral("E:\\W\\explorer.exe")},
        {QStringLiteral("\\\\server\\share"), QStringLiteral("relative\\W"), QStringLiteral("C:\\Windows\\explorer.exe")},
        {QStringLiteral("D:/Win"), QString(), QStringLiteral("C:\\Windows\\explorer.exe")},
        {QString(), QString(), QStringLiteral("C:\\Windows\\explorer.exe")},
    };
    for (const auto& [root, windir, expected] : cases) {
        const FakeSystem system{{{QStringLiteral("SystemRoot"), root}, {QStringLiteral("windir"), windir}}, {}};
        EXPECT_EQ(windowsSystemPath(QStringLiteral("explorer.exe"), system.sources(true)), expected) << root.toStdString();
    }
    // The name may hold a subfolder, and the root keeps the case it was given in.
    const FakeSystem system{{{QStringLiteral("SystemRoot"), QStringLiteral("C:\\WINDOWS")}}, {}};
    EXPECT_EQ(windowsSystemPath(QStringLiteral("System32\\reg.exe"), system.sources(true)),
              QStringLiteral("C:\\WINDOWS\\System32\\reg.exe"));
}

#ifdef _WIN32
// Asks the running system instead of a FakeSystem, so it holds for an account whose downloads
// folder still ends in "/Downloads".
TEST(KnownFoldersOnWindows, TheShellNamesTheFoldersTheProgramUses) {
    const QString roaming = knownFolder(KnownFolder::roamingAppData);
    const QString downloads = knownFolder(KnownFolder::downloads);
    ASSERT_FALSE(roaming.isEmpty());
    ASSERT_FALSE(downloads.isEmpty());
    EXPECT_TRUE(QDir::isAbsolutePath(roaming)) << roaming.toStdString();
    EXPECT_TRUE(downloads.endsWith(QStringLiteral("/Downloads"), Qt::CaseInsensitive)) << downloads.toStdString();
    // Under Windows the configuration folder is the roaming folder; the two are not told apart as
    // they are on Linux.
    EXPECT_EQ(knownFolder(KnownFolder::configuration), roaming);
    // The process's APPDATA is the roaming folder's own name for itself.
    EXPECT_EQ(QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")).compare(roaming, Qt::CaseInsensitive), 0);
    // The database path starts from APPDATA, whose spelling may differ in case from the known
    // folder's, hence the loose comparison. The downloads path is built from the known folder
    // itself and has to match exactly.
    EXPECT_EQ(databaseFolder().compare(roaming + QStringLiteral("/KESTO v2/db"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(downloadsFolder(), downloads + QStringLiteral("/KESTO v2"));

    // The real Windows folder, whatever case the system spells it in.
    wchar_t windows[MAX_PATH] = {};
    // The call returns 0 on failure, and the zeroed buffer would then read as an empty folder
    // name, so the test stops here.
    ASSERT_GT(GetSystemWindowsDirectoryW(windows, MAX_PATH), 0u);
    EXPECT_EQ(windowsSystemPath(QStringLiteral("explorer.exe"))
                  .compare(QString::fromWCharArray(windows) + QStringLiteral("\\explorer.exe"), Qt::CaseInsensitive),
              0);
}
#endif
