/*
 * Checks the HTTP client in two set-ups. Plain tests put a recording adapter under ApiClient,
 * queue answers in it and read back the requests it kept; fixture tests send real requests to a
 * dev server whose injected faults shape the answers. The token store is the state both sides
 * share: the client reads and rotates it, while tests seed it, change it behind the client's back
 * and inspect it afterwards. Faults must be in place before a request is made, because a request
 * task starts when it is created and is often awaited only later.
 */
#include <QTcpServer>
#include <QUrlQuery>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>

#include "api_test_support.h"
#include "core/api_client.h"
#include "support/manual_clock.h"

using namespace kesto;
using namespace std::chrono_literals;
using test::ApiServerTest;
using test::apiErrorOf;
using test::answer;

namespace {

const QString kMe = QStringLiteral("/api/test/me");
// Used both to inject faults into the refresh and to count how often it was sent.
const QString kRefresh = QStringLiteral("/api/auth/refresh");

// Makes a client that answers from the adapter's queue. The base address is copied into the
// callback and so stays fixed, and the callback for a lost session does nothing. Outside release
// mode a plain http address is accepted, which most callers here rely on.
std::shared_ptr<ApiClient> recordingClient(std::shared_ptr<test::RecordingAdapter> adapter, QUrl base,
                                           std::shared_ptr<TokenStore> tokens, bool release = false) {
    return ApiClient::create([base] { return base; }, release, std::move(tokens), [] {}, std::move(adapter));
}

// Header names are compared without case and the first match wins. A missing header gives an empty
// value, so tests for absence check for emptiness.
QByteArray headerOf(const HttpRequest& r, const QByteArray& name) {
    for (const auto& [k, v] : r.headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

}  // namespace

// ---- building requests ---------------------------------------------------------------------

TEST(ApiRequestBuilding, UrlsHeadersAndBodies) {
    auto store = std::make_shared<test::MemorySecureStore>();
    store->entries = {{TokenStore::kAccessTokenKey, QStringLiteral("A1")}, {TokenStore::kRefreshTokenKey, QStringLiteral("R1")}};
    auto adapter = std::make_shared<test::RecordingAdapter>();
    // The base address has a path and ends in two slashes, so joining it with "/api/rooms" has to
    // keep "kesto" and leave exactly one slash between the parts.
    auto client = recordingClient(adapter, QUrl(QStringLiteral("https://corp.example/kesto//")), std::make_shared<TokenStore>(store));

    test::await(client->get(QStringLiteral("/api/rooms"), {}));
    // The value holds characters that carry meaning in a query string. Left unescaped, "&" would
    // start a new parameter and "+" could be read as a space.
    test::await(client->get(QStringLiteral("/api/search"), {{QStringLiteral("q"), QStringLiteral("a+b&c=d 김")},
                                                             {QStringLiteral("page"), QStringLiteral("2")}}));
    test::await(client->post(QStringLiteral("/api/rooms"), Json{{"name", "팀"}}));
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    test::await(client->putBytes(QStringLiteral("/api/files/1"), QByteArray("\x00\x01", 2)));
    // Built by hand so that bytes are sent without going through putBytes, which supplies a
    // content type by itself.
    ApiRequest raw;
    raw.method = "PUT";
    raw.path = QStringLiteral("/api/files/2");
    raw.bytes = QByteArray("xyz");
    test::await(client->request(raw));
    test::await(client->del(QStringLiteral("/api/rooms/1")));

    // Stops the test on a wrong count, since the requests are then read by index in the order they
    // were sent.
    ASSERT_EQ(adapter->requests.size(), 6u);
    const auto& plain = adapter->requests[0];
    EXPECT_EQ(plain.url.toString(QUrl::FullyEncoded), QStringLiteral("https://corp.example/kesto/api/rooms"));  // no "?", no "//"
    EXPECT_EQ(plain.method, "GET");
    EXPECT_FALSE(plain.body.has_value());
    EXPECT_EQ(headerOf(plain, "Authorization"), "Bearer A1");
    EXPECT_TRUE(headerOf(plain, "Content-Type").isEmpty());

    const QUrlQuery q(adapter->requests[1].url);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a+b&c=d 김"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_TRUE(adapter->requests[1].url.query(QUrl::FullyEncoded).contains(QStringLiteral("%2B")));  // not read as a space

    EXPECT_EQ(headerOf(adapter->requests[2], "Content-Type"), "application/json");
    // The body is parsed before comparing, so spacing and the way Korean text is escaped do not
    // matter.
    EXPECT_EQ(json::parse(*adapter->requests[2].body), (Json{{"name", "팀"}}));
    EXPECT_EQ(headerOf(adapter->requests[3], "Content-Type"), "application/octet-stream");
    EXPECT_EQ(*adapter->requests[3].body, QByteArray("\x00\x01", 2));
    EXPECT_TRUE(headerOf(adapter->requests[4], "Content-Type").isEmpty());  // bytes without a type go without one
    EXPECT_EQ(adapter->requests[5].method, "DELETE");
}

// The client must keep no copy of the address or the token between requests. The address is read
// through a shared pointer, and the token is changed in the store beneath TokenStore, so a value
// remembered at either level would show up in the second request.
TEST(ApiRequestBuilding, ABaseAddressOrTokenThatChangesIsTakenAtTheNextRequest) {
    auto store = std::make_shared<test::MemorySecureStore>();
    store->entries = {{TokenStore::kAccessTokenKey, QStringLiteral("A1")}, {TokenStore::kRefreshTokenKey, QStringLiteral("R1")}};
    auto adapter = std::make_shared<test::RecordingAdapter>();
    auto base = std::make_shared<QUrl>(QStringLiteral("https://corp.example/kesto/"));
    auto client = ApiClient::create([base] { return *base; }, false, std::make_shared<TokenStore>(store), [] {}, adapter);

    test::await(client->get(QStringLiteral("/api/rooms")));
    *base = QUrl(QStringLiteral("https://other.example/v2"));
    store->entries[TokenStore::kAccessTokenKey] = QStringLiteral("A2");
    test::await(client->get(QStringLiteral("/api/rooms")));
    *base = QUrl(QStringLiteral("https://other.example"));
    // An address with neither path nor trailing slash still has to give exactly one slash before
    // "api".
    test::await(client->get(QStringLiteral("/api/rooms")));

    ASSERT_EQ(adapter->requests.size(), 3u);
    EXPECT_EQ(adapter->requests[0].url.toString(QUrl::FullyEncoded), QStringLiteral("https://corp.example/kesto/api/rooms"));
    EXPECT_EQ(headerOf(adapter->requests[0], "Authorization"), "Bearer A1");
    EXPECT_EQ(adapter->requests[1].url.toString(QUrl::FullyEncoded), QStringLiteral("https://other.example/v2/api/rooms"));
    EXPECT_EQ(headerOf(adapter->requests[1], "Authorization"), "Bearer A2");
    EXPECT_EQ(adapter->requests[2].url.toString(QUrl::FullyEncoded), QStringLiteral("https://other.example/api/rooms"));
}

// The adapter answers in place of the network, so the address need not have a listener. An empty
// store must still let a request through, only without the Authorization header.
TEST(ApiRequestBuilding, NoTokensNoAuthorizationAndReleaseRefusesHttp) {
    auto adapter = std::make_shared<test::RecordingAdapter>();
    auto tokens = std::make_shared<TokenStore>(std::make_shared<test::MemorySecureStore>());
    auto client = recordingClient(adapter, QUrl(QStringLiteral("http://127.0.0.1:1/")), tokens);
    test::await(client->get(QStringLiteral("/api/health")));
    ASSERT_EQ(adapter->requests.size(), 1u);
    EXPECT_TRUE(headerOf(adapter->requests[0], "Authorization").isEmpty());

    // Shares the adapter with the first client, so an unchanged count of 1 proves the refusal came
    // before anything was handed over for sending.
    auto release = recordingClient(adapter, QUrl(QStringLiteral("http://127.0.0.1:1/")), tokens, true);
    EXPECT_THROW(test::await(release->get(QStringLiteral("/api/health"))), InsecureServerError);
    EXPECT_EQ(adapter->requests.size(), 1u);  // nothing sent
}

// ---- answers and their errors ----------------------------------------------------------------

TEST(ApiAnswers, ErrorMappingTable) {
    // One answer and the error it must become. The details are whatever the body holds besides its
    // code and message, such as the room id in the first row.
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QByteArray contentType;
        int wantStatus;
        const char* wantCode;
        QString wantMessage;
        Json wantDetails;
    };
    // Two fallback texts are told apart: the default one for a JSON object that carries no
    // message, and the network one for an answer that cannot be read as an error at all.
    const QString unknown = ApiError::defaultMessage();
    const QString network = ApiError::networkMessage();
    // Null fields count as missing ones, but a code that is not text spoils the whole body, so its
    // message "x" is not used. Error answers keep their status, even a 502 page in HTML, whereas a
    // 200 that is not JSON reports status 0. In the last row the bytes C7 D1 are one Korean
    // syllable in EUC-KR and would be malformed as UTF-8.
    const std::vector<Case> cases = {
        {"full body", 409, R"({"error":"conflict","message":"이미 있습니다","roomId":"r1"})", "application/json", 409,
         "conflict", QStringLiteral("이미 있습니다"), Json{{"roomId", "r1"}}},
        {"empty object", 400, "{}", "application/json", 400, "unknown", unknown, Json::object()},
        {"null fields", 403, R"({"error":null,"message":null})", "application/json", 403, "unknown", unknown, Json::object()},
        {"html page", 502, "<html><body>502 Bad Gateway</body></html>", "text/html", 502, "network", network, Json::object()},
        {"a list", 500, "[1,2]", "application/json", 500, "network", network, Json::object()},
        {"no body", 503, "", "", 503, "network", network, Json::object()},
        {"code not text", 422, R"({"error":5,"message":"x"})", "application/json", 422, "network", network, Json::object()},
        {"redirect kept", 302, R"({"error":"moved"})", "application/json", 302, "moved", unknown, Json::object()},
        {"2xx not JSON", 200, "ok", "text/plain", 0, "network", network, Json::object()},
        {"euc-kr body", 400, QByteArray("{\"error\":\"x\",\"message\":\"\xc7\xd1\"}"), "application/json; charset=euc-kr", 400,
         "x", QStringLiteral("한"), Json::object()},
    };
    auto tokens = std::make_shared<TokenStore>(std::make_shared<test::MemorySecureStore>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh adapter for each row keeps an unused answer from leaking into the next one.
        auto adapter = std::make_shared<test::RecordingAdapter>();
        adapter->answers.push_back(answer(c.status, c.body, c.contentType));
        auto client = recordingClient(adapter, QUrl(QStringLiteral("http://127.0.0.1:1/")), tokens);
        const ApiError e = apiErrorOf(client->get(QStringLiteral("/api/x")));
        EXPECT_EQ(e.status(), c.wantStatus);
        EXPECT_EQ(e.code(), QString::fromLatin1(c.wantCode));
        EXPECT_EQ(e.message(), c.wantMessage);
        EXPECT_EQ(e.details(), c.wantDetails);
    }
}

// A good answer's body is read as its text: UTF-8 as it is, malformed bytes replaced, other
// declared character sets decoded.
TEST(ApiAnswers, SuccessBodiesAreReadAsTheirText) {
    // A body, its declared type and the JSON value the caller must receive.
    struct Case {
        const char* name;
        QByteArray body;
        QByteArray contentType;
        Json want;
    };
    // A stray FF byte becomes the replacement character, EF BF BD in UTF-8, and does not fail the
    // request. The byte E9 declared as Latin-1 becomes é. An unknown character set is read as
    // UTF-8, a byte order mark is skipped before parsing, and an empty body gives JSON null.
    const std::vector<Case> cases = {
        {"utf-8", "{\"name\":\"한\"}", "application/json", Json{{"name", "한"}}},
        {"utf-8 declared and quoted", "{\"name\":\"한\"}", "application/json; charset=\"UTF-8\"", Json{{"name", "한"}}},
        {"malformed utf-8", QByteArray("{\"name\":\"a\xff\"}"), "application/json", Json{{"name", "a\xef\xbf\xbd"}}},
        {"latin-1", QByteArray("{\"name\":\"\xe9\"}"), "application/json; charset=iso-8859-1", Json{{"name", "é"}}},
        {"unknown character set", "{\"name\":\"한\"}", "application/json; charset=x-none", Json{{"name", "한"}}},
        {"byte order mark", "\xef\xbb\xbf{\"a\":1}", "application/json", Json{{"a", 1}}},
        {"no body", "", "", Json()},
    };
    auto tokens = std::make_shared<TokenStore>(std::make_shared<test::MemorySecureStore>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto adapter = std::make_shared<test::RecordingAdapter>();
        adapter->answers.push_back(answer(200, c.body, c.contentType));
        auto client = recordingClient(adapter, QUrl(QStringLiteral("http://127.0.0.1:1/")), tokens);
        EXPECT_EQ(test::await(client->get(QStringLiteral("/api/x"))), c.want);
    }
}

TEST(ApiAnswers, TextFormAndFixedErrors) {
    // The text form shows status, code and message only; the extra "id" field is left out of it.
    // The exception's what() must give the same text.
    const ApiError e = apiErrorFromBody(404, Json{{"error", "not_found"}, {"message", "없음"}, {"id", 7}});
    EXPECT_EQ(e.toString(), QStringLiteral("ApiError(404, not_found, 없음)"));
    EXPECT_STREQ(e.what(), "ApiError(404, not_found, 없음)");

    // An intercepted TLS connection shares status 0 and the code "network" with other connection
    // failures, so callers that test the code treat it alike, and only the message differs. The
    // insecure server error has a code of its own.
    const TlsInterceptedError tls;
    EXPECT_EQ(tls.status(), 0);
    EXPECT_EQ(tls.code(), QStringLiteral("network"));
    EXPECT_EQ(tls.message(), QStringLiteral("보안 연결을 확인할 수 없습니다. 회사 네트워크의 보안 장비 때문일 수 있습니다. 관리자에게 알려 주세요"));
    EXPECT_EQ(ApiError::network().message(), QStringLiteral("서버에 연결할 수 없습니다"));
    EXPECT_EQ(InsecureServerError().code(), QStringLiteral("insecure_server"));
}

// Bodies from kWorkerDecodeBytes upwards are decoded and read on another thread, short ones on the
// caller's. The reader records the thread it runs on, which makes the difference visible.
TEST(ApiAnswers, LongBodiesAreReadOffTheLoopAndCancellingStillDropsThem) {
    auto adapter = std::make_shared<test::RecordingAdapter>();
    auto client = recordingClient(adapter, QUrl(QStringLiteral("http://127.0.0.1:1/")),
                                  std::make_shared<TokenStore>(std::make_shared<test::MemorySecureStore>()));
    // Builds 5000 small objects: 30000 bytes of braces and keys, 18890 digits, 4999 commas and two
    // brackets, 53891 bytes in all. The assertion after it guards against a threshold raised
    // beyond that.
    QByteArray big = "[";
    for (int i = 0; i < 5000; ++i) big += (i ? "," : "") + QByteArray("{\"n\":") + QByteArray::number(i) + "}";
    big += "]";
    ASSERT_GE(big.size(), ApiClient::kWorkerDecodeBytes);
    struct Seen {
        std::thread::id thread;
        std::size_t items = 0;
    };
    // Runs wherever the client calls it, so the thread id it returns is the worker's for a long
    // body and the test's own for a short one.
    std::function<Seen(Json)> read = [](Json j) { return Seen{std::this_thread::get_id(), j.size()}; };
    const QString path = QStringLiteral("/api/list");

    // Answers are used in order, the long body for the first request and the short one for the
    // second.
    adapter->answers = {answer(200, big), answer(200, "[1,2]")};
    const Seen far = test::await(client->getAs<Seen>(path, {}, read));
    const Seen near = test::await(client->getAs<Seen>(path, {}, read));
    EXPECT_EQ(far.items, 5000u);
    EXPECT_NE(far.thread, std::this_thread::get_id());
    EXPECT_EQ(near.items, 2u);
    EXPECT_EQ(near.thread, std::this_thread::get_id());

    // A reader's refusal reaches the caller; a long body that is not JSON is the network error.
    std::function<int(Json)> refuse = [](Json) -> int { throw FormatError("not a room list"); };
    // The second body is exactly as long as the threshold, so it is decoded on the worker and its
    // failure has to travel back from there.
    adapter->answers = {answer(200, big), answer(200, QByteArray(ApiClient::kWorkerDecodeBytes, 'x'))};
    EXPECT_THROW(test::await(client->getAs<int>(path, {}, refuse)), FormatError);
    EXPECT_EQ(apiErrorOf(client->get(path)).code(), ApiError::network().code());

    // Cancelled while its body is read: the value is dropped and the request fails as a dropped exchange.
    auto started = std::make_shared<std::atomic<bool>>(false);
    // Together the two flags fix the order: the reader reports that it is running, then waits for
    // permission to finish. They are shared with the reader, which holds its own references to
    // them.
    auto go = std::make_shared<std::atomic<bool>>(false);
    // Blocks its thread until it is released. That works only because the long body puts it on the
    // worker; on the test's own thread the loop below could not run and the test would hang.
    std::function<int(Json)> slow = [started, go](Json j) {
        *started = true;
        while (!*go) std::this_thread::yield();
        return int(j.size());
    };
    adapter->answers = {answer(200, big)};
    ApiRequest r;
    r.path = path;
    r.cancel = std::make_shared<CancelHandle>();
    // The task is started but not awaited, so the test can pump the event loop until the reader is
    // under way.
    QCoro::Task<int> running = client->requestAs<int>(r, slow);
    while (!*started) test::pump(1ms);
    // The cancel comes before the release. In the other order the reader could finish and deliver
    // its value first.
    r.cancel->cancel();
    *go = true;
    EXPECT_EQ(apiErrorOf(std::move(running)).code(), ApiError::network().code());
}

TEST_F(ApiServerTest, AnswersOverTheWire) {
    seedTokens(QStringLiteral("u007"));
    // The dev server answers with the user the token belongs to, which shows that the stored token
    // really went out.
    EXPECT_EQ(test::await(client->get(kMe)), (Json{{"id", "u007"}}));

    // A 204 has no body, and the caller gets JSON null for it and not an error.
    dev::Fault empty = dev::Fault::serverError(204);
    empty.body.clear();
    server.injectFault(QStringLiteral("/api/test/empty"), empty);
    EXPECT_TRUE(test::await(client->post(QStringLiteral("/api/test/empty"))).is_null());

    server.injectFault(QStringLiteral("/api/test/html"), dev::Fault::htmlPage(502));
    const ApiError html = apiErrorOf(client->get(QStringLiteral("/api/test/html")));
    EXPECT_EQ(html.status(), 502);
    EXPECT_EQ(html.code(), QStringLiteral("network"));

    server.injectFault(QStringLiteral("/api/test/text"), dev::Fault::notJson(200));
    EXPECT_EQ(apiErrorOf(client->get(QStringLiteral("/api/test/text"))).status(), 0);

    // The Location header names a route that would answer well, so a client that followed it would
    // return a value instead of the 302 error.
    dev::Fault moved = dev::Fault::serverError(302);
    moved.headers = {{"Location", "/api/test/me"}};
    moved.body = R"({"error":"moved","message":"옮겨졌습니다"})";
    server.injectFault(QStringLiteral("/api/test/moved"), moved);
    // The test began with a request to the same target, so the record is emptied before counting.
    server.clearRequests();
    EXPECT_EQ(apiErrorOf(client->get(QStringLiteral("/api/test/moved"))).status(), 302);
    EXPECT_EQ(server.requestCount(kMe), 0);  // not followed

    const ApiError missing = apiErrorOf(client->get(QStringLiteral("/api/nothing/here")));
    EXPECT_EQ(missing.status(), 404);
}

// A successful streamed answer hands over the body unread, whereas a failed one has its body read
// and turned into the same ApiError as an ordinary request.
TEST_F(ApiServerTest, StreamedGet) {
    seedTokens();
    // 300 KiB, or 307200 bytes, to be read back whole through the stream.
    const QByteArray big(300 * 1024, 'k');
    server.addAuthorizedRoute(QStringLiteral("/api/test/blob"), QHttpServerRequest::Method::Get,
                              [big](const QHttpServerRequest&, const dev::AccessClaims&) {
                                  return QHttpServerResponse("application/octet-stream", big);
                              });
    // The status is known as soon as the response arrives, and the stream is checked before use
    // because the body is read through it.
    HttpResponse r = test::await(client->getStream(QStringLiteral("/api/test/blob")));
    EXPECT_EQ(r.status, 200);
    ASSERT_TRUE(r.stream);
    EXPECT_EQ(test::await(r.stream->readAll()), big);

    dev::Fault gone = dev::Fault::serverError(410);
    gone.body = R"({"error":"gone","message":"지워진 파일입니다"})";
    server.injectFault(QStringLiteral("/api/test/gone"), gone);
    const ApiError e = apiErrorOf(client->getStream(QStringLiteral("/api/test/gone")));
    EXPECT_EQ(e.status(), 410);
    EXPECT_EQ(e.message(), QStringLiteral("지워진 파일입니다"));
}

// ---- the authorised loop and the shared refresh ------------------------------------------------

TEST_F(ApiServerTest, ConcurrentInvalidTokensShareOneRefresh) {
    seedTokens();
    // Only the access tokens stop working; the refresh token stays valid, so the shared refresh
    // can succeed.
    server.auth().invalidateAccessTokens();
    server.injectFault(kRefresh, dev::Fault::slow(100ms));  // both 401s arrive while it runs
    // Both requests are started before either is awaited, so they are in flight together.
    auto a = client->get(kMe);
    auto b = client->get(kMe);
    EXPECT_EQ(test::await(std::move(a)), (Json{{"id", "u001"}}));
    EXPECT_EQ(test::await(std::move(b)), (Json{{"id", "u001"}}));

    EXPECT_EQ(server.requestCount(kRefresh), 1);
    EXPECT_EQ(server.requestCount(kMe), 4);  // two first tries, two repeats
    // After the refresh the store holds the new token. Counting the requests that carried it tells
    // the two repeats from the two first tries.
    int repeatsWithNewToken = 0;
    for (const auto& r : server.requests())
        if (r.path == kMe && r.authorization == "Bearer " + storedAccess().toLatin1()) ++repeatsWithNewToken;
    EXPECT_EQ(repeatsWithNewToken, 2);
    const auto& refresh = *std::find_if(server.requests().begin(), server.requests().end(),
                                        [](const dev::RecordedRequest& r) { return r.path == kRefresh; });
    // The refresh goes out without the access token that has just been rejected, and as JSON.
    EXPECT_TRUE(refresh.authorization.isEmpty());
    EXPECT_EQ(refresh.contentType, "application/json");
    EXPECT_EQ(authFailures, 0);
}

// A 401 alone is no reason to refresh: the client compares the token it sent with the one now
// stored, and if they differ it simply repeats with the stored one.
TEST_F(ApiServerTest, TokenRefreshedMeanwhileRepeatsWithoutRefresh) {
    seedTokens();
    bool swapped = false;
    // Another request refreshes while this one is in flight: its 401 must not refresh again.
    server.addRoute(QStringLiteral("/api/test/swap"), QHttpServerRequest::Method::Get, [&](const QHttpServerRequest& req) {
        // The first call stores a new pair and then refuses the old token, as if another request
        // had refreshed in between. The second call returns the Authorization header it received,
        // so the test can see which token was used.
        if (!swapped) {
            swapped = true;
            const auto fresh = server.issueTokens(QStringLiteral("u001"));
            store->entries[TokenStore::kAccessTokenKey] = fresh.accessToken;
            store->entries[TokenStore::kRefreshTokenKey] = fresh.refreshToken;
            return dev::DevServer::invalidToken();
        }
        return QHttpServerResponse(QJsonObject{{QStringLiteral("auth"), QString::fromLatin1(req.value("Authorization"))}});
    });
    const Json out = test::await(client->get(QStringLiteral("/api/test/swap")));
    EXPECT_EQ(json::qstr(out["auth"].get<std::string>()), QStringLiteral("Bearer ") + storedAccess());
    EXPECT_EQ(server.requestCount(kRefresh), 0);
}

// A rejected token leads to one refresh and one repeat; if the repeat is rejected too, its error
// goes to the caller. Other 401 codes and paths under /api/auth/ lead to neither.
TEST_F(ApiServerTest, RepeatIsOnceAndOnlyForInvalidTokenOutsideAuthPaths) {
    seedTokens();
    // The fault stays in force after the refresh, so the new token is refused as well: two
    // requests, one refresh, then the error.
    server.injectFault(QStringLiteral("/api/test/always"), dev::Fault::invalidToken());
    const ApiError again = apiErrorOf(client->get(QStringLiteral("/api/test/always")));
    EXPECT_EQ(again.status(), 401);
    EXPECT_EQ(again.code(), QStringLiteral("invalid_token"));
    EXPECT_EQ(server.requestCount(QStringLiteral("/api/test/always")), 2);
    EXPECT_EQ(server.requestCount(kRefresh), 1);

    struct Case {
        const char* path;
        dev::Fault fault;
    };
    // The status is the same 401 but the code differs, which shows that the code decides and not
    // the status.
    dev::Fault otherCode = dev::Fault::invalidToken();
    otherCode.body = R"({"error":"token_expired_soon","message":"x"})";
    const std::vector<Case> noRefresh = {
        {"/api/test/other", otherCode},
        {"/api/auth/login", dev::Fault::invalidToken()},
        {"/api/auth/refresh", dev::Fault::invalidToken()},
    };
    for (const Case& c : noRefresh) {
        SCOPED_TRACE(c.path);
        // Each row starts from an empty record, so its counts cover its own single request.
        server.clearRequests();
        server.injectFault(QString::fromLatin1(c.path), c.fault);
        EXPECT_EQ(apiErrorOf(client->post(QString::fromLatin1(c.path), Json::object())).status(), 401);
        EXPECT_EQ(server.requestCount(QString::fromLatin1(c.path)), 1);
        // When the refresh path is itself the one requested, the check above has already shown
        // that it was sent once.
        if (QString::fromLatin1(c.path) != kRefresh) {
            EXPECT_EQ(server.requestCount(kRefresh), 0);
        }
        server.clearFaults();
    }
}

TEST_F(ApiServerTest, RefusedRefreshDeletesTokensAndEndsTheSessionOnce) {
    seedTokens();
    server.auth().invalidateAccessTokens();
    // With the refresh token revoked as well, the server refuses the refresh itself. That is the
    // case in which the session really ends.
    server.auth().revokeRefreshTokens();
    // The delay lets both rejected requests wait for the same refresh, so the single sign-out is
    // tested against two callers.
    server.injectFault(kRefresh, dev::Fault::slow(50ms));
    auto a = client->get(kMe);
    auto b = client->get(kMe);
    const ApiError ea = apiErrorOf(std::move(a));
    const ApiError eb = apiErrorOf(std::move(b));
    EXPECT_EQ(ea.status(), 401);
    EXPECT_EQ(eb.code(), QStringLiteral("invalid_token"));
    EXPECT_EQ(server.requestCount(kRefresh), 1);
    // The stored pair is deleted, the session callback runs once, and the generation moves from 0
    // to 1. Both callers still get their own 401.
    EXPECT_TRUE(store->entries.empty());
    EXPECT_EQ(authFailures, 1);
    EXPECT_EQ(tokens->generation(), 1u);
}

// A refresh that fails without being refused says nothing about the tokens, so the pair, its
// generation and the session must all survive. The caller sees the 401 of its own request and not
// the failure of the refresh.
TEST_F(ApiServerTest, FailedRefreshChangesNothing) {
    struct Case {
        const char* name;
        dev::Fault fault;
    };
    // Three seconds against a receive time-out of 300 ms, so the refresh runs out of time as it
    // would with an unreachable server.
    dev::Fault late = dev::Fault::slow(3s);
    const std::vector<Case> cases = {
        {"500", dev::Fault::serverError(500)},
        {"html 200", dev::Fault::htmlPage(200)},
        {"unreachable (time-out)", late},
    };
    HttpOptions quick;
    quick.receiveTimeout = 300ms;
    auto quickClient = makeClient(quick);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new pair, kept here to compare with what the store holds afterwards.
        const auto seeded = seedTokens();
        server.auth().invalidateAccessTokens();
        server.injectFault(kRefresh, c.fault);
        const ApiError e = apiErrorOf(quickClient->get(kMe));
        EXPECT_EQ(e.status(), 401);
        EXPECT_EQ(store->entries[TokenStore::kAccessTokenKey], seeded.accessToken);
        EXPECT_EQ(store->entries[TokenStore::kRefreshTokenKey], seeded.refreshToken);
        EXPECT_EQ(tokens->generation(), 0u);
        EXPECT_EQ(authFailures, 0);
        server.clearFaults();
    }
    quickClient->close();
}

