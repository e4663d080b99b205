#pragma once

// The dev server as a process of its own for the file benches (only the client is measured),
// and an API client signed in to it as the first demo user.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QUrl>
#include <memory>

#include "core/api_client.h"
#include "core/token_store.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"

namespace kesto::bench {

// The process's resident set now, in KiB (-1 when unknown).
inline long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the server with the arguments; its base address, empty when it did not start.
inline QString startDevServer(QProcess& server, const QStringList& arguments) {
    server.setProgram(QStringLiteral(KESTO_DEVSERVER_PATH));
    server.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    server.start();
    if (!server.waitForStarted(10000)) return {};
    QString base;
    while (base.isEmpty() && server.waitForReadyRead(10000)) {
        const QString line = QString::fromUtf8(server.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("kesto-devserver: "))) base = line.mid(17);
    }
    return base;
}

struct SignedInClient {
    std::shared_ptr<test::MemorySecureStore> store = std::make_shared<test::MemorySecureStore>();
    std::shared_ptr<ApiClient> api;
    QString userId;
};

// Signs in as employee 1001 and keeps the tokens in memory.
inline SignedInClient signInToDevServer(const QUrl& url) {
    SignedInClient c;
    c.api = ApiClient::create([url] { return url; }, false, std::make_shared<TokenStore>(c.store), {});
    Json login = Json::object();
    login["employeeNo"] = "1001";
    login["password"] = "kesto1234!";
    login["device"] = Json{{"id", "bench-device"}, {"kind", "desktop"}, {"name", "bench"}, {"platform", "linux"}};
    const Json answer = test::await(c.api->post(QStringLiteral("/api/auth/login"), login));
    c.store->entries[TokenStore::kAccessTokenKey] = QString::fromStdString(answer["accessToken"].get<std::string>());
    c.store->entries[TokenStore::kRefreshTokenKey] = QString::fromStdString(answer["refreshToken"].get<std::string>());
    c.userId = QString::fromStdString(answer["user"]["id"].get<std::string>());
    return c;
}

}  // namespace kesto::bench
