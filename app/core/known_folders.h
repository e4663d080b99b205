#pragma once

// The user's folders as the system names them, and the program's own folders below them. On
// Windows the shell's known folders; elsewhere Qt's standard locations. The rules run over
// `FolderSources`, so a test gives its own environment and folders.

#include <QString>
#include <functional>

namespace kesto {

enum class KnownFolder { roamingAppData, downloads, configuration };

// The folder the system reports, or empty when it reports none. On Windows the configuration
// folder is the roaming application data.
QString knownFolder(KnownFolder folder);

struct FolderSources {
    bool windows = false;                                 // which rules apply
    std::function<QString(const char* name)> environment;  // empty when unset
    std::function<QString(KnownFolder)> known;             // empty when the system names none
    std::function<QString()> home;                         // elsewhere than Windows: the home folder
    std::function<QString()> current;                      // the process's current folder
};
// This process's environment and this system's folders.
const FolderSources& systemFolderSources();

// The program's data folder: "KESTO v2" inside APPDATA when that is set and not empty, else the
// application-support folder of the known folders ("KESTO v2" in it on Windows).
QString applicationSupportFolder(const FolderSources& sources = systemFolderSources());
// The user databases' folder: "db" inside the data folder.
QString databaseFolder(const FolderSources& sources = systemFolderSources());
// Where preferences.json lives (KESTO_CONFIG_DIR replaces it): the data folder on Windows,
// "KESTO v2" in the configuration folder elsewhere.
QString preferencesFolder(const FolderSources& sources = systemFolderSources());
// Downloads: "KESTO v2" inside the downloads known folder. When the system names none:
// "Downloads\KESTO v2" under USERPROFILE, else HOME, else the current folder on Windows; under
// the home folder elsewhere.
QString downloadsFolder(const FolderSources& sources = systemFolderSources());

// A file of the Windows folder: SystemRoot, else windir, each taken only when it is a drive
// path ("C:\..."), else "C:\Windows"; then "\" and `relative`. Never the search path.
QString windowsSystemPath(const QString& relative, const FolderSources& sources = systemFolderSources());

}  // namespace kesto
