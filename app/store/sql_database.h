#pragma once

// A thin typed layer over one SQLite connection that lives on a worker thread of its own:
// statements with every value bound and cached, transactions that roll back on any failure,
// and queries that watch tables and run again after the commits that touched them.
//
// SqlConnection is the worker's side: only the functions given to SqlDatabase's tasks touch
// it. SqlDatabase is the application thread's side: tasks, watches and the commit reports.

#include <QString>
#include <any>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <QHash>

#include "core/async.h"
#include "core/errors.h"
#include "core/state_container.h"
#include "store/sql_value.h"
#include "store/table_info.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kesto {

using TableSet = std::set<QString>;
class SqlConnection;

struct SqlOptions {
    QString path;
    // Runs on each new connection before anything else (keying).
    std::function<void(sqlite3*)> setup;
    int schemaVersion = 1;
    // A new, empty file; then the version is set. Both run in one transaction.
    std::function<void(SqlConnection&)> onCreate;
    // A file at an older version `from`; then the version is set.
    std::function<void(SqlConnection&, int from)> onUpgrade;
    // Every opening of a file not newer than `schemaVersion`, after the above, in a transaction
    // of its own: what any file of the version needs (IF NOT EXISTS steps).
    std::function<void(SqlConnection&)> onOpen;
    // Tables whose rows are never reported (the shadow tables of a full-text index, which
    // triggers write): they would only crowd the row ids out.
    std::vector<QByteArray> untrackedTablePrefixes;
    // Runs in every outermost transaction of a writing task just before it commits, and at the
    // end of a write task whose statements committed one by one: work that costs far less once
    // per transaction than once per row (the search index takes the rows its triggers queued).
    std::function<void(SqlConnection&)> beforeCommit;
};

// What one task committed: each table it declared as changed, with the row ids SQLite reported
// for it, or `allRows` when they were too many to list or could not be known.
struct TableChange {
    bool allRows = false;
    std::set<std::int64_t> rowIds;
    bool operator==(const TableChange&) const = default;
};

struct CommitReport {
    std::map<QString, TableChange> tables;
    bool empty() const { return tables.empty(); }
    bool touches(const TableSet& reads) const;
    void merge(const CommitReport& other);
    bool operator==(const CommitReport&) const = default;
};

class SqlConnection {
public:
    explicit SqlConnection(SqlOptions options);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // The connection opens with the first statement: set-up, version check, creation or upgrade.
    SqlResult select(const QString& sql, const SqlArgs& args = {});
    // Returns the number of rows changed. `changes` are reported after the commit.
    std::int64_t execute(const QString& sql, const SqlArgs& args = {}, const TableSet& changes = {});
    std::int64_t lastInsertRowid();

    // Checked writes from a column map; they report the table they write.
    std::int64_t insert(const TableInfo& table, const ColumnMap& values);
    // Skips the row when it collides on `conflictTarget`; returns 0 then.
    std::int64_t insertOrIgnore(const TableInfo& table, const ColumnMap& values, const std::vector<QString>& conflictTarget);
    // On a collision on `conflictTarget`, sets `updateColumns` from the proposed ("excluded") row.
    std::int64_t upsert(const TableInfo& table, const ColumnMap& values, const std::vector<QString>& conflictTarget,
                        const std::vector<QString>& updateColumns);
    std::int64_t update(const TableInfo& table, const ColumnMap& values, const QString& where, const SqlArgs& whereArgs);

    // Runs `body` in one transaction (a savepoint inside another). Any exception rolls it back
    // and leaves; its changes are reported only after the outermost commit.
    template <class F>
    auto transaction(F&& body) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        begin();
        if constexpr (std::is_void_v<R>) {
            try {
                body();
                commit();
            } catch (...) {
                rollback();
                throw;
            }
        } else {
            std::optional<R> result;
            try {
                result.emplace(body());
                commit();
            } catch (...) {
                rollback();
                throw;
            }
            return std::move(*result);
        }
    }
    bool inTransaction() const { return depth_ > 0; }
    // SQLite ended the open transaction by itself (some errors do): nothing of it will commit.
    bool transactionLost() const;
    // Outside a transaction, after statements that committed one by one: runs the work deferred
    // to a commit now (`SqlOptions::beforeCommit`).
    void runDeferred();

    // Opens the file now when it is not open yet.
    void open();
    // Finalizes the statements and closes the connection; later statements are a StateError.
    void close();
    bool isClosed() const { return closed_; }

    // Around one task (SqlDatabase): a read task may not change anything; the changes committed
    // during a task are taken at its end.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    CommitReport takeCommitted();
    // What the tasks committed since `mark`, which then moves to now; none when `mark` is none
    // or those commits are no longer all kept (the caller reads everything then).
    std::optional<CommitReport> changesSince(std::optional<std::uint64_t>& mark) const;

