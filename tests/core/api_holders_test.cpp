/*
 * Checks the provider chain that a Container builds, from preferences and key store through token
 * store and client to the chat API, mostly with real requests to a local dev server. The fixture
 * supplies the two ends of that chain, temporary preferences and in-memory key stores, and leaves
 * the links between them real. Tests seed tokens straight into a key store, read providers, and
 * look at the server's answer or at the identity of the returned objects. A test that needs
 * another adapter, pin set or key store swaps it through an override or through the store switch.
 */
#include <QCryptographicHash>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "api_test_support.h"
#include "core/config.h"
#include "core/service_holders.h"
#include "session/session_notifier.h"

using namespace kesto;
using test::apiErrorOf;

namespace {

// Switches the key store the container hands out, to see the chain rebuild.
class StoreChoice : public Notifier<int> {
public:
    StoreChoice() : Notifier<int>(0) {}
    void next() { setState(state() + 1); }
};
const NotifierProvider<StoreChoice> storeChoiceProvider{"testStoreChoice", [](Ref&) { return std::make_shared<StoreChoice>(); }};

// Gives null when the adapter is of another type, so callers assert before using it. The pointer
// is borrowed and must not outlive the client's adapter.
const HttpClient* httpClientOf(const ApiClient& client) { return dynamic_cast<const HttpClient*>(client.adapter().get()); }

class ServiceHolders : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and gtest skips the test body, so no test runs with a
        // null prefs.
        ASSERT_TRUE(server.start({}));
        test::addMeRoute(server);
        prefs = Preferences::load(dir.filePath(QStringLiteral("preferences.json")));
        prefs->setString(kServerUrlKey, server.baseUrl());  // the build default is not https: the stored one counts
    }
    std::vector<Override> overrides(std::vector<Override> more = {}) {
        std::vector<Override> o{preferencesProvider.overrideWithValue(prefs),
                                secureStoreProvider.overrideWith([this](Ref& ref) -> std::shared_ptr<SecureStore> {
                                    // Watching, not just reading, ties the key store to the
                                    // switch: a new state makes the container build it again.
                                    // States 0 and 2 pick stores[0], state 1 picks stores[1]. The
                                    // lambda holds this, so a Container must not outlive the
                                    // fixture.
                                    return stores[std::size_t(ref.watch(storeChoiceProvider)) % 2];
                                })};
        o.insert(o.end(), more.begin(), more.end());
        return o;
    }
    // Writes the entries directly instead of going through TokenStore, under the same keys that
    // TokenStore reads.
    void seed(const std::shared_ptr<test::MemorySecureStore>& store) {
        const auto t = server.issueTokens(QStringLiteral("u002"));
        store->entries[TokenStore::kAccessTokenKey] = t.accessToken;
        store->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
    }

    dev::DevServer server;
    QTemporaryDir dir;
    std::shared_ptr<Preferences> prefs;
    std::array<std::shared_ptr<test::MemorySecureStore>, 2> stores{std::make_shared<test::MemorySecureStore>(),
                                                                   std::make_shared<test::MemorySecureStore>()};
};

}  // namespace

TEST_F(ServiceHolders, SharedClientServesTheConfiguredServerWithTheStoredToken) {
    Container c(overrides());
    seed(stores[0]);
    const auto client = c.read(apiClientProvider);
    EXPECT_EQ(test::await(client->get(QStringLiteral("/api/test/me"))), (Json{{"id", "u002"}}));
    EXPECT_EQ(c.read(chatApiProvider)->clientPtr(), client);
    EXPECT_EQ(c.read(apiClientProvider), client);  // one client while nothing changes
    const HttpClient* http = httpClientOf(*client);
    ASSERT_NE(http, nullptr);
    EXPECT_FALSE(http->isDirect());  // no pins in force: the default client
    EXPECT_EQ(client->options().connectTimeout, std::chrono::seconds(10));
    EXPECT_EQ(client->options().sendTimeout, std::chrono::seconds(120));
    EXPECT_EQ(client->options().receiveTimeout, std::chrono::seconds(120));
    EXPECT_FALSE(c.read(certificatePinsProvider).activeNow());  // this build fixes none
}

