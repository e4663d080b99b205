#pragma once

// A container wired as start-up wires it, against the in-process dev server, over a key store
// in memory whose single keys can be made to fail, with every log line kept.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <set>

#include "core/config.h"
#include "core/log.h"
#include "core/service_holders.h"
#include "dev_server.h"
#include "session/session_notifier.h"
#include "session/session_service.h"
#include "core/token_store.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"

namespace kesto::test {

namespace paths {
inline const QString kLogin = QStringLiteral("/api/auth/login");
inline const QString kLogout = QStringLiteral("/api/auth/logout");
inline const QString kRefresh = QStringLiteral("/api/auth/refresh");
inline const QString kMe = QStringLiteral("/api/me");
}  // namespace paths

// Every demo account's password in the dev server's data file.
inline const QString kPassword = QStringLiteral("kesto1234!");

inline const SessionSignedIn* signedIn(const SessionState& s) { return std::get_if<SessionSignedIn>(&s); }
inline std::optional<QString> signedOutMessage(const SessionState& s) {
    const auto* out = std::get_if<SessionSignedOut>(&s);
    EXPECT_NE(out, nullptr);
    return out ? out->message : std::nullopt;
}

// A memory key store in which chosen keys fail to read, write or be deleted.
class FlakyStore : public MemorySecureStore {
public:
    std::set<QString> failRead, failWrite, failRemove;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (failRead.count(key)) throw SecureStoreError(QStringLiteral("보안 저장소가 잠겨 있습니다"));
        co_return co_await MemorySecureStore::read(key);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        if (failWrite.count(key)) throw SecureStoreError(QStringLiteral("보안 저장소가 잠겨 있습니다"));
        co_await MemorySecureStore::write(key, value);
    }
    QCoro::Task<void> remove(QString key) override {
        if (failRemove.count(key)) throw SecureStoreError(QStringLiteral("보안 저장소가 잠겨 있습니다"));
        co_await MemorySecureStore::remove(key);
    }
    std::optional<QString> value(const QString& key) const {
        auto it = entries.find(key);
        return it == entries.end() ? std::nullopt : std::optional<QString>(it->second);
    }
};

// Waits (bounded) until the condition holds; false when it never did.
inline bool waitUntil(const std::function<bool()>& condition, int limitMs = 5000) {
    for (int waited = 0; !condition() && waited < limitMs; waited += 5) pump(std::chrono::milliseconds(5));
    return condition();
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldSink = setLogSink([this](const QString& line) { logLines << line; });
        ASSERT_TRUE(server.start({}));
        prefs = Preferences::load(dir.filePath(QStringLiteral("preferences.json")));
        prefs->setString(kServerUrlKey, server.baseUrl());  // this build's default is not https: the stored one counts
    }
    void TearDown() override {
        container.reset();
        setLogSink(oldSink);
    }

    // A fresh container over the same key store and preferences: a restart of the program.
    Container& start(std::vector<Override> more = {}) {
        container.reset();
        std::vector<Override> o{preferencesProvider.overrideWithValue(prefs),
                                secureStoreProvider.overrideWith([this](Ref&) -> std::shared_ptr<SecureStore> { return store; })};
        o.insert(o.end(), more.begin(), more.end());
        container = std::make_unique<Container>(std::move(o));
        return *container;
    }
    SessionNotifier& session() { return container->read(sessionProvider.notifier()); }
    const SessionState& state() { return container->read(sessionProvider); }
    // Starts the program and waits for the start-up restore to decide.
    const SessionState& started(std::vector<Override> more = {}) {
        start(std::move(more));
        session();
        EXPECT_TRUE(waitUntil([this] { return !std::holds_alternative<SessionRestoring>(state()); }));
        return state();
    }
    std::shared_ptr<SessionService> service() { return container->read(sessionServiceProvider); }
    bool waitForFlush() {
        return waitUntil([this] { return !service()->flushRunning(); });
    }

    // A stored signed-in session of a demo user.
    dev::IssuedTokens seedTokens(const QString& userId = QStringLiteral("u002"), const QString& deviceId = QStringLiteral("dev-device")) {
        const dev::IssuedTokens t = server.issueTokens(userId, deviceId);
        store->entries[TokenStore::kAccessTokenKey] = t.accessToken;
        store->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
        return t;
    }
    Json queueJson() const {
        const auto text = store->value(SessionService::kQueueKey);
        return text ? json::parse(text->toUtf8()) : Json::array();
    }
    QJsonObject lastBody(const QString& path) const {
        for (auto it = server.requests().rbegin(); it != server.requests().rend(); ++it)
            if (it->path == path) return QJsonDocument::fromJson(it->body).object();
        return {};
    }
    // Whether any log line so far holds the text.
    bool logged(const QString& text) const {
        return std::any_of(logLines.begin(), logLines.end(), [&](const QString& l) { return l.contains(text); });
    }

    dev::DevServer server;
    QTemporaryDir dir;
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<FlakyStore> store = std::make_shared<FlakyStore>();
    std::unique_ptr<Container> container;
    QStringList logLines;
    LogSink oldSink;
};

}  // namespace kesto::test
