/*
 * Checks the update check against a local dev server: which signed notices are accepted, which are
 * refused with which log line, and when no request goes out at all. The UpdateCheck fixture
 * publishes releases on the server, builds a container with overridden providers and awaits
 * checkForUpdate; PinnedUpdateCheck does the same over TLS. The direct fetcher is also run alone
 * on a scripted adapter, which shows its requests, errors and closing. The last tests cover the
 * sweep that deletes old update folders and the stored record that protects one of them.
 */
#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/api_http.h"
#include "core/certificate_der.h"
#include "core/certificate_pins.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/platform_kind.h"
#include "core/preferences.h"
#include "core/service_holders.h"
#include "core/token_store.h"
#include "dev_server.h"
#include "session/guest_trial.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"
#include "update/prepared_update.h"
#include "update/update_check.h"
#include "update_test_support.h"

using namespace kesto;
using test::sampleRelease;
using test::signedWith;

namespace {

const QString kLatest = QStringLiteral("/api/app/latest");
const QString kRefused = QStringLiteral("[새 버전 안내를 받아들이지 않습니다] ");
const QString kFailed = QStringLiteral("새 버전을 확인하지 못했습니다: ");

// Creates the parent folders too, so a test can lay out a whole tree with file paths alone.
void writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Only this server's certificate beside the system's: the dev servers' certificates all name
// the same subject, so an earlier one would be taken for the issuer.
void trust(const QSslCertificate& certificate) {
    // Taken once, on the first call, and used as the base each time after that, so certificates of
    // earlier servers do not pile up in the default configuration.
    static const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration conf = original;
    conf.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(conf);
}

// A fresh server, key pair and pair of folders for each test. temp is handed to the code as the
// temporary folder, because a check also sweeps old update folders and must not do so in the
// system's real one.
class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override { start(false); }

    // Shared by the plain and the TLS fixture. The certificate has to be accepted before the first
    // request, and the server has to run before its address can go into the preferences.
    void start(bool tls) {
        dev::DevServer::Options options;
        options.tls = tls;
        ASSERT_TRUE(server.start(options));
        if (tls) trust(server.tls().certificate);
        prefs = Preferences::load(dir.filePath(QStringLiteral("preferences.json")));
        prefs->setString(kServerUrlKey, server.baseUrl());
        // The session needs tokens so that the tests can tell the two ways of asking apart: the
        // API client sends the access token, the direct fetch sends none.
        const auto tokens = server.issueTokens(QStringLiteral("u001"));
        store->entries[TokenStore::kAccessTokenKey] = tokens.accessToken;
        store->entries[TokenStore::kRefreshTokenKey] = tokens.refreshToken;
    }
    dev::DevUpdates& updates() { return dev::DevUpdates::of(server); }

    // The extra overrides go last. A case may name a provider that already has a default here, as
    // the one with an empty key set does, and relies on the later value winning.
    std::vector<Override> overrides(std::vector<Override> more = {}) {
        // Copied into the lambda below, so the provider's function does not depend on the fixture.
        const QString folder = temp.path();
        std::vector<Override> o{preferencesProvider.overrideWithValue(prefs),
                                secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store)),
                                guestTrialBuild.overrideWithValue(false),
                                appVersionProvider.overrideWithValue(QStringLiteral("2.0.0+1")),
                                trustedUpdateKeysProvider.overrideWithValue(keys),
                                updateTempFolderProvider.overrideWithValue(UpdateTempFolder([folder] { return folder; }))};
        o.insert(o.end(), more.begin(), more.end());
        return o;
    }
    // A new container for each call, so no provider value is carried over from an earlier check.
    // Preferences, tokens and server are shared by the calls of one test.
    UpdateCheckResult check(std::vector<Override> more = {}, QStringList keep = {}) {
        Container c(overrides(std::move(more)));
        return test::await(checkForUpdate(c, std::move(keep)));
    }
    // Gives the latest request for the notice's path, or null if there was none. The pointer
    // reaches into the server's own list, so use it before another request is made.
    const dev::RecordedRequest* lastLatestRequest() const {
        const dev::RecordedRequest* last = nullptr;
        for (const auto& r : server.requests())
            if (r.path == kLatest) last = &r;
        return last;
    }

    dev::DevServer server;
    QTemporaryDir dir;
    QTemporaryDir temp;
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<test::MemorySecureStore> store = std::make_shared<test::MemorySecureStore>();
    dev::Ed25519KeyPair key = dev::generateEd25519KeyPair();
    // Built from key, so it must stay declared after it: members are initialized in the order of
    // their declaration.
    TrustedUpdateKeys keys = parseTrustedUpdateKeys(key.keyListEntry(QStringLiteral("test")));
};

