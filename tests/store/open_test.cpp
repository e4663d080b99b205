/*
 * Checks how a user's encrypted chat database is opened, keyed, upgraded and deleted. An opening
 * goes through fixed stages: the user id is checked, the key is read or made in the key store, and
 * only then is the file touched. The tests for failures therefore look at what a refused opening
 * left behind, such as key store writes, folders and files. Tests that need a state the normal
 * opening would not produce write raw bytes or use a plain sqlite3 handle.
 */
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/config.h"
#include "core/known_folders.h"
#include "store/sqlite_error.h"
#include "store/message_store.h"
#include "store/room_store.h"
#include "store/chat_queries.h"
#include "store/user_store.h"
#include "store_fixture.h"

using namespace kesto;
using kesto::test::await;
using kesto::test::onWorker;

namespace {

// A store whose reads fail as a locked or unreachable keyring does, while writes would succeed.
class LockedReadStore : public test::MemorySecureStore {
public:
    // The co_return after the throw is never reached, but it makes this a coroutine, so the error
    // travels in the task and comes out where the task is awaited.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        throw SecureStoreError(QStringLiteral("Cannot create an item in a locked collection"));
        co_return std::nullopt;
    }
};

// Reading works and finds nothing, so an opening gets as far as making a new key and fails on
// storing it.
class FailingWriteStore : public test::MemorySecureStore {
public:
    QCoro::Task<void> write(QString key, QString value) override {
        throw SecureStoreError(QStringLiteral("The name org.freedesktop.secrets was not provided"));
        co_return;
    }
};

// Both have the 64 lowercase hex digits of a generated key, so either is accepted as a key and
// only the file can tell them apart.
const QString kKeyA = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
const QString kKeyB = QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");

}  // namespace

class OpenChatDatabase : public test::StoreTest {};

TEST_F(OpenChatDatabase, UserIdRules) {
    // Dots, dashes and underscores are fine after the first character, even dots at the very end.
    for (const char* ok : {"kim.s-01", "a", "A_b-9.x", "x.."}) EXPECT_NO_THROW(checkDatabaseUserId(ok)) << ok;
    // The id becomes part of a file name. Separators and a leading dot could lead out of the
    // folder or hide the file, and characters outside plain ASCII letters, digits and the three
    // marks are refused as well.
    for (const char* bad : {".x", "..", "a/b", "a b", "", "a\\b", "김", "a\nb"}) {
        try {
            checkDatabaseUserId(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.name(), QStringLiteral("userId"));
            EXPECT_EQ(e.value(), QString::fromUtf8(bad));
            EXPECT_EQ(e.message(), QStringLiteral("파일 이름으로 쓸 수 없는 직원 id입니다."));
        }
        // Refused before the key store or the folder are touched.
        EXPECT_THROW(open(QString::fromUtf8(bad)), ArgumentError);
        EXPECT_THROW(await(deleteChatDatabaseFiles(QString::fromUtf8(bad))), ArgumentError);
    }
    // The count covers the whole list: a single id checked too late would leave a stored key here,
    // or a folder for the next line to find.
    EXPECT_EQ(store_->writes, 0);
    EXPECT_FALSE(QDir(folder()).exists());
}

TEST_F(OpenChatDatabase, KeyIsMadeOnceAndKept) {
    // No key is stored yet, so this opening makes one and writes it.
    open()->close();
    ASSERT_EQ(store_->entries.count("dbKey"), 1u);
    const QString key = store_->entries["dbKey"];
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(key).hasMatch()) << key.toStdString();
    open("u2")->close();
    EXPECT_EQ(store_->entries["dbKey"], key);  // one key for every user
    // The opening for u2 read the stored key, so the one write is still the first one.
    EXPECT_EQ(store_->writes, 1);
    EXPECT_NE(newDatabaseKey(), newDatabaseKey());

    store_->entries["dbKey"] = "";  // an empty entry is no key
    EXPECT_THROW(open(), SqliteError);  // the new key does not open the old file
    EXPECT_EQ(store_->writes, 2);
    EXPECT_NE(store_->entries["dbKey"], key);
}

