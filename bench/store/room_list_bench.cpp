// The room-list load of 1,000 rooms end to end: the server's list read and parsed, the
// summaries and members stored, the listed rooms marked, the rooms behind chosen and caught up,
// while a 1 ms timer watches how long the event loop is ever held up.
//   build/bin/room_list_bench [repetitions]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "core/api_facade.h"
#include "core/api_client.h"
#include "core/token_store.h"
#include "store/chat_database_open.h"
#include "store/link_fakes.h"
#include "link/sync_engine.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"
#include "support/stall_watch.h"

using namespace kesto;

namespace {

constexpr int kRooms = 1000;
constexpr int kMembers = 6;
// Must divide into kRooms at least once: roomList picks every kRooms / kBehind-th room, here every
// 50th (rooms 0, 50, up to 950, which makes 20), and a step of zero would be a division by zero.
constexpr int kBehind = 20;  // rooms with news since the last load

QJsonObject personJson(int n) {
    return QJsonObject{{"id", QStringLiteral("u%1").arg(n)}, {"employeeNo", QStringLiteral("E%1").arg(n)},
                       {"name", QStringLiteral("사용자 %1").arg(n)}, {"departmentName", "개발팀"}, {"presence", "online"}};
}

// The server's list as it stands in a given round. Round 0 puts every room at sequence 10; a later
// round puts the rooms with news at 10 + round, so each round moves them one further and leaves
// the other rooms as they were.
QByteArray roomList(int round) {
    QJsonArray items;
    for (int i = 0; i < kRooms; ++i) {
        QJsonArray members{personJson(1)};
        // The five others have consecutive remainders, so no one appears twice in a room, and
        // starting at 2 keeps them apart from u1. Room 60 begins with (420 + 1) % 400 = 21, so
        // u23.
        for (int m = 1; m < kMembers; ++m) members.append(personJson(2 + (i * 7 + m) % 400));
        const bool news = round > 0 && i % (kRooms / kBehind) == 0;
        const qint64 lastSeq = 10 + round * (news ? 1 : 0) + (news ? 0 : 0);
        items.append(QJsonObject{{"id", QStringLiteral("room-%1").arg(i)},
                                 {"type", i % 3 == 0 ? "direct" : "group"},
                                 {"name", i % 3 == 0 ? QJsonValue() : QJsonValue(QStringLiteral("방 %1").arg(i))},
                                 {"members", members},
                                 {"lastSeq", news ? 10 + round : 10},
                                 {"changeSeq", 3},
                                 {"unreadCount", 0},
                                 {"pinned", i % 50 == 0},
                                 {"muted", false},
                                 {"lastMessage", QJsonValue()}});
        (void)lastSeq;
    }
    return QJsonDocument(items).toJson(QJsonDocument::Compact);
}

// Both ends are included, and from above to gives an empty page. Ids follow from the room and the
// sequence alone, so a message served again in a later round has the same id.
QByteArray page(const QString& room, qint64 from, qint64 to) {
    QJsonArray messages;
    for (qint64 s = from; s <= to; ++s)
        messages.append(QJsonObject{{"id", QStringLiteral("m-%1-%2").arg(room).arg(s)}, {"roomId", room}, {"seq", s},
                                    {"senderId", "u2"}, {"clientId", QStringLiteral("c-%1-%2").arg(room).arg(s)},
                                    {"kind", "text"}, {"body", QStringLiteral("메시지 %1").arg(s)},
                                    {"createdAt", "2026-01-01T00:00:00.000Z"}});
    return QJsonDocument(QJsonObject{{"messages", messages}, {"hasMore", false}, {"changeSeq", 3}, {"gap", false},
                                     {"reads", QJsonArray{}}, {"deletedIds", QJsonArray{}}})
        .toJson(QJsonDocument::Compact);
}



}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is no number reads as 0 and is raised to 1, so there is at least one warm figure
    // for the median and the worst below.
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // KESTO_BENCH_DIR puts the database elsewhere (a tmpfs leaves the disk's flushes out).
    QTemporaryDir dir(qEnvironmentVariable("KESTO_BENCH_DIR", QDir::tempPath()) + QStringLiteral("/room-list-XXXXXX"));
    qputenv("APPDATA", dir.path().toUtf8());
    auto keys = std::make_shared<test::MemorySecureStore>();
    keys->entries[TokenStore::kAccessTokenKey] = "access";
    keys->entries[TokenStore::kRefreshTokenKey] = "refresh";
    auto tokens = std::make_shared<TokenStore>(keys);
    auto http = std::make_shared<test::ScriptedAdapter>();
    int round = 0;
    QByteArray list;
    // Holds round and list by reference, so each answer follows the loop below without being set
    // again. Any path but the list's counts as a catch-up: the room is the part after the third
    // slash. Round 3 answers with messages 11 to 13, whatever start the request names.
    http->answer = [&](const HttpRequest& r) {
        const QString path = r.url.path();
        if (path == "/api/rooms") return test::ScriptedAdapter::json(200, list);
        const QString room = path.section('/', 3, 3);
        return test::ScriptedAdapter::json(200, page(room, 11, 10 + round));
    };
    auto api = ApiClient::create([] { return QUrl("https://chat.example/"); }, false, tokens, {}, http);
    auto chatApi = std::make_shared<ChatApi>(api);
    auto db = test::await(openChatDatabase(QStringLiteral("bench"), keys));
    auto engine = std::make_shared<SyncEngine>(chatApi, db, QStringLiteral("u1"), [](std::exception_ptr) {});

    // Each commit is one flush of the file to disk: the load's figure on a disk follows their number.
    int commits = 0;
    Subscription counting = db->listenCommits([&](const CommitReport&) { ++commits; });
    test::StallWatch watch;
    std::printf("room-list load, %d rooms of %d members, %d behind after the first\n", kRooms, kMembers, kBehind);
    std::vector<double> warm;
    qint64 worstStall = 0;
    // Counts in the outer round, not a new variable, because the scripted answers read it.
    for (round = 0; round <= repetitions; ++round) {
        list = roomList(round);
        const std::size_t before = http->requests.size();
        commits = 0;
        watch.start();
        QElapsedTimer t;
        t.start();
        test::await(engine->loadRoomsOnce());
        const double ms = t.nsecsElapsed() / 1e6;
        watch.stop();
        // The list request itself is taken off: 21 new requests mean 20 catch-ups.
        const std::size_t pages = http->requests.size() - before - 1;
        std::printf("  %s %d: %.1f ms, longest stall %.2f ms, catch-ups %zu, commits %d\n", round == 0 ? "first" : "again", round,
                    ms, watch.worstUs / 1000.0, pages, commits);
        // The first load fills an empty database, so it is printed but kept out of the warm
        // figures.
        if (round > 0) {
            warm.push_back(ms);
            worstStall = std::max(worstStall, watch.worstUs);
        }
    }
    // The list alone: the answer read and turned into records (on the API client's worker).
    watch.start();
    QElapsedTimer t;
    t.start();
    // The adapter still holds the last round's list, so this reads the same bytes as the final
    // load.
    const std::vector<RoomSummary> parsed = test::await(chatApi->listRooms());
    watch.stop();
    std::printf("list read and parsed alone (%zu rooms, %d KiB): %.1f ms, longest stall %.2f ms\n", parsed.size(),
                int(list.size() / 1024), t.nsecsElapsed() / 1e6, watch.worstUs / 1000.0);
    // The median and the worst are read by position, so the order matters. An even count takes the
    // upper of the two middle values: index 2 of 4.
    std::sort(warm.begin(), warm.end());
    std::printf("again: median %.1f ms, worst %.1f ms; longest stall %.2f ms\n", warm[warm.size() / 2], warm.back(),
                worstStall / 1000.0);
    counting.close();
    api->close();
    // Waited for, so that the database is closed before dir goes out of scope and removes the
    // folder.
    test::await(db->close());
    return 0;
}