// Answers from a list and keeps what it was asked; no answer left: the connection fails.
class ScriptedAdapter : public HttpAdapter {
public:
    std::vector<HttpRequest> requests;
    std::vector<HttpOptions> options;
    std::deque<HttpResponse> answers;
    // Counts closes with force set; a gentle close leaves it unchanged.
    int forcedCloses = 0;

    QCoro::Task<HttpResponse> fetch(HttpRequest request, HttpOptions o, std::shared_ptr<CancelHandle>) override {
        // Noted before the answer is chosen, so a request that then fails is counted as well.
        requests.push_back(request);
        options.push_back(o);
        if (answers.empty()) throw HttpTransportError(HttpTransportError::Kind::connect, QStringLiteral("refused"));
        HttpResponse answer = answers.front();
        answers.pop_front();
        co_return answer;
    }
    void close(bool force) override { forcedCloses += force ? 1 : 0; }
};

// The content type is JSON whatever the body holds, so a case with HTML or a list is turned down
// for its body and not for its header.
HttpResponse answer(int status, QByteArray body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return r;
}

}  // namespace

TEST_F(UpdateCheck, AcceptsASignedNewerRelease) {
    // Signed under the id that the fixture's key list uses. The version 2.0.1 is newer than the
    // running 2.0.0+1.
    updates().publish(sampleRelease(), signedWith(key, QStringLiteral("test")));
    const UpdateCheckResult r = check();
    ASSERT_TRUE(r.notice);
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(r.notice->platform, QStringLiteral("windows"));
    EXPECT_EQ(r.notice->currentVersion, QStringLiteral("2.0.0+1"));
    EXPECT_EQ(r.notice->manifest.version, QStringLiteral("2.0.1"));
    EXPECT_EQ(r.notice->manifest.notes, (QStringList{QStringLiteral("첫째"), QStringLiteral("둘째")}));
    EXPECT_EQ(r.notice->manifest.sha256, sampleRelease().sha256());
    // baseUrl() ends in a slash, so the path is joined without one.
    EXPECT_EQ(r.notice->fileUri, QUrl(server.baseUrl() + QStringLiteral("downloads/KESTO-v2-Setup-2.0.1.exe")));
    // Without pins the API client asks, with the session's token.
    const auto* request = lastLatestRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->query, QStringLiteral("platform=windows"));
    EXPECT_TRUE(request->authorization.startsWith("Bearer "));
}

