/*
 * Works out where the program keeps its data, settings and downloads, and builds paths into the
 * Windows folder. The facts come from a FolderSources record of callbacks, such as
 * systemFolderSources, so the rules can run against a made-up environment. Each lookup tries its
 * sources in a fixed order, and below joins and normalises most of the results.
 */
#include "core/known_folders.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kesto {

namespace {

const QString kProgramFolder = QStringLiteral("KESTO v2");

// A source without this callback reads like an unset variable, so callers test for empty text
// alone.
QString variable(const FolderSources& sources, const char* name) {
    return sources.environment ? sources.environment(name) : QString();
}

QString folder(const FolderSources& sources, KnownFolder which) { return sources.known ? sources.known(which) : QString(); }

QString below(const QString& base, const QString& name) {
    return QDir::cleanPath(QDir(QDir::fromNativeSeparators(base)).filePath(name));
}

}  // namespace

#ifndef _WIN32   // the Windows form: known_folders_win.cpp
QString knownFolder(KnownFolder which) {
    switch (which) {
    case KnownFolder::roamingAppData: return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    case KnownFolder::downloads: return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    case KnownFolder::configuration: return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }
    return {};
}
#endif

const FolderSources& systemFolderSources() {
    // Built once, but it holds functions rather than results, so each lookup sees the current
    // environment.
    static const FolderSources sources{
#ifdef _WIN32
        true,
#else
        false,
#endif
        [](const char* name) { return qEnvironmentVariable(name); },
        [](KnownFolder which) { return knownFolder(which); },
        [] { return QDir::homePath(); },
        [] { return QDir::currentPath(); }};
    return sources;
}

QString applicationSupportFolder(const FolderSources& sources) {
    const QString appData = variable(sources, "APPDATA");
    // The variable wins on every platform, not just on Windows.
    if (!appData.isEmpty()) return below(appData, kProgramFolder);
    const QString roaming = folder(sources, KnownFolder::roamingAppData);
    if (!sources.windows) return roaming;  // already the program's own folder there
    // An empty answer stays empty; below would turn it into the relative path "KESTO v2".
    return roaming.isEmpty() ? QString() : below(roaming, kProgramFolder);
}

QString databaseFolder(const FolderSources& sources) { return below(applicationSupportFolder(sources), QStringLiteral("db")); }

QString preferencesFolder(const FolderSources& sources) {
    const QString configured = variable(sources, "KESTO_CONFIG_DIR");
    // A configured folder is used as given, with no program folder added.
    if (!configured.isEmpty()) return QDir::fromNativeSeparators(configured);
    if (sources.windows) return applicationSupportFolder(sources);
    // This location is shared by all programs, unlike the roaming one above, so the program's
    // folder is appended.
    return below(folder(sources, KnownFolder::configuration), kProgramFolder);
}

QString downloadsFolder(const FolderSources& sources) {
    const QString downloads = folder(sources, KnownFolder::downloads);
    if (!downloads.isEmpty()) return below(downloads, kProgramFolder);
    QString base;
    if (sources.windows) {
        // With USERPROFILE set to "C:\Users\me" the result is "C:/Users/me/Downloads/KESTO v2".
        // HOME is the second choice and the working directory the last.
        for (const char* name : {"USERPROFILE", "HOME"}) {
            base = variable(sources, name);
            if (!base.isEmpty()) break;
        }
        if (base.isEmpty() && sources.current) base = sources.current();
    } else if (sources.home) {
        base = sources.home();
    }
    return below(below(base, QStringLiteral("Downloads")), kProgramFolder);
}

QString windowsSystemPath(const QString& relative, const FolderSources& sources) {
    static const QRegularExpression drivePath(QStringLiteral("^[A-Za-z]:\\\\"));
    QString windows;
    for (const char* name : {"SystemRoot", "windir"}) {
        const QString value = variable(sources, name).trimmed();
        // Empty, relative and network values fail the pattern, so the next variable is tried and
        // finally the fixed default.
        if (drivePath.match(value).hasMatch()) {
            windows = value;
            break;
        }
    }
    if (windows.isEmpty()) windows = QStringLiteral("C:\\Windows");
    // Avoids a doubled separator: "D:\Windows\" becomes "D:\Windows" before the join. relative
    // should therefore not begin with a backslash.
    if (windows.endsWith(QLatin1Char('\\'))) windows.chop(1);
    return windows + QLatin1Char('\\') + relative;
}

}  // namespace kesto