TEST_F(ApiServerTest, SignOutDuringRefreshStoresNothing) {
    seedTokens();
    server.auth().invalidateAccessTokens();
    server.injectFault(kRefresh, dev::Fault::slow(200ms));
    auto request = client->get(kMe);
    // Waits until the refresh has reached the server. Clearing the tokens earlier would leave
    // nothing to refresh with, and a different path would be tested.
    ASSERT_TRUE(waitForRequests(kRefresh, 1));
    test::await(tokens->clear());  // sign-out while the refresh is on its way
    EXPECT_EQ(apiErrorOf(std::move(request)).status(), 401);
    // The new pair arrives after the sign-out and must be thrown away; storing it would sign the
    // user in again. Since the user chose to leave, the callback for a lost session is not run
    // either.
    EXPECT_TRUE(store->entries.empty());
    EXPECT_EQ(server.requestCount(kMe), 1);  // no repeat
    EXPECT_EQ(authFailures, 0);
}

// Calls the refresh directly, without a rejected request before it, and reports its outcome as
// true or false.
TEST_F(ApiServerTest, RefreshTokensOnceRotatesThePair) {
    const auto seeded = seedTokens(QStringLiteral("u003"));
    EXPECT_TRUE(test::await(client->refreshTokensOnce()));
    EXPECT_NE(storedAccess(), seeded.accessToken);
    // The new access token must still belong to the same user and device and must not have expired
    // yet.
    const auto claims = dev::DevAuth::payloadOf(storedAccess());
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->value(QStringLiteral("sub")).toString(), QStringLiteral("u003"));
    EXPECT_EQ(claims->value(QStringLiteral("did")).toString(), QStringLiteral("dev-device"));
    EXPECT_GT(claims->value(QStringLiteral("exp")).toInteger(), QDateTime::currentSecsSinceEpoch());

    // Puts the spent token back beside the newer access token, so the server refuses it and the
    // session ends.
    store->entries[TokenStore::kRefreshTokenKey] = seeded.refreshToken;  // the used one is spent
    EXPECT_FALSE(test::await(client->refreshTokensOnce()));
    EXPECT_TRUE(store->entries.empty());
    EXPECT_EQ(authFailures, 1);
    store->entries.clear();
    EXPECT_FALSE(test::await(client->refreshTokensOnce()));  // nothing stored: nothing sent
    // One success and one refusal were sent. The third call found no refresh token and returned
    // false without asking the server.
    EXPECT_EQ(server.requestCount(kRefresh), 2);
}