TEST_F(UpdateCheck, NoRequestWithoutAPlatformOrASafeServer) {
    updates().publish(sampleRelease(), signedWith(key));
    struct Case {
        const char* name;
        std::vector<Override> more;
    };
    std::vector<Case> cases;
    cases.push_back({"guest trial build", {guestTrialBuild.overrideWithValue(true)}});
    cases.push_back({"web", {platformKindProvider.overrideWithValue(PlatformKind::web)}});
    // The fixture's server speaks plain http here, which is enough to stop a release build.
    cases.push_back({"release build with an http address", {releaseBuildProvider.overrideWithValue(true)}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result has answered unset: nobody was asked. That differs from a server that
        // was asked and had nothing to offer.
        EXPECT_EQ(check(std::move(c.more)), UpdateCheckResult{});
    }
    // Counted over all three cases together, although a signed newer release was ready the whole
    // time.
    EXPECT_EQ(server.requestCount(kLatest), 0);
}

TEST_F(UpdateCheck, AnswersAndFailures) {
    test::LogLines log;
    // Nothing published: 404 is an answer.
    EXPECT_EQ(check(), (UpdateCheckResult{std::nullopt, true}));
    // A server error leaves answered unset, while the 404 above sets it: only the 404 says that
    // there is no update.
    server.injectFault(kLatest, dev::Fault::serverError(500));
    EXPECT_EQ(check(), UpdateCheckResult{});
    EXPECT_TRUE(log.anyStartsWith(kFailed));
    // The bad body below must reach the client, which it would not do behind a remaining error
    // 500.
    server.clearFaults();
    // A body that is no notice fails the check too.
    updates().publishBody(QStringLiteral("windows"), QJsonObject{{QStringLiteral("version"), 2}});
    EXPECT_EQ(check(), UpdateCheckResult{});

    // Only a higher version counts. 2.0.0 is no news for the running 2.0.0+1, as the build number
    // after the plus makes no difference here.
    for (const char* version : {"2.0.0", "1.9.9"}) {
        SCOPED_TRACE(version);
        updates().publish(sampleRelease(QString::fromLatin1(version)), signedWith(key));
        EXPECT_EQ(check(), (UpdateCheckResult{std::nullopt, true}));
    }
}

TEST_F(UpdateCheck, RefusalsAreLoggedAndAnswered) {
    struct Case {
        const char* name;
        dev::DevSigning signing;
        const char* reason;
    };
    dev::DevSigning noDigest = signedWith(key);
    // Drops the digest by way of the signing hook. The expected reason is then the field's name,
    // not a signature that does not match.
    noDigest.editSigned = [](QJsonObject& o) { o.remove(QStringLiteral("sha256")); };
    // A second key pair made on the spot: its signature is well formed, but the key list does not
    // hold its public key.
    dev::DevSigning otherKey = signedWith(dev::generateEd25519KeyPair());
    dev::DevSigning tampered = signedWith(key);
    tampered.tampered = true;
    dev::DevSigning debugBuild = signedWith(key);
    debugBuild.mode = QStringLiteral("debug");
    const std::vector<Case> cases = {
        {"unsigned", dev::DevSigning{}, "서명이 없다"},
        {"no digest", noDigest, "sha256"},
        {"another key", otherKey, "서명이 맞지 않다"},
        {"tampered", tampered, "서명이 맞지 않다"},
        {"another build kind", debugBuild, "정식 빌드의 안내가 아니다"},
    };
    // A refusal still counts as an answer and leaves exactly one log line, the prefix followed by
    // the reason. The log is new in each pass, so lines of the case before do not mix in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogLines log;
        updates().publish(sampleRelease(), c.signing);
        EXPECT_EQ(check(), (UpdateCheckResult{std::nullopt, true}));
        EXPECT_EQ(log.lines, QStringList{kRefused + QString::fromUtf8(c.reason)});
    }
    // A build without keys takes no notice at all, signed or not.
    test::LogLines log;
    updates().publish(sampleRelease(), signedWith(key));
    // The notice is signed with the right key, but there is nothing to check it against, so it
    // gets a reason of its own.
    EXPECT_EQ(check({trustedUpdateKeysProvider.overrideWithValue(TrustedUpdateKeys{})}), (UpdateCheckResult{std::nullopt, true}));
    EXPECT_EQ(log.lines, QStringList{kRefused + QStringLiteral("빌드에 공개 키가 없다")});
}

TEST_F(UpdateCheck, AFileThatIsNoInstallerIsSkipped) {
    dev::DevRelease release = sampleRelease();
    // The signature covers this name and holds, so what stops the notice is the check of the file
    // name. Its log line has no refusal prefix for that reason.
    release.url = QStringLiteral("/downloads/setup.exe");
    updates().publish(release, signedWith(key));  // signed for that file
    test::LogLines log;
    EXPECT_EQ(check(), (UpdateCheckResult{std::nullopt, true}));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("새 버전 안내의 파일이 이 앱의 설치 파일이 아니어서 업데이트를 건너뜁니다")});
}

TEST_F(UpdateCheck, TheSignedFileNameIsThatOfTheResolvedAddress) {
    // A relative address is joined to the server's path; its last segment is what was signed.
    dev::DevRelease release = sampleRelease();
    // The signed name is KESTO-v2-Setup-2.0.1.exe, without the folder and without the query. The
    // query still has to be in the final address, as the download is made with it.
    release.url = QStringLiteral("files/KESTO-v2-Setup-2.0.1.exe?sig=abc");
    updates().publish(release, signedWith(key));
    const UpdateCheckResult r = check();
    ASSERT_TRUE(r.notice);
    EXPECT_EQ(r.notice->fileUri, QUrl(server.baseUrl() + QStringLiteral("files/KESTO-v2-Setup-2.0.1.exe?sig=abc")));
}

