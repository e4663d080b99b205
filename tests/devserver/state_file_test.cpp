// The demo server's state file: a restart keeps the rooms, a file that does not read falls back
// to the demo data without being lost.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "chat_routes.h"
#include "dev_server.h"
#include "state_file.h"

using namespace kesto;

namespace {

// Kept at namespace scope because a Qt message handler is a plain function pointer and can capture
// nothing. It holds the warnings since it was last cleared.
std::vector<QString> logged;

// The rooms' ids with their message ids and seqs: what two seeded servers share (not the times).
std::vector<std::pair<QString, std::vector<std::pair<QString, qint64>>>> shape(const dev::DevChat& chat) {
    std::vector<std::pair<QString, std::vector<std::pair<QString, qint64>>>> out;
    // Two servers count as equal here only when their rooms come in the same order, with the same
    // messages in each.
    for (const auto& [id, room] : chat.rooms()) {
        out.push_back({id, {}});
        for (const dev::DevMessage& m : room.messages) out.back().second.push_back({m.id, m.seq});
    }
    return out;
}
// While this is installed it takes the place of the previous handler: warnings go into the list
// and messages of other levels are dropped.
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) logged.push_back(text);
}

class DevStateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The fixture does not create the "demo" folder, so the first save also proves that a
        // missing folder is no obstacle.
        path = dir.filePath(QStringLiteral("demo/state.json"));
        logged.clear();
        // The handler is process-wide, so the old one is kept for TearDown to put back; otherwise
        // later tests would log into this list.
        previous = qInstallMessageHandler(keepWarnings);
    }
    void TearDown() override { qInstallMessageHandler(previous); }

    // A server as the demo program starts it: from the file, else seeded.
    struct Run {
        // Declared before the state, so it is destroyed after it and the chat outlives the object
        // that was built on it.
        dev::DevServer server;
        std::unique_ptr<dev::DevStateFile> state;
        bool restored = false;
        int seeded = 0;
        // A constructor cannot use ASSERT_TRUE, which returns on failure, hence EXPECT_TRUE here.
        explicit Run(const QString& path) {
            EXPECT_TRUE(server.start({}));
            state = std::make_unique<dev::DevStateFile>(server.chat(), path);
            restored = state->restoreOrSeed([this] {
                ++seeded;
                server.chat().seedDemoRooms();
            });
        }
        // Dereferences the lookup directly, so the id must be that of an existing room.
        dev::DevRoom& room(const char* id) { return *server.chat().room(QString::fromLatin1(id)); }
    };

    QTemporaryDir dir;
    QString path;
    QtMessageHandler previous = nullptr;
};

}  // namespace

