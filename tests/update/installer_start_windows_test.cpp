// The installer's start on Windows, under Wine: the real starter gives the program exactly its
// arguments, the file stays locked against writers while it is checked and started, and a file
// whose last byte changed starts nothing.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/coro_test.h"
#include "update/update_install.h"

using namespace kesto;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString digestOf(const QString& path) {
    return QString::fromLatin1(QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex());
}

// The recording installer copied into an update folder under the installer's own name.
class InstallerStart : public ::testing::Test {
protected:
    void SetUp() override {
        const QString folder = QDir(temp.path()).filePath(QStringLiteral("kesto-v2-update-Ab12cd"));
        ASSERT_TRUE(QDir().mkdir(folder));
        installer = QDir(folder).filePath(QStringLiteral("KESTO-v2-Setup-2.0.1.exe"));
        const QString recording = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kesto-recording-installer.exe"));
        ASSERT_TRUE(QFile::copy(recording, installer)) << recording.toStdString();
    }
    QTemporaryDir temp;
    QString installer;
};

}  // namespace

TEST_F(InstallerStart, TheProgramGetsExactlyItsArguments) {
    const QString log = QDir(temp.path()).filePath(QStringLiteral("argv.txt"));
    qputenv("KESTO_INSTALLER_LOG", log.toUtf8());
    const QStringList arguments = unattendedInstallerArguments(InstallerRelaunchMode::minimized)
                                  << QStringLiteral("a b\"c\\") << QStringLiteral("홍 길동") << QString();
    test::await(startDetachedProcess(installer, arguments));
    for (int waited = 0; !QFileInfo::exists(log) && waited < 20000; waited += 10) test::pump(std::chrono::milliseconds(10));
    qunsetenv("KESTO_INSTALLER_LOG");
    ASSERT_TRUE(QFileInfo::exists(log));
    EXPECT_EQ(QString::fromUtf8(readAll(log)), arguments.join(u'\n') + u'\n');
    EXPECT_THROW(test::await(startDetachedProcess(installer + QStringLiteral(".missing.exe"), {})), std::exception);
}

TEST_F(InstallerStart, LockedWhileStartedAndAChangedByteStartsNothing) {
    const QString expected = digestOf(installer);
    int started = 0;
    bool writable = true;
    InstallerLaunch launch = [&](QString path) -> QCoro::Task<void> {
        ++started;
        QFile other(path);
        writable = other.open(QIODevice::ReadWrite);
        co_return;
    };
    EXPECT_TRUE(test::await(launchIfIntact(launch, installer, expected)));
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(writable);  // no writer while the check and the start run
    {
        QFile f(installer);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));  // free again afterwards
        ASSERT_TRUE(f.seek(f.size() - 1));
        char last = 0;
        ASSERT_TRUE(f.getChar(&last));
        ASSERT_TRUE(f.seek(f.size() - 1));
        ASSERT_TRUE(f.putChar(char(last ^ 0x5A)));
    }
    EXPECT_FALSE(test::await(launchIfIntact(launch, installer, expected)));
    EXPECT_EQ(started, 1);
}
