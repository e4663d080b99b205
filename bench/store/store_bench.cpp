// Hand-run measurements of the chat database on real encrypted files:
//   build/bin/store_bench [--benchmark_filter=...]

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>

#include "store/chat_database_open.h"
#include "store/chat_queries.h"
#include "store/message_store.h"
#include "store/read_store.h"
#include "store/room_store.h"
#include "support/coro_test.h"
#include "support/memory_secure_store.h"

using namespace kesto;

namespace {

// Each benchmark gets its own folder and key store.
struct Place {
    QTemporaryDir dir;
    std::shared_ptr<test::MemorySecureStore> store = std::make_shared<test::MemorySecureStore>();
    Place() { qputenv("APPDATA", dir.path().toUtf8()); }
    std::shared_ptr<ChatDatabase> open(const QString& user = QStringLiteral("bench")) {
        return test::await(openChatDatabase(user, store));
    }
};

const QStringList kWords = {QStringLiteral("회의"), QStringLiteral("자료"), QStringLiteral("점심"), QStringLiteral("확인"),
                            QStringLiteral("report"), QStringLiteral("일정"), QStringLiteral("결재"), QStringLiteral("부탁드립니다")};

ChatMessage makeMessage(const QString& room, std::int64_t seq, const QString& body) {
    ChatMessage m;
    m.id = QStringLiteral("m-%1-%2").arg(room).arg(seq);
    m.roomId = room;
    m.seq = seq;
    m.senderId = QStringLiteral("u%1").arg(seq % 7);
    m.clientId = QStringLiteral("c-%1-%2").arg(room).arg(seq);
    m.kind = QStringLiteral("text");
    m.body = body;
    m.mentions = {QStringLiteral("u1")};
    // As read from the server's ISO text: a fixed offset, not the local zone.
    m.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + seq, Qt::OffsetFromUTC, 9 * 3600);
    m.unreadCount = 2;
    return m;
}

QString bodyFor(std::int64_t seq) {
    return QStringLiteral("%1 %2 %3 건 %4번째 메시지입니다")
        .arg(kWords[seq % kWords.size()], kWords[(seq / 3) % kWords.size()], kWords[(seq / 7) % kWords.size()])
        .arg(seq);
}

std::vector<ChatMessage> page(const QString& room, std::int64_t firstSeq, int count) {
    std::vector<ChatMessage> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) out.push_back(makeMessage(room, firstSeq + i, bodyFor(firstSeq + i)));
    return out;
}

std::vector<Person> people(int count) {
    std::vector<Person> out;
    for (int i = 0; i < count; ++i) {
        Person p;
        p.id = QStringLiteral("u%1").arg(i);
        p.employeeNo = QStringLiteral("E%1").arg(i);
        p.name = QStringLiteral("직원 %1").arg(i);
        out.push_back(p);
    }
    return out;
}

// The longest time the loop went without turning: a zero timer fires once per turn, so the
// widest gap between two of its shots is the longest stall of the application thread. The gap
// in wall time includes the system's preemption on a busy machine; the thread's own CPU time
// in that gap is what our code spent.
class StallMeter {
public:
    StallMeter() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            if (last_ >= 0) {
                longest_ = std::max(longest_, now - last_);
                longestCpu_ = std::max(longestCpu_, cpu - lastCpu_);
            }
            last_ = now;
            lastCpu_ = cpu;
            ++turn_;
        });
        timer_.start(0);
        clock_.start();
    }
    double longestMs() const { return double(longest_) / 1e6; }
    double longestCpuMs() const { return double(longestCpu_) / 1e6; }
    std::uint64_t turn() const { return turn_; }
    static qint64 threadCpuNs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 lastCpu_ = 0;
    qint64 longest_ = 0;
    qint64 longestCpu_ = 0;
    std::uint64_t turn_ = 0;
};

// Runs of one watcher and the most of them within one turn of the loop.
struct RunCount {
    const StallMeter* meter = nullptr;
    int runs = 0;
    int mostInOneTurn = 0;
    std::uint64_t lastTurn = ~std::uint64_t(0);
    int inTurn = 0;
    void hit() {
        ++runs;
        const std::uint64_t t = meter ? meter->turn() : 0;
        inTurn = t == lastTurn ? inTurn + 1 : 1;
        lastTurn = t;
        mostInOneTurn = std::max(mostInOneTurn, inTurn);
    }
};