TEST_F(DevStateFileTest, ARestartedServerKeepsItsRoomsAndGoesOnNumbering) {
    QJsonObject before;
    std::set<QString> ids;
    qint64 lastSeq = 0;
    {
        // The inner block ends the first server before the second one starts from the same path.
        Run first(path);
        EXPECT_FALSE(first.restored);
        EXPECT_EQ(first.seeded, 1);
        dev::DevChat& chat = first.server.chat();
        // One seeded message comes before this one, so c-1 gets seq 2 and index 1; the checks
        // after the restart rely on both.
        chat.post(QStringLiteral("u001"), QStringLiteral("r-all"), QStringLiteral("c-1"), QStringLiteral("text"),
                  QStringLiteral("첫 줄\n둘째 줄"));
        const QString gone = chat.post(QStringLiteral("u001"), QStringLiteral("r-all"), QStringLiteral("c-2"),
                                       QStringLiteral("text"), QStringLiteral("지울 글")).id;
        // A deleted message stays in the room with its flag set, so it is still the last one after
        // the restart.
        chat.deleteMessage(QStringLiteral("r-all"), gone);
        chat.markRead(QStringLiteral("u003"), QStringLiteral("r-all"), 2);
        first.room("r-all").pinnedFor.insert(QStringLiteral("u001"));
        ASSERT_TRUE(first.state->save());
        // Taken right after the save with no change in between, so the restored state can be
        // compared with it as a whole.
        before = chat.stateJson();
        // Ids are gathered from every room, so the new message's id is checked against all of
        // them, not just those in r-all.
        for (const auto& [id, room] : chat.rooms())
            for (const dev::DevMessage& m : room.messages) ids.insert(m.id);
        lastSeq = first.room("r-all").lastSeq;
    }
    ASSERT_TRUE(QFile::exists(path));
    Run second(path);
    EXPECT_TRUE(second.restored);
    EXPECT_EQ(second.seeded, 0);
    EXPECT_EQ(second.server.chat().stateJson(), before);
    EXPECT_EQ(second.room("r-all").reads.at(QStringLiteral("u003")), 2);
    EXPECT_TRUE(second.room("r-all").messages.back().deleted);
    EXPECT_EQ(second.room("r-all").messages.at(1).body, QStringLiteral("첫 줄\n둘째 줄"));
    // The next message follows the stored ones: the clients' caches stay in step.
    const dev::DevMessage& next = second.server.chat().post(QStringLiteral("u002"), QStringLiteral("r-all"),
                                                            QStringLiteral("c-3"), QStringLiteral("text"), QStringLiteral("다음"));
    EXPECT_EQ(next.seq, lastSeq + 1);
    EXPECT_FALSE(ids.count(next.id));
    // A client id already posted is answered with the stored message, as before the restart.
    EXPECT_EQ(second.server.chat().post(QStringLiteral("u001"), QStringLiteral("r-all"), QStringLiteral("c-1"),
                                        QStringLiteral("text"), QStringLiteral("첫 줄\n둘째 줄")).seq, 2);
    // Covers both runs: neither the missing file of the first start nor the good restore may log a
    // warning.
    EXPECT_TRUE(logged.empty());
}

// One good state is damaged in several ways, and each damaged version is put at the same path for
// a server to start from.
TEST_F(DevStateFileTest, AStateFileThatDoesNotReadIsLoggedKeptAsideAndTheDemoDataUsed) {
    QJsonObject good;
    // Names the return type of shape() without spelling it out; the operand of decltype is never
    // evaluated.
    decltype(shape(std::declval<dev::DevChat&>())) seeded;
    {
        Run seed(path);
        good = seed.server.chat().stateJson();
        seeded = shape(seed.server.chat());
    }
    QJsonObject wrongVersion = good;
    wrongVersion[QStringLiteral("version")] = 99;
    QJsonObject outOfOrder = good;
    {
        // toArray() and toObject() return copies, so each changed level has to be put back into
        // its parent, from the messages outwards.
        QJsonArray rooms = outOfOrder[QStringLiteral("rooms")].toArray();
        QJsonObject room = rooms[0].toObject();
        QJsonArray messages = room[QStringLiteral("messages")].toArray();
        messages.append(messages.at(0));  // a seq again
        room[QStringLiteral("messages")] = messages;
        rooms[0] = room;
        outOfOrder[QStringLiteral("rooms")] = rooms;
    }
    const QByteArray full = QJsonDocument(good).toJson(QJsonDocument::Compact);
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"cut short", full.left(full.size() / 2)},
        {"empty", QByteArray()},
        {"not an object", "[1, 2]"},
        {"another version", QJsonDocument(wrongVersion).toJson()},
        {"messages out of order", QJsonDocument(outOfOrder).toJson()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        logged.clear();
        // QFile::open() does not create missing folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Without this, the copy set aside by the previous case could pass for the one this case
        // should leave.
        QFile::remove(path + QStringLiteral(".corrupt"));
        {
            // The scope closes the file, so all bytes are written out before the server reads
            // them.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        Run run(path);
        EXPECT_FALSE(run.restored);
        EXPECT_EQ(run.seeded, 1);
        EXPECT_EQ(shape(run.server.chat()), seeded);
        // Fatal on a mismatch, because front() on an empty vector is undefined.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_TRUE(logged.front().contains(path));
        // The bad file is kept for a look; the next write is a whole new one.
        QFile aside(path + QStringLiteral(".corrupt"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // Holds for the empty case as well: a null QByteArray equals an empty one.
        EXPECT_EQ(aside.readAll(), bytes);
        ASSERT_TRUE(run.state->save());
        Run again(path);
        EXPECT_TRUE(again.restored);
    }
}
