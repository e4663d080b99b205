// Chunked uploads against the dev server: the chunk rule, resumes that send only the missing
// chunks, the rows' lifetime on each kind of failure, cancels, the outgoing copies and mail.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <thread>
#include <gtest/gtest.h>

#include "link/message_outbox.h"
#include "chat_routes.h"
#include "core/api_client.h"
#include "core/api_error.h"
#include "core/json.h"
#include "core/token_store.h"
#include "dev_server.h"
#include "file_routes.h"
#include "link/upload_manager.h"
#include "store/rows.h"
#include "store/schema.h"
#include "store/store_fixture.h"
#include "support/memory_secure_store.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;
// Sizes and expected bodies are written as multiples of the uploader's own constant, so they
// follow it if it changes.
constexpr qint64 kChunk = kUploadChunkBytes;

// Gives each test a dev server, an API client for u001, the store's database and one manager.
// Managers made later through makeManager() share the client, the database and the outgoing folder
// but nothing held in memory, so a test can use one as the next session that finds the rows left
// behind.
class Uploads : public OpenStoreTest {
protected:
    void SetUp() override {
        OpenStoreTest::SetUp();
        ASSERT_TRUE(files.isValid());
        ASSERT_TRUE(server.start({}));
        server.chat().createRoom("r1", "group", {"u001", "u002"}, QStringLiteral("개발팀"));
        const dev::IssuedTokens t = server.issueTokens(QStringLiteral("u001"));
        // The tokens go straight into the secure store under the keys TokenStore reads, so
        // requests carry u001's session without a sign-in call.
        keys->entries[TokenStore::kAccessTokenKey] = t.accessToken;
        keys->entries[TokenStore::kRefreshTokenKey] = t.refreshToken;
        const QUrl base(server.baseUrl());
        api = ApiClient::create([base] { return base; }, false, std::make_shared<TokenStore>(keys), {});
        chatApi = std::make_shared<ChatApi>(api);
        // Only the path is set here; makeFile() creates the folder when a test puts a file into
        // it.
        outgoing = QDir(files.path()).filePath(QStringLiteral("outgoing/u001"));
        manager = makeManager();
    }
    // The order matters: managers stop before the outboxes they hand messages to, then the client
    // closes, and the short pump lets ended tasks unwind while the database is still open. Closing
    // the database first would leave them writing to a closed one.
    void TearDown() override {
        for (auto& m : managers) m->dispose();
        for (auto& o : outboxes) o->dispose();
        api->close();
        pump(10ms);
        await(db->close());
        OpenStoreTest::TearDown();
    }
    // Both objects are also kept in the fixture's lists, so TearDown() disposes them even when the
    // test has dropped its own pointer.
    std::shared_ptr<UploadManager> makeManager() {
        auto outbox = std::make_shared<MessageOutbox>(chatApi, db, QStringLiteral("u001"), systemClock());
        outboxes.push_back(outbox);
        auto m = std::make_shared<UploadManager>(chatApi, db, outbox, outgoing);
        managers.push_back(m);
        return m;
    }
    // A file of `size` bytes: a fixed pattern when small, a sparse file (zeros) beyond that.
    QString makeFile(const QString& name, qint64 size, const QString& in = QString()) {
        const QString folder = in.isEmpty() ? files.path() : in;
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The letters run a to z and start over, so byte 26 is 'a' again and a 30-byte file ends
        // in "abcd". A lost or swapped byte therefore shows when contents are compared.
        if (size <= 4096) {
            QByteArray bytes(size, 0);
            for (qint64 i = 0; i < size; ++i) bytes[i] = char('a' + i % 26);
            f.write(bytes);
        } else {
            // Growing the file by resize() gives it its length without writing megabytes of data.
            EXPECT_TRUE(f.resize(size));
        }
        return path;
    }
    // Starts an upload and waits for its task to end.
    UploadProgress upload(const QString& path, std::shared_ptr<UploadManager> m = nullptr) {
        if (!m) m = manager;
        auto stream = m->start(QStringLiteral("r1"), PickedFile{path});
        std::vector<UploadProgress> seen;
        QObject::connect(stream.get(), &UploadProgressStream::progressed, stream.get(),
                         [&seen](const UploadProgress& p) { seen.push_back(p); });
        EXPECT_TRUE(waitFor([&] { return stream->isClosed(); }));
        settle();
        // Values published before start() returned reach no listener; a failed item stays listed.
        if (!seen.empty())
            for (const UploadProgress& p : m->progressList())
                if (p.key == seen.back().key) return p;
        // An upload that failed before the listener was connected was heard by nobody; its item,
        // the last one listed, is returned instead.
        if (seen.empty() && !m->progressList().empty()) return m->progressList().back();
        // A finished upload has left the list, so its last published value is the answer. If
        // nothing was heard or listed, the caller gets a default value.
        return seen.empty() ? UploadProgress{} : seen.back();
    }
    // Runs what the app does after reconnecting, on the given manager or on the fixture's own.
    void resume(std::shared_ptr<UploadManager> m = nullptr) {
        await((m ? m : manager)->resumePending());
        settle();
    }
    // Pumps the event loop until done() holds. The limit counts pumps and not clock time: 8000 ms
    // are 1600 rounds of 5 ms, and a slow done() stretches the wait.
    template <class F>
    bool waitFor(F done, int limitMs = 8000) {
        for (int waited = 0; waited < limitMs; waited += 5) {
            if (done()) return true;
            pump(5ms);
        }
        // One more look, since the last pump may have been the one that made it true.
        return done();
    }
    std::vector<UploadRow> rows() {
        return await(db->read([](SqlConnection& c) { return readRows<UploadRow>(c.select(QStringLiteral("SELECT * FROM uploads"))); }));
    }
    // Writes an upload row past the manager, as if an earlier run had left it. Only the path's
    // text is used for the name and the type, so the file may be shortened or gone; size and total
    // are what that run would have recorded.
    void insertRow(const QString& fileId, const QString& key, const QString& path, qint64 size, qint64 total) {
        onWorker(*db, [&](SqlConnection& c) {
            return c.insert(schema::uploads(), companionColumns(UploadsCompanion::insert(fileId, "r1", key, path, QFileInfo(path).fileName(),
                                                                                         size, mimeTypeForName(path), total, at(1))));
        });
    }
    // The bodies of the chunk PUTs the server saw, by path.
    std::vector<std::pair<QString, qint64>> chunkPuts() const {
        std::vector<std::pair<QString, qint64>> out;
        // Covers the requests since the last clearRequests(), and a chunk that was sent twice is
        // listed twice, so the lists also show needless repeats.
        for (const auto& r : server.requests())
            if (r.method == "PUT" && r.path.contains(QStringLiteral("/chunks/"))) out.push_back({r.path, r.body.size()});
        return out;
    }
    // Messages of the room on the server that carry a file.
    std::vector<dev::DevMessage> fileMessages() {
        std::vector<dev::DevMessage> out;
        for (const auto& m : server.chat().room("r1")->messages)
            if (m.fileId) out.push_back(m);
        return out;
    }
    // Turns the state into text so that a failed comparison prints a readable word; whatever is
    // neither done nor failed counts as running.
    static QString kindOf(const UploadProgress& p) {
        return p.state == UploadOutcome::done ? "done" : p.state == UploadOutcome::failed ? "failed" : "running";
    }