private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    // A checked write's statement text depends only on its shape (kind, table, the columns it
    // sets, conflict target, updated columns, WHERE text), so the text is made once per shape.
    struct WriteShape {
        int kind = 0;
        QString table;
        std::vector<QString> columns;
        std::vector<QString> conflict;
        std::vector<QString> updated;
        QString where;
        bool operator==(const WriteShape&) const = default;
    };
    friend std::size_t qHash(const WriteShape& shape, std::size_t seed);
    const QString& writeText(WriteShape shape, const std::function<QString()>& make);
    class Prepared;
    friend class Prepared;
    static void onRowChanged(void* self, int op, const char* database, const char* table, std::int64_t rowid);

    sqlite3* connection();
    void migrate();
    void closeHandle() noexcept;
    void dropIdleStatements();
    std::int64_t run(const QString& sql, const SqlArgs& args, SqlResult* rows);
    void note(const TableSet& changes, std::int64_t changedRows);
    void begin();
    void commit();
    void rollback() noexcept;

    SqlOptions options_;
    sqlite3* db_ = nullptr;
    bool closed_ = false;
    bool readOnly_ = false;
    bool opening_ = false;
    bool looseWrites_ = false;  // a statement changed the file outside a transaction
    int depth_ = 0;
    QHash<QString, Cached> statements_;
    QHash<WriteShape, QString> writeTexts_;
    // The rows SQLite reported during the running statement (up to a limit), then the changes
    // of the open transaction, then those committed during the running task.
    std::vector<std::pair<QString, std::int64_t>> rowsSeen_;
    std::int64_t rowsSeenCount_ = 0;
    CommitReport pending_;
    CommitReport committed_;
    // The reports of the latest tasks that committed, the newest last, and how many ever did.
    std::deque<CommitReport> recent_;
    std::uint64_t commitCount_ = 0;
};

class SqlDatabase {
public:
    using Options = SqlOptions;

    explicit SqlDatabase(Options options);
    // Without close(): the connection is closed on its thread after the tasks already given
    // (waiting for them).
    virtual ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // `body` (SqlConnection&) runs on the worker and returns a plain value, which the awaiting
    // caller receives on the application thread. Tasks run one at a time in the order they
    // were given. A read may not change anything.
    template <class F>
    auto read(F body) -> QCoro::Task<std::invoke_result_t<F&, SqlConnection&>> {
        using R = std::invoke_result_t<F&, SqlConnection&>;
        return submit<R>(hub_, Mode::read, std::function<R(SqlConnection&)>(std::move(body)));
    }
    // Each statement commits by itself unless `body` opens a transaction of its own.
    template <class F>
    auto write(F body) -> QCoro::Task<std::invoke_result_t<F&, SqlConnection&>> {
        using R = std::invoke_result_t<F&, SqlConnection&>;
        return submit<R>(hub_, Mode::write, std::function<R(SqlConnection&)>(std::move(body)));
    }
    // `body` in one transaction: any exception rolls all of it back and reaches the caller.
    // Transactions given one after another while the worker is busy commit together (each in a
    // savepoint of its own, so a failure still undoes only its own changes): one flush to disk
    // for all of them. Every caller resumes after that commit, in the order given.
    template <class F>
    auto transaction(F body) -> QCoro::Task<std::invoke_result_t<F&, SqlConnection&>> {
        using R = std::invoke_result_t<F&, SqlConnection&>;
        return grouped<R>(hub_, std::function<R(SqlConnection&)>(std::move(body)));
    }

    // Runs `query` on the worker now and again after commits that changed one of `reads`;
    // each result goes to `onData` on the application thread, a failure to `onError`. However
    // many commits arrive, a watch runs at most once per turn of the event loop and never twice
    // at once: the last state wins. Closing the subscription stops it; a result still on its way
    // is dropped.
    template <class T>
    Subscription watch(TableSet reads, std::function<T(SqlConnection&)> query, std::function<void(const T&)> onData,
                       std::function<void(std::exception_ptr)> onError = {}) {
        auto erased = std::make_shared<const std::function<std::any(SqlConnection&)>>(
            [query = std::move(query)](SqlConnection& c) { return std::any(query(c)); });
        auto deliver = [onData = std::move(onData)](const std::any& value) { onData(std::any_cast<const T&>(value)); };
        return addWatcher(std::move(reads), std::move(erased), std::move(deliver), std::move(onError));
    }

    // A watch whose query also gets what was committed since its previous run (none on the
    // first run, after a failed one, or when that is no longer known: then it reads everything),
    // so that it can read again only the rows that changed.
    template <class T>
    Subscription watchChanges(TableSet reads, std::function<T(SqlConnection&, const CommitReport* changed)> query,
                              std::function<void(const T&)> onData, std::function<void(std::exception_ptr)> onError = {}) {
        auto mark = std::make_shared<std::optional<std::uint64_t>>();  // touched on the worker only
        std::function<T(SqlConnection&)> run = [query = std::move(query), mark](SqlConnection& c) {
            const std::optional<CommitReport> changed = c.changesSince(*mark);
            try {
                return query(c, changed ? &*changed : nullptr);
            } catch (...) {
                mark->reset();
                throw;
            }
        };
        return watch<T>(std::move(reads), std::move(run), std::move(onData), std::move(onError));
    }