TEST_F(UpdateCheck, StartupCheckRunsOncePerContainer) {
    updates().publish(sampleRelease(), signedWith(key));
    // Both reads share this container, unlike the calls of check(), since the provider's kept
    // value is what is tested.
    Container c(overrides());
    const auto first = test::await(awaitValue(c, startupUpdateNoticeProvider));
    ASSERT_TRUE(first);
    // A newer release appears between the two reads. The second read still gives the first notice,
    // and the server has seen one request.
    updates().publish(sampleRelease(QStringLiteral("2.0.2")), signedWith(key));
    EXPECT_EQ(test::await(awaitValue(c, startupUpdateNoticeProvider)), first);
    EXPECT_EQ(server.requestCount(kLatest), 1);
}

TEST_F(UpdateCheck, TheDemoReleaseIsSignedWithTheDemoBuildsKey) {
    // Skipped and not failed, because a release build leaves the demo key out of its list on
    // purpose.
    if (buildIsRelease()) GTEST_SKIP() << "a release build does not trust the demo key";
    EXPECT_TRUE(builtInTrustedUpdateKeys().key(QStringLiteral("demo-1")));
    updates().publishDemoRelease();
    // Replaces the fixture's own key with the list built into the program, as the demo release is
    // signed with the demo key.
    const UpdateCheckResult r = check({trustedUpdateKeysProvider.overrideWithValue(builtInTrustedUpdateKeys())});
    ASSERT_TRUE(r.notice);
    EXPECT_EQ(r.notice->manifest.version, QStringLiteral("2.0.1"));
    EXPECT_EQ(r.notice->manifest.notes.size(), 2);
}

TEST(UpdatePlatform, Table) {
    struct Case {
        bool guest;
        PlatformKind kind;
        std::optional<QString> platform;
    };
    // The guest trial wins over the platform: Windows and Android have an updater only without it,
    // and the web has none.
    const std::vector<Case> cases = {
        {true, PlatformKind::windows, std::nullopt},
        {true, PlatformKind::android, std::nullopt},
        {false, PlatformKind::windows, QStringLiteral("windows")},
        {false, PlatformKind::android, QStringLiteral("android")},
        {false, PlatformKind::web, std::nullopt},
    };
    for (const Case& c : cases) {
        Container container({guestTrialBuild.overrideWithValue(c.guest), platformKindProvider.overrideWithValue(c.kind)});
        EXPECT_EQ(container.read(updatePlatformProvider), c.platform);
    }
    // The build's own setting: the guest trial is on, so there is no updater.
    Container plain;
    // No overrides here, so the expected value follows the flag this binary was built with.
    EXPECT_EQ(plain.read(updatePlatformProvider).has_value(), !buildGuestTrial());
}

// ---- the fetchers ----------------------------------------------------------------------------