TEST_F(OpenChatDatabase, NonHexKeyIsRefusedBeforeAnyFile) {
    // The zz at the end is what breaks the rule; the eight digits before it are valid hex.
    store_->entries["dbKey"] = "00112233zz";
    try {
        open();
        ADD_FAILURE() << "opened with a bad key";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("DB 키는 16진수 문자열이어야 합니다."));
        // Unlike the error for a bad user id, this one names no argument.
        EXPECT_TRUE(e.name().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dbPath()));
}

TEST_F(OpenChatDatabase, WrongKeyIsUnreadableAndLeavesTheFileIntact) {
    store_->entries["dbKey"] = kKeyA;
    {
        auto db = open();
        // Gives the file a row that can be read back once the right key returns.
        onWorker(*db, [&](SqlConnection& conn) { return conn.insert(schema::rooms(), companionColumns(RoomsCompanion::insert("r1", "group", 3))); });
        // Closing the last connection moves the write-ahead log into the main file, so the bytes
        // taken next are complete.
        await(db->close());
    }
    const QByteArray before = fileBytes(dbPath());
    // Without this, two empty results would compare equal below and prove nothing.
    ASSERT_FALSE(before.isEmpty());

    store_->entries["dbKey"] = kKeyB;
    try {
        open();
        ADD_FAILURE() << "opened with another key";
    } catch (const SqliteError& e) {
        // SQLite cannot tell a wrong key from a file that is no database: the first page decrypts
        // to noise, and it reports SQLITE_NOTADB for both.
        EXPECT_EQ(e.primaryCode(), SQLITE_NOTADB);
        EXPECT_TRUE(isUnreadableDatabaseError(std::make_exception_ptr(e)));
    }
    // A failed opening must not write, because the right key has to open the same file afterwards.
    EXPECT_EQ(fileBytes(dbPath()), before);

    store_->entries["dbKey"] = kKeyA;
    auto db = open();
    EXPECT_EQ(test::select(*db, "SELECT id FROM rooms").at(0, 0).toText(), QStringLiteral("r1"));
}