    // Every non-empty commit report, on the application thread, in commit order, before the
    // watches it wakes run again. A rolled-back transaction reports nothing.
    Subscription listenCommits(std::function<void(const CommitReport&)> listener);

    // Opens the file on the worker (set-up, version check, creation or upgrade); any task opens
    // it as well.
    QCoro::Task<void> open();
    // Waits for the tasks already given, then closes the connection on its thread. Every task
    // given afterwards fails with a StateError. A second call waits as well.
    QCoro::Task<void> close();
    bool isClosed() const;
    const QString& path() const { return path_; }

private:
    enum class Mode { read, write, transaction };
    struct Hub;

    template <class R>
    struct Outcome {
        std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
        std::exception_ptr error;
        CommitReport changes;
    };

    template <class R>
    static QCoro::Task<R> submit(const std::shared_ptr<Hub>& hub, Mode mode, std::function<R(SqlConnection&)> body) {
        std::shared_ptr<SqlConnection> connection = acceptTask(*hub);
        if (!connection) return finish<R>(hub, 0, closedOutcome<R>());
        auto job = [connection, mode, body = std::move(body)]() {
            Outcome<R> out;
            connection->setReadOnly(mode == Mode::read);
            try {
                if constexpr (std::is_void_v<R>) {
                    if (mode == Mode::transaction) connection->transaction([&] { body(*connection); });
                    else body(*connection);
                    out.value.emplace(true);
                } else {
                    if (mode == Mode::transaction) out.value.emplace(connection->transaction([&] { return body(*connection); }));
                    else out.value.emplace(body(*connection));
                }
                if (mode == Mode::write) connection->runDeferred();
            } catch (...) {
                out.error = std::current_exception();
            }
            connection->setReadOnly(false);
            out.changes = connection->takeCommitted();
            return out;
        };
        const std::uint64_t id = nextTask(*hub);
        return finish<R>(hub, id, worker(*hub).run(std::move(job)));
    }

    struct Group;
    template <class R>
    static QCoro::Task<R> grouped(std::shared_ptr<Hub> hub, std::function<R(SqlConnection&)> body) {
        auto slot = std::make_shared<std::optional<std::conditional_t<std::is_void_v<R>, bool, R>>>();
        std::function<void(SqlConnection&)> run = [slot, body = std::move(body)](SqlConnection& c) {
            if constexpr (std::is_void_v<R>) {
                body(c);
                slot->emplace(true);
            } else {
                slot->emplace(body(c));
            }
        };
        co_await joinGroup(std::move(hub), std::move(run));
        if constexpr (!std::is_void_v<R>) co_return std::move(**slot);
    }
    // Adds the body to the transaction group given last when the worker has not started it and
    // no other task came since, else gives a new group; completes after the group's commit
    // with the body's own failure, or the group's.
    static QCoro::Task<void> joinGroup(std::shared_ptr<Hub> hub, std::function<void(SqlConnection&)> body);

    template <class R>
    static QCoro::Task<R> finish(std::shared_ptr<Hub> hub, std::uint64_t id, QCoro::Task<Outcome<R>> running) {
        Outcome<R> out = co_await std::move(running);
        committed(hub, id, out.changes);
        if (out.error) std::rethrow_exception(out.error);
        if constexpr (!std::is_void_v<R>) co_return std::move(*out.value);
    }

    template <class R>
    static QCoro::Task<Outcome<R>> closedOutcome() {
        Outcome<R> out;
        out.error = std::make_exception_ptr(closedError());
        co_return out;
    }

    static WorkerThread& worker(Hub& hub);
    static std::shared_ptr<SqlConnection> acceptTask(Hub& hub);
    static std::uint64_t nextTask(Hub& hub);
    static void scheduleFlush(const std::shared_ptr<Hub>& hub);
    static void startRun(const std::shared_ptr<Hub>& hub, std::uint64_t watcherId);
    static QCoro::Task<void> deliverRun(std::shared_ptr<Hub> hub, std::uint64_t watcherId, QCoro::Task<std::any> running);
    static void committed(const std::shared_ptr<Hub>& hub, std::uint64_t id, const CommitReport& changes);
    static StateError closedError();
    Subscription addWatcher(TableSet reads, std::shared_ptr<const std::function<std::any(SqlConnection&)>> query,
                            std::function<void(const std::any&)> onData, std::function<void(std::exception_ptr)> onError);

    QString path_;
    std::shared_ptr<Hub> hub_;
};

}  // namespace kesto
