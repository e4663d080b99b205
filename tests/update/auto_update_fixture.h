/*
 * Runs the real update controller against a local HTTP server, with time, process starts and the
 * app's exit under the test's control. SetUp stores a signed-in user's tokens, make builds the
 * container, activate lets the controller check, and waitReady pumps until a download is prepared.
 * The controller, its state and the flag setters are all read through c, so make has to come
 * before them; prefs and published releases can be set earlier. The server, prefs and the recorded
 * starts and exits belong to the fixture and outlive a container, so a test can reset c and make
 * another.
 */
#pragma once

// The update controller's fixture: a dev server publishing signed releases, a manual clock,
// a recording process starter and app exit, and a container that has them all.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "chat/chat_state.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/mail_compose_registry.h"
#include "core/main_window.h"
#include "core/platform_kind.h"
#include "core/preferences.h"
#include "core/service_holders.h"
#include "core/token_store.h"
#include "dev_server.h"
#include "files/downloads.h"
#include "platform/idle_watcher.h"
#include "session/guest_trial.h"
#include "link/message_outbox.h"
#include "link/upload_manager.h"
#include "store/message_store.h"
#include "core/api_client.h"
#include "core/api_facade.h"
#include "store/store_fixture.h"
#include "support/chat_sessions.h"
#include "support/coro_test.h"
#include "support/manual_clock.h"
#include "support/memory_secure_store.h"
#include "update/auto_update.h"
#include "update/update_check.h"
#include "update/update_download.h"
#include "update_test_support.h"
#include <gtest/gtest.h>

namespace kesto::test {

using namespace std::chrono_literals;


// Requests counted on this path are how the tests tell whether a check was made.
inline const QString kLatest = QStringLiteral("/api/app/latest");

// For 2.0.1 this gives /downloads/KESTO-v2-Setup-2.0.1.exe; the part after the last slash is the
// name setDownloadFault is given.
inline QString downloadPath(const QString& version) { return QStringLiteral("/downloads/KESTO-v2-Setup-%1.exe").arg(version); }

// Pumps the event loop in steps of 5 up to 20000, so at most 4000 pumps, then evaluates the
// condition once more for the result. The manual clock does not move here.
inline bool waitUntil(const std::function<bool()>& done) {
    for (int waited = 0; !done() && waited < 20000; waited += 5) test::pump(std::chrono::milliseconds(5));
    return done();
}

// The controller over a dev server, a manual clock, a recording process starter and exit.
class AutoUpdateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start({}));
        // Kept in dir and not in temp, so leftInTemp never lists the preferences file.
        prefs = Preferences::load(dir.filePath(QStringLiteral("preferences.json")));
        prefs->setString(kServerUrlKey, server.baseUrl());
        const auto tokens = server.issueTokens(QStringLiteral("u001"));
        store->entries[TokenStore::kAccessTokenKey] = tokens.accessToken;
        store->entries[TokenStore::kRefreshTokenKey] = tokens.refreshToken;
    }
    void TearDown() override {
        if (c) {
            // Files of this run stay with the temporary folder.
            c.reset();
            // Lets work queued by the container's end run while the server and folders still
            // exist.
            test::pump();
        }
    }
    dev::DevUpdates& updates() { return dev::DevUpdates::of(server); }
    // Signed with this test's key, whose public half make hands to the controller as trusted.
    void publish(const QString& version, std::optional<QString> minVersion = std::nullopt) {
        dev::DevRelease r = sampleRelease(version);
        r.minVersion = std::move(minVersion);
        updates().publish(r, signedWith(key));
    }

    // Overrides in more go behind the defaults; a test that passes its own process starter relies
    // on it replacing the recording one.
    void make(std::vector<Override> more = {}) {
        const QString folder = temp.path();
        // The callbacks hold their own shared pointers, so they need neither this nor the locals
        // of make.
        auto starts = starts_;
        auto exits = exits_;
        std::vector<Override> o{preferencesProvider.overrideWithValue(prefs),
                                secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(store)),
                                guestTrialBuild.overrideWithValue(false),
                                platformKindProvider.overrideWithValue(PlatformKind::windows),
                                appVersionProvider.overrideWithValue(QStringLiteral("2.0.0")),
                                trustedUpdateKeysProvider.overrideWithValue(keys),
                                clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock)),
                                updateTempFolderProvider.overrideWithValue(UpdateTempFolder([folder] { return folder; })),
                                processStarterProvider.overrideWithValue(ProcessStarter([starts](QString p, QStringList a) -> QCoro::Task<void> {
                                    starts->append({p, a});
                                    co_return;
                                })),
                                appExitProvider.overrideWithValue(AppExit([exits](int code) { exits->append(code); }))};
        o.insert(o.end(), more.begin(), more.end());
        c = std::make_unique<Container>(std::move(o));
    }
    AutoUpdateController& controller() { return c->read(autoUpdateControllerProvider.notifier()); }
    const UpdateState& state() { return c->read(autoUpdateControllerProvider); }
    void setFlag(const NotifierProvider<FlagNotifier>& flag, bool on) { c->read(flag.notifier()).set(on); }
    void setUserActive(bool on) { c->read(userActiveProvider.notifier()).set(on); }
    // Activated with automatic updates on; waits for the first check to be answered.
    void activate() {
        // Taken first because the server's count runs on over several containers in one test.
        const int before = server.requestCount(kLatest);
        controller().activate();
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(kLatest) > before; }));
    }
    // The version is compared too, since an older prepared release would also be ready.
    void waitReady(const QString& version) {
        ASSERT_TRUE(waitUntil([&] { return state().status == UpdaterStatus::ready && state().version == version; }))
            << updaterStatusName(state().status).toStdString();
    }
    // Empty when nothing is prepared.
    QString preparedPath() {
        const auto& job = controller().preparedJob();
        return job && job->path() ? *job->path() : QString();
    }
    QStringList leftInTemp() const { return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    dev::DevServer server;
    QTemporaryDir dir;
    QTemporaryDir temp;
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<test::MemorySecureStore> store = std::make_shared<test::MemorySecureStore>();
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    dev::Ed25519KeyPair key = dev::generateEd25519KeyPair();
    // Must stay below key, from which it is initialised.
    TrustedUpdateKeys keys = parseTrustedUpdateKeys(key.keyListEntry(QStringLiteral("test")));
    std::shared_ptr<QList<std::pair<QString, QStringList>>> starts_ = std::make_shared<QList<std::pair<QString, QStringList>>>();
    std::shared_ptr<QList<int>> exits_ = std::make_shared<QList<int>>();
    // Declared last, so it is destroyed before the members it uses.
    std::unique_ptr<Container> c;
};


}  // namespace kesto::test