    QTemporaryDir files;
    dev::DevServer server;
    std::shared_ptr<MemorySecureStore> keys = std::make_shared<MemorySecureStore>();
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<ChatApi> chatApi;
    QString outgoing;
    std::shared_ptr<UploadManager> manager;
    std::vector<std::shared_ptr<UploadManager>> managers;
    std::vector<std::shared_ptr<MessageOutbox>> outboxes;
};

// Only the text after the last dot counts: "k.png.exe" and "i.tar.gz" are not known by their inner
// extensions. A bare "jpg" has no dot and "l." has nothing after it, so both fall back to
// application/octet-stream.
TEST(UploadRules, MimeTypesByTheLastExtensionInAnyCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.jpg", "image/jpeg"}, {"A.JPEG", "image/jpeg"}, {"b.png", "image/png"},     {"c.GIF", "image/gif"},
        {"d.webp", "image/webp"}, {"e.bmp", "image/bmp"},  {"f.pdf", "application/pdf"}, {"g.txt", "text/plain"},
        {"h.zip", "application/zip"}, {"i.tar.gz", "application/octet-stream"}, {"jpg", "application/octet-stream"},
        {"k.png.exe", "application/octet-stream"}, {"", "application/octet-stream"}, {"l.", "application/octet-stream"},
    };
    for (const auto& [name, mime] : cases) EXPECT_EQ(mimeTypeForName(name), QString::fromLatin1(mime)) << name;
}

