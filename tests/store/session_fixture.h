#pragma once

// A signed-in user's whole chat session against the in-process dev server: a state container
// with the server's address, tokens in an in-memory key store and a temporary APPDATA.

#include <QDir>

#include "chat_routes.h"
#include "link/chat_api_calls.h"
#include "core/config.h"
#include "core/log.h"
#include "core/preferences.h"
#include "core/service_holders.h"
#include "dev_server.h"
#include "session/session_notifier.h"
#include "store/chat_database.h"
#include "link/chat_session.h"
#include "store_fixture.h"

namespace kesto::test {

class SessionTest : public StoreTest {
protected:
    // The dev server's start options (a fixture may run it with TLS).
    virtual dev::DevServer::Options serverOptions() const { return {}; }
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(server.start(serverOptions()));
        prefs = Preferences::load(QDir(dir_.path()).filePath("prefs.json"));
    }
    void TearDown() override {
        sessionStates.reset();
        exposed.clear();
        // The session ends on its own after its holder goes: wait for that, so nothing of it is
        // still running when the next test starts.
        std::weak_ptr<ChatSession> last = container && container->exists(chatSessionProvider) ? session() : nullptr;
        container.reset();
        test::pump(std::chrono::milliseconds(20));
        waitFor([&] { return last.expired(); }, 10000);
        if (captured) setLogSink(oldSink);
        StoreTest::TearDown();
    }

    // The container; `extra` overrides come first and win.
    Container& makeContainer(std::vector<Override> extra = {}) {
        std::vector<Override> o = std::move(extra);
        o.push_back(appConfigProvider.overrideWithValue(AppConfig::make(prefs, server.baseUrl(), false)));
        o.push_back(preferencesProvider.overrideWithValue(prefs));
        o.push_back(secureStoreProvider.overrideWithValue(std::static_pointer_cast<SecureStore>(store_)));
        // The tests set the session state themselves: no start-up restore.
        o.push_back(sessionProvider.overrideWith([](Ref& ref) { return std::make_shared<SessionNotifier>(&ref.container()); }));
        container = std::make_unique<Container>(std::move(o));
        // In the app the presence reporter keeps the session holder alive from the start.
        sessionStates = std::make_unique<Subscription>(container->listen(
            chatSessionProvider, [this](const std::shared_ptr<ChatSession>*, const std::shared_ptr<ChatSession>& next) {
                exposed.push_back(next);
            }));
        return *container;
    }
    void seedTokens(const QString& userId) {
        const dev::IssuedTokens t = server.issueTokens(userId);
        store_->entries[TokenStore::kAccessTokenKey] = t.accessToken;
        store_->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
    }
    static UserProfile profile(const QString& id, const QString& name = QStringLiteral("김민준")) {
        UserProfile p;
        p.id = id;
        p.employeeNo = QStringLiteral("E") + id;
        p.name = name;
        return p;
    }
    void signIn(const QString& id, bool mustChange = false, const QString& name = QStringLiteral("김민준")) {
        container->read(sessionProvider.notifier()).setSession(SessionSignedIn{profile(id, name), mustChange});
    }
    void signOut() { container->read(sessionProvider.notifier()).setSession(SessionSignedOut{}); }
    std::shared_ptr<ChatSession> session() { return container->read(chatSessionProvider); }
    const std::optional<ChatSessionFailure>& failure() { return container->read(chatSessionFailure); }

    // Pumps the loop until `done` holds or the time runs out.
    template <class F>
    bool waitFor(F done, int limitMs = 5000) {
        for (int waited = 0; !done(); waited += 5) {
            if (waited >= limitMs) return false;
            test::pump(std::chrono::milliseconds(5));
        }
        return true;
    }
    bool waitOnline(int limitMs = 5000) {
        return waitFor([this] { return session() && session()->realtime->status() == RealtimeLinkState::online; }, limitMs);
    }
    // An unfinished upload in the user's database, for the next session to resume.
    void addPendingUpload(const QString& userId, const QString& path = QStringLiteral("/nowhere/a.txt")) {
        if (!path.startsWith(QLatin1String("/nowhere"))) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) f.write("abc");
        }
        auto db = open(userId);
        test::onWorker(*db, [&](SqlConnection& conn) { return conn.insert(schema::uploads(), companionColumns(UploadsCompanion::insert("f1", "r1", "c1", path, "a.txt", 3,
                                                                            "text/plain", 1, at(1)))); });
        test::await(db->close());
    }
    void captureLog() {
        oldSink = setLogSink([this](const QString& line) { logLines << line; });
        captured = true;
    }

    dev::DevServer server;
    std::shared_ptr<Preferences> prefs;
    std::unique_ptr<Container> container;
    std::unique_ptr<Subscription> sessionStates;
    std::vector<std::shared_ptr<ChatSession>> exposed;  // every value the holder published
    QStringList logLines;
    LogSink oldSink;
    bool captured = false;
};

}  // namespace kesto::test

namespace kesto::test {

// A second client of the dev server, signed in as another user: posts and reads over HTTP as
// that user's own app would.
class PeerClient {
public:
    PeerClient(dev::DevServer& server, const QString& userId)
        : store_(std::make_shared<MemorySecureStore>()), tokens_(std::make_shared<TokenStore>(store_)), userId_(userId) {
        const dev::IssuedTokens t = server.issueTokens(userId, QStringLiteral("peer-device"));
        store_->entries[TokenStore::kAccessTokenKey] = t.accessToken;
        store_->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
        const QUrl base(server.baseUrl());
        api_ = ApiClient::create([base] { return base; }, false, tokens_, {});
    }
    ~PeerClient() { api_->close(); }

    QCoro::Task<Json> post(QString roomId, QString clientId, QString text) {
        Json body = Json::object();
        body["clientId"] = json::sstr(clientId);
        body["kind"] = "text";
        body["body"] = json::sstr(text);
        const QString path = roomApiPath(roomId, QString::fromLatin1("/messages"));
        co_return co_await api_->post(path, body);
    }
    const QString& userId() const { return userId_; }

private:
    std::shared_ptr<MemorySecureStore> store_;
    std::shared_ptr<TokenStore> tokens_;
    std::shared_ptr<ApiClient> api_;
    QString userId_;
};

}  // namespace kesto::test
