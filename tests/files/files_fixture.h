#pragma once

// The dev server in-process, an API client signed in as one of its users, a file service over
// it and a temporary download folder.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/api_client.h"
#include "core/log.h"
#include "dev_server.h"
#include "file_routes.h"
#include "files/file_service.h"
#include "core/token_store.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"

namespace kesto::test {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.start({}));
        const dev::IssuedTokens t = server.issueTokens(QStringLiteral("u001"));
        store->entries[TokenStore::kAccessTokenKey] = t.accessToken;
        store->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
        const QUrl base(server.baseUrl());
        api = ApiClient::create([base] { return base; }, false, std::make_shared<TokenStore>(store), {});
        service = FileService::create(api, [base] { return base; }, [this](const QString& path, const QString& origin) {
            marks.push_back({path, QFileInfo(path).size()});
            if (failMarks) throw std::runtime_error("no user attributes here");
            markOrigins << origin;
        });
        folder = QDir(dir.path()).filePath(QStringLiteral("Downloads/KESTO v2"));
    }
    void TearDown() override {
        service->dispose();
        api->close();
        if (captured) setLogSink(oldSink);
        pump(std::chrono::milliseconds(10));
    }

    dev::DevFile& addFile(const QString& id, const QString& name, qint64 size) {
        dev::DevFile f;
        f.id = id;
        f.name = name;
        f.size = size;
        return server.files().add(f);
    }
    ChatFile chatFile(const dev::DevFile& f) const {
        ChatFile c;
        c.id = f.id;
        c.name = f.name;
        c.size = f.size;
        return c;
    }
    QStringList folderEntries() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QString download(const ChatFile& file, DownloadProgress progress = {}, std::shared_ptr<CancelHandle> cancel = nullptr) {
        const QString f = folder;
        return await(service->downloadAttachment(file, [f] { return f; }, std::move(progress), std::move(cancel)));
    }
    void captureLog() {
        oldSink = setLogSink([this](const QString& line) { logLines << line; });
        captured = true;
    }
    int logCount(const QString& text) const {
        return int(std::count_if(logLines.begin(), logLines.end(), [&](const QString& l) { return l.contains(text); }));
    }

    QTemporaryDir dir;
    dev::DevServer server;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<FileService> service;
    QString folder;
    bool failMarks = false;
    std::vector<std::pair<QString, qint64>> marks;  // path and its size when marked
    QStringList markOrigins;
    QStringList logLines;
    LogSink oldSink;
    bool captured = false;
};

}  // namespace kesto::test
