/*
 * Exercises the record of a downloaded installer from end to end: its JSON form, the checks that
 * name its first problem, storing and dropping it in the preferences, and starting the installer.
 * The fixture puts one 3017-byte file into an update folder, and record() and job() both describe
 * that file, so a test can change one thing and watch the result. Starts go to injected functions
 * that note the call; one Unix test runs a real script instead. The last test uses no fixture and
 * checks how Windows command lines are quoted.
 */
#include <QCryptographicHash>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/preferences.h"
#include "dev_server.h"
#include "support/coro_test.h"
#include "update/prepared_update.h"
#include "update/update_download.h"
#include "core/process_start.h"
#include "update/update_install.h"
#include "update_test_support.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

using namespace kesto;

namespace {

// The name carries the same version as record(). The table of problems below refuses a path or an
// address that ends in another file name.
const QString kFile = QStringLiteral("KESTO-v2-Setup-2.0.1.exe");

QString digestOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Pumps in steps of 5 ms until done() holds, for at most 4000 steps or a nominal 20 seconds. The
// condition is asked again at the end, so one that is met during the last step still counts.
bool waitUntil(const std::function<bool()>& done) {
    for (int waited = 0; !done() && waited < 20000; waited += 5) test::pump(std::chrono::milliseconds(5));
    return done();
}

// Truncating keeps the tail of a longer old file from surviving. ASSERT_TRUE leaves the function
// with a plain return, so the function has to return void.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, the same as an empty file, so callers compare with
// text that is not empty.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// temp plays the part of the system's temporary folder and is passed as such to the checks and to
// the dropping; dir holds the preferences file. With the two apart, deleting below temp cannot
// take the preferences along.
class PreparedUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both the prefix of the name and the place directly under temp matter: a record whose
        // folder differs in either is refused for its path.
        folder = QDir(temp.path()).filePath(QStringLiteral("kesto-v2-update-Ab12cd"));
        ASSERT_TRUE(QDir().mkdir(folder));
        installer = QDir(folder).filePath(kFile);
        writeFile(installer, bytes);
        prefs = Preferences::load(dir.filePath(QStringLiteral("preferences.json")));
    }
    // Digest and size come from the bytes in memory, not from the disk. When a test alters the
    // file, the record goes on describing the content it had at first.
    PreparedUpdate record() const {
        PreparedUpdate r;
        r.platform = QStringLiteral("windows");
        r.version = QStringLiteral("2.0.1");
        r.sha256 = digestOf(bytes);
        r.url = QStringLiteral("https://chat.example.com/downloads/") + kFile;
        r.path = installer;
        r.size = bytes.size();
        return r;
    }
    // Wraps the file that is already on disk, so no download takes place. The running version
    // given here, 2.0.0, is older than the record's 2.0.1.
    std::shared_ptr<UpdateDownloadJob> job() const {
        return UpdateDownloadJob::forFile(noticeFromRecord(record(), QStringLiteral("2.0.0")), installer);
    }

    QTemporaryDir temp;
    QTemporaryDir dir;
    QString folder;
    QString installer;
    // 17 bytes of script and 3000 of padding make 3017, the size written out in the expected JSON.
    QByteArray bytes = QByteArray("#!/bin/sh\nexit 0\n") + QByteArray(3000, '#');
    std::shared_ptr<Preferences> prefs;
};

// Starts nothing; keeps what it was asked.
struct FakeStarter {
    // Shared because starter() copies it into the lambda: a call made through the copy lands in
    // the list that the test reads.
    std::shared_ptr<QList<std::pair<QString, QStringList>>> calls = std::make_shared<QList<std::pair<QString, QStringList>>>();
    std::function<void(const QString&)> during;
    // during is copied at this moment, so set it before asking for a starter. It runs before the
    // call is listed, which lets a test look at the state of things just as the program would
    // start.
    ProcessStarter starter() {
        return [calls = calls, during = during](QString program, QStringList arguments) -> QCoro::Task<void> {
            if (during) during(program);
            calls->append({program, arguments});
            co_return;
        };
    }
};

}  // namespace