// ---- closing, time-outs, cancelling --------------------------------------------------------------

TEST_F(ApiServerTest, ClosedClientFailsInFlightAndLaterRequests) {
    seedTokens();
    // The delay keeps the request open long enough to close the client while the server is still
    // holding the answer.
    server.injectFault(kMe, dev::Fault::slow(300ms));
    auto inFlight = client->get(kMe);
    ASSERT_TRUE(waitForRequests(kMe, 1));
    client->close();
    client->close();  // a second close does nothing
    const ApiError e = apiErrorOf(std::move(inFlight));
    EXPECT_EQ(e.status(), 0);
    EXPECT_EQ(e.code(), QStringLiteral("network"));

    // From here on an empty record means that the closed client sent nothing, neither the request
    // nor the refresh.
    server.clearRequests();
    EXPECT_EQ(apiErrorOf(client->get(kMe)).code(), QStringLiteral("network"));
    EXPECT_FALSE(test::await(client->refreshTokensOnce()));
    EXPECT_TRUE(server.requests().empty());
}

// Shows which failure kind HttpClient reports for each way an exchange can end, then that
// ApiClient turns a time-out into its network error.
TEST_F(ApiServerTest, TimeOutsAndCancelHandles) {
    using K = HttpTransportError::Kind;
    // Awaits an exchange and returns how it failed, or nothing if it succeeded. Other exception
    // types pass through and fail the test.
    auto kindOf = [](QCoro::Task<HttpResponse>&& t) -> std::optional<K> {
        try {
            test::await(std::move(t));
        } catch (const HttpTransportError& e) {
            return e.kind();
        }
        return std::nullopt;
    };
    HttpOptions quick;
    quick.connectTimeout = 200ms;
    quick.receiveTimeout = 200ms;
    HttpClient http;

    // A peer that accepts and never speaks: the TLS handshake never ends.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    HttpRequest tls;
    tls.url = QUrl(QStringLiteral("https://127.0.0.1:%1/api/x").arg(silent.serverPort()));
    // The TCP connection itself succeeds, so the connect limit is shown to cover the TLS handshake
    // too.
    EXPECT_EQ(kindOf(http.fetch(tls, quick, nullptr)), K::connectTimeout);

    // This delay applies to every later request for the path in this test, which is why a quick
    // answer has to be asked for elsewhere.
    server.injectFault(QStringLiteral("/api/health"), dev::Fault::slow(2s));
    HttpRequest slow;
    slow.url = QUrl(server.baseUrl() + QStringLiteral("api/health"));
    EXPECT_EQ(kindOf(http.fetch(slow, quick, nullptr)), K::receiveTimeout);

    auto handle = std::make_shared<CancelHandle>();
    // Uses the default limits so that the cancel, and not a time-out of 200 ms, ends the exchange.
    auto pending = http.fetch(slow, HttpOptions{}, handle);
    test::pump(50ms);
    handle->cancel(QStringLiteral("사용자가 취소했습니다"));
    try {
        test::await(std::move(pending));
        // Reached only if the exchange completed in spite of the cancel.
        ADD_FAILURE() << "expected a cancel";
    } catch (const HttpTransportError& e) {
        EXPECT_EQ(e.kind(), K::cancelled);
        EXPECT_EQ(e.detail(), QStringLiteral("사용자가 취소했습니다"));
    }
    EXPECT_EQ(kindOf(http.fetch(slow, HttpOptions{}, handle)), K::cancelled);  // a cancelled handle stays so

    // A handle used again after an exchange ended still cancels, every exchange it was given and
    // only those.
    HttpRequest health;
    // A path without the delay and without a route. HttpClient returns its 404 as an ordinary
    // response; turning a status into an error is ApiClient's work.
    health.url = QUrl(server.baseUrl() + QStringLiteral("api/health2"));
    auto shared = std::make_shared<CancelHandle>();
    auto other = std::make_shared<CancelHandle>();
    EXPECT_EQ(test::await(http.fetch(health, HttpOptions{}, shared)).status, 404);
    auto first = http.fetch(slow, HttpOptions{}, shared);
    auto second = http.fetch(slow, HttpOptions{}, shared);
    auto untouched = http.fetch(slow, HttpOptions{}, other);
    test::pump(50ms);
    shared->cancel();
    EXPECT_EQ(kindOf(std::move(first)), K::cancelled);
    EXPECT_EQ(kindOf(std::move(second)), K::cancelled);
    // Started alongside the two cancelled exchanges on the same client, it still runs its full two
    // seconds and succeeds.
    EXPECT_EQ(test::await(std::move(untouched)).status, 200);

    HttpRequest refused;
    // The port is read while the server still listens, since a closed server reports port 0. Once
    // it is closed, connecting there is refused.
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    silent.close();
    EXPECT_EQ(kindOf(http.fetch(refused, quick, nullptr)), K::connect);

    // Through the API client every one of them is the network error.
    HttpOptions apiQuick;
    apiQuick.receiveTimeout = 200ms;
    auto quickClient = makeClient(apiQuick);
    const ApiError e = apiErrorOf(quickClient->get(QStringLiteral("/api/health")));
    EXPECT_EQ(e.status(), 0);
    EXPECT_EQ(e.message(), QStringLiteral("서버에 연결할 수 없습니다"));
    quickClient->close();
}