TEST_F(ServiceHolders, AdapterChoice) {
    // A SHA-256 digest in base64 has the form of a real pin; no certificate needs to match it.
    const QString pin = QString::fromLatin1(QCryptographicHash::hash("k", QCryptographicHash::Sha256).toBase64());
    {
        Container c(overrides({certificatePinsProvider.overrideWithValue(parseCertificatePins(pin, QString()))}));
        const HttpClient* http = httpClientOf(*c.read(apiClientProvider));
        ASSERT_NE(http, nullptr);
        EXPECT_TRUE(http->isDirect());
        // Pinned and plain http: refused before anything is sent.
        EXPECT_EQ(apiErrorOf(c.read(apiClientProvider)->get(QStringLiteral("/api/health"))).message(),
                  TlsInterceptedError().message());
        EXPECT_TRUE(server.requests().empty());
    }
    {
        // Counted back from today, so the pin set stays expired whenever the test runs.
        const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
        Container c(overrides({certificatePinsProvider.overrideWithValue(parseCertificatePins(pin, yesterday))}));
        const auto client = c.read(apiClientFactoryProvider)();
        EXPECT_FALSE(httpClientOf(*client)->isDirect());  // the last day has passed: unpinned
        client->close();
    }
    {
        // The test keeps its own share of the adapter to inspect the recorded requests after the
        // call.
        auto fake = std::make_shared<test::RecordingAdapter>();
        Container c(overrides({adapterOverrideProvider.overrideWithValue([fake] { return fake; })}));
        test::await(c.read(apiClientProvider)->get(QStringLiteral("/api/x")));
        ASSERT_EQ(fake->requests.size(), 1u);
        // The base URL ends in a slash and the path starts with one; the join must keep just one.
        EXPECT_EQ(fake->requests[0].url.toString(), server.baseUrl() + QStringLiteral("api/x"));
    }
}

TEST_F(ServiceHolders, RefusedRefreshOnAnyFactoryClientExpiresTheSession) {
    Container c(overrides());
    auto& session = c.read(sessionProvider.notifier());
    EXPECT_TRUE(std::holds_alternative<SessionRestoring>(c.read(sessionProvider)));
    // Signed in and flagged first, so that the later sign-out and cleared flag can only come from
    // the failed request.
    session.setSession(SessionSignedIn{UserProfile{}, false});
    session.setOfflineRestore(true);

    seed(stores[0]);
    // Both kinds must go, and after seeding: with a valid refresh token the client could renew the
    // access token and the session would survive.
    server.auth().invalidateAccessTokens();
    server.auth().revokeRefreshTokens();
    const auto own = c.read(apiClientFactoryProvider)();  // a client of its own, as the chat session makes
    EXPECT_EQ(apiErrorOf(own->get(QStringLiteral("/api/test/me"))).status(), 401);
    own->close();

    const auto* out = std::get_if<SessionSignedOut>(&c.read(sessionProvider));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->message, QStringLiteral("다시 로그인해 주세요"));
    EXPECT_FALSE(session.offlineRestore());
    EXPECT_TRUE(stores[0]->entries.empty());
    // One clear moves the generation from 0 to 1, so a second clear would show here.
    EXPECT_EQ(c.read(tokenStoreProvider)->generation(), 1u);
}

TEST_F(ServiceHolders, ChangedKeyStoreRebuildsTheChain) {
    Container c(overrides());
    // Holding the first objects keeps them alive, so a rebuilt one cannot reuse an old address and
    // pass for the same.
    const auto firstTokens = c.read(tokenStoreProvider);
    const auto firstClient = c.read(apiClientProvider);
    const auto firstApi = c.read(chatApiProvider);
    // Raises the old generation to 1, which makes the 0 of a fresh token store tell the two apart.
    test::await(firstTokens->clear());
    ASSERT_EQ(firstTokens->generation(), 1u);

    // State goes from 0 to 1, so the key store becomes stores[1].
    c.read(storeChoiceProvider.notifier()).next();
    const auto tokens = c.read(tokenStoreProvider);
    const auto client = c.read(apiClientProvider);
    EXPECT_NE(tokens, firstTokens);
    EXPECT_EQ(tokens->generation(), 0u);
    EXPECT_NE(client, firstClient);
    EXPECT_TRUE(firstClient->isClosed());  // the replaced client was closed
    EXPECT_NE(c.read(chatApiProvider), firstApi);
    EXPECT_EQ(c.read(chatApiProvider)->clientPtr(), client);

    // Only the second store gets tokens, so a successful answer proves that the new client reads
    // from it.
    seed(stores[1]);
    EXPECT_EQ(test::await(client->get(QStringLiteral("/api/test/me"))), (Json{{"id", "u002"}}));
}