TEST(UpdateDirectFetch, StatusesAndTheClientsEnd) {
    const QUrl base(QStringLiteral("https://updates.example/base/"));
    struct Case {
        const char* name;
        std::optional<HttpResponse> response;  // none: the connection fails
        bool found;
        const char* error;
    };
    // Only 404 means no release without an error. A 200 must carry a JSON object, so a list and
    // HTML both end as an error with the status 200 in it. The 302 is an error too and is not
    // followed.
    const std::vector<Case> cases = {
        {"404", answer(404, R"({"error":"not_found"})"), false, nullptr},
        {"200 notice", answer(200, R"({"version":"2.0.1","url":"/x.exe"})"), true, nullptr},
        {"200 list", answer(200, "[]"), false, "app/latest 200"},
        {"200 not JSON", answer(200, "<html>"), false, "app/latest 200"},
        {"500", answer(500, R"({"error":"server_error"})"), false, "app/latest 500"},
        {"302", answer(302, ""), false, "app/latest 302"},
        {"no answer", std::nullopt, false, "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto adapter = std::make_shared<ScriptedAdapter>();
        if (c.response) adapter->answers.push_back(*c.response);
        std::optional<UpdateManifest> manifest;
        QString error;
        // The transport error is caught first so that its detail() is compared, here the adapter's
        // "refused"; other errors give what(). With neither, error stays empty, which is what a
        // case without an expected error asks for.
        try {
            manifest = test::await(fetchLatestAppDirect(adapter, base, true, QStringLiteral("windows"), systemClock()));
        } catch (const HttpTransportError& e) {
            error = e.detail();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
        EXPECT_EQ(manifest.has_value(), c.found);
        // One request in each case, failures included: the fetcher does not try again.
        ASSERT_EQ(adapter->requests.size(), 1u);
        const HttpRequest& request = adapter->requests[0];
        // The API path is appended to the base address, whose own /base/ part is kept.
        EXPECT_EQ(request.url, QUrl(QStringLiteral("https://updates.example/base/api/app/latest?platform=windows")));
        for (const auto& header : request.headers) EXPECT_NE(header.first.toLower(), "authorization");
        EXPECT_EQ(adapter->options[0].connectTimeout, std::chrono::seconds(10));
        EXPECT_EQ(adapter->options[0].receiveTimeout, std::chrono::seconds(10));
        // The fetcher closes the adapter it was given, once and with force, whether it returns or
        // throws.
        EXPECT_EQ(adapter->forcedCloses, 1);
    }
    // A release build never asks over http; the client is closed all the same.
    auto adapter = std::make_shared<ScriptedAdapter>();
    // The flag set to true stands for a release build. The address is refused before anything is
    // sent, so the adapter sees no request, only the close.
    EXPECT_THROW(test::await(fetchLatestAppDirect(adapter, QUrl(QStringLiteral("http://h/")), true, QStringLiteral("windows"),
                                                  systemClock())),
                 InsecureServerError);
    EXPECT_TRUE(adapter->requests.empty());
    EXPECT_EQ(adapter->forcedCloses, 1);
}

TEST_F(UpdateCheck, DirectFetchAgainstTheServerSendsNoToken) {
    updates().publish(sampleRelease(), signedWith(key));
    // With the flag false the plain http dev server is allowed. The session's tokens exist in the
    // store, but the fetcher has no way to them.
    const auto manifest = test::await(
        fetchLatestAppDirect(createDefaultHttpAdapter(), QUrl(server.baseUrl()), false, QStringLiteral("windows"), systemClock()));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->version, QStringLiteral("2.0.1"));
    const auto* request = lastLatestRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->authorization.isEmpty());
    // Once withdrawn the server answers as if nothing had been published, and the fetcher turns
    // that into an empty result.
    updates().withdraw(QStringLiteral("windows"));
    EXPECT_EQ(test::await(fetchLatestAppDirect(createDefaultHttpAdapter(), QUrl(server.baseUrl()), false,
                                               QStringLiteral("windows"), systemClock())),
              std::nullopt);
}

// A release build refuses http, so tests of release behaviour need the TLS server that this
// fixture starts.
class PinnedUpdateCheck : public UpdateCheck {
protected:
    void SetUp() override { start(true); }
    std::vector<Override> release(std::vector<Override> more = {}) {
        more.push_back(releaseBuildProvider.overrideWithValue(true));
        return more;
    }
    // The pin is computed from the certificate of the running server, so call this after SetUp().
    Override pinned() {
        const auto pin = publicKeyPin(server.tls().certificate.toDer());
        return certificatePinsProvider.overrideWithValue(parseCertificatePins(pin.value_or(QString()), QString()));
    }
};

