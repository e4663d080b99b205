/*
 * Checks how the server address is chosen and how preferences survive on disk. AppConfig combines
 * a built-in address, a release flag and the stored preferences, and the tests follow which of
 * them wins and which addresses are refused. The storage tests load from a fresh temporary folder
 * each time, including damaged files and paths that are not regular files. The log sink and the
 * shared Preferences instance are process-wide, so the tests that touch them put them back or
 * reset them.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/config.h"
#include "core/log.h"
#include "support/coro_test.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#endif

using namespace kesto;

namespace {
std::shared_ptr<Preferences> prefsIn(QTemporaryDir& dir) {
    return Preferences::load(dir.filePath(QStringLiteral("preferences.json")));
}
}  // namespace

// The stored address is present but ignored, because an https default in a release configuration
// locks the choice.
TEST(Configuration, HttpsDefaultLocksTheAddress) {
    QTemporaryDir dir;
    auto prefs = prefsIn(dir);
    prefs->setString(kServerUrlKey, QStringLiteral("https://other.example/"));
    const AppConfig c = AppConfig::make(prefs, QStringLiteral("https://corp.example/kesto/"), true);
    EXPECT_TRUE(c.serverAddressLocked);
    EXPECT_EQ(serverBaseUrl(c), QUrl(QStringLiteral("https://corp.example/kesto/")));
}

TEST(Configuration, StoredAddressRulesWhenUnlocked) {
    QTemporaryDir dir;
    auto prefs = prefsIn(dir);
    const AppConfig dev = AppConfig::make(prefs, QStringLiteral("http://127.0.0.1:1/"), false);
    EXPECT_EQ(storedServerUrl(dev), QUrl(QStringLiteral("http://127.0.0.1:1/")));
    // The configuration was made before this write and still returns the new address, so the
    // preference is read on each call and not copied by make().
    prefs->setString(kServerUrlKey, QStringLiteral("http://10.0.0.5:8080/"));
    EXPECT_EQ(serverBaseUrl(dev), QUrl(QStringLiteral("http://10.0.0.5:8080/")));

    // Shares the preferences with dev, so the stored plain http address that was just accepted
    // there is the one refused here.
    const AppConfig release = AppConfig::make(prefs, QStringLiteral("http://127.0.0.1:1/"), true);
    try {
        serverBaseUrl(release);
        FAIL() << "expected InsecureServerError";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 0);
        EXPECT_EQ(e.code(), QStringLiteral("insecure_server"));
        EXPECT_EQ(e.message(), QStringLiteral("릴리스 앱은 https:// 서버 주소만 쓸 수 있습니다"));
    }
    // The bracket opens an IPv6 host and never closes. Using dev keeps the https rule out of it,
    // so the error is about the form of the address.
    prefs->setString(kServerUrlKey, QStringLiteral("http://[bad"));
    EXPECT_THROW(serverBaseUrl(dev), FormatError);
}

TEST(Configuration, PreferencesHolderNeedsItsStartupValue) {
    Container c;
    EXPECT_THROW(c.read(appConfigProvider), StateError);
}

TEST(PreferencesStore, SurvivesReloadAndKeepsTypes) {
    QTemporaryDir dir;
    {
        auto p = prefsIn(dir);
        EXPECT_TRUE(p->setString("s", QStringLiteral("값")));
        EXPECT_TRUE(p->setBool("b", true));
        EXPECT_TRUE(p->setNumber("n", 2.5));
        // Removing a key that was never there counts as success.
        EXPECT_TRUE(p->remove("missing"));
    }
    // The first object is gone by now, so these values can only have come from the file.
    auto p = prefsIn(dir);
    EXPECT_EQ(p->getString("s"), QStringLiteral("값"));
    EXPECT_EQ(p->getBool("b"), true);
    EXPECT_EQ(p->getNumber("n"), 2.5);
    EXPECT_EQ(p->getString("b"), std::nullopt);  // a value of another type is not text
}

TEST(PreferencesStore, DamagedFileStartsEmptyAndKeepsACopy) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("preferences.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    // Closing flushes the text to disk, which must happen before the load reads it.
    f.close();
    auto p = prefsIn(dir);
    EXPECT_FALSE(p->containsKey("x"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("preferences.json.bad"))));
}

#ifdef Q_OS_UNIX
// Opening a named pipe for reading normally blocks until a writer appears, so a load that opened
// one would hang at startup. Each odd kind of path is tried directly and through a link; only a
// link to a regular file may be read.
TEST(PreferencesStore, OnlyARegularFileIsRead) {
    enum class Kind { folder, pipe, linkToFolder, linkToPipe, linkToFile };
    const std::pair<const char*, Kind> cases[] = {
        {"a folder", Kind::folder},
        {"a named pipe", Kind::pipe},
        {"a link to a folder", Kind::linkToFolder},
        {"a link to a named pipe", Kind::linkToPipe},
        {"a link to a regular file", Kind::linkToFile},
    };
    for (const auto& [name, kind] : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        const QString other = dir.filePath(QStringLiteral("other"));
        // The object is made at the preferences path itself for the direct cases, and under
        // another name with a link to it for the rest.
        const QString target = kind == Kind::folder || kind == Kind::pipe ? path : other;
        if (kind == Kind::folder || kind == Kind::linkToFolder) { ASSERT_TRUE(QDir().mkdir(target)) << name; }
        if (kind == Kind::pipe || kind == Kind::linkToPipe) { ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0600), 0) << name; }
        if (kind == Kind::linkToFile) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(R"({"x":"값"})");
        }
        if (target != path) { ASSERT_TRUE(QFile::link(target, path)) << name; }

        // Were the pipe opened, a writer coming and going after a while would end the wait.
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        // Ends a blocked load after five seconds so that the test can go on. O_NONBLOCK makes the
        // open fail when nobody is reading the pipe, so the watchdog cannot get stuck itself.
        std::thread watchdog([&] {
            std::unique_lock lock(m);
            // The predicate also covers a load that finishes before this thread starts to wait,
            // when the notification would otherwise be missed.
            if (cv.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) return;
            const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        });
        QStringList lines;
        const LogSink before = setLogSink([&](const QString& line) { lines << line; });
        std::shared_ptr<Preferences> p;
        EXPECT_NO_THROW(p = Preferences::load(path)) << name;
        setLogSink(before);
        {
            std::lock_guard lock(m);
            done = true;
        }
        cv.notify_one();
        // A std::thread destroyed while joinable ends the process, so the join comes before the
        // continue below and no ASSERT stands between the thread's start and here.
        watchdog.join();
        if (!p) continue;
        if (kind == Kind::linkToFile) {
            EXPECT_EQ(p->getString("x"), QStringLiteral("값")) << name;
            EXPECT_TRUE(lines.isEmpty()) << name;
        } else {
            EXPECT_FALSE(p->containsKey("x")) << name;
            // Exactly one line, naming the path, tells the user why the settings are empty; a
            // regular file behind a link is read silently.
            EXPECT_EQ(lines.size(), 1) << name;
            EXPECT_TRUE(lines.join('\n').contains(path)) << name << ": " << lines.join('\n').toStdString();
        }
    }
}
#endif

TEST(PreferencesStore, InstanceIsSharedByEveryCaller) {
    QTemporaryDir dir;
    qputenv("KESTO_CONFIG_DIR", dir.path().toUtf8());
    // Drops an instance left by an earlier test, so the next call loads from the folder just set.
    Preferences::resetInstanceForTests();
    // Both calls are made before either is awaited, which covers callers that arrive while the
    // first load may still be under way.
    auto a = Preferences::instance();
    auto b = Preferences::instance();
    auto pa = test::await(std::move(a));
    auto pb = test::await(std::move(b));
    EXPECT_EQ(pa, pb);
    EXPECT_EQ(test::await(Preferences::instance()), pa);
    // The folder vanishes with dir, so the instance tied to it must not reach later tests.
    Preferences::resetInstanceForTests();
}
