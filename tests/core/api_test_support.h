#pragma once

// Shared pieces of the API tests: a client against the in-process dev server over memory-held
// tokens, a recording adapter for URL and header checks, and failure catchers.

#include <gtest/gtest.h>

#include <deque>
#include <exception>
#include <memory>

#include "core/api_client.h"
#include "dev_server.h"
#include "core/token_store.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"

namespace kesto::test {

// The ApiError a task fails with (a test failure when it fails otherwise or succeeds).
template <class T>
ApiError apiErrorOf(QCoro::Task<T>&& task) {
    try {
        test::await(std::move(task));
    } catch (const ApiError& e) {
        return e;
    }
    ADD_FAILURE() << "expected an ApiError";
    return ApiError(-1, QStringLiteral("none"), QStringLiteral("none"));
}

template <class T>
std::exception_ptr failureOf(QCoro::Task<T>&& task) {
    try {
        test::await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Answers from a list (200 "{}" when it runs out) and keeps every request.
class RecordingAdapter : public HttpAdapter {
public:
    std::vector<HttpRequest> requests;
    std::deque<HttpResponse> answers;
    bool closed = false;

    QCoro::Task<HttpResponse> fetch(HttpRequest request, HttpOptions, std::shared_ptr<CancelHandle>) override {
        requests.push_back(request);
        HttpResponse answer;
        answer.status = 200;
        answer.body = "{}";
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
    void close(bool) override { closed = true; }
};

inline HttpResponse answer(int status, QByteArray body, QByteArray contentType = "application/json") {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    if (!contentType.isEmpty()) r.headers.append({"Content-Type", contentType});
    return r;
}

// GET "/api/test/me": the signed-in user's id, for a valid bearer token only.
inline void addMeRoute(dev::DevServer& server) {
    server.addAuthorizedRoute(QStringLiteral("/api/test/me"), QHttpServerRequest::Method::Get,
                              [](const QHttpServerRequest&, const dev::AccessClaims& claims) {
                                  return QHttpServerResponse(QJsonObject{{QStringLiteral("id"), claims.userId}});
                              });
}

// A started dev server, a token store over memory and a client made by `makeClient`.
class ApiServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start({}));
        addMeRoute(server);
        client = makeClient();
    }
    void TearDown() override {
        if (client) client->close();
    }

    std::shared_ptr<ApiClient> makeClient(HttpOptions options = {}, bool release = false,
                                          std::shared_ptr<HttpAdapter> adapter = nullptr) {
        const QUrl base(server.baseUrl());
        return ApiClient::create([base] { return base; }, release, tokens, [this] { ++authFailures; }, std::move(adapter),
                                 options);
    }

    // A signed-in user's pair, as sign-in would have stored it.
    dev::IssuedTokens seedTokens(const QString& userId = QStringLiteral("u001")) {
        const dev::IssuedTokens t = server.issueTokens(userId);
        store->entries[TokenStore::kAccessTokenKey] = t.accessToken;
        store->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
        return t;
    }
    QString storedAccess() const {
        auto it = store->entries.find(TokenStore::kAccessTokenKey);
        return it == store->entries.end() ? QString() : it->second;
    }
    // Waits (bounded) until the server has seen `count` requests to `path`.
    bool waitForRequests(const QString& path, int count, int limitMs = 5000) {
        for (int waited = 0; server.requestCount(path) < count && waited < limitMs; waited += 5) test::pump(std::chrono::milliseconds(5));
        return server.requestCount(path) >= count;
    }

    dev::DevServer server;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::shared_ptr<TokenStore> tokens = std::make_shared<TokenStore>(store);
    int authFailures = 0;
    std::shared_ptr<ApiClient> client;
};

}  // namespace kesto::test