TEST_F(PinnedUpdateCheck, PinsAndKeysTakeTheDirectWayWithoutAToken) {
    updates().publish(sampleRelease(), signedWith(key));
    // Valid pins together with keys lead to the direct fetch, recognizable by the missing token.
    // The two cases below take one of the conditions away and see the token return.
    const UpdateCheckResult r = check(release({pinned()}));
    ASSERT_TRUE(r.notice);
    EXPECT_EQ(r.notice->fileUri.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(lastLatestRequest()->authorization.isEmpty());
    // Pins without keys: the API client's way, with the token.
    EXPECT_EQ(check(release({pinned(), trustedUpdateKeysProvider.overrideWithValue(TrustedUpdateKeys{})})),
              (UpdateCheckResult{std::nullopt, true}));
    EXPECT_TRUE(lastLatestRequest()->authorization.startsWith("Bearer "));
    // Pins that ran out: the same.
    const auto pin = publicKeyPin(server.tls().certificate.toDer()).value_or(QString());
    // The pin itself is right; only the date has passed. The notice is still taken, since its
    // signature is checked on this way as well.
    EXPECT_TRUE(check(release({certificatePinsProvider.overrideWithValue(parseCertificatePins(pin, QStringLiteral("2000-01-01")))}))
                    .notice);
    EXPECT_TRUE(lastLatestRequest()->authorization.startsWith("Bearer "));
}

TEST_F(PinnedUpdateCheck, AnHttpInstallerAddressIsDroppedSilentlyInARelease) {
    dev::DevRelease release = sampleRelease();
    // The server is asked over https, but the notice sends the download to http. The signature is
    // valid, so only the scheme stands in the way.
    release.url = QStringLiteral("http://127.0.0.1:%1/downloads/KESTO-v2-Setup-2.0.1.exe").arg(server.port());
    updates().publish(release, signedWith(key));
    test::LogLines log;
    // this-> is needed because the local variable release hides the fixture's function of that
    // name.
    EXPECT_EQ(check(this->release()), (UpdateCheckResult{std::nullopt, true}));
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
    // Outside a release build the same notice is taken.
    EXPECT_TRUE(check().notice);
}

// ---- the sweep and the stored record ---------------------------------------------------------

TEST(UpdateSweep, KeepsWhatItMustAndNeverFollowsALink) {
    // outside lies beyond the swept folder and holds what the links point at, so its files show
    // whether a link was followed.
    QTemporaryDir temp, outside;
    const QString t = temp.path();
    const QString precious = outside.filePath(QStringLiteral("victim/precious.txt"));
    const QString preciousFile = outside.filePath(QStringLiteral("single.txt"));
    writeFile(precious);
    writeFile(preciousFile);
    writeFile(t + QStringLiteral("/kesto-v2-update-keep/KESTO-v2-Setup-2.0.1.exe"));
    writeFile(t + QStringLiteral("/kesto-v2-update-stale/KESTO-v2-Setup-2.0.0.exe"));
    writeFile(t + QStringLiteral("/kesto-v2-update-stale/deeper/.hidden"));
    // Three kinds of link go into the folder that is to be deleted: to a folder, to a file and to
    // nothing. Each has to be removed as a link, or the folder would not become empty and could
    // not go.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("victim")), t + QStringLiteral("/kesto-v2-update-stale/to-folder")));
    ASSERT_TRUE(QFile::link(preciousFile, t + QStringLiteral("/kesto-v2-update-stale/deeper/to-file")));
    ASSERT_TRUE(QFile::link(t + QStringLiteral("/nowhere"), t + QStringLiteral("/kesto-v2-update-stale/dangling")));
    writeFile(t + QStringLiteral("/other-folder/file"));
    writeFile(t + QStringLiteral("/kesto-v2-update-plain-file"));
    // Here the link itself carries the update prefix, so a sweep that goes by names alone would
    // take it for an old folder.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("victim")), t + QStringLiteral("/kesto-v2-update-planted")));
    // Only root can give a folder to another user, so the case of a foreign owner is left out
    // otherwise.
    const bool root = ::geteuid() == 0;
    if (root) {
        writeFile(t + QStringLiteral("/kesto-v2-update-theirs/file"));
        ASSERT_EQ(::chown(QFile::encodeName(t + QStringLiteral("/kesto-v2-update-theirs")).constData(), 65534, 65534), 0);
    }

    // The kept path ends in a slash on purpose: it must still match the folder found on disk.
    removeStaleUpdateFolders(t, {t + QStringLiteral("/kesto-v2-update-keep/")});

    EXPECT_TRUE(QFileInfo::exists(t + QStringLiteral("/kesto-v2-update-keep/KESTO-v2-Setup-2.0.1.exe")));
    EXPECT_FALSE(QFileInfo(t + QStringLiteral("/kesto-v2-update-stale")).exists());
    // exists() follows links and is false for a dangling one, so this makes sure that no link was
    // left under the name.
    EXPECT_FALSE(QFileInfo(t + QStringLiteral("/kesto-v2-update-stale")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(t + QStringLiteral("/other-folder/file")));
    EXPECT_TRUE(QFileInfo::exists(t + QStringLiteral("/kesto-v2-update-plain-file")));
    // The planted link stays in place, and the file checked next shows that its target was not
    // emptied either.
    EXPECT_TRUE(QFileInfo(t + QStringLiteral("/kesto-v2-update-planted")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(precious));
    EXPECT_TRUE(QFileInfo::exists(preciousFile));
    if (root) {
        EXPECT_TRUE(QFileInfo::exists(t + QStringLiteral("/kesto-v2-update-theirs/file")));
    }

    // A missing temporary folder is no failure.
    removeStaleUpdateFolders(t + QStringLiteral("/missing"), {});
}

TEST(UpdateSweep, StoredPreparedUpdateFolder) {
    QTemporaryDir dir;
    auto prefs = Preferences::load(dir.filePath(QStringLiteral("p.json")));
    // Cleaned, since the temporary path may hold doubled slashes or the like and the result is
    // compared as text.
    const QString folder = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/kesto-v2-update-abc"));
    // Holds just a platform and a path. Finding the folder to keep asks for less than starting an
    // update, so an incomplete record still protects its folder from the sweep.
    const auto record = [](const QString& path) {
        return QString::fromUtf8(json::dump(Json{{"platform", "windows"}, {"path", path.toStdString()}}));
    };
    struct Case {
        const char* name;
        std::optional<QString> text;
        std::optional<QString> folder;
    };
    // The path must be absolute and the file's direct parent must carry the update prefix. In the
    // last case that parent is sub, so the folder above it does not count.
    const std::vector<Case> cases = {
        {"no record", std::nullopt, std::nullopt},
        {"the installer's folder", record(folder + QStringLiteral("/KESTO-v2-Setup-2.0.1.exe")), folder},
        {"not JSON", QStringLiteral("{"), std::nullopt},
        {"a list", QStringLiteral("[]"), std::nullopt},
        {"path not text", QStringLiteral(R"({"path":5})"), std::nullopt},
        {"relative path", record(QStringLiteral("kesto-v2-update-abc/KESTO-v2-Setup-2.0.1.exe")), std::nullopt},
        {"another folder name", record(QDir::tempPath() + QStringLiteral("/other/KESTO-v2-Setup-2.0.1.exe")), std::nullopt},
        {"one level deeper", record(folder + QStringLiteral("/sub/KESTO-v2-Setup-2.0.1.exe")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one preferences object, so each one either overwrites the key or removes
        // it.
        if (c.text) prefs->setString(kPreparedUpdateKey, *c.text);
        else prefs->remove(kPreparedUpdateKey);
        EXPECT_EQ(storedPreparedUpdateFolder(*prefs), c.folder);
    }
}

TEST_F(UpdateCheck, TheSweepKeepsTheGivenFoldersAndTheStoredRecordsFolder) {
    const QString t = temp.path();
    // Three folders that differ only in who names them: the caller, the stored record, or nobody.
    for (const char* name : {"kesto-v2-update-given", "kesto-v2-update-record", "kesto-v2-update-old"})
        writeFile(t + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/KESTO-v2-Setup-2.0.1.exe"));
    // The path alone makes up this record, and it is enough to keep the folder.
    prefs->setString(kPreparedUpdateKey,
                     QString::fromUtf8(json::dump(Json{{"path", (t + QStringLiteral("/kesto-v2-update-record/KESTO-v2-Setup-2.0.1.exe")).toStdString()}})));
    // The sweep runs even when the server has nothing.
    EXPECT_EQ(check({}, {t + QStringLiteral("/kesto-v2-update-given")}), (UpdateCheckResult{std::nullopt, true}));
    EXPECT_TRUE(QFileInfo::exists(t + QStringLiteral("/kesto-v2-update-given")));
    EXPECT_TRUE(QFileInfo::exists(t + QStringLiteral("/kesto-v2-update-record")));
    // The one folder that neither the caller nor the record names is gone.
    EXPECT_FALSE(QFileInfo::exists(t + QStringLiteral("/kesto-v2-update-old")));
}