// The bodies are compared as bytes, so the order of the keys matters too. A room upload has roomId
// and no purpose; a mail upload has purpose and no roomId. A size of 0 is still written.
TEST(UploadRules, TheCreateBodyHasItsKeysInOrderAndOnlyTheGivenOnes) {
    EXPECT_EQ(json::dump(UploadApi::createBody("text/plain", "a.txt", 3, QStringLiteral("r1"), false)),
              QByteArray(R"({"roomId":"r1","name":"a.txt","size":3,"mime":"text/plain"})"));
    EXPECT_EQ(json::dump(UploadApi::createBody("image/png", "b.png", 0, std::nullopt, true)),
              QByteArray(R"({"purpose":"mail","name":"b.png","size":0,"mime":"image/png"})"));
    // The server's chunk size is read but never used; a missing list of chunks is none.
    EXPECT_EQ(UploadApi::initFromJson(json::parse(R"({"fileId":"x","chunkSize":1,"totalChunks":2.0})")).totalChunks, 2);
    // Although its value is not used, chunkSize has to be there: a reply without it is refused as
    // malformed.
    EXPECT_THROW(UploadApi::initFromJson(json::parse(R"({"fileId":"x","totalChunks":2})")), FormatError);
    EXPECT_TRUE(UploadApi::statusFromJson(json::parse(R"({"receivedChunks":null,"totalChunks":2})")).receivedChunks.empty());
    EXPECT_EQ(UploadApi::statusFromJson(json::parse(R"({"receivedChunks":[0,2],"totalChunks":3})")).receivedChunks,
              (std::vector<std::int64_t>{0, 2}));
    // An id is one path segment whatever it holds.
    EXPECT_EQ(UploadApi::filePath("../rooms"), QStringLiteral("/api/files/..%2Frooms"));
}

// Fractions are cut toward zero, so 2.9 reads as 2 and -0.5 as 0. The largest 64-bit value,
// 9223372036854775807, is accepted and the next integer is not; 9.3e18 lies beyond it too. One
// element of the wrong type, such as the string "1", fails the whole list.
TEST(UploadRules, AStatusChunkBeyondSixtyFourBitsIsAFormatError) {
    struct Case {
        const char* received;
        std::optional<std::vector<std::int64_t>> read;  // none: a FormatError
    };
    const Case cases[] = {
        {"[0,2]", std::vector<std::int64_t>{0, 2}},
        {"[1.0,2.9,-0.5]", std::vector<std::int64_t>{1, 2, 0}},
        {"[9223372036854775807]", std::vector<std::int64_t>{INT64_MAX}},
        {"[1e300]", std::nullopt},
        {"[-1e300]", std::nullopt},
        {"[9223372036854775808]", std::nullopt},
        {"[18446744073709551615]", std::nullopt},
        {"[9.3e18]", std::nullopt},
        {"[0,\"1\"]", std::nullopt},
    };
    for (const Case& c : cases) {
        const Json reply = json::parse(QByteArray(R"({"totalChunks":3,"receivedChunks":)") + c.received + "}");
        if (c.read) EXPECT_EQ(UploadApi::statusFromJson(reply).receivedChunks, *c.read) << c.received;
        else EXPECT_THROW(UploadApi::statusFromJson(reply), FormatError) << c.received;
    }
}

