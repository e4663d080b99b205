/*
 * Runs file downloads against a server object inside the test process and records what the service
 * does on the way. The base SetUp starts the server, seeds the tokens it issues into the in-memory
 * store behind the client, then gives the client and a marking callback to the file service;
 * download() drives that chain and blocks until it ends. The window fixture puts a container and a
 * shown window over the same service. Teardown goes in the reverse order, so that callbacks
 * pointing into the fixture stop before its members are destroyed.
 */
#pragma once

// The dev server in-process, an API client signed in as one of its users, a file service over
// it and a temporary download folder.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/api_client.h"
#include "core/log.h"
#include "core/service_holders.h"
#include "files/downloads.h"
#include "dev_server.h"
#include "file_routes.h"
#include "link/file_service.h"
#include "core/token_store.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"
#include "ui/text_block.h"
#include "ui/toast.h"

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
            // Each call is recorded before the optional throw, so with failMarks set a call adds
            // to marks but not to markOrigins.
            marks.push_back({path, QFileInfo(path).size()});
            if (failMarks) throw std::runtime_error("no user attributes here");
            markOrigins << origin;
        });
        // Only the path is built; neither of its two levels is created here.
        folder = QDir(dir.path()).filePath(QStringLiteral("Downloads/KESTO v2"));
    }
    void TearDown() override {
        service->dispose();
        api->close();
        // The capturing sink holds a pointer to this fixture, so it must be swapped out before the
        // fixture dies. Without the flag, a test that never captured would install the empty
        // oldSink.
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
    // Hidden and system files are listed too, so a leftover temporary file shows up whatever its
    // name or attributes. A folder that does not exist gives an empty list.
    QStringList folderEntries() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QString download(const ChatFile& file, DownloadProgress progress = {}, std::shared_ptr<CancelHandle> cancel = nullptr) {
        const QString f = folder;
        return await(service->downloadAttachment(file, [f] { return f; }, std::move(progress), std::move(cancel)));
    }
    // Call it once per test: a second call would store the capturing sink itself as oldSink.
    void captureLog() {
        oldSink = setLogSink([this](const QString& line) { logLines << line; });
        captured = true;
    }
    // Counts lines, not occurrences: a line holding the text twice counts once.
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

// The same, with a container over that file service and folder, and a window with a toast
// placement scope whose host lays the views under test out in a column.
class FileWindowTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        const QString f = folder;
        std::vector<Override> overrides{fileServiceProvider.overrideWithValue(service),
                                        downloadFolderProvider.overrideWithValue([f] { return f; }),
                                        apiClientProvider.overrideWithValue(api)};
        // The hook is called from SetUp, not from a constructor, so a derived fixture's version is
        // the one that runs.
        for (Override& o : extraOverrides()) overrides.push_back(std::move(o));
        container = std::make_unique<Container>(std::move(overrides));
        host = new QWidget;
        hostLayout = new QVBoxLayout(host);
        window = std::make_unique<ToastPlacementScope>(host);
        window->resize(900, 600);
        window->show();
    }
    void TearDown() override {
        // Dialogs are top-level windows that need not belong to the test window, so they are
        // deleted separately, while the container and service still exist.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) delete w;
        window.reset();
        container.reset();
        FilesTest::TearDown();
    }
    virtual std::vector<Override> extraOverrides() { return {}; }
    // The condition is tested before the first pump and once more at the limit: a limit of 12
    // tests it at 0, 5, 10 and 15 and pumps three times. The count adds up nominal steps, not
    // measured time.
    template <class F>
    bool waitFor(F done, int limitMs = 5000) {
        for (int waited = 0; !done(); waited += 5) {
            if (waited >= limitMs) return false;
            pump(std::chrono::milliseconds(5));
        }
        return true;
    }
    // The text of the snack message shown, if any.
    QString snackText() const {
        // Text blocks of the views under test are also children of the window; only a visible one
        // inside the current snack view counts.
        for (TextBlock* t : window->findChildren<TextBlock*>())
            if (t->isVisible() && window->currentView() && window->currentView()->isAncestorOf(t)) return t->text();
        return {};
    }

    std::unique_ptr<Container> container;
    std::unique_ptr<ToastPlacementScope> window;
    QWidget* host = nullptr;
    QVBoxLayout* hostLayout = nullptr;
};

}  // namespace kesto::test
