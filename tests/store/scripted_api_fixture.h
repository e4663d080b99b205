/*
 * Joins an open store to an ApiClient whose transport is a ScriptedAdapter, so a derived test
 * supplies answer() and calls chatApi.
 */
#pragma once

// An open database and an API client whose every answer comes from the fixture's `answer`.

#include "core/api_facade.h"
#include "link_fakes.h"
#include "core/token_store.h"
#include "store_fixture.h"

namespace kesto::test {

class ScriptedApiTest : public OpenStoreTest {
protected:
    void SetUp() override {
        OpenStoreTest::SetUp();
        // TokenStore shares this key store, so the client has both tokens from the start.
        keys->entries[TokenStore::kAccessTokenKey] = "access";
        keys->entries[TokenStore::kRefreshTokenKey] = "refresh";
        http->answer = [this](const HttpRequest& r) { return answer(r); };
        // The client gets a function and not a fixed address; it reads baseUrl whenever it is
        // called.
        api = ApiClient::create([this] { return baseUrl; }, false, tokens, {}, http);
        chatApi = std::make_shared<ChatApi>(api);
    }
    void TearDown() override {
        // The client closes before the database.
        api->close();
        test::await(db->close());
        OpenStoreTest::TearDown();
    }
    virtual HttpResponse answer(const HttpRequest& r) = 0;

    QUrl baseUrl{QStringLiteral("https://chat.example/")};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Declared before tokens, whose initializer uses it.
    std::shared_ptr<MemorySecureStore> keys = std::make_shared<MemorySecureStore>();
    std::shared_ptr<TokenStore> tokens = std::make_shared<TokenStore>(keys);
    std::shared_ptr<ScriptedAdapter> http = std::make_shared<ScriptedAdapter>();
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<ChatApi> chatApi;
};

}  // namespace kesto::test
