// What the URL launcher and the file drop hand on, on every system.

#include <QDir>
#include <gtest/gtest.h>

#include "file_drop/dropped_files.h"
#include "url_launcher/shell_launch.h"

using namespace kesto::plugins;

TEST(UrlLauncher, OnlyWebAndMailAddressesReachTheSystemFullyEncoded) {
    // Each pair is the address given and the one the opener must receive; an empty second string
    // means the address is refused.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("https://intra.example/a b?q=\"x\"&r=1"), QStringLiteral("https://intra.example/a%20b?q=%22x%22&r=1")},
        {QStringLiteral("HTTP://intra.example/"), QStringLiteral("http://intra.example/")},
        {QStringLiteral("mailto:kim@example.com"), QStringLiteral("mailto:kim@example.com")},
        {QStringLiteral("file:///C:/Windows/System32/calc.exe"), QString()},
        {QStringLiteral("C:\\Windows\\System32\\calc.exe"), QString()},
        {QStringLiteral("ms-settings:privacy"), QString()},
        {QStringLiteral("javascript:alert(1)"), QString()},
        {QStringLiteral("http:relative"), QString()},
        {QString(), QString()},
    };
    for (const auto& [given, handed] : cases) {
        QStringList opened;
        // Stands in for the system's opener: it records the address and reports success, so a
        // false result for a refused address comes from launchAddress itself.
        const bool launched = launchAddress(QUrl(given), [&](const QString& a) {
            opened << a;
            return true;
        });
        EXPECT_EQ(launched, !handed.isEmpty()) << given.toStdString();
        // Checked apart from the result, because a refused address must not reach the opener at
        // all, and an accepted one must reach it exactly once.
        EXPECT_EQ(opened, handed.isEmpty() ? QStringList{} : QStringList{handed}) << given.toStdString();
    }
    // An acceptable address still yields false when the opener reports failure.
    EXPECT_FALSE(launchAddress(QUrl(QStringLiteral("https://intra.example/")), [](const QString&) { return false; }));
}

TEST(FileDrop, LocalFilesOnlyWithTheSystemsSeparators) {
    const QString a = QDir::temp().filePath(QStringLiteral("보고서 (1).pdf"));
    // In a file name "#" and "%20" are plain characters: they must come back unchanged, not as a
    // fragment or a space.
    const QString b = QDir::temp().filePath(QStringLiteral("a#b%20c.txt"));
    // The web address and the empty URL drop out, and the two local files keep their order.
    const QStringList paths = localPathsOf({QUrl::fromLocalFile(a), QUrl(QStringLiteral("https://intra.example/x.pdf")),
                                            QUrl::fromLocalFile(b), QUrl()});
    EXPECT_EQ(paths, (QStringList{QDir::toNativeSeparators(a), QDir::toNativeSeparators(b)}));
}