TEST_F(PreparedUpdateTest, TheRecordKeepsItsKeyOrderAndReadsStrictly) {
    PreparedUpdate r = record();
    // Path and address are fixed here because the fixture's folder has a random part, and the JSON
    // is compared letter by letter.
    r.path = QStringLiteral("/tmp/kesto-v2-update-x/") + kFile;
    r.url = QStringLiteral("https://h/downloads/") + kFile;
    // Comparing text rather than parsed JSON pins the order of the keys. The pattern has %2 in two
    // places, and arg() puts the file name into both.
    EXPECT_EQ(QString::fromUtf8(r.toJson()),
              QStringLiteral(R"({"platform":"windows","version":"2.0.1","sha256":"%1","url":"https://h/downloads/%2","path":"/tmp/kesto-v2-update-x/%2","size":3017,"attempted":false})")
                  .arg(r.sha256, kFile));
    EXPECT_EQ(PreparedUpdate::fromJson(r.toJson()), r);
    EXPECT_EQ(PreparedUpdate::fromJson(r.withAttempted().toJson())->attempted, true);
    // Without a value the size key is left out, not written as null, and the shorter text still
    // reads back to an equal record.
    r.size.reset();
    EXPECT_FALSE(QString::fromUtf8(r.toJson()).contains(QStringLiteral("size")));
    EXPECT_EQ(PreparedUpdate::fromJson(r.toJson()), r);

    // The five required keys without the closing brace, so that each case can append its rest.
    // Values such as "a" for the digest are enough here: reading looks at types, and
    // preparedUpdateProblem judges the content.
    const QByteArray base = R"("platform":"windows","version":"2.0.1","sha256":"a","url":"u","path":"p")";
    struct Case {
        const char* name;
        QByteArray rest;
        bool reads;
    };
    // For the two optional keys null means the same as absent. A value of the wrong type voids the
    // whole record: 12.5 is no whole number, "12" is text, and 1 is not taken for true.
    const std::vector<Case> cases = {
        {"no size, no attempted", "", true},
        {"null size and attempted", R"(,"size":null,"attempted":null)", true},
        {"a fractional size", R"(,"size":12.5)", false},
        {"a size as text", R"(,"size":"12")", false},
        {"attempted as a number", R"(,"attempted":1)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = PreparedUpdate::fromJson("{" + base + c.rest + "}");
        EXPECT_EQ(read.has_value(), c.reads);
        if (read) EXPECT_FALSE(read->attempted);
    }
    // Broken text, JSON that is no object, missing keys and a number in place of text all end as
    // no record, not as an exception.
    for (const char* text : {"", "[]", "null", "{", R"({"platform":"windows"})", R"({"platform":1,"version":"2","sha256":"a","url":"u","path":"p"})"})
        EXPECT_FALSE(PreparedUpdate::fromJson(text)) << text;
}

TEST_F(PreparedUpdateTest, ProblemsAreNamedInOrder) {
    const QString running = QStringLiteral("2.0.0");
    const std::optional<QString> windows = QStringLiteral("windows");
    struct Case {
        const char* name;
        std::function<void(PreparedUpdate&)> edit;
        bool release;
        std::optional<QString> expected;
    };
    // Each edit spoils one field of a sound record, and the expected word names that field; no
    // word means the record may be used. The path with '..' leads back to the right folder and is
    // refused all the same. The http address appears twice, since the release flag alone decides
    // about it.
    const std::vector<Case> cases = {
        {"sound", [](PreparedUpdate&) {}, true, std::nullopt},
        {"another platform", [](PreparedUpdate& r) { r.platform = QStringLiteral("android"); }, true, QStringLiteral("platform")},
        {"the running version", [](PreparedUpdate& r) { r.version = QStringLiteral("2.0.0"); }, true, QStringLiteral("version")},
        {"not a version", [](PreparedUpdate& r) { r.version = QStringLiteral("2.0.1-beta"); }, true, QStringLiteral("version")},
        {"a digest in capitals", [](PreparedUpdate& r) { r.sha256 = r.sha256.toUpper(); }, true, QStringLiteral("sha256")},
        {"a '..' part", [this](PreparedUpdate& r) { r.path = folder + QStringLiteral("/../kesto-v2-update-Ab12cd/") + kFile; }, true,
         QStringLiteral("path")},
        {"a folder without the prefix", [this](PreparedUpdate& r) { r.path = temp.path() + QStringLiteral("/other/") + kFile; }, true,
         QStringLiteral("path")},
        {"a folder deeper down", [this](PreparedUpdate& r) { r.path = folder + QStringLiteral("/kesto-v2-update-z/") + kFile; }, true,
         QStringLiteral("path")},
        {"another file name", [this](PreparedUpdate& r) { r.path = folder + QStringLiteral("/KESTO-v2-Setup-9.9.9.exe"); }, true,
         QStringLiteral("path")},
        {"a relative path", [](PreparedUpdate& r) { r.path = QStringLiteral("kesto-v2-update-Ab12cd/") + kFile; }, true,
         QStringLiteral("path")},
        {"http in a release build", [](PreparedUpdate& r) { r.url.replace(QStringLiteral("https:"), QStringLiteral("http:")); }, true,
         QStringLiteral("url")},
        {"http otherwise", [](PreparedUpdate& r) { r.url.replace(QStringLiteral("https:"), QStringLiteral("http:")); }, false,
         std::nullopt},
        {"ftp", [](PreparedUpdate& r) { r.url.replace(QStringLiteral("https:"), QStringLiteral("ftp:")); }, false, QStringLiteral("url")},
        {"no host", [](PreparedUpdate& r) { r.url = QStringLiteral("/downloads/") + kFile; }, false, QStringLiteral("url")},
        {"not the installer", [](PreparedUpdate& r) { r.url = QStringLiteral("https://h/downloads/other.exe"); }, true,
         QStringLiteral("url")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case, so that edits do not add up.
        PreparedUpdate r = record();
        c.edit(r);
        EXPECT_EQ(preparedUpdateProblem(r, running, windows, c.release, temp.path()), c.expected);
    }
    // With no platform to compare with, even a sound record is turned down, and the platform is
    // what gets named.
    EXPECT_EQ(preparedUpdateProblem(record(), running, std::nullopt, true, temp.path()), QStringLiteral("platform"));
}

TEST_F(PreparedUpdateTest, StoreReadAndDrop) {
    // job() is made from record(), so storing the job and reading it back has to give record()
    // again.
    storePreparedUpdate(*prefs, *job());
    const auto read = readPreparedUpdate(*prefs);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, record());
    // A record of the updater's own: the file and its emptied folder go.
    dropPreparedUpdate(*prefs, *read, temp.path());
    EXPECT_FALSE(readPreparedUpdate(*prefs));
    // Reading also gives none for damaged text, so the key itself is checked to be gone.
    EXPECT_FALSE(prefs->getString(kPreparedUpdateKey));
    EXPECT_FALSE(QFileInfo::exists(folder));

    // Damaged text reads as none.
    prefs->setString(kPreparedUpdateKey, QStringLiteral("{not json"));
    EXPECT_FALSE(readPreparedUpdate(*prefs));
    clearPreparedUpdate(*prefs);
    EXPECT_FALSE(prefs->getString(kPreparedUpdateKey));
}

TEST_F(PreparedUpdateTest, DroppingNeverReachesOutsideOurFolders) {
#ifdef Q_OS_UNIX
    // The record's folder is a link planted in the temporary folder, to a folder elsewhere.
    QTemporaryDir elsewhere;
    const QString victim = QDir(elsewhere.path()).filePath(kFile);
    writeFile(victim, "keep me");
    const QString link = QDir(temp.path()).filePath(QStringLiteral("kesto-v2-update-link"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));
    PreparedUpdate linked = record();
    // Judged by its text this path is sound: prefix, place and file name are right. Only the
    // folder on disk shows that it is a link, and deleting through it would remove the file
    // elsewhere.
    linked.path = QDir(link).filePath(kFile);
    prefs->setString(kPreparedUpdateKey, QString::fromUtf8(linked.toJson()));
    dropPreparedUpdate(*prefs, linked, temp.path());
    EXPECT_FALSE(prefs->getString(kPreparedUpdateKey));
    EXPECT_EQ(readFile(victim), QByteArray("keep me"));
    // The planted link is neither followed nor removed.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
#endif
    // A path outside the temporary folder: the record goes, the file stays.
    PreparedUpdate outside = record();
    QTemporaryDir other;
    outside.path = QDir(other.path()).filePath(kFile);
    writeFile(outside.path, "mine");
    dropPreparedUpdate(*prefs, outside, temp.path());
    EXPECT_EQ(readFile(outside.path), QByteArray("mine"));
    dropPreparedUpdate(*prefs, record(), std::nullopt);  // no temporary folder known: nothing deleted
    EXPECT_TRUE(QFileInfo::exists(installer));
}

TEST_F(PreparedUpdateTest, TheInstallerStartsOnlyIntactAndLocked) {
    int started = 0;
    bool lockedMeanwhile = false;
    InstallerLaunch launch = [&](QString path) -> QCoro::Task<void> {
        ++started;
        EXPECT_EQ(path, installer);
#ifdef Q_OS_UNIX
        // Another open of the file cannot take the lock while the start runs.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        // flock() locks belong to the open file description, so a second open conflicts even
        // within one process. Without LOCK_NB the call would wait for a lock that is held until
        // this very function returns.
        lockedMeanwhile = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) ::close(fd);
#else
        lockedMeanwhile = true;
#endif
        co_return;
    };
    EXPECT_TRUE(test::await(launchIfIntact(launch, installer, digestOf(bytes))));
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(lockedMeanwhile);

    // The last byte changed: nothing starts.
    QByteArray changed = bytes;
    // The length stays at 3017 bytes, so only the digest can tell the two contents apart.
    changed[changed.size() - 1] = '!';
    writeFile(installer, changed);
    EXPECT_FALSE(test::await(launchIfIntact(launch, installer, digestOf(bytes))));
    // A missing file gives false like a changed one, without an exception.
    EXPECT_FALSE(test::await(launchIfIntact(launch, folder + QStringLiteral("/missing.exe"), digestOf(bytes))));
    EXPECT_EQ(started, 1);

    // Through the job: the changed file is deleted and the job is corrupt.
    auto j = job();
    // The changed file is still on disk, while the job's digest was taken from the original bytes.
    EXPECT_FALSE(test::await(launchVerified(j, launch)));
    EXPECT_EQ(j->status(), DownloadJobStatus::corrupt);
    EXPECT_FALSE(QFileInfo::exists(installer));
    EXPECT_EQ(started, 1);
}

TEST_F(PreparedUpdateTest, AnErrorOfTheStartPassesThrough) {
    InstallerLaunch launch = [](QString) -> QCoro::Task<void> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine, so
        // the exception is kept in the task and comes out where that is awaited.
        throw std::runtime_error("no such program");
        co_return;
    };
    auto j = job();
    EXPECT_THROW(test::await(launchVerified(j, launch)), std::runtime_error);
    EXPECT_EQ(j->status(), DownloadJobStatus::done);  // the file was sound: it stays
    EXPECT_TRUE(QFileInfo::exists(installer));
}