TEST_F(OpenChatDatabase, UnreadableErrors) {
    EXPECT_TRUE(isUnreadableDatabaseError(std::make_exception_ptr(SqliteError(SQLITE_CORRUPT, "x"))));
    // An extended code: 779 is 11 + 3 * 256, and its low byte, 11, is SQLITE_CORRUPT. The check
    // has to go by that primary code.
    EXPECT_TRUE(isUnreadableDatabaseError(std::make_exception_ptr(SqliteError(SQLITE_CORRUPT_INDEX, "x"))));
    EXPECT_FALSE(isUnreadableDatabaseError(std::make_exception_ptr(SqliteError(SQLITE_CONSTRAINT_UNIQUE, "x"))));
    // The text alone does not count; an error of another type is not taken for a damaged database.
    EXPECT_FALSE(isUnreadableDatabaseError(std::make_exception_ptr(std::runtime_error("file is not a database"))));
    // A null pointer holds no exception and must not be rethrown, so the answer is simply false.
    EXPECT_FALSE(isUnreadableDatabaseError(std::exception_ptr()));

    // A damaged file: garbage where the pages should be.
    QDir().mkpath(folder());
    QFile f(dbPath("bad"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file needs some content, because SQLite takes an empty one for a new database and would
    // open it without complaint.
    f.write(QByteArray(8192, 'x'));
    f.close();
    try {
        open("bad");
        ADD_FAILURE();
    } catch (...) {
        EXPECT_TRUE(isUnreadableDatabaseError(std::current_exception()));
    }
}

namespace {
// Searches for SQLite's file header, schema text and the values stored by the calling test. It
// serves both the main file and the log, and indexOf() gives -1 when nothing is found.
void expectNoPlaintext(const QByteArray& bytes) {
    for (const QByteArray& needle : {QByteArray("SQLite format 3"), QByteArray("secret-marker"), QString("기밀").toUtf8(),
                                     QByteArray("marker-name"), QByteArray("room-plain"), QByteArray("CREATE TABLE")})
        EXPECT_EQ(bytes.indexOf(needle), -1) << needle.toStdString();
}
}  // namespace

TEST_F(OpenChatDatabase, NoPlaintextInTheFile) {
    {
        auto db = open();
        // The room id and the body are among the strings searched for, as is the user's name on
        // the next line. Change them here and in expectNoPlaintext() together, or the search
        // proves nothing.
        await(MessageStore::saveServerMessages(*db, {test::message("room-plain", 1, "u9", "secret-marker 기밀 문서")}));
        await(UserStore::upsertUsers(*db, {test::person("u9", "marker-name")}));
        // While open, the commits are in the write-ahead log: it is encrypted too.
        const QByteArray log = fileBytes(dbPath() + QStringLiteral("-wal"));
        // A log without content would pass the search too, so its size is checked first.
        ASSERT_GT(log.size(), 1024);
        expectNoPlaintext(log);
        // The last connection to close moves the log into the main file and deletes it, so the
        // search below sees the rows there and no companion file is left.
        await(db->close());
    }
    const QByteArray bytes = fileBytes(dbPath());
    ASSERT_GT(bytes.size(), 1024);
    expectNoPlaintext(bytes);
    for (const char* companion : {"-journal", "-wal", "-shm"}) EXPECT_FALSE(QFile::exists(dbPath() + companion));
}

// Two connections to one file (a sign-in while the last session's connection still closes): a
// write while the other holds its write lock waits for it instead of failing as locked.
TEST_F(OpenChatDatabase, AWriteWaitsWhileAnotherConnectionWrites) {
    auto first = open();
    auto second = open();
    // Runs on the worker of the first connection while the test goes on. The insert comes before
    // the sleep, so the write lock is held throughout the 300 ms.
    auto held = first->write([](SqlConnection& c) {
        c.transaction([&] {
            MessageStore::saveServerMessages(c, {test::message("room-a", 1, "u9", "먼저")});
            QThread::msleep(300);
        });
    });
    QThread::msleep(50);  // the first one holds the lock by now
    // Begins about 50 ms into the hold and so has to wait some 250 ms. With no busy timeout,
    // SQLite would report the database as locked at once.
    EXPECT_NO_THROW(await(MessageStore::saveServerMessages(*second, {test::message("room-b", 1, "u9", "나중")})));
    await(std::move(held));
    EXPECT_EQ(test::select(*second, QStringLiteral("SELECT count(*) FROM messages")).at(0, 0).toInteger(), 2);
    await(first->close());
    await(second->close());
}

// A SQLite without the cipher extension answers "PRAGMA cipher" with nothing: such a
// connection is refused before anything is written, never used unencrypted.
TEST_F(OpenChatDatabase, ConnectionWithoutTheCipherExtensionIsRefused) {
    QDir().mkpath(folder());
    // The pragma made a no-op (no rows, as SQLite answers a pragma it does not know), or refused.
    for (const int verdict : {SQLITE_IGNORE, SQLITE_DENY}) {
        SCOPED_TRACE(verdict);
        const QByteArray file = QDir(folder()).filePath(QStringLiteral("plain.db")).toUtf8();
        QFile::remove(QString::fromUtf8(file));
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open(file.constData(), &c), SQLITE_OK);
        // SQLite takes a plain function pointer, and a lambda turns into one only if it captures
        // nothing. A static variable can be read without a capture.
        static int answer;
        answer = verdict;
        sqlite3_set_authorizer(
            c,
            [](void*, int action, const char* name, const char*, const char*, const char*) {
                return action == SQLITE_PRAGMA && name && QByteArray(name).compare("cipher", Qt::CaseInsensitive) == 0 ? answer
                                                                                                                  : SQLITE_OK;
            },
            nullptr);
        try {
            applyDatabaseKey(c, kKeyA);
            ADD_FAILURE() << "a connection without a cipher was accepted";
        } catch (const StateError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), kNoCipherMessage);
        }
        sqlite3_close(c);
        // QFileInfo also gives 0 for a file that does not exist, and that proves the point equally
        // well.
        EXPECT_EQ(QFileInfo(QString::fromUtf8(file)).size(), 0);  // nothing was written to it
    }
    // The same connection with the extension answering is keyed.
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(QDir(folder()).filePath(QStringLiteral("keyed.db")).toUtf8().constData(), &c), SQLITE_OK);
    EXPECT_NO_THROW(applyDatabaseKey(c, kKeyA));
    sqlite3_close(c);
}

