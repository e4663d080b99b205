#pragma once

// Keeps each stored room in step with the server by its two counters: the sequence number of
// its messages and the change number of later changes (deletions, read marks). Catch-up asks
// for both page by page; pushed events are stored through the same engine. Loads run once per
// key (a request during a run makes one more pass), read marks are reported after a pause and
// only rise. One per chat session.

#include <QString>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/chat_records.h"
#include "core/api_facade.h"
#include "core/async.h"
#include "core/person.h"
#include "core/clock.h"

namespace kesto {

class ChatDatabase;
class SqlConnection;

using ErrorReporter = std::function<void(std::exception_ptr)>;

// One catch-up (of a room, or of the room list) in progress.
struct CatchUpRun {
    bool started = false;  // its first request has gone out
    bool again = false;    // asked for again after that: it runs once more
    bool done = false;
    std::exception_ptr error;
    Wakeup wake;
};

// Waits for the run to end; its failure is raised.
QCoro::Task<void> waitForRun(std::shared_ptr<CatchUpRun> run);

class SyncEngine : public std::enable_shared_from_this<SyncEngine> {
public:
    static constexpr int kPageSize = 200;
    static constexpr int kRoomsAtOnce = 4;
    static constexpr std::chrono::milliseconds kReadReportDelay{500};

    SyncEngine(std::shared_ptr<ChatApi> api, std::shared_ptr<ChatDatabase> database, QString myUserId,
               ErrorReporter reportError, std::shared_ptr<Clock> clock = systemClock());

    const std::shared_ptr<ChatApi>& api() const { return api_; }
    ChatDatabase& database() const { return *database_; }
    const std::shared_ptr<ChatDatabase>& databasePtr() const { return database_; }
    const QString& myUserId() const { return myUserId_; }
    void reportError(std::exception_ptr error) const;
    Clock& clock() const { return *clock_; }

    // Brings one stored room up to date; failures are raised.
    QCoro::Task<void> catchUpRoom(QString roomId, std::shared_ptr<CatchUpRun> run);
    QCoro::Task<MessagePage> fetchMessagePage(QString roomId, std::int64_t after, std::int64_t changesSince);
    // Read marks of a page for the stored members of the room; the second form inside a task
    // already running on the database's worker.
    QCoro::Task<void> applyReadMarks(QString roomId, std::vector<ReadMark> reads);
    static void applyReadMarks(SqlConnection& c, const QString& roomId, const std::vector<ReadMark>& reads);

    // Waits for the operation; a failure goes to reportError, not further.
    QCoro::Task<void> runReportingErrors(QCoro::Task<void> operation);
    // Catches the room up once; a request while a run is going joins it (and makes it run
    // again when its first request has already gone out).
    QCoro::Task<void> loadRoomOnce(QString roomId);
    // The room-list refresh, shared the same way: stores the server's rooms, shows exactly
    // those, and catches up the ones that are behind, four at a time.
    QCoro::Task<void> loadRoomsOnce();
    // Marks the room read up to its newest message here and reports it to the server after
    // a short pause. Database errors are raised.
    QCoro::Task<void> markRoomRead(QString roomId);

    // Cache writes; a failure goes to reportError and is not raised.
    QCoro::Task<void> saveRoomDetail(RoomDetail detail);
    QCoro::Task<void> setRoomPrefsLocal(QString roomId, std::optional<bool> pinned, std::optional<bool> muted);
    QCoro::Task<void> applyNewMessage(ChatMessage message);
    QCoro::Task<void> applyMessageDeleted(QString roomId, QString messageId);
    QCoro::Task<void> applyReadUpdate(QString roomId, QString userId, std::int64_t seq);
    QCoro::Task<void> applyUserUpdate(UserProfile profile);

    // Read marks waiting for their report go out now (at most one try each); only while the
    // session's client is still open.
    QCoro::Task<void> flushPendingReads();
    // Cancels the read-report timers and forgets the pending marks.
    void dispose();
    bool disposed() const { return disposed_; }

    // The tables the chat operations share.
    std::map<QString, std::shared_ptr<CatchUpRun>> roomRuns;
    std::shared_ptr<CatchUpRun> roomListRun;
    std::map<QString, TimerHandle> readTimers;
    std::map<QString, std::int64_t> pendingReadSeq;  // highest seq waiting for its report
    std::map<QString, std::int64_t> sentReadSeq;     // highest seq the server took

    // Reports the room's pending mark (the read-report timer's work).
    QCoro::Task<void> sendReadMark(QString roomId);

private:
    using RunBody = QCoro::Task<void> (*)(std::shared_ptr<SyncEngine>, QString, std::shared_ptr<CatchUpRun>);
    QCoro::Task<void> runShared(std::shared_ptr<CatchUpRun> existing, std::shared_ptr<CatchUpRun> fresh, RunBody body,
                                QString key, std::function<void(std::shared_ptr<CatchUpRun>)> release);
    static QCoro::Task<void> roomListBody(std::shared_ptr<SyncEngine> engine, QString, std::shared_ptr<CatchUpRun> run);
    QCoro::Task<void> storeNewMessage(ChatMessage message);

    std::shared_ptr<ChatApi> api_;
    std::shared_ptr<ChatDatabase> database_;
    QString myUserId_;
    ErrorReporter reportError_;
    std::shared_ptr<Clock> clock_;
    bool disposed_ = false;
};

}  // namespace kesto