// With a manual clock a limit of 120 seconds can be tested in about one, and the limit must not
// depend on real time passing.
TEST_F(ApiServerTest, PhaseTimeOutsRunOnTheGivenClock) {
    auto clock = std::make_shared<test::ManualClock>();
    HttpOptions options;
    options.receiveTimeout = 120s;
    options.clock = clock;
    HttpClient http;
    server.injectFault(QStringLiteral("/api/health"), dev::Fault::slow(1s));
    HttpRequest slow;
    slow.url = QUrl(server.baseUrl() + QStringLiteral("api/health"));
    std::optional<HttpTransportError::Kind> failed;
    // The lambda is kept in a named variable because its coroutine goes on using the captures
    // after it is suspended; called on a temporary, it would read them after their end.
    auto watch = [&]() -> QCoro::Task<void> {
        try {
            co_await http.fetch(slow, options, nullptr);
        } catch (const HttpTransportError& e) {
            failed = e.kind();
        }
    };
    auto running = watch();
    test::pump(100ms);  // sent; the server holds its answer back
    // One second short of the limit nothing may fail; the next advance brings the total to 121
    // seconds, past it.
    clock->advance(119s);
    EXPECT_FALSE(failed);
    clock->advance(2s);
    // The expiry is handed to the waiting coroutine through the event loop, so the loop has to run
    // before the result is checked.
    test::pump();
    EXPECT_EQ(failed, HttpTransportError::Kind::receiveTimeout);
    // Runs past the server's delay of one second, so the late answer arrives while the client
    // still exists.
    test::pump(1100ms);  // the late answer meets a closed exchange
}