TEST_F(OpenChatDatabase, Version1FileUpgradesAndKeepsItsRows) {
    // Fixes the key, so that the raw connection and the later open() use the same one.
    store_->entries["dbKey"] = kKeyA;
    QDir().mkpath(folder());
    {
        // A file as version 1 made it: rooms without the three later columns, no index.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &raw), SQLITE_OK);
        // The key has to be set before the first statement touches the file; from then on the
        // pages are written encrypted.
        applyDatabaseKey(raw, kKeyA);
        std::vector<ColumnInfo> v1Rooms;
        // Starts from the present columns and takes the later ones out. A column added to rooms in
        // a new version must be named here too, or the old file would already have it.
        for (const ColumnInfo& c : schema::rooms().columns())
            if (c.name != "first_seen_at" && c.name != "department_id" && c.name != "pinned_message_json") v1Rooms.push_back(c);
        // The other tables come from the present schema as it stands. Of the two rooms, r1 has a
        // last_message_at and r2 has none, which gives the upgrade both cases for filling
        // first_seen_at. The version is written last, and it marks the file as an old one.
        QStringList sql{schema::users().createStatement(), TableInfo("rooms", v1Rooms, {"id"}).createStatement(),
                        schema::roomMembers().createStatement(), schema::messages().createStatement(),
                        schema::uploads().createStatement(),
                        "INSERT INTO rooms (id, type, name, last_seq, unread_count, last_message_at) VALUES ('r1', 'group', '팀', 9, 2, 1000)",
                        "INSERT INTO rooms (id, type, last_seq) VALUES ('r2', 'direct', 0)",
                        "INSERT INTO messages (room_id, seq, client_id, sender_id, kind, body, created_at) "
                        "VALUES ('r1', 9, 'c9', 'u2', 'text', '안녕', 1000)",
                        "PRAGMA user_version = 1"};
        for (const QString& s : sql) ASSERT_EQ(sqlite3_exec(raw, s.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << s.toStdString();
        sqlite3_close(raw);
    }
    // Taken in whole seconds, as the later comparison is, so a fraction of a second cannot make
    // the opening look earlier than this.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    auto db = open();
    // One opening takes the file from version 1 to 3.
    EXPECT_EQ(test::select(*db, "PRAGMA user_version").at(0, 0).toInteger(), 3);
    const SqlResult info = test::select(*db, "SELECT name FROM pragma_table_info('rooms')");
    // Fourteen old columns and three new ones. ADD COLUMN appends at the end, so the new ones sit
    // at indexes 14 to 16, in the order they were added.
    ASSERT_EQ(info.size(), 17u);
    EXPECT_EQ(info.at(14, 0).toText(), QStringLiteral("first_seen_at"));
    EXPECT_EQ(info.at(15, 0).toText(), QStringLiteral("department_id"));
    EXPECT_EQ(info.at(16, 0).toText(), QStringLiteral("pinned_message_json"));

    const auto r1 = await(RoomStore::findRoom(*db, "r1"));
    ASSERT_TRUE(r1);
    // Fields not set here keep their defaults, so the comparison also shows that the upgrade left
    // the other columns of the row empty.
    RoomRow expected;
    expected.id = "r1";
    expected.type = "group";
    expected.name = QStringLiteral("팀");
    expected.lastSeq = 9;
    expected.unreadCount = 2;
    expected.lastMessageAt = QDateTime::fromSecsSinceEpoch(1000);
    expected.firstSeenAt = QDateTime::fromSecsSinceEpoch(1000);  // from last_message_at
    EXPECT_EQ(*r1, expected) << rowText(*r1).toStdString();
    const auto r2 = await(RoomStore::findRoom(*db, "r2"));
    ASSERT_TRUE(r2 && r2->firstSeenAt);
    EXPECT_GE(r2->firstSeenAt->toSecsSinceEpoch(), before);  // the opening time
    // The old message has to be found by search as well, not just be present in its table.
    EXPECT_EQ(await(MessageStore::searchInRoom(*db, "r1", "안녕")).size(), 1u);
    // Files made before version 3 gain the per-room index too.
    EXPECT_EQ(test::select(*db, "SELECT name FROM sqlite_master WHERE type = 'index' AND name = 'messages_room_seq'").size(), 1u);
}

TEST_F(OpenChatDatabase, DeletionRemovesTheFileAndCompanions) {
    QDir().mkpath(folder());
    // Opening for writing is enough to create an empty file; deletion goes by name and needs no
    // real database.
    for (const char* suffix : {"", "-wal"}) {
        QFile f(dbPath() + suffix);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A file of another user in the same folder, which shows that deletion goes by user and does
    // not clear the folder.
    QFile other(dbPath("u2"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    await(deleteChatDatabaseFiles("u1"));
    EXPECT_FALSE(QFile::exists(dbPath()));
    EXPECT_FALSE(QFile::exists(dbPath() + "-wal"));
    EXPECT_TRUE(QFile::exists(dbPath("u2")));

    // With the whole folder gone there is nothing to delete. The call must neither fail nor make
    // the folder again.
    QDir(dir_.path()).removeRecursively();
    await(deleteChatDatabaseFiles("u1"));
    EXPECT_FALSE(QDir(folder()).exists());
}

TEST_F(OpenChatDatabase, FolderFollowsAppData) {
    // With APPDATA set, the folder lies below it, which keeps the databases of these tests inside
    // dir_.
    EXPECT_EQ(await(chatDatabaseFolder()), QDir(dir_.path()).filePath("KESTO v2/db"));
#ifdef _WIN32
    // The shell's roaming folder, then the program's own folder in it.
    const QString fallback = QDir(knownFolder(KnownFolder::roamingAppData)).filePath("KESTO v2/db");
#else
    // Qt's AppDataLocation already includes the program's own folder, so only db is added.
    const QString fallback = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("db");
#endif
    qputenv("APPDATA", "");
    EXPECT_EQ(await(chatDatabaseFolder()), fallback);
    qunsetenv("APPDATA");
    EXPECT_EQ(await(chatDatabaseFolder()), fallback);
}

TEST_F(OpenChatDatabase, LockedKeyStoreFailsTheOpeningAndKeepsTheKey) {
    auto locked = std::make_shared<LockedReadStore>();
    locked->entries["dbKey"] = kKeyA;
    // An unreadable key must not pass for a missing one: a new key would overwrite the stored one,
    // and the existing database could never be opened again.
    EXPECT_THROW(await(openChatDatabase("u1", locked)), SecureStoreError);
    EXPECT_EQ(locked->writes, 0);
    EXPECT_EQ(locked->entries["dbKey"], kKeyA);
    EXPECT_FALSE(QFile::exists(dbPath()));

    // The same failure with no key stored yet: the opening must stop there and not leave a new key
    // behind.
    store_->failWith = QStringLiteral("locked");
    EXPECT_THROW(open(), SecureStoreError);
    EXPECT_TRUE(store_->entries.empty());
}

TEST_F(OpenChatDatabase, KeyThatCannotBeStoredCreatesNoDatabase) {
    auto store = std::make_shared<FailingWriteStore>();
    // The key has to be stored before the file is made. A file encrypted with a key that was never
    // kept could not be opened the next time.
    EXPECT_THROW(await(openChatDatabase("u1", store)), SecureStoreError);
    EXPECT_FALSE(QFile::exists(dbPath()));
}

TEST_F(OpenChatDatabase, StateHoldersOpenAndDelete) {
    // The override makes both providers work with the fake key store instead of the system's
    // keyring.
    Container c({secureStoreProvider.overrideWithValue(store_)});
    auto db = await(c.read(openChatDatabaseProvider)("u1"));
    ASSERT_TRUE(db);
    await(db->close());
    // A closed database refuses further queries, while its file stays until it is deleted.
    EXPECT_THROW(test::select(*db, "SELECT 1"), StateError);
    EXPECT_TRUE(QFile::exists(dbPath()));
    // Runs after the close, since Windows does not delete a file that a connection still holds
    // open.
    await(c.read(deleteChatDatabaseFilesProvider)("u1"));
    EXPECT_FALSE(QFile::exists(dbPath()));
}