TEST_F(PreparedUpdateTest, TheUnattendedStartMarksTheRecordAndPassesTheSwitches) {
    storePreparedUpdate(*prefs, *job());
    FakeStarter fake;
    std::shared_ptr<Preferences> p = prefs;
    fake.during = [p](const QString&) {
        const auto r = readPreparedUpdate(*p);
        EXPECT_TRUE(r && r->attempted);  // marked before the start
    };
    for (const auto& [mode, name] : {std::pair{InstallerRelaunchMode::none, "none"}, std::pair{InstallerRelaunchMode::normal, "normal"},
                                     std::pair{InstallerRelaunchMode::minimized, "minimized"}}) {
        // The path equals the one in the stored record, which is the condition for marking it.
        test::await(startWindowsInstaller(prefs, fake.starter(), mode, installer));
        ASSERT_FALSE(fake.calls->isEmpty());
        EXPECT_EQ(fake.calls->back().first, installer);
        EXPECT_EQ(fake.calls->back().second,
                  (QStringList{QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
                               QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/KESTORELAUNCH=") + QString::fromLatin1(name)}));
    }
    // Another path leaves the record as it is.
    fake.during = {};
    // The loop left the record marked. Storing it anew resets the mark, so the last check shows
    // that a start with another path does not set it.
    clearPreparedUpdate(*prefs);
    storePreparedUpdate(*prefs, *job());
    test::await(startWindowsInstaller(prefs, fake.starter(), InstallerRelaunchMode::none, folder + QStringLiteral("/x.exe")));
    EXPECT_FALSE(readPreparedUpdate(*prefs)->attempted);
}

#ifdef Q_OS_UNIX
TEST_F(PreparedUpdateTest, TheRealStarterRunsTheProgramItselfWithItsArguments) {
    // The demo server's installer script, as downloaded: not executable yet.
    writeFile(installer, dev::DevUpdates::demoInstallerScript());
    // Takes the execute permission away; the check for ExeOwner below shows that the start adds
    // it.
    QFile(installer).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString log = QDir(temp.path()).filePath(QStringLiteral("argv.txt"));
    qputenv("KESTO_INSTALLER_LOG", QFile::encodeName(log));
    // One argument with a space and shell syntax. A shell in between would split it or run the
    // touch, so it has to arrive in the log as a single unchanged line.
    const QStringList arguments = unattendedInstallerArguments(InstallerRelaunchMode::minimized) << QStringLiteral("a b; $(touch x)");
    test::await(startDetachedProcess(installer, arguments));
    qunsetenv("KESTO_INSTALLER_LOG");
    // The process is detached, so the end of the await says nothing about its log being written
    // yet.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(log); }));
    EXPECT_EQ(QString::fromUtf8(readFile(log)), arguments.join(u'\n') + u'\n');
    EXPECT_TRUE(QFile(installer).permissions() & QFileDevice::ExeOwner);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("x"))));
    // A program that is not there surfaces as an exception from the await.
    EXPECT_THROW(test::await(startDetachedProcess(folder + QStringLiteral("/missing.exe"), {})), std::exception);
}
#endif