// Two exchanges share one clock with limits of 30 and 90 seconds, and one of them running out must
// neither end nor delay the other.
TEST_F(ApiServerTest, ExchangesOfDifferentLimitsOnOneClockRunOutEachAtItsOwn) {
    using K = HttpTransportError::Kind;
    auto clock = std::make_shared<test::ManualClock>();
    HttpOptions shorter;
    shorter.receiveTimeout = 30s;
    shorter.clock = clock;
    HttpOptions longer = shorter;
    longer.receiveTimeout = 90s;
    HttpClient http;
    HttpRequest health;
    health.url = QUrl(server.baseUrl() + QStringLiteral("api/health"));

    // An exchange that has ended is not watched any more: time moving on reaches nothing of it.
    EXPECT_EQ(test::await(http.fetch(health, shorter, nullptr)).status, 200);
    // Further than both limits, so a watch left behind by the finished exchange would fire here.
    clock->advance(200s);

    server.injectFault(QStringLiteral("/api/health"), dev::Fault::slow(2s));
    std::optional<K> shortFailed, longFailed;
    // The options are taken by value, so each coroutine holds its own limit, while the results go
    // to the caller's variables by reference.
    auto watch = [&http, &health](HttpOptions options, std::optional<K>& failed) -> QCoro::Task<void> {
        try {
            co_await http.fetch(health, options, nullptr);
        } catch (const HttpTransportError& e) {
            failed = e.kind();
        }
    };
    // The longer one starts first, so the order of expiry cannot simply follow the order of
    // starting.
    auto runningLong = watch(longer, longFailed);
    auto runningShort = watch(shorter, shortFailed);
    test::pump(100ms);  // both sent; the server holds its answers back
    // The advances bring the time since sending to 29, 31, 89 and 91 seconds, which is just before
    // and just after each limit.
    clock->advance(29s);
    EXPECT_FALSE(shortFailed);
    EXPECT_FALSE(longFailed);
    clock->advance(2s);
    test::pump();
    EXPECT_EQ(shortFailed, K::receiveTimeout);
    EXPECT_FALSE(longFailed);
    clock->advance(58s);
    EXPECT_FALSE(longFailed);
    clock->advance(2s);
    test::pump();
    EXPECT_EQ(longFailed, K::receiveTimeout);
    test::pump(2100ms);  // the late answers meet closed exchanges
}

// ---- links from the server -----------------------------------------------------------------

TEST(ResolveServerUrl, Table) {
    // The base has both a path and a query: the path must be kept in front of relative links, and
    // "x=1" must not appear in any result.
    const QUrl base(QStringLiteral("https://corp.example/kesto/?x=1"));
    struct Case {
        const char* text;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"https://cdn.example/a.png", "https://cdn.example/a.png"},
        {"/api/files/1", "https://corp.example/kesto/api/files/1"},
        {"/api/files/1?size=small", "https://corp.example/kesto/api/files/1?size=small"},
        {"api/files/1", "https://corp.example/kesto/api/files/1"},  // not glued onto "kesto"
        {"//evil.example/api/x", "https://corp.example/kesto/api/x"},  // stays on the server
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(resolveServerUrl(base, QString::fromLatin1(c.text)).toString(), QString::fromLatin1(c.want));
    }
    // Without a path in the base, a relative link still needs a slash between host and path.
    EXPECT_EQ(resolveServerUrl(QUrl(QStringLiteral("https://corp.example")), QStringLiteral("files/2")).toString(),
              QStringLiteral("https://corp.example/files/2"));
}
