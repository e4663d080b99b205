/*
 * Wires a realtime client, its sync engine and its outbox to fakes and one database, so a test can
 * drive connection, token refresh and time by hand. HTTP calls end in answer(), while errors and
 * callbacks land in counters and lists that a test reads afterwards. A test begins with
 * startLink() for a bare socket or online() for a greeted one, then moves on with advance(). The
 * timed parts share one ManualClock, so a single step reaches them together.
 */
#pragma once

// A realtime client over fakes: a hand-moved clock, a connector the test answers, an API client
// whose answers a function gives, and a real database.

#include <QJsonArray>
#include <QJsonDocument>

#include "link/message_outbox.h"
#include "link_fakes.h"
#include "core/token_store.h"
#include "link/realtime_client.h"
#include "link/sync_engine.h"
#include "store_fixture.h"

namespace kesto::test {

class LinkTest : public OpenStoreTest {
protected:
    void SetUp() override {
        OpenStoreTest::SetUp();
        keys = std::make_shared<MemorySecureStore>();
        tokens = std::make_shared<TokenStore>(keys);
        // The token's hour is counted from the manual clock, so it takes a step of 3600 s there,
        // not real time, to make it stale.
        storeTokens(jwtExpiringAt(nowSecs() + 3600), QStringLiteral("refresh-1"));
        // Goes through the virtual answer(), so a derived fixture can change the server without
        // wiring the adapter again.
        http->answer = [this](const HttpRequest& r) { return answer(r); };
        api = ApiClient::create([] { return QUrl(QStringLiteral("https://chat.example:8443/base/")); }, false, tokens,
                                [this] { ++authFailures; }, http);
        chatApi = std::make_shared<ChatApi>(api);
        ErrorReporter reporter = [this](std::exception_ptr e) { reported.push_back(describeException(e)); };
        sync = std::make_shared<SyncEngine>(chatApi, db, QStringLiteral("u001"), reporter, clock);
        outbox = std::make_shared<MessageOutbox>(chatApi, db, QStringLiteral("u001"), clock);
        // Made last, because makeClient() copies the shared pointers set above into the parts.
        client = makeClient();
    }
    void TearDown() override {
        // The client disconnects first, while the API client and the database it was given are
        // still open. The check covers a test that has let go of its client.
        if (client) test::await(client->disconnect());
        api->close();
        test::await(db->close());
        OpenStoreTest::TearDown();
    }

    // Builds another client over the same parts but does not store it: TearDown() disconnects only
    // the one in the client member.
    std::shared_ptr<RealtimeClient> makeClient(double jitter = 0.2) {
        RealtimeClientParts parts;
        parts.connector = connector.connector();
        parts.baseUrl = [] { return QUrl(QStringLiteral("https://chat.example:8443/base/")); };
        parts.api = api;
        parts.tokens = tokens;
        parts.sync = sync;
        parts.outbox = outbox;
        parts.database = db;
        parts.onRevoked = [this] { ++revoked; };
        parts.reportError = [this](std::exception_ptr e) { reported.push_back(describeException(e)); };
        parts.jitterFraction = jitter;
        // Read anew at each draw, so a test can change randomValue between attempts and still know
        // the result.
        parts.random = [this] { return randomValue; };
        parts.clock = clock;
        return RealtimeClient::create(parts);
    }

    // Server answers: refresh as `refreshAnswer` says, an empty room list, pages from `pages`.
    virtual HttpResponse answer(const HttpRequest& r) {
        const QString path = r.url.path();
        // The path of the base URL stays in front of the API path, so requests arrive here under
        // /base.
        if (path == QLatin1String("/base/api/auth/refresh")) {
            // Counted before the outcome is chosen, so failed refreshes count too. The first
            // success hands out refresh-2, which follows the refresh-1 stored by SetUp().
            ++refreshes;
            if (refreshAnswer == 200) {
                const QJsonObject pair{{QStringLiteral("accessToken"), jwtExpiringAt(nowSecs() + 3600)},
                                       {QStringLiteral("refreshToken"), QStringLiteral("refresh-%1").arg(refreshes + 1)}};
                return ScriptedAdapter::json(200, QJsonDocument(pair).toJson(QJsonDocument::Compact));
            }
            // A negative value means that no server answers at all; any other value but 200 is
            // sent as the HTTP status of an error.
            if (refreshAnswer < 0) return ScriptedAdapter::unreachable();
            return ScriptedAdapter::json(refreshAnswer, R"({"error":"invalid_token","message":"x"})");
        }
        if (path == QLatin1String("/base/api/rooms")) return ScriptedAdapter::json(200, roomList);
        return ScriptedAdapter::json(200, "{}");
    }

    // Writes straight into the fake key store's entries, under the keys that TokenStore uses.
    void storeTokens(const QString& access, const QString& refresh) {
        keys->entries[TokenStore::kAccessTokenKey] = access;
        keys->entries[TokenStore::kRefreshTokenKey] = refresh;
    }
    std::int64_t nowSecs() const { return clock->now().toSecsSinceEpoch(); }

    // Starts the link and hands back the socket of its first attempt.
    std::shared_ptr<FakeChannel> startLink() {
        client->start();
        test::pump();
        return connector.last();
    }
    std::shared_ptr<FakeChannel> online() {
        auto channel = startLink();
        channel->serverJson(QStringLiteral("hello"));
        settle();
        return channel;
    }
    void advance(std::chrono::microseconds by) {
        clock->advance(by);
        settle();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeConnector connector;
    std::shared_ptr<MemorySecureStore> keys;
    std::shared_ptr<TokenStore> tokens;
    std::shared_ptr<ScriptedAdapter> http = std::make_shared<ScriptedAdapter>();
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<ChatApi> chatApi;
    std::shared_ptr<SyncEngine> sync;
    std::shared_ptr<MessageOutbox> outbox;
    std::shared_ptr<RealtimeClient> client;
    double randomValue = 0.5;
    int refreshAnswer = 200;
    int refreshes = 0;
    int authFailures = 0;
    int revoked = 0;
    // The body of each room list answer. A test that wants rooms sets a JSON array here before the
    // client asks.
    QByteArray roomList = "[]";
    // Filled by the sync engine's reporter and by the client's, in the order the errors arrive.
    std::vector<QString> reported;
};

}  // namespace kesto::test