void fillRooms(ChatDatabase& db, int count) {
    const auto everyone = people(300);
    std::vector<RoomDetail> rooms;
    for (int r = 0; r < count; ++r) {
        RoomDetail d;
        d.id = QStringLiteral("room-%1").arg(r, 4, 10, QLatin1Char('0'));
        d.type = r % 3 ? "group" : "direct";
        d.name = QStringLiteral("방 %1").arg(r);
        d.lastSeq = r;
        for (int k = 0; k < (r % 3 ? 6 : 2); ++k) d.members.push_back(everyone[std::size_t((r * 7 + k * 13) % 300)]);
        rooms.push_back(d);
    }
    test::await(db.transaction([rooms](SqlConnection& c) {
        int r = 0;
        for (const RoomDetail& d : rooms) {
            RoomStore::saveRoomDetail(c, d);
            RoomStore::noteMessageArrived(c, makeMessage(d.id, r++, QStringLiteral("마지막")));
        }
    }));
}

QCoro::Task<void> catchUp(std::shared_ptr<ChatDatabase> db, const std::vector<ChatMessage>* all) {
    for (std::size_t next = 0; next < all->size(); next += 200) {
        std::vector<ChatMessage> slice(all->begin() + std::ptrdiff_t(next), all->begin() + std::ptrdiff_t(next + 200));
        auto store = [slice = std::move(slice)](SqlConnection& c) {
            MessageStore::saveServerMessages(c, slice);
            RoomStore::advanceSyncCursor(c, QStringLiteral("r"), slice.back().seq, 0);
        };
        co_await db->transaction(std::move(store));
        // The next page comes from the network, in a later turn.
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(0);
        co_await qCoro(&pause, &QTimer::timeout);
    }
    auto finish = [](SqlConnection& c) {
        ReadStore::markMyRead(c, QStringLiteral("r"), QStringLiteral("u1"), 0);
        RoomStore::refreshRoomPreview(c, QStringLiteral("r"));
    };
    co_await db->write(std::move(finish));
}