TEST(WindowsCommandLine, ArgumentsComeBackAsTheyWere) {
    struct Case {
        QString argument;
        QString quoted;
    };
    // Quotes are added for empty text, spaces, tabs and quote marks; backslashes alone need none.
    // Backslashes are doubled only before a quote mark, the closing one included: two of them
    // before a quote become four, and a fifth escapes the quote itself.
    const std::vector<Case> cases = {
        {QStringLiteral("/KESTORELAUNCH=none"), QStringLiteral("/KESTORELAUNCH=none")},
        {QString(), QStringLiteral("\"\"")},
        {QStringLiteral("a b"), QStringLiteral("\"a b\"")},
        {QStringLiteral("a\"b"), QStringLiteral("\"a\\\"b\"")},
        {QStringLiteral("C:\\a b\\"), QStringLiteral("\"C:\\a b\\\\\"")},
        {QStringLiteral("x\\\\\"y"), QStringLiteral("\"x\\\\\\\\\\\"y\"")},
        {QStringLiteral("C:\\dir\\file"), QStringLiteral("C:\\dir\\file")},
        {QStringLiteral("tab\there"), QStringLiteral("\"tab\there\"")},
    };
    for (const Case& c : cases) EXPECT_EQ(windowsCommandLineArgument(c.argument), c.quoted) << c.argument.toStdString();
    // The space in the user's folder puts the program path in quotes, and its Korean letters stay
    // as they are. The switches have no spaces and go in bare.
    EXPECT_EQ(windowsCommandLine(QStringLiteral("C:\\Users\\홍 길동\\AppData\\Local\\Temp\\kesto-v2-update-x\\KESTO-v2-Setup-2.0.1.exe"),
                                 unattendedInstallerArguments(InstallerRelaunchMode::normal)),
              QStringLiteral("\"C:\\Users\\홍 길동\\AppData\\Local\\Temp\\kesto-v2-update-x\\KESTO-v2-Setup-2.0.1.exe\" /SILENT "
                             "/SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS /KESTORELAUNCH=normal"));
}
