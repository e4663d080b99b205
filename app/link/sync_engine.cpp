/*
 * Pulls message pages and the room list from the server into the local database, stores pushed
 * events beside them, and reports my read marks after a pause. A load enters through loadRoomOnce
 * or loadRoomsOnce, which pick one run per key, and runShared drives its body and wakes whoever
 * joined. The room-list body feeds the rooms that are behind back into loadRoomOnce, and a pushed
 * message that leaves a gap ends up there too. The run and read-mark tables are used by the
 * engine's coroutines, while the lambdas handed to the database work on copies because they run on
 * its worker.
 */
#include "link/sync_engine.h"

#include <algorithm>

#include "core/memory_release.h"
#include "link/chat_api_calls.h"
#include "store/chat_database.h"
#include "store/message_store.h"
#include "store/read_store.h"
#include "store/room_store.h"
#include "store/user_store.h"

namespace kesto {

// Tests done before waiting, so a run that has already ended returns at once, and rechecks it
// after each wake. The run is held by value, so it outlives its removal from the engine's table.
QCoro::Task<void> waitForRun(std::shared_ptr<CatchUpRun> run) {
    while (!run->done) co_await run->wake.wait();
    // The stored exception is raised in each waiter, so everyone who joined a failed run sees the
    // same failure.
    if (run->error) std::rethrow_exception(run->error);
}

SyncEngine::SyncEngine(std::shared_ptr<ChatApi> api, std::shared_ptr<ChatDatabase> database, QString myUserId,
                       ErrorReporter reportError, std::shared_ptr<Clock> clock)
    : api_(std::move(api)), database_(std::move(database)), myUserId_(std::move(myUserId)),
      reportError_(std::move(reportError)), clock_(clock ? std::move(clock) : systemClock()) {}

// Called from catch blocks, so it must not throw itself: an empty reporter is skipped and whatever
// the reporter throws is swallowed.
void SyncEngine::reportError(std::exception_ptr error) const {
    if (!reportError_) return;
    try {
        reportError_(error);
    } catch (...) {
    }
}

QCoro::Task<MessagePage> SyncEngine::fetchMessagePage(QString roomId, std::int64_t after, std::int64_t changesSince) {
    // A coroutine keeps only the bare this pointer across a suspension; this local reference keeps
    // the engine alive until the request returns.
    auto self = shared_from_this();
    co_return co_await api_->fetchMessagePage(roomId, after, changesSince);
}

// Walks the pages upward from the stored cursor: with syncedSeq 100, a first page reaching 300
// that has more is followed by a request after 300. The change number sent stays the one read at
// the start for each page of the run. Each page is committed before the next is asked for, so
// after a failure the next run resumes at the last stored page.
QCoro::Task<void> SyncEngine::catchUpRoom(QString roomId, std::shared_ptr<CatchUpRun> run) {
    auto self = shared_from_this();
    ChatDatabase& db = *database_;
    const std::optional<RoomRow> room = co_await RoomStore::findRoom(db, roomId);
    // A room not stored here has no cursor to start from, so the run ends without a request.
    if (!room) co_return;
    const std::int64_t lastSeq = room->lastSeq;
    const std::int64_t changes = room->changeSeq;
    std::int64_t cursor = room->syncedSeq;
    std::int64_t myRead = room->myLastReadSeq;
    bool more = true;
    while (more) {
        // Set before the request goes out: from here on the answer may miss something newer, so
        // runShared notes a later request as another pass instead of letting it rely on this one.
        run->started = true;
        MessagePage page = co_await fetchMessagePage(roomId, cursor, changes);
        const std::int64_t before = cursor;
        // Read now because the page is moved into the lambda below.
        more = page.hasMore;
        // The page's steps in one transaction on the worker; the cursors come back. The last
        // page also marks my reading and the room's preview, so a room caught up in one page
        // costs one commit (each commit is a flush to disk).
        struct Cursors {
            std::int64_t cursor;
            std::int64_t myRead;
        };
        auto store = [roomId, page = std::move(page), cursor, myRead, lastSeq, me = myUserId_](SqlConnection& c) {
            Cursors out{cursor, myRead};
            // The notice is placed at the cursor from before this page, ahead of the messages that
            // come after the gap.
            if (page.gap) RoomStore::insertGapNotice(c, roomId, cursor);
            MessageStore::saveServerMessages(c, page.messages);
            if (!page.deletedIds.empty()) MessageStore::markDeleted(c, page.deletedIds);
            applyReadMarks(c, roomId, page.reads);
            // My own marks, perhaps made on another device, raise the read number carried from
            // page to page; it is written once, with the last page.
            for (const ReadMark& r : page.reads)
                if (r.userId == me) out.myRead = std::max(out.myRead, r.lastReadSeq);
            for (const ChatMessage& m : page.messages) out.cursor = std::max(out.cursor, m.seq);
            // The newest numbers may have no message in the pages. With lastSeq 120 and 117 as the
            // highest message received, the cursor still ends at 120; left at 117, the room would
            // count as behind at the next list refresh and be fetched again.
            if (!page.hasMore && out.cursor < lastSeq) out.cursor = lastSeq;
            RoomStore::advanceSyncCursor(c, roomId, out.cursor, page.changeSeq);
            if (!page.hasMore) {
                ReadStore::markMyRead(c, roomId, me, out.myRead);
                RoomStore::refreshRoomPreview(c, roomId);
            }
            return out;
        };
        const Cursors after = co_await db.transaction(std::move(store));
        cursor = after.cursor;
        myRead = after.myRead;
        // A page that says "more" but moves nothing would be asked for again forever.
        if (more && cursor <= before) throw FormatError("the server's message page made no progress");
    }
}

// Marks of users who are not stored members of the room are dropped. The member set is read on the
// same connection as the write, so both see the same state.
void SyncEngine::applyReadMarks(SqlConnection& c, const QString& roomId, const std::vector<ReadMark>& reads) {
    if (reads.empty()) return;
    const std::set<QString> members = RoomStore::memberIds(c, roomId);
    std::vector<ReadMark> kept;
    for (const ReadMark& r : reads)
        if (members.count(r.userId)) kept.push_back(r);
    if (!kept.empty()) ReadStore::applyReadMarks(c, roomId, kept);
}

// Not a coroutine: it hands back the transaction's own task, and the lambda calls the static form
// on the worker without touching the engine.
QCoro::Task<void> SyncEngine::applyReadMarks(QString roomId, std::vector<ReadMark> reads) {
    return database_->transaction([roomId, reads = std::move(reads)](SqlConnection& c) { applyReadMarks(c, roomId, reads); });
}

namespace {

// Moves the cursor when the pushed message follows the fetched ones; true when a gap is left.
bool followPushed(SqlConnection& c, const ChatMessage& m) {
    // With syncedSeq 41, message 42 moves the cursor to 42, message 40 changes nothing, and
    // message 45 returns true with the cursor still at 41, so that the catch-up asks for 42 to 44
    // as well. An unknown room reports no gap.
    const std::optional<RoomRow> room = RoomStore::findRoom(c, m.roomId);
    if (!room) return false;
    const std::int64_t next = room->syncedSeq + 1;
    if (m.seq == next) RoomStore::advanceSyncCursor(c, m.roomId, m.seq);
    return m.seq > next;
}

}  // namespace

// Stores the message first and settles the cursor after, so a pushed message is kept even when the
// catch-up that should fill the gap below it fails. Failures are raised here; applyNewMessage
// turns them into reports.
QCoro::Task<void> SyncEngine::storeNewMessage(ChatMessage m) {
    auto self = shared_from_this();
    ChatDatabase& db = *database_;
    // With no catch-up of the room running, the message, the room's counters, the cursor and my
    // unread count go in one transaction: one flush to disk, one change for the screens. A
    // catch-up that starts meanwhile reads the room after this commit.
    const bool followNow = roomRuns.find(m.roomId) == roomRuns.end();
    struct Stored {
        bool known = false;
        bool gap = false;
    };
    auto store = [m, followNow, me = myUserId_](SqlConnection& c) {
        Stored out;
        // Looked up before anything is written. For an unknown room the message is saved alone,
        // and the room-list refresh below brings in the room itself.
        out.known = RoomStore::findRoom(c, m.roomId).has_value();
        MessageStore::saveServerMessages(c, {m});
        if (!out.known) return out;
        RoomStore::noteMessageArrived(c, m);
        if (followNow) {
            out.gap = followPushed(c, m);
            ReadStore::markMyRead(c, m.roomId, me, 0);
        }
        return out;
    };
    const Stored stored = co_await db.transaction(std::move(store));
    if (!stored.known) {
        co_await self->loadRoomsOnce();
        co_return;
    }
    if (followNow) {
        if (stored.gap) co_await self->loadRoomOnce(m.roomId);
        co_return;
    }
    // The running catch-up may still have to store messages below this one.
    if (auto it = roomRuns.find(m.roomId); it != roomRuns.end()) co_await waitForRun(it->second);
    // The cursor is compared only now, after the run that was going has ended, because that run
    // may have moved it up to or past this message. If that run failed, its error has already left
    // this method and the cursor stays where it was.
    auto follow = [m](SqlConnection& c) { return followPushed(c, m); };
    if (co_await db.write(std::move(follow))) co_await self->loadRoomOnce(m.roomId);
    co_await ReadStore::markMyRead(db, m.roomId, myUserId_, 0);
}

QCoro::Task<void> SyncEngine::applyNewMessage(ChatMessage message) {
    auto self = shared_from_this();
    co_await self->runReportingErrors(storeNewMessage(std::move(message)));
}

namespace {

// The deletion and the new preview go in one write, since the deleted message may be the one the
// room list shows.
QCoro::Task<void> deleteMessage(std::shared_ptr<SyncEngine> engine, QString roomId, QString messageId) {
    auto remove = [roomId, messageId](SqlConnection& c) {
        MessageStore::markDeleted(c, {messageId});
        RoomStore::refreshRoomPreview(c, roomId);
    };
    co_await engine->database().write(std::move(remove));
}

// A mark from someone who is not a stored member is ignored. When the mark is mine, read on
// another device for example, my own read state in the room moves too.
QCoro::Task<void> updateRead(std::shared_ptr<SyncEngine> engine, QString roomId, QString userId, std::int64_t seq) {
    auto apply = [roomId, userId, seq, me = engine->myUserId()](SqlConnection& c) {
        if (!ChatDatabase::isRoomMember(c, roomId, userId)) return;
        ReadStore::applyReadMarks(c, roomId, {ReadMark{userId, seq}});
        if (userId == me) ReadStore::markMyRead(c, roomId, userId, seq);
    };
    co_await engine->database().write(std::move(apply));
}

QCoro::Task<void> updatePrefs(std::shared_ptr<SyncEngine> engine, QString roomId, std::optional<bool> pinned,
                              std::optional<bool> muted) {
    co_await RoomStore::setRoomPrefs(engine->database(), roomId, pinned, muted);
}

QCoro::Task<void> storeRoom(std::shared_ptr<SyncEngine> engine, RoomDetail detail) {
    co_await RoomStore::saveRoomDetail(engine->database(), detail);
}

QCoro::Task<void> updateUser(std::shared_ptr<SyncEngine> engine, UserProfile profile) {
    co_await UserStore::updateMyUser(engine->database(), profile);
}

}  // namespace

// The helper coroutine gets its own shared reference to the engine, and runReportingErrors waits
// for it, so a failed write ends in the reporter and the caller's await completes normally. The
// three methods below work the same way.
QCoro::Task<void> SyncEngine::applyMessageDeleted(QString roomId, QString messageId) {
    auto self = shared_from_this();
    co_await self->runReportingErrors(deleteMessage(self, std::move(roomId), std::move(messageId)));
}

QCoro::Task<void> SyncEngine::applyReadUpdate(QString roomId, QString userId, std::int64_t seq) {
    auto self = shared_from_this();
    co_await self->runReportingErrors(updateRead(self, std::move(roomId), std::move(userId), seq));
}

QCoro::Task<void> SyncEngine::setRoomPrefsLocal(QString roomId, std::optional<bool> pinned, std::optional<bool> muted) {
    auto self = shared_from_this();
    co_await self->runReportingErrors(updatePrefs(self, std::move(roomId), pinned, muted));
}

QCoro::Task<void> SyncEngine::applyUserUpdate(UserProfile profile) {
    auto self = shared_from_this();
    co_await self->runReportingErrors(updateUser(self, std::move(profile)));
}

// Runs from the timer or from flushPendingReads, and drops the timer entry first so that a flushed
// room is not reported a second time. The mark leaves the pending table before the request, so a
// newer one can queue while this one is on its way. A failed mark is not put back; as sentReadSeq
// did not rise, the next markRoomRead queues it again.
QCoro::Task<void> SyncEngine::sendReadMark(QString roomId) {
    auto self = shared_from_this();
    readTimers.erase(roomId);
    const auto it = pendingReadSeq.find(roomId);
    if (it == pendingReadSeq.end()) co_return;
    const std::int64_t seq = it->second;
    pendingReadSeq.erase(it);
    // If the server already took 90, a pending 88 is dropped without a request.
    if (const auto sent = sentReadSeq.find(roomId); sent != sentReadSeq.end() && sent->second >= seq) co_return;
    try {
        co_await api_->markRead(roomId, seq);
        std::int64_t& reported = sentReadSeq[roomId];
        // Two reports of one room can overlap and finish in either order; the larger number stays.
        reported = std::max(reported, seq);
    } catch (...) {
        reportError(std::current_exception());
    }
}

QCoro::Task<void> SyncEngine::flushPendingReads() {
    auto self = shared_from_this();
    // The room names are copied because sendReadMark erases entries from the map this loop would
    // otherwise be walking.
    std::vector<QString> rooms;
    for (const auto& [roomId, seq] : pendingReadSeq) rooms.push_back(roomId);
    for (const QString& roomId : rooms) {
        // Asked before each room, as the client can close while the previous report is awaited.
        if (api_->client().isClosed()) break;
        co_await sendReadMark(roomId);
    }
}

namespace {

}  // namespace

// One shared run: joins the one in progress, or runs the body until nobody asked again.
QCoro::Task<void> SyncEngine::runShared(std::shared_ptr<CatchUpRun> existing, std::shared_ptr<CatchUpRun> fresh, RunBody body,
                                        QString key, std::function<void(std::shared_ptr<CatchUpRun>)> release) {
    // Exactly one of existing and fresh is set by the callers: joiners only wait, and the caller
    // that brought the fresh run does the work for all of them.
    auto engine = shared_from_this();
    if (existing) {
        // Before the first request goes out, the coming answer covers this caller too. After it,
        // one more pass is asked for; three late callers still cause only one, since the flag is
        // simply set.
        if (existing->started) existing->again = true;
        co_await waitForRun(existing);
        co_return;
    }
    std::exception_ptr failure;
    do {
        fresh->started = false;
        fresh->again = false;
        // Only the last pass counts: a failure followed by a repeated pass that succeeds is
        // forgotten.
        failure = nullptr;
        try {
            co_await body(engine, key, fresh);
        } catch (...) {
            failure = std::current_exception();
        }
    } while (fresh->again);
    // The run leaves the table before its waiters wake, so a waiter that asks again starts a new
    // run instead of joining a finished one. Nothing suspends between the test of again and this
    // line, so no request can slip in unnoticed.
    release(fresh);
    fresh->error = failure;
    fresh->done = true;
    fresh->wake.fire();
    if (failure) std::rethrow_exception(failure);
}

namespace {

// Gives catchUpRoom the plain function shape that runShared takes as a body.
QCoro::Task<void> catchUpBody(std::shared_ptr<SyncEngine> engine, QString roomId, std::shared_ptr<CatchUpRun> run) {
    co_await engine->catchUpRoom(roomId, run);
}

// Up to four rooms at a time; every room is tried, the first failure raised at the end.
struct RoomPool {
    std::vector<QString> rooms;
    std::size_t next = 0;
    // Workers still going; the starter waits until it reaches zero.
    int working = 0;
    std::exception_ptr firstFailure;
    Wakeup ended;
};

QCoro::Task<void> poolWorker(std::shared_ptr<SyncEngine> engine, std::shared_ptr<RoomPool> pool) {
    while (pool->next < pool->rooms.size()) {
        // Taking the room and moving next happen without a suspension between them, so two workers
        // cannot get the same room.
        const QString roomId = pool->rooms[pool->next++];
        try {
            co_await engine->loadRoomOnce(roomId);
        } catch (...) {
            // The worker goes on to the next room after a failure; later failures are not kept
            // here.
            if (!pool->firstFailure) pool->firstFailure = std::current_exception();
        }
    }
    --pool->working;
    pool->ended.fire();
}

}  // namespace

QCoro::Task<void> SyncEngine::roomListBody(std::shared_ptr<SyncEngine> engine, QString, std::shared_ptr<CatchUpRun> run) {
    run->started = true;
    std::vector<RoomSummary> summaries = co_await engine->api()->listRooms();
    // In one transaction: the rooms stored and shown, and the ones that are behind picked out
    // (by the counters from before and after storing).
    auto store = [summaries = std::move(summaries)](SqlConnection& c) {
        // Taken before anything is stored, since both the numbering check and the unread
        // comparison need the old values.
        const std::map<QString, RoomStore::Counters> noted = RoomStore::roomCounters(c);
        std::vector<QString> ids;
        ids.reserve(summaries.size());
        for (const RoomSummary& s : summaries) {
            ids.push_back(s.room.id);
            // The counters only grow, so a server numbering the room below them (restored from a
            // backup) would have its new messages hidden: the room follows the server's numbers.
            const auto before = noted.find(s.room.id);
            // A cursor at 500 against a server lastSeq of 320 is such a case: messages 321 and up
            // would count as already fetched.
            if (before != noted.end() && before->second.syncedSeq > s.room.lastSeq)
                RoomStore::followServerSeq(c, s.room.id, s.room.lastSeq);
        }
        RoomStore::saveRoomSummaries(c, summaries);
        RoomStore::setListedRooms(c, ids);
        const std::map<QString, RoomStore::Counters> stored = RoomStore::roomCounters(c);
        std::vector<QString> behind;
        for (const RoomSummary& s : summaries) {
            const auto row = stored.find(s.room.id);
            if (row == stored.end()) continue;
            // An unread difference only tells about a room that was here before this list.
            const auto before = noted.find(s.room.id);
            // Unread counts of 3 here and 0 on the server mean the room was read elsewhere, so it
            // is caught up even when both counters match.
            const bool unreadChanged = before != noted.end() && before->second.unreadCount != s.unreadCount;
            if (row->second.syncedSeq < s.room.lastSeq || row->second.changeSeq < s.room.changeSeq || unreadChanged)
                behind.push_back(s.room.id);
        }
        return behind;
    };
    auto pool = std::make_shared<RoomPool>();
    pool->rooms = co_await engine->database().transaction(std::move(store));
    const int workers = int(std::min<std::size_t>(SyncEngine::kRoomsAtOnce, pool->rooms.size()));
    // Set before the first worker starts: a called coroutine runs at once up to its first
    // suspension, and one that ended early would otherwise lower a count not yet set.
    pool->working = workers;
    // The tasks are not awaited one by one, which is what lets the rooms load side by side; each
    // worker catches its rooms' failures and signals its end through the pool.
    for (int i = 0; i < workers; ++i) poolWorker(engine, pool);
    while (pool->working > 0) co_await pool->ended.wait();
    // The pages and rows of the whole refresh are freed by now.
    releaseFreedMemory();
    // Raised only after all workers have ended, so one failing room does not keep the others from
    // being stored.
    if (pool->firstFailure) std::rethrow_exception(pool->firstFailure);
}

QCoro::Task<void> SyncEngine::runReportingErrors(QCoro::Task<void> operation) {
    auto engine = shared_from_this();
    try {
        co_await std::move(operation);
    } catch (...) {
        engine->reportError(std::current_exception());
    }
}

QCoro::Task<void> SyncEngine::saveRoomDetail(RoomDetail detail) {
    auto engine = shared_from_this();
    co_await runReportingErrors(storeRoom(engine, std::move(detail)));
}

QCoro::Task<void> SyncEngine::loadRoomOnce(QString roomId) {
    auto engine = shared_from_this();
    std::shared_ptr<CatchUpRun> existing;
    std::shared_ptr<CatchUpRun> fresh;
    // The lookup and the registration below run without a suspension, so two callers cannot both
    // start a run for the same room.
    if (auto it = engine->roomRuns.find(roomId); it != engine->roomRuns.end()) {
        existing = it->second;
    } else {
        fresh = std::make_shared<CatchUpRun>();
        engine->roomRuns[roomId] = fresh;
    }
    std::weak_ptr<SyncEngine> weak = engine;
    auto release = [weak, roomId](std::shared_ptr<CatchUpRun> run) {
        auto e = weak.lock();
        if (!e) return;
        auto it = e->roomRuns.find(roomId);
        // Erases the entry only if it still holds this very run, so a newer run under the same key
        // is left in place.
        if (it != e->roomRuns.end() && it->second == run) e->roomRuns.erase(it);
    };
    co_await runShared(existing, fresh, &catchUpBody, roomId, release);
}

QCoro::Task<void> SyncEngine::loadRoomsOnce() {
    auto engine = shared_from_this();
    std::shared_ptr<CatchUpRun> existing = engine->roomListRun;
    std::shared_ptr<CatchUpRun> fresh;
    if (!existing) {
        fresh = std::make_shared<CatchUpRun>();
        engine->roomListRun = fresh;
    }
    std::weak_ptr<SyncEngine> weak = engine;
    auto release = [weak](std::shared_ptr<CatchUpRun> run) {
        auto e = weak.lock();
        if (e && e->roomListRun == run) e->roomListRun.reset();
    };
    co_await runShared(existing, fresh, &roomListBody, QString(), release);
}

// The local state changes at once and the report follows later, so the room shows as read here
// even when the server cannot be reached.
QCoro::Task<void> SyncEngine::markRoomRead(QString roomId) {
    auto engine = shared_from_this();
    // Marked here in one transaction; the newest number comes back (0: nothing to mark).
    auto mark = [roomId, me = engine->myUserId()](SqlConnection& c) {
        const std::int64_t seq = ChatDatabase::lastMessageSeq(c, roomId);
        if (seq <= 0) return seq;
        if (ChatDatabase::isRoomMember(c, roomId, me)) ReadStore::applyReadMarks(c, roomId, {ReadMark{me, seq}});
        ReadStore::markMyRead(c, roomId, me, seq);
        return seq;
    };
    const std::int64_t seq = co_await engine->database().transaction(std::move(mark));
    if (seq <= 0) co_return;
    // dispose may have run during the transaction; going on would fill the tables it cleared and
    // start a new timer.
    if (engine->disposed()) co_return;
    const auto sent = engine->sentReadSeq.find(roomId);
    const bool pending = engine->pendingReadSeq.count(roomId) != 0;
    // Nothing is queued when the server already has this number and no mark is waiting. If one is
    // waiting, the code goes on and restarts its pause.
    if (sent != engine->sentReadSeq.end() && sent->second >= seq && !pending) co_return;
    std::int64_t& waiting = engine->pendingReadSeq[roomId];
    waiting = std::max(waiting, seq);
    std::weak_ptr<SyncEngine> weak = engine;
    // The timer holds only a weak reference, so a waiting report does not keep a finished
    // session's engine alive.
    auto report = [weak, roomId] {
        if (auto e = weak.lock()) runDetached(e->sendReadMark(roomId), QStringLiteral("읽음 표시를 보내지 못했습니다"));
    };
    // Storing the new handle replaces the room's earlier timer, so the pause starts over: marks at
    // 0 and 300 ms go out as one report at about 800 ms, carrying the higher number.
    engine->readTimers[roomId] = engine->clock().startTimer(SyncEngine::kReadReportDelay, std::move(report));
}

// Pending marks are lost here, so flushPendingReads has to come first if they should still go out.
// Loads in progress are not stopped.
void SyncEngine::dispose() {
    disposed_ = true;
    readTimers.clear();
    pendingReadSeq.clear();
}

}  // namespace kesto