// The server's count decides how many chunks are sent, while the cut is made every 8 MiB: each
// body is what remains, up to kChunk. A file of kChunk + 5 bytes goes as 8388608 and 5. If the
// server counts two chunks for exactly 8 MiB, the second one is sent with an empty body, and an
// empty file is completed without any chunk.
TEST_F(Uploads, ChunksAreEightMebibytesWhateverTheServerCounts) {
    struct Case {
        const char* name;
        qint64 size;
        bool oneMore;  // the server counts one chunk more than the size needs
        std::vector<qint64> bodies;
    };
    const Case cases[] = {
        {"exactly one chunk", kChunk, false, {kChunk}},
        {"one chunk, the server counts two", kChunk, true, {kChunk, 0}},
        {"a little over", kChunk + 5, false, {kChunk, 5}},
        {"empty file", 0, false, {}},
        {"small text", 30, false, {30}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Set on every pass, so the extra chunk of the second case does not carry over into the
        // next.
        server.files().countOneChunkMore(c.oneMore);
        server.clearRequests();
        const QString path = makeFile(QString::number(n++) + ".txt", c.size);
        // The room keeps the messages of the earlier cases, so each case checks for growth by one
        // and not for a total.
        const std::size_t before = fileMessages().size();
        const UploadProgress last = upload(path);
        EXPECT_EQ(kindOf(last), QStringLiteral("done")) << c.name;
        std::vector<qint64> bodies;
        for (const auto& [p, size] : chunkPuts()) bodies.push_back(size);
        EXPECT_EQ(bodies, c.bodies) << c.name;
        ASSERT_EQ(fileMessages().size(), before + 1) << c.name;
        const dev::DevMessage m = fileMessages().back();  // a copy: the list is a temporary
        EXPECT_EQ(m.kind, QStringLiteral("file")) << c.name;
        EXPECT_EQ(m.clientId, last.key) << c.name;  // the upload's key is the message's client id
        const dev::DevFile* stored = server.files().file(*m.fileId);
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(stored->size, c.size) << c.name;
        // Only this case compares contents; the big files are all zeros, and for them the size is
        // enough.
        if (c.size == 30) {
            EXPECT_EQ(stored->content, fileBytes(path)) << c.name;
        }
        EXPECT_TRUE(rows().empty()) << c.name;
        EXPECT_TRUE(manager->progressList().empty()) << c.name;
        EXPECT_TRUE(QFile::exists(path)) << c.name;  // the user's own file is never touched
    }
    EXPECT_EQ(manager->runningCount(), 0u);
}

TEST_F(Uploads, APictureBecomesAnImageMessageWithAThumbnail) {
    // Needs a picture that can really be decoded, which makeFile()'s letters are not, because a
    // thumbnail has to come out of it.
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = QDir(files.path()).filePath("사진.png");
    ASSERT_TRUE(image.save(path));
    EXPECT_EQ(kindOf(upload(path)), QStringLiteral("done"));
    ASSERT_EQ(fileMessages().size(), 1u);
    EXPECT_EQ(fileMessages()[0].kind, QStringLiteral("image"));
    const dev::DevFile* stored = server.files().file(*fileMessages()[0].fileId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("사진.png"));
    EXPECT_EQ(stored->mime, QStringLiteral("image/png"));
    EXPECT_TRUE(stored->hasThumbnail());
}

// A failure that a later try may get past (a cut connection, a 5xx, a 401) keeps the row; a
// refusal such as 413 deletes it. Each file makes three chunks of 8 MiB, 8 MiB and 100 bytes, and
// chunk 1 is the one that fails. So sent stands at 1, and a resume owes chunks 1 and 2 but not
// chunk 0.
TEST_F(Uploads, FailuresKeepOrGiveUpTheRowByTheirKind) {
    struct Case {
        const char* name;
        dev::Fault fault;  // on the second chunk
        QString message;
        bool rowKept;
    };
    // A message in the server's reply is shown to the user as it is; the 503 carries none, so the
    // general server error text takes its place.
    const Case cases[] = {
        // The network layer sends a request once more after a dropped connection: cut both.
        {"connection cut mid-chunk", dev::Fault::cutConnection(2), ApiError::networkMessage(), true},
        {"refused once with 503", dev::Fault{.status = 503, .times = 1}, QStringLiteral("서버 오류가 발생했습니다"), true},
        // The lowest server error still keeps the row for the next resume.
        {"500", dev::Fault{.status = 500, .body = R"({"error":"internal","message":"잠시 후 다시 시도해 주세요"})", .times = 1},
         QStringLiteral("잠시 후 다시 시도해 주세요"), true},
        // Refused again after the one token refresh: the row waits for a session that signs in again.
        {"401 after the refresh", dev::Fault{.status = 401, .body = R"({"error":"invalid_token","message":"다시 로그인해 주세요"})", .times = 2},
         QStringLiteral("다시 로그인해 주세요"), true},
        {"413", dev::Fault{.status = 413, .body = R"({"error":"too_large","message":"파일이 너무 큽니다"})", .times = 1},
         QStringLiteral("파일이 너무 큽니다"), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        server.clearRequests();
        // The dev server numbers its uploads and each pass creates exactly one, so the id is known
        // before the upload exists and the fault can be placed on its path in advance.
        const QString id = QStringLiteral("up-") + QString::number(n + 1);
        const dev::Fault& fault = c.fault;
        server.injectFault("/api/files/" + id + "/chunks/1", fault);
        // The counter moves on only here, after the id was built from it: the first pass pairs
        // 0.bin with up-1.
        const QString path = makeFile(QString::number(n++) + ".bin", 2 * kChunk + 100);
        const std::size_t before = fileMessages().size();
        const UploadProgress last = upload(path);
        EXPECT_EQ(kindOf(last), QStringLiteral("failed")) << c.name;
        EXPECT_EQ(last.message, c.message) << c.name;
        EXPECT_EQ(last.sent, 1) << c.name;
        EXPECT_EQ(last.fileId, id) << c.name;
        ASSERT_EQ(manager->progressList().size(), 1u) << c.name;  // failed items stay until closed
        EXPECT_EQ(rows().size(), c.rowKept ? 1u : 0u) << c.name;

        // After reconnection: only the missing chunks go, and one message is posted.
        server.clearRequests();
        // By now the fault is used up, its count covering every try of the first run, so the
        // resume meets a server that answers normally.
        resume();
        if (c.rowKept) {
            std::vector<QString> paths;
            for (const auto& [p, size] : chunkPuts()) paths.push_back(p);
            // Chunk 0 is absent: the server already holds it, and sending it again would waste 8
            // MiB.
            EXPECT_EQ(paths, (std::vector<QString>{"/api/files/" + id + "/chunks/1", "/api/files/" + id + "/chunks/2"})) << c.name;
            EXPECT_EQ(fileMessages().size(), before + 1) << c.name;
            EXPECT_TRUE(manager->progressList().empty()) << c.name;
        } else {
            EXPECT_TRUE(chunkPuts().empty()) << c.name;
            EXPECT_EQ(fileMessages().size(), before) << c.name;
            // With the row gone a resume cannot clear this item; closing it is what takes it off
            // the list, and the next pass expects to find just its own.
            manager->cancel(last.key);  // "닫기"
            EXPECT_TRUE(manager->progressList().empty()) << c.name;
        }
        EXPECT_TRUE(rows().empty()) << c.name;
    }
}

// A resume notices a changed source before any chunk goes out. A row that says 40 bytes, over a
// file that now has 25 or is gone, ends as failed, and the row is deleted because no later resume
// could finish it.
TEST_F(Uploads, AShortenedOrVanishedSourceFailsAndLosesItsRow) {
    struct Case {
        const char* name;
        bool remove;
        QString message;
    };
    const Case cases[] = {{"shortened", false, QStringLiteral("파일을 읽을 수 없습니다")},
                          {"deleted", true, QStringLiteral("파일을 찾을 수 없습니다")}};
    int n = 0;
    for (const Case& c : cases) {
        const QString path = makeFile(QString::number(n++) + ".txt", 40);
        // The upload is created through the API and not through the manager, so the server knows
        // the id but has no chunk yet, and the file can be changed before anything reads it.
        const UploadInit init = await(UploadApi(api).createUpload("text/plain", QFileInfo(path).fileName(), 40, QStringLiteral("r1")));
        QFile f(path);
        if (c.remove) ASSERT_TRUE(f.remove());
        else ASSERT_TRUE(f.resize(25));  // after the upload began
        insertRow(init.fileId, QStringLiteral("key-") + c.name, path, 40, init.totalChunks);
        server.clearRequests();
        resume();
        ASSERT_EQ(manager->progressList().size(), 1u) << c.name;
        EXPECT_EQ(kindOf(manager->progressList()[0]), QStringLiteral("failed")) << c.name;
        EXPECT_EQ(manager->progressList()[0].message, c.message) << c.name;
        EXPECT_TRUE(rows().empty()) << c.name;
        EXPECT_TRUE(chunkPuts().empty()) << c.name;
        // Clears the failed item, since the next pass expects exactly one in the list.
        manager->cancel(manager->progressList()[0].key);
    }
    // A picked file that is not there fails at once, before the server hears of it.
    server.clearRequests();
    const UploadProgress gone = upload(QDir(files.path()).filePath("없음.txt"));
    EXPECT_EQ(gone.message, QStringLiteral("파일을 찾을 수 없습니다"));
    // A count of 0 means that not even the create request was sent.
    EXPECT_EQ(server.requestCount("/api/files"), 0);
}

// Covers a run that ended after the server had completed the file but before its message was
// posted. The resume has to post that message without sending the 12 bytes again, and doing it
// twice must not post it twice.
TEST_F(Uploads, AnUploadTheServerHasWholeIsHandedOverOnceWithoutChunks) {
    const QString path = makeFile("done.txt", 12);
    UploadApi calls(api);
    const UploadInit init = await(calls.createUpload("text/plain", "done.txt", 12, QStringLiteral("r1")));
    await(calls.putChunk(init.fileId, 0, fileBytes(path)));
    await(calls.completeUpload(init.fileId));
    // The key matters more than the id here: it becomes the message's client id, by which a repeat
    // is recognised.
    insertRow(init.fileId, QStringLiteral("key-done"), path, 12, init.totalChunks);
    server.clearRequests();
    resume();
    EXPECT_TRUE(chunkPuts().empty());
    EXPECT_EQ(server.requestCount("/api/files/" + init.fileId + "/complete"), 1);  // answered "already_complete"
    ASSERT_EQ(fileMessages().size(), 1u);
    EXPECT_EQ(fileMessages()[0].clientId, QStringLiteral("key-done"));
    EXPECT_TRUE(rows().empty());
    // A second hand-over of the same key (an outbox that failed after posting) writes no second message.
    insertRow(init.fileId, QStringLiteral("key-done"), path, 12, init.totalChunks);
    resume();
    EXPECT_EQ(fileMessages().size(), 1u);
    // The local store is checked as well as the server: the second hand-over must not add another
    // row for the same client id.
    const int stored = await(db->read([](SqlConnection& c) {
        return int(c.select(QStringLiteral("SELECT * FROM messages WHERE client_id = 'key-done'")).size());
    }));
    EXPECT_EQ(stored, 1);
}

// Cancelling marks the upload, and the running task acts on the mark at its next check. The create
// request still reaches the server once, but its answer leads to no row, no chunk and no message.
TEST_F(Uploads, CancelWhileCreatingWritesNoRowAndDropsTheItem) {
    server.injectFault("/api/files", dev::Fault::slow(300ms));
    const QString path = makeFile("a.txt", 10);
    auto stream = manager->start(QStringLiteral("r1"), PickedFile{path});
    // The item is listed as soon as start() returns, long before the server's 300 ms are over, so
    // it can already be cancelled by its key.
    ASSERT_EQ(manager->progressList().size(), 1u);
    const QString key = manager->progressList()[0].key;
    EXPECT_TRUE(manager->hasTask(key));
    manager->cancel(key);
    EXPECT_EQ(manager->progressList().size(), 1u);  // the task removes it at its next check
    ASSERT_TRUE(waitFor([&] { return stream->isClosed(); }));
    settle();
    EXPECT_EQ(server.requestCount("/api/files"), 1);
    EXPECT_TRUE(manager->progressList().empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(chunkPuts().empty());
    EXPECT_TRUE(fileMessages().empty());
}

TEST_F(Uploads, CancelWhileTheRowIsWrittenLeavesNoRowToResume) {
    // The server answers late and the database is busy meanwhile, so the row's write is still
    // queued when the cancel comes: the item has no file id yet to delete the row by.
    server.injectFault("/api/files", dev::Fault::slow(100ms));
    const QString path = makeFile("e.txt", 10);
    auto stream = manager->start(QStringLiteral("r1"), PickedFile{path});
    const QString key = manager->progressList().at(0).key;
    // Blocks the database for 500 ms. The create answer comes after about 100 ms and the cancel
    // after about 300, so the row's write is waiting behind this one when the cancel arrives.
    auto busy = [](SqlConnection&) {
        std::this_thread::sleep_for(500ms);
        return 0;
    };
    TaskScope scope;
    // The database and the function are passed as arguments because a coroutine keeps its
    // parameters in its own frame. Captures would live in this temporary lambda and be gone by the
    // time the task goes on.
    scope.start([](std::shared_ptr<ChatDatabase> d, std::function<int(SqlConnection&)> f) -> QCoro::Task<void> {
        co_await d->write(std::move(f));
    }(db, busy), QStringLiteral("busy"));
    pump(300ms);
    ASSERT_EQ(server.requestCount("/api/files"), 1);
    // Shows that the test hit the right moment: the server has answered, yet the item does not
    // have its file id.
    EXPECT_FALSE(manager->progressList().at(0).fileId);
    manager->cancel(key);
    ASSERT_TRUE(waitFor([&] { return stream->isClosed(); }));
    settle();
    EXPECT_TRUE(manager->progressList().empty());
    EXPECT_TRUE(rows().empty());
    server.clearRequests();
    // A fresh manager knows only what the database holds, so this proves that no row was left, and
    // not merely that the first manager forgot it.
    resume(makeManager());
    EXPECT_TRUE(chunkPuts().empty());
    EXPECT_TRUE(fileMessages().empty());
}

// A chunk in flight is not broken off. The row goes right away, the item stays until the chunk is
// answered, and the other two of the three chunks are never sent.
TEST_F(Uploads, CancelDuringAChunkEndsAfterThatChunkAndNeverResumes) {
    // The first chunk's answer comes late, so the cancel lands while it is in flight.
    server.injectFault("/api/files/up-1/chunks/0", dev::Fault{.status = 200, .body = "{}", .delay = 300ms, .times = 1});
    const QString path = makeFile("b.bin", 3 * kChunk);
    auto stream = manager->start(QStringLiteral("r1"), PickedFile{path});
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/api/files/up-1/chunks/0") == 1; }));
    // The row must exist before the cancel, or finding none afterwards would prove nothing.
    ASSERT_EQ(rows().size(), 1u);
    manager->cancel(QStringLiteral("up-1"));  // by file id
    settle();
    EXPECT_TRUE(rows().empty());  // at once
    // Still listed, because the answer to chunk 0 is held back for 300 ms and the task is waiting
    // for it.
    EXPECT_EQ(manager->progressList().size(), 1u);
    ASSERT_TRUE(waitFor([&] { return stream->isClosed(); }));
    EXPECT_TRUE(manager->progressList().empty());
    EXPECT_EQ(chunkPuts().size(), 1u);
    resume(makeManager());
    // The requests were not cleared in between, so a count that stays at 1 means that the new
    // manager sent nothing.
    EXPECT_EQ(chunkPuts().size(), 1u);
    EXPECT_TRUE(fileMessages().empty());
}

// A 503 keeps the row for a resume, so closing the failed item has to delete it too; otherwise the
// upload would come back at the next start.
TEST_F(Uploads, CancellingAFailedUploadDeletesItsRowForGood) {
    server.injectFault("/api/files/up-1/chunks/0", dev::Fault::serverError(503));
    const QString path = makeFile("c.txt", 10);
    const UploadProgress failed = upload(path);
    ASSERT_EQ(kindOf(failed), QStringLiteral("failed"));
    ASSERT_EQ(rows().size(), 1u);
    manager->cancel(failed.key);
    EXPECT_TRUE(manager->progressList().empty());
    // The item leaves the list within cancel() itself, but the row is deleted by a database write
    // that needs time to finish.
    settle();
    EXPECT_TRUE(rows().empty());
    // With the fault gone, a row that was still there would now upload without trouble and show
    // itself in the checks below.
    server.clearFaults();
    server.clearRequests();
    auto later = makeManager();
    resume(later);
    EXPECT_TRUE(later->progressList().empty());
    // No status request means that the resume found nothing to ask about.
    EXPECT_EQ(server.requestCount("/api/files/up-1/status"), 0);
}

TEST_F(Uploads, AStoppedManagerPublishesAndDeletesNothing) {
    // A 413 would normally mark the item as failed and delete the row. Its answer is held for 200
    // ms so that the manager can be disposed first.
    server.injectFault("/api/files/up-1/chunks/0", dev::Fault{.status = 413, .body = R"({"error":"too_large","message":"큼"})",
                                                              .delay = 200ms, .times = 1});
    const QString path = makeFile("d.txt", 10);
    auto stream = manager->start(QStringLiteral("r1"), PickedFile{path});
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/api/files/up-1/chunks/0") == 1; }));
    std::vector<UploadProgress> before = manager->progressList();
    manager->dispose();
    EXPECT_TRUE(stream->isClosed());
    // Waits well past the 200 ms, so the refusal has arrived before anything is checked.
    pump(400ms);
    settle();
    EXPECT_EQ(manager->progressList(), before);
    // The row stays for a later manager to resume.
    EXPECT_EQ(rows().size(), 1u);  // a refusal heard after the stop deletes nothing
    EXPECT_EQ(manager->runningCount(), 0u);
}

// A resume also clears the outgoing folder. A copy there survives if a row names it or if its path
// is protected: row.jpg and held.jpg stay, stale.jpg has neither and goes. mine.txt lies outside
// the folder and is left alone.
TEST_F(Uploads, OutgoingCopiesGoWhenNothingNeedsThemAndOtherFilesNeverDo) {
    const QString stale = makeFile("stale.jpg", 10, outgoing);
    const QString held = makeFile("held.jpg", 10, outgoing);
    const QString rowOne = makeFile("row.jpg", 10, outgoing);
    const QString mine = makeFile("mine.txt", 10);
    insertRow("f-row", "k-row", rowOne, 10, 1);
    manager->protectPath(held);
    // The failing status request keeps the row alive through the resume; if the upload ended
    // there, row.jpg would have lost what holds it.
    server.injectFault("/api/files/f-row/status", dev::Fault::serverError(503));
    resume();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_TRUE(QFile::exists(rowOne));
    EXPECT_TRUE(QFile::exists(mine));
    // The protection is lifted first, so that the finished upload below is free to remove the
    // copy.
    manager->unprotectPath(held);

    // A copy uploaded from the folder goes with its upload; the user's own file stays.
    EXPECT_EQ(kindOf(upload(held)), QStringLiteral("done"));
    EXPECT_FALSE(QFile::exists(held));
    EXPECT_EQ(kindOf(upload(mine)), QStringLiteral("done"));
    EXPECT_TRUE(QFile::exists(mine));

    // "Inside" is judged on canonical paths: a way round through "..", or a link elsewhere.
    EXPECT_TRUE(manager->isInOutgoingFolder(outgoing + "/../u001/x.jpg"));
    EXPECT_FALSE(manager->isInOutgoingFolder(outgoing + "/../other/x.jpg"));
    // The folder does not count as inside itself.
    EXPECT_FALSE(manager->isInOutgoingFolder(outgoing));
    const QString link = QDir(outgoing).filePath("link.txt");
    ASSERT_TRUE(QFile::link(mine, link));
    // The link sits in the folder but leads to mine.txt outside it, and the place it leads to is
    // what counts.
    EXPECT_FALSE(manager->isInOutgoingFolder(link));
    server.clearFaults();
}

// A mail attachment is sent by the caller's own await and is never resumed, so it leaves no row
// and no item, and the server is not asked for a status. Its file of two chunks and one byte makes
// three steps, reported after each chunk as done and total.
TEST_F(Uploads, MailAttachmentsGoUpWithoutRowOrItem) {
    const QString path = makeFile("보고서.pdf", 2 * kChunk + 1);
    std::vector<std::pair<int, int>> steps;
    const ChatFile file = await(manager->uploadMailAttachment(PickedFile{path}, {}, [&](int s, int t) { steps.push_back({s, t}); }));
    EXPECT_EQ(file.name, QStringLiteral("보고서.pdf"));
    EXPECT_EQ(file.mime, QStringLiteral("application/pdf"));
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    const dev::DevUpload* u = server.files().upload(file.id);
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->forMail);
    EXPECT_FALSE(u->roomId);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(manager->progressList().empty());
    EXPECT_EQ(server.requestCount("/api/files/" + file.id + "/status"), 0);

    int asked = 0;
    // The first question gets false and chunk 0 goes out; the second gets true and the upload ends
    // by throwing UploadCancelled. The empty progress callback is allowed.
    EXPECT_THROW(await(manager->uploadMailAttachment(PickedFile{path}, [&] { return ++asked > 1; }, {})), UploadCancelled);
    EXPECT_EQ(asked, 2);  // before chunk 0 and before chunk 1
}

}  // namespace
}  // namespace kesto::test
