// Small GETs over one keep-alive connection to the in-process dev server (which shares the
// event loop, so every figure includes its work too). The three levels show where the time
// goes: Qt's access manager alone, our HTTP transport, and the whole API client (token read,
// URL, time-outs, JSON decoding).
// Under callgrind, where times mean little, KESTO_BENCH_ITERATIONS=n runs each exactly n times:
// the instructions of two counts apart, divided by their difference, are one request's.

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <benchmark/benchmark.h>

#include "core/api_client.h"
#include "dev_server.h"
#include "core/token_store.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"

using namespace kesto;

namespace {

struct Rig {
    dev::DevServer server;
    std::shared_ptr<test::MemorySecureStore> store = std::make_shared<test::MemorySecureStore>();
    std::shared_ptr<TokenStore> tokens = std::make_shared<TokenStore>(store);
    QString accessToken;
    QUrl url;

    Rig() {
        server.start({});
        server.addAuthorizedRoute(QStringLiteral("/api/bench/ping"), QHttpServerRequest::Method::Get,
                                  [](const QHttpServerRequest&, const dev::AccessClaims& c) {
                                      return QHttpServerResponse(QJsonObject{{QStringLiteral("ok"), true},
                                                                             {QStringLiteral("user"), c.userId}});
                                  });
        const auto t = server.issueTokens(QStringLiteral("u001"));
        accessToken = t.accessToken;
        store->entries[TokenStore::kAccessTokenKey] = t.accessToken;
        store->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
        url = QUrl(server.baseUrl() + QStringLiteral("api/bench/ping"));
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

void BM_QtAccessManagerGet(benchmark::State& state) {
    QNetworkAccessManager manager;
    QNetworkRequest request(rig().url);
    request.setRawHeader("Authorization", "Bearer " + rig().accessToken.toLatin1());
    for (auto _ : state) {
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        benchmark::DoNotOptimize(reply->readAll());
        reply->deleteLater();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HttpTransportGet(benchmark::State& state) {
    HttpClient http;
    HttpRequest request;
    request.url = rig().url;
    request.headers.append({"Authorization", "Bearer " + rig().accessToken.toLatin1()});
    for (auto _ : state) benchmark::DoNotOptimize(test::await(http.fetch(request, {}, nullptr)));
    state.SetItemsProcessed(state.iterations());
}

void BM_ApiClientGet(benchmark::State& state) {
    const QUrl base(rig().server.baseUrl());
    auto client = ApiClient::create([base] { return base; }, false, rig().tokens, [] {});
    for (auto _ : state) benchmark::DoNotOptimize(test::await(client->get(QStringLiteral("/api/bench/ping"))));
    client->close();
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    rig();  // the server started before any figure is taken
    const int iterations = qEnvironmentVariableIntValue("KESTO_BENCH_ITERATIONS");
    for (const auto& [name, fn] : {std::pair{"BM_QtAccessManagerGet", &BM_QtAccessManagerGet},
                                   std::pair{"BM_HttpTransportGet", &BM_HttpTransportGet},
                                   std::pair{"BM_ApiClientGet", &BM_ApiClientGet}}) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMicrosecond)->UseRealTime();
        if (iterations > 0) b->Iterations(iterations);
        else b->MinTime(2.0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
