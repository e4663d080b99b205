// The chat session: built at sign-in in order, taken down in order at sign-out or user
// change, abandoned cleanly when the user changes meanwhile, and a failure for a database that
// cannot open.

#include <QFile>

#include "link/message_outbox.h"
#include "session_fixture.h"
#include "store/sqlite_error.h"
#include "link/sync_engine.h"

namespace kesto::test {
namespace {

using namespace std::chrono_literals;

TEST(OutgoingFolder, EveryUserIdGetsAFolderOfItsOwn) {
    const QStringList ids = {"kim.s", "kim_s", "Kim.s", "kim-s", "kim s", "김민준", "kim_2Es", "", "_"};
    std::set<QString> names;
    for (const QString& id : ids) {
        const QString folder = outgoingFolderFor("/base", id);
        EXPECT_TRUE(folder.startsWith("/base/outgoing/")) << folder.toStdString();
        const QString name = folder.mid(QStringLiteral("/base/outgoing/").size());
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(name.contains('/') || name.contains('.'));
        names.insert(name.toLower());  // distinct even where case does not count
    }
    EXPECT_EQ(names.size(), std::size_t(ids.size()));
    EXPECT_EQ(outgoingFolderFor("/base", "u001"), QStringLiteral("/base/outgoing/u001"));
    EXPECT_EQ(outgoingFolderFor("/base", "kim.s"), QStringLiteral("/base/outgoing/kim_2Es"));
}

TEST_F(SessionTest, SignInBuildsTheSessionAndTheLinkComesOnline) {
    server.chat().createRoom("r1", "group", {"u001", "u002"}, QStringLiteral("개발팀"));
    server.chat().post("u002", "r1", "seed-1", "text", QStringLiteral("안녕하세요"));
    seedTokens("u001");
    makeContainer();
    EXPECT_EQ(session(), nullptr);
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    const auto s = session();
    EXPECT_EQ(s->account.id, QStringLiteral("u001"));
    EXPECT_EQ(s->uploads->folder(), outgoingFolderFor(dir_.path() + "/KESTO v2", "u001"));
    EXPECT_EQ(s->database->path(), dbPath("u001"));
    EXPECT_EQ(server.chat().hub().connectionCount("u001"), 1);
    EXPECT_NE(s->chatApi->clientPtr(), container->read(apiClientProvider));  // a client of its own
    ASSERT_TRUE(waitFor([&] { return test::await(s->database->lastMessageSeq("r1")) == 1; }));
    EXPECT_EQ(container->read(realtimeStatusProvider), RealtimeLinkState::online);

    // The same user again (a changed profile): the running session stays.
    signIn("u001", false, QStringLiteral("김민준 팀장"));
    test::pump(20ms);
    EXPECT_EQ(session(), s);
}

// A new holder starts its first session at once; paused, that session comes without its link.
TEST_F(SessionTest, APausedRealtimeLinkIsNotStartedWithTheSession) {
    seedTokens("u001");
    makeContainer();
    ChatSessionNotifier& notifier = container->read(chatSessionProvider.notifier());
    EXPECT_FALSE(notifier.realtimePaused());
    EXPECT_TRUE(notifier.idle());
    notifier.setRealtimePaused(true);
    signIn("u001");
    ASSERT_TRUE(waitFor([&] { return session() != nullptr; }));
    test::pump(50ms);
    EXPECT_FALSE(session()->realtime->running());
    EXPECT_EQ(server.chat().hub().connectionCount("u001"), 0);
}

TEST_F(SessionTest, SignOutTakesTheSessionDownInOrder) {
    seedTokens("u001");
    server.chat().createRoom("r1", "group", {"u001", "u002"});
    struct Seen {
        bool apiClosed = false, linkStopped = false, databaseOpen = false, outboxStopped = true, syncDisposed = true;
        bool stopped = false;
    };
    auto seen = std::make_shared<Seen>();
    std::weak_ptr<ChatSession> current;
    // An upload still being created when the session goes: its stream closes when the uploads stop.
    server.injectFault("/api/files", dev::Fault::slow(3s));
    const QString source = dir_.path() + "/a.txt";
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    // A catch-up that is still waiting for the server when the session goes.
    server.injectFault("/api/rooms", dev::Fault::slow(3s));
    captureLog();
    makeContainer();
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    auto s = session();
    current = s;
    auto progress = s->uploads->start(QStringLiteral("r1"), PickedFile{source});
    // What the others look like at the moment the uploads are stopped.
    QObject::connect(progress.get(), &UploadProgressStream::closed, progress.get(), [seen, &current] {
        if (auto s = current.lock()) {
            seen->apiClosed = s->chatApi->client().isClosed();
            seen->linkStopped = !s->realtime->running() && s->realtime->status() == RealtimeLinkState::offline;
            seen->databaseOpen = !s->database->isClosed();
            seen->outboxStopped = s->outbox->disposed();
            seen->syncDisposed = s->syncEngine->disposed();
        }
        seen->stopped = true;
    });
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/api/rooms") == 1 && server.requestCount("/api/files") == 1; }));

    const auto started = std::chrono::steady_clock::now();
    signOut();
    EXPECT_EQ(session(), nullptr);  // at once
    ASSERT_TRUE(waitFor([&] { return s->disposed(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);  // the slow request did not hold it up
    EXPECT_TRUE(seen->stopped);
    EXPECT_TRUE(seen->apiClosed);
    EXPECT_TRUE(seen->linkStopped);
    EXPECT_TRUE(seen->databaseOpen);
    EXPECT_FALSE(seen->outboxStopped);
    EXPECT_FALSE(seen->syncDisposed);
    EXPECT_TRUE(s->outbox->disposed());
    EXPECT_TRUE(s->syncEngine->disposed());
    EXPECT_TRUE(s->files->disposed());
    EXPECT_TRUE(s->database->isClosed());
    ASSERT_TRUE(waitFor([&] { return server.chat().hub().connectionCount("u001") == 0; }));
    EXPECT_FALSE(failure());
    // The catch-up ended with the closed client's network error and said nothing.
    EXPECT_FALSE(logLines.join('\n').contains(QStringLiteral("동기화 오류")));
}

TEST_F(SessionTest, SignOutWhileTheDatabaseOpensLeavesNothingBehind) {
    seedTokens("u001");
    auto gate = std::make_shared<Wakeup>();
    auto opened = std::make_shared<std::shared_ptr<ChatDatabase>>();
    auto holdStore = store_;
    ChatDatabaseOpener opener = [gate, opened, holdStore](QString userId) -> QCoro::Task<std::shared_ptr<ChatDatabase>> {
        co_await gate->wait();
        auto db = co_await openChatDatabase(userId, holdStore);
        *opened = db;
        co_return db;
    };
    makeContainer({openChatDatabaseProvider.overrideWithValue(opener)});
    signIn("u001");
    test::pump(20ms);
    signOut();
    EXPECT_EQ(session(), nullptr);
    gate->fire();
    ASSERT_TRUE(waitFor([&] { return *opened != nullptr; }));
    test::pump(20ms);
    EXPECT_TRUE((*opened)->isClosed());
    EXPECT_EQ(session(), nullptr);
    EXPECT_FALSE(failure());
    EXPECT_TRUE(container->read(chatSessionProvider.notifier()).idle());
    EXPECT_EQ(server.chat().hub().connectionCount("u001"), 0);
}

TEST_F(SessionTest, DamagedDatabaseIsAFailureForThatUserUntilRetried) {
    seedTokens("u001");
    QDir().mkpath(folder());
    {
        QFile f(dbPath("u001"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    captureLog();
    makeContainer();
    signIn("u001");
    ASSERT_TRUE(waitFor([&] { return failure().has_value(); }));
    EXPECT_EQ(failure()->userId, QStringLiteral("u001"));
    EXPECT_TRUE(isUnreadableDatabaseError(failure()->error));
    EXPECT_EQ(session(), nullptr);
    EXPECT_TRUE(logLines.join('\n').contains(QStringLiteral("DB를 열지 못했습니다: ")));

    test::await(deleteChatDatabaseFiles("u001"));
    container->read(chatSessionProvider.notifier()).enqueue();
    ASSERT_TRUE(waitOnline());
    EXPECT_FALSE(failure());
}

TEST_F(SessionTest, UploadFolderFailureIsNotAnUnreadableDatabase) {
    seedTokens("u001");
    OutgoingFolderFunction broken = [](QString) -> QCoro::Task<QString> {
        throw std::runtime_error("no folder");
        co_return QString();
    };
    makeContainer({outgoingFolderProvider.overrideWithValue(broken)});
    signIn("u001");
    ASSERT_TRUE(waitFor([&] { return failure().has_value(); }));
    EXPECT_FALSE(isUnreadableDatabaseError(failure()->error));
    // Signing out clears it with the next run.
    signOut();
    ASSERT_TRUE(waitFor([&] { return !failure().has_value(); }));
}

TEST_F(SessionTest, ForcedPasswordChangeAndUserChange) {
    seedTokens("u001");
    makeContainer();
    signIn("u001", true);
    test::pump(50ms);
    EXPECT_EQ(session(), nullptr);
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    auto first = session();

    seedTokens("u002");
    exposed.clear();
    signIn("u002", false, QStringLiteral("이서연"));
    ASSERT_TRUE(waitFor([&] { return session() && session()->account.id == QStringLiteral("u002"); }));
    // The old session was hidden before anything else happened, then the new one shown.
    ASSERT_EQ(exposed.size(), 2u);
    EXPECT_EQ(exposed[0], nullptr);
    EXPECT_TRUE(first->disposed());
    EXPECT_TRUE(first->database->isClosed());
    EXPECT_EQ(session()->database->path(), dbPath("u002"));
}

TEST_F(SessionTest, PendingUploadsResumeAgainAfterAReconnect) {
    seedTokens("u001");
    addPendingUpload("u001", dir_.path() + "/a.txt");
    // The server keeps failing: the row stays, and every resume asks for its status once.
    server.injectFault("/api/files/f1/status", dev::Fault::serverError(503));
    auto resumed = [this] { return server.requestCount("/api/files/f1/status"); };
    makeContainer({clockProvider.overrideWithValue(acceleratedClock(20))});
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    // At the start and when the link came online (one status call when the two overlap: a
    // resume skips an upload that still has its task). The second may start only after the
    // link's status reads online: both have ended before the calls are counted.
    ASSERT_TRUE(waitFor([&] { return session()->uploads->resumesEnded() >= 2 && session()->uploads->runningCount() == 0; }));
    const int before = resumed();
    EXPECT_GE(before, 1);
    EXPECT_LE(before, 2);
    server.chat().hub().dropConnections("u001");
    ASSERT_TRUE(waitFor([&] { return session()->realtime->status() != RealtimeLinkState::online; }));
    ASSERT_TRUE(waitOnline());
    ASSERT_TRUE(waitFor([&] { return session()->uploads->resumesEnded() >= 3 && session()->uploads->runningCount() == 0; }));
    EXPECT_EQ(resumed(), before + 1);
    EXPECT_EQ(session()->uploads->progressList().size(), 1u);  // failed, waiting for the next try
}

TEST_F(SessionTest, AnUploadCutByTheSessionEndResumesInTheNextOneAndPostsOnce) {
    server.chat().createRoom("r1", "group", {"u001", "u002"});
    const QString source = dir_.path() + "/big.bin";
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(2 * kUploadChunkBytes + 10));
    }
    // The second chunk hangs until the session is gone.
    server.injectFault("/api/files/up-1/chunks/1", dev::Fault{.status = 200, .body = "{}", .delay = 2s, .times = 1});
    seedTokens("u001");
    makeContainer();
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    session()->uploads->start(QStringLiteral("r1"), PickedFile{source});
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/api/files/up-1/chunks/1") == 1; }));
    auto first = session();
    test::await(first->dispose());
    sessionStates.reset();
    container.reset();

    seedTokens("u001");
    makeContainer();
    signIn("u001");
    ASSERT_TRUE(waitOnline());
    ASSERT_TRUE(waitFor([&] {
        const auto& messages = server.chat().room("r1")->messages;
        return std::any_of(messages.begin(), messages.end(), [](const dev::DevMessage& m) { return m.fileId.has_value(); });
    }));
    test::pump(100ms);
    int fileMessages = 0;
    for (const auto& m : server.chat().room("r1")->messages) fileMessages += m.fileId ? 1 : 0;
    EXPECT_EQ(fileMessages, 1);
    EXPECT_EQ(server.requestCount("/api/files"), 1);  // resumed, not started again
    EXPECT_EQ(server.requestCount("/api/files/up-1/chunks/0"), 1);
    EXPECT_EQ(server.requestCount("/api/files/up-1/chunks/2"), 1);
    ASSERT_TRUE(waitFor([&] { return session()->uploads->progressList().empty(); }));
}

TEST_F(SessionTest, ReadMarkMadeJustBeforeTheSessionEndsStillReachesTheServer) {
    server.chat().createRoom("r1", "group", {"u001", "u002"});
    server.chat().post("u002", "r1", "seed-1", "text", QStringLiteral("하나"));
    struct Ending {
        const char* name;
        bool signOut;  // the user signs out; else the app quits and disposes the session itself
    };
    for (const Ending& e : {Ending{"quit", false}, Ending{"sign-out", true}}) {
        server.chat().room("r1")->reads.erase("u001");
        seedTokens("u001");
        makeContainer();
        signIn("u001");
        ASSERT_TRUE(waitOnline()) << e.name;
        auto s = session();
        ASSERT_TRUE(waitFor([&] { return test::await(s->database->lastMessageSeq("r1")) == 1; }));
        await(s->syncEngine->markRoomRead("r1"));  // its report would go out half a second later
        if (e.signOut) EXPECT_TRUE(test::await(container->read(sessionProvider.notifier()).logout()));
        else test::await(s->dispose());
        EXPECT_EQ(server.chat().room("r1")->reads["u001"], 1) << e.name;
        ASSERT_TRUE(waitFor([&] { return s->disposed(); }));
        sessionStates.reset();
        container.reset();
    }
}

}  // namespace
}  // namespace kesto::test