// A catch-up of 10,000 messages in one room (50 pages of 200, each arriving in a turn of its
// own, as from the network) while the room list of 1,000 rooms, the unread totals and the
// open room's latest messages watch.
void BM_CatchUpWhileWatching(benchmark::State& state) {
    double stall = 0, stallCpu = 0, runs = 0, mostPerTurn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Place place;
        auto db = place.open();
        fillRooms(*db, 1000);
        RoomDetail room;
        room.id = "r";
        room.type = "group";
        room.members = people(30);
        room.lastSeq = 10'000;
        test::await(RoomStore::saveRoomDetail(*db, room));
        const auto all = page("r", 1, 10'000);
        RunCount roomLists, totals, roomViews;
        Subscription a = db->watchUsersRoomsMembers([&](const RoomList&) { roomLists.hit(); });
        Subscription b = watchUnreadTotalsByKind(*db, [&](const UnreadTotalsByKind&) { totals.hit(); });
        Subscription c = db->watch<std::vector<MessageRow>>(
            {"messages"},
            [](SqlConnection& conn) {
                return readRows<MessageRow>(conn.select("SELECT * FROM messages WHERE room_id = ? ORDER BY seq DESC LIMIT 50",
                                                        {QStringLiteral("r")}));
            },
            [&](const std::vector<MessageRow>&) { roomViews.hit(); });
        test::await(db->read([](SqlConnection&) { return 0; }));
        test::pump(std::chrono::milliseconds(50));  // the first runs delivered
        roomLists = totals = roomViews = RunCount{};
        state.ResumeTiming();

        StallMeter meter;
        roomLists.meter = totals.meter = roomViews.meter = &meter;
        test::await(catchUp(db, &all));
        test::pump(std::chrono::milliseconds(50));  // the last runs delivered

        state.PauseTiming();
        stall = std::max(stall, meter.longestMs());
        stallCpu = std::max(stallCpu, meter.longestCpuMs());
        runs = double(roomLists.runs + totals.runs + roomViews.runs);
        mostPerTurn = std::max({mostPerTurn, double(roomLists.mostInOneTurn), double(totals.mostInOneTurn),
                                double(roomViews.mostInOneTurn)});
        a.close();
        b.close();
        c.close();
        test::await(db->close());
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = stall;
    state.counters["longest_stall_cpu_ms"] = stallCpu;
    state.counters["watcher_runs"] = runs;
    state.counters["most_runs_per_watcher_per_turn"] = mostPerTurn;
}
BENCHMARK(BM_CatchUpWhileWatching)->Unit(benchmark::kMillisecond)->Iterations(3);

// One catch-up page: the time on the worker (the transaction with its commit) and the whole
// round trip as the awaiting caller sees it.
void BM_CatchUpPage200(benchmark::State& state) {
    Place place;
    auto db = place.open();
    RoomDetail room;
    room.id = "r";
    room.type = "group";
    room.members = people(30);
    test::await(RoomStore::saveRoomDetail(*db, room));
    std::int64_t seq = 1;
    double workerMs = 0, workerCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto p = page("r", seq, 200);
        state.ResumeTiming();
        const auto [wall, cpu] = test::await(db->write([p](SqlConnection& c) {
            QElapsedTimer t;
            t.start();
            const qint64 cpu0 = StallMeter::threadCpuNs();
            c.transaction([&] { MessageStore::saveServerMessages(c, p); });
            return std::pair<double, double>(double(t.nsecsElapsed()) / 1e6, double(StallMeter::threadCpuNs() - cpu0) / 1e6);
        }));
        workerMs += wall;
        workerCpuMs += cpu;
        seq += 200;
    }
    state.SetItemsProcessed(state.iterations() * 200);
    state.counters["worker_ms"] = workerMs / double(state.iterations());
    state.counters["worker_cpu_ms"] = workerCpuMs / double(state.iterations());
}
BENCHMARK(BM_CatchUpPage200)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A page whose messages were sent from here: each replaces its "sending" row.
void BM_CatchUpPage200OverLocalRows(benchmark::State& state) {
    Place place;
    auto db = place.open();
    std::int64_t seq = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const auto p = page("r", seq, 200);
        test::await(db->transaction([p](SqlConnection& c) {
            for (const ChatMessage& m : p) {
                auto row = MessagesCompanion::insert(m.roomId, m.clientId, m.senderId, m.kind, m.createdAt, {}, m.body);
                row.status = QStringLiteral("sending");
                c.insert(schema::messages(), companionColumns(row));
            }
        }));
        state.ResumeTiming();
        test::await(MessageStore::saveServerMessages(*db, p));
        seq += 200;
    }
}
BENCHMARK(BM_CatchUpPage200OverLocalRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Store10000Messages(benchmark::State& state) {
    const bool oneCommitEach = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        Place place;
        auto db = place.open();
        const auto all = page("r", 1, 10'000);
        state.ResumeTiming();
        if (oneCommitEach) {
            for (const ChatMessage& m : all) test::await(MessageStore::saveServerMessages(*db, {m}));
        } else {
            for (std::size_t i = 0; i < all.size(); i += 200)
                test::await(MessageStore::saveServerMessages(*db, std::vector<ChatMessage>(all.begin() + i, all.begin() + i + 200)));
        }
        state.PauseTiming();
        test::await(db->close());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}
// 0: fifty pages of 200 (catch-up); 1: one commit per message (live pushes).
BENCHMARK(BM_Store10000Messages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RoomList1000Rooms(benchmark::State& state) {
    Place place;
    auto db = place.open();
    fillRooms(*db, 1000);
    std::size_t rooms = 0;
    for (auto _ : state) {
        auto list = test::await(db->usersRoomsMembers());
        rooms = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["rooms"] = double(rooms);
}
BENCHMARK(BM_RoomList1000Rooms)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 100,000 cached messages: all in the searched room (the worst case), or spread over 100 rooms.
// "cold_ms" is the first search after opening, with nothing of the file in memory yet.
void BM_Search100000(benchmark::State& state) {
    const bool oneRoom = state.range(0) == 0;
    const int text = int(state.range(1));
    Place place;
    auto db = place.open();
    for (int block = 0; block < 100; ++block) {
        const QString room = oneRoom ? QStringLiteral("r") : QStringLiteral("r%1").arg(block);
        test::await(MessageStore::saveServerMessages(*db, page(room, oneRoom ? block * 1000 + 1 : 1, 1000)));
    }
    test::await(db->close());
    db = place.open();  // a cold page cache, as after start-up
    // A common word stops after 100 hits; a rare text finds nothing; a rare text of two
    // characters is too short for the index and reads every message of the room.
    const QStringList texts = {QStringLiteral("점심"), QStringLiteral("없는 낱말"), QStringLiteral("낱말"),
                               QStringLiteral("부탁드립니다"), QStringLiteral("report")};
    const QString room = oneRoom ? QStringLiteral("r") : QStringLiteral("r0");
    QElapsedTimer cold;
    cold.start();
    std::size_t found = test::await(MessageStore::searchInRoom(*db, room, texts[text])).size();
    state.counters["cold_ms"] = double(cold.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        auto hits = test::await(MessageStore::searchInRoom(*db, room, texts[text]));
        found = hits.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["found"] = double(found);
}
// {0 one room | 1 hundred rooms} x {0 common word | 1 rare text | 2 rare two-character text |
// 3 common long word | 4 common latin word}
BENCHMARK(BM_Search100000)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({0, 3})
    ->Args({0, 4})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

qint64 filesUnder(const QString& dir) {
    qint64 total = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) total += QFileInfo(it.next()).size();
    return total;
}

// The search index filled once for 100,000 stored messages (a file from before the index),
// and what it adds to the file.
void BM_SearchIndexBuild100000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Place place;
        auto db = place.open();
        for (int block = 0; block < 100; ++block)
            test::await(MessageStore::saveServerMessages(*db, page(QStringLiteral("r%1").arg(block), 1, 1000)));
        test::await(db->write([](SqlConnection& c) {
            c.execute(QStringLiteral("DROP TABLE messages_search"));
            c.execute(QStringLiteral("VACUUM"));
            return 0;
        }));
        test::await(db->close());
        const qint64 before = filesUnder(place.dir.path());
        state.ResumeTiming();
        db = place.open();
        test::await(db->lastMessageSeq(QStringLiteral("r0")));
        state.PauseTiming();
        test::await(db->write([](SqlConnection& c) {
            c.execute(QStringLiteral("VACUUM"));
            return 0;
        }));
        test::await(db->close());
        state.counters["file_mb_without"] = double(before) / 1e6;
        state.counters["file_mb_with"] = double(filesUnder(place.dir.path())) / 1e6;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SearchIndexBuild100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// One pushed message as the sync engine stores it (the message, the room's counters and preview,
// the cursor, my unread count: one transaction) into a room of 10,000: the worker's time and CPU
// with its commit, which flushes to disk.
void BM_PushedMessage(benchmark::State& state) {
    Place place;
    auto db = place.open();
    RoomDetail room;
    room.id = "r";
    room.type = "group";
    room.members = people(30);
    test::await(RoomStore::saveRoomDetail(*db, room));
    for (std::int64_t seq = 1; seq <= 10000; seq += 1000) test::await(MessageStore::saveServerMessages(*db, page("r", seq, 1000)));
    std::int64_t seq = 10001;
    double workerMs = 0, workerCpuMs = 0;
    for (auto _ : state) {
        const ChatMessage m = makeMessage("r", seq, bodyFor(seq));
        ++seq;
        const auto [wall, cpu] = test::await(db->write([m](SqlConnection& c) {
            QElapsedTimer t;
            t.start();
            const qint64 cpu0 = StallMeter::threadCpuNs();
            c.transaction([&] {
                MessageStore::saveServerMessages(c, {m});
                RoomStore::noteMessageArrived(c, m);
                RoomStore::advanceSyncCursor(c, m.roomId, m.seq);
                // Read up to the one before, as in a room followed on screen.
                ReadStore::markMyRead(c, m.roomId, QStringLiteral("u1"), m.seq - 1);
            });
            return std::pair<double, double>(double(t.nsecsElapsed()) / 1e6, double(StallMeter::threadCpuNs() - cpu0) / 1e6);
        }));
        workerMs += wall;
        workerCpuMs += cpu;
    }
    state.counters["worker_ms"] = workerMs / double(state.iterations());
    state.counters["worker_cpu_ms"] = workerCpuMs / double(state.iterations());
}
BENCHMARK(BM_PushedMessage)->Unit(benchmark::kMillisecond)->Iterations(300);

// Opening an existing file: key check, version check and the first query, all on the worker.
void BM_OpenExisting(benchmark::State& state) {
    Place place;
    {
        auto db = place.open();
        test::await(MessageStore::saveServerMessages(*db, page("r", 1, 1000)));
        test::await(db->close());
    }
    for (auto _ : state) {
        auto db = place.open();
        test::await(db->close());
    }
}
BENCHMARK(BM_OpenExisting)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
