/*
 * Runs SQLite work on one worker thread and reports its results and changes back to the
 * application thread. SqlConnection lives on the worker: it opens and migrates the file lazily,
 * caches statements, nests transactions and collects which rows each commit changed. SqlDatabase
 * lives on the application thread and shares a Hub with its running coroutines; joinGroup() packs
 * transactions together, and committed() passes each report to the listeners and marks the
 * watchers whose tables were touched. Those are then queried again through scheduleFlush(),
 * startRun() and deliverRun(). Task ids, handed out in queue order, tell whether a watcher's
 * latest run already saw a commit.
 */
#include "store/sql_database.h"

#include <cstring>
#include <mutex>
#include <utility>

#include <QStringList>
#include <sqlite3.h>

#include "core/errors.h"
#include "core/log.h"
#include "store/sqlite_error.h"
#include "core/async.h"

namespace kesto {

namespace {

// Limits both the prepared statements and the generated SQL texts kept by writeText().
constexpr int kMaxCachedStatements = 256;
// Row ids listed per table and commit; beyond that the report says "all rows".
constexpr std::size_t kRowIdLimit = 1000;

// Reads the error from the connection, so it has to be called before another SQLite call on db
// replaces it.
[[noreturn]] void raise(sqlite3* db, const QString& sql) {
    throw SqliteError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), sql);
}

// Parameter indexes start at 1 in SQLite, unlike the column indexes in columnValue(). A value that
// holds none of the four types is bound as NULL.
void bindValue(sqlite3* db, sqlite3_stmt* stmt, int index, const SqlValue& value, const QString& sql) {
    int rc = SQLITE_OK;
    const auto& s = value.storage();
    if (const auto* i = std::get_if<std::int64_t>(&s)) rc = sqlite3_bind_int64(stmt, index, *i);
    else if (const auto* d = std::get_if<double>(&s)) rc = sqlite3_bind_double(stmt, index, *d);
    else if (const auto* t = std::get_if<QString>(&s)) {
        // This buffer dies at the end of the branch, so SQLITE_TRANSIENT is needed to make SQLite
        // take its own copy.
        const QByteArray utf8 = t->toUtf8();
        rc = sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (const auto* b = std::get_if<QByteArray>(&s))
        rc = sqlite3_bind_blob64(stmt, index, b->constData(), sqlite3_uint64(b->size()), SQLITE_TRANSIENT);
    else rc = sqlite3_bind_null(stmt, index);
    if (rc != SQLITE_OK) raise(db, sql);
}

// Goes by the storage class of the value in this row, not by the declared column type, so one
// column can give different types in different rows. NULL becomes an empty SqlValue.
SqlValue columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return SqlValue(std::int64_t(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: return SqlValue(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return SqlValue(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(stmt, i);
        return SqlValue(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, i)));
    }
    default: return SqlValue();
    }
}

QString columnList(const ColumnMap& values) {
    QStringList names;
    for (const auto& [name, value] : values) names << quoteIdentifier(name);
    return names.join(QStringLiteral(", "));
}

// With no values the column list would be empty, which SQLite cannot parse, hence DEFAULT VALUES.
// Otherwise two columns a and b give (a, b) VALUES (?, ?), with the names quoted.
QString insertText(const TableInfo& table, const ColumnMap& values) {
    if (values.empty()) return QStringLiteral("INSERT INTO ") + quoteIdentifier(table.actualName()) + QStringLiteral(" DEFAULT VALUES");
    QStringList marks;
    for (std::size_t i = 0; i < values.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO ") + quoteIdentifier(table.actualName()) + QStringLiteral(" (") + columnList(values) +
           QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Walks the map in the same order as columnList() and namesOf(), which is what makes the n-th
// value land on the n-th question mark.
SqlArgs valuesOf(const ColumnMap& values) {
    SqlArgs args;
    args.reserve(values.size());
    for (const auto& [name, value] : values) args.push_back(value);
    return args;
}

std::vector<QString> namesOf(const ColumnMap& values) {
    std::vector<QString> names;
    names.reserve(values.size());
    for (const auto& [name, value] : values) names.push_back(name);
    return names;
}

// Part of the key in writeText(), so an insert and an upsert of the same columns do not share a
// text.
enum WriteKind { kInsert, kInsertOrIgnore, kUpsert, kUpdate };

// The target must name at least one column, as an empty pair of brackets is a syntax error.
QString conflictText(const std::vector<QString>& target) {
    QStringList names;
    for (const QString& t : target) names << quoteIdentifier(t);
    return QStringLiteral(" ON CONFLICT (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

// A statement taken from the cache (or made anew while the cached one is in use), reset and
// unbound when done.
class SqlConnection::Prepared {
public:
    // An idle cached statement is reused. If the cached one is busy, because the same SQL is being
    // run further up the stack, a private statement is prepared and finalized afterwards; stepping
    // the shared one would disturb the outer loop.
    Prepared(SqlConnection& owner, sqlite3* db, const QString& sql) : owner_(owner), sql_(sql) {
        auto it = owner.statements_.find(sql);
        if (it != owner.statements_.end() && !it->busy) {
            it->busy = true;
            stmt_ = it->stmt;
            cached_ = true;
            return;
        }
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            raise(db, sql);
        // SQLite reports success but gives no statement for text that holds only blanks or
        // comments.
        if (!stmt_) throw std::invalid_argument("empty SQL statement");
        if (it == owner.statements_.end()) {
            // Only idle statements can be dropped, so the cache may exceed its limit while many
            // are busy.
            if (owner.statements_.size() >= kMaxCachedStatements) owner.dropIdleStatements();
            owner.statements_.insert(sql, Cached{stmt_, true});
            cached_ = true;
        }
    }
    ~Prepared() {
        if (!cached_) {
            sqlite3_finalize(stmt_);
            return;
        }
        // The reset ends a statement that stopped early, for example after an error, so it does
        // not keep a lock; clearing the bindings releases the copied texts and blobs.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        // Looked up again by text, because statements run in the meantime may have added or
        // dropped entries.
        auto it = owner_.statements_.find(sql_);
        if (it != owner_.statements_.end() && it->stmt == stmt_) it->busy = false;
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    SqlConnection& owner_;
    QString sql_;
    sqlite3_stmt* stmt_ = nullptr;
    // True when the owner's cache holds the statement and will finalize it; false when this object
    // must.
    bool cached_ = false;
};

// Compares table names only; the row ids are not looked at, so a change to one row counts for
// every reader of that table.
bool CommitReport::touches(const TableSet& reads) const {
    for (const QString& t : reads)
        if (tables.count(t)) return true;
    return false;
}

// Once a table says "all rows" it stays so, and its ids are dropped. Ids are united otherwise: two
// reports of 600 different rows make 1200, over the limit of 1000, and turn into "all rows", while
// exactly 1000 are still listed.
void CommitReport::merge(const CommitReport& other) {
    for (const auto& [name, change] : other.tables) {
        TableChange& mine = tables[name];
        if (mine.allRows) continue;
        if (change.allRows) {
            mine.allRows = true;
            mine.rowIds.clear();
            continue;
        }
        mine.rowIds.insert(change.rowIds.begin(), change.rowIds.end());
        if (mine.rowIds.size() > kRowIdLimit) {
            mine.allRows = true;
            mine.rowIds.clear();
        }
    }
}

// ---- the worker's side -----------------------------------------------------------------------

SqlConnection::SqlConnection(SqlOptions options) : options_(std::move(options)) {}

SqlConnection::~SqlConnection() { close(); }

// Opens the file on first use, so whichever task comes first also does the creation or upgrade.
// After close() it throws rather than opening again.
sqlite3* SqlConnection::connection() {
    if (closed_) throw StateError("the database is closed");
    if (!db_) open();
    return db_;
}

// A failed open or migration leaves db_ null but closed_ false, so the next task that needs the
// connection tries again from the start.
void SqlConnection::open() {
    if (closed_) throw StateError("the database is closed");
    if (db_) return;
    // NOMUTEX: the connection never leaves its worker thread.
    const QByteArray path = options_.path.toUtf8();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. It holds the detailed message,
        // so code and text are read before it is closed.
        const int code = raw ? sqlite3_extended_errcode(raw) : rc;
        const QString message = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(raw);
        throw SqliteError(code, message);
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_update_hook(
        raw, [](void* self, int op, const char* database, const char* table, sqlite3_int64 rowid) {
            onRowChanged(self, op, database, table, std::int64_t(rowid));
        },
        this);
    // Set before setup and migrate() run, since their statements go through connection(), which
    // would otherwise call open() again.
    db_ = raw;
    // Creation and upgrade write, also when a read task opened the file.
    opening_ = true;
    try {
        if (options_.setup) options_.setup(db_);
        migrate();
    } catch (...) {
        opening_ = false;
        closeHandle();
        throw;
    }
    opening_ = false;
}

// Called by SQLite in the middle of a statement, so it only records and must not use the
// connection. The count goes on after the list is full, which is how note() learns that ids are
// missing. Untracked tables are neither listed nor counted.
void SqlConnection::onRowChanged(void* self, int, const char*, const char* table, std::int64_t rowid) {
    auto* c = static_cast<SqlConnection*>(self);
    for (const QByteArray& prefix : c->options_.untrackedTablePrefixes)
        if (std::strncmp(table, prefix.constData(), std::size_t(prefix.size())) == 0) return;
    ++c->rowsSeenCount_;
    if (c->rowsSeen_.size() < kRowIdLimit) c->rowsSeen_.emplace_back(QString::fromUtf8(table), rowid);
}

// A new file has user_version 0. With target 3, a file at 0 runs onCreate, one at 2 runs onUpgrade
// with 2, one at 3 only onOpen, and one at 4 returns before onOpen. The new number is written in
// the same transaction as the schema changes, so a failure leaves the old number and the old
// tables together.
void SqlConnection::migrate() {
    const int target = options_.schemaVersion;
    const int from = int(select(QStringLiteral("PRAGMA user_version")).at(0, 0).toInteger());
    if (from > target) return;  // a newer file is left as it is
    if (from < target) transaction([&] {
        if (from == 0) {
            if (options_.onCreate) options_.onCreate(*this);
        } else if (options_.onUpgrade) {
            options_.onUpgrade(*this, from);
        }
        // A number of our own: user_version takes no bound value.
        execute(QStringLiteral("PRAGMA user_version = %1").arg(target));
    });
    if (options_.onOpen) transaction([&] { options_.onOpen(*this); });
}

// Busy statements are skipped because a Prepared further up the stack is still using them.
void SqlConnection::dropIdleStatements() {
    for (auto it = statements_.begin(); it != statements_.end();) {
        if (it->busy) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->stmt);
        it = statements_.erase(it);
    }
}

// Statements are finalized first, since sqlite3_close_v2() keeps the connection alive until the
// last one is gone. A transaction still open is rolled back by SQLite, so its pending changes are
// dropped too. Unlike close(), this does not forbid a later open().
void SqlConnection::closeHandle() noexcept {
    for (auto& c : statements_) sqlite3_finalize(c.stmt);
    statements_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    depth_ = 0;
    pending_ = {};
}

void SqlConnection::close() {
    if (closed_) return;
    closed_ = true;
    closeHandle();
}

namespace {
// Enough for the commits between two runs of a busy watch; older ones make it read everything.
constexpr std::size_t kKeptCommits = 32;
}  // namespace

// Hands over everything committed since the last call and numbers it as one commit. Empty reports
// get no number, so they do not age the marks used by changesSince().
CommitReport SqlConnection::takeCommitted() {
    CommitReport out;
    std::swap(out, committed_);
    if (!out.empty()) {
        ++commitCount_;
        recent_.push_back(out);
        if (recent_.size() > kKeptCommits) recent_.pop_front();
    }
    return out;
}

// Returns what was committed after mark and moves mark to now; nullopt tells the caller to read
// everything. With 40 commits counted and 32 kept, a mark of 37 merges the last three, at indexes
// 29 to 31, while a mark of 5 is 35 behind and gives nullopt. A mark without a value, as on a
// first call, also gives nullopt.
std::optional<CommitReport> SqlConnection::changesSince(std::optional<std::uint64_t>& mark) const {
    const std::optional<std::uint64_t> from = std::exchange(mark, commitCount_);
    if (!from || commitCount_ - *from > recent_.size()) return std::nullopt;
    CommitReport out;
    for (std::size_t i = recent_.size() - std::size_t(commitCount_ - *from); i < recent_.size(); ++i) out.merge(recent_[i]);
    return out;
}

std::int64_t SqlConnection::run(const QString& sql, const SqlArgs& args, SqlResult* rows) {
    sqlite3* db = connection();
    Prepared p(*this, db, sql);
    sqlite3_stmt* stmt = p.get();
    const bool writes = !sqlite3_stmt_readonly(stmt);
    // Checked before the first step, so a refused statement has changed nothing. Opening is exempt
    // because a read task may be the one that creates the file.
    if (readOnly_ && !opening_ && writes)
        throw StateError(QStringLiteral("a read task cannot change the database: %1").arg(sql).toStdString());
    if (writes && depth_ == 0) looseWrites_ = true;
    const int wanted = sqlite3_bind_parameter_count(stmt);
    // SQLite would silently treat a parameter without a value as NULL, so the counts have to match
    // exactly.
    if (wanted != int(args.size()))
        throw std::invalid_argument(QStringLiteral("statement takes %1 values, %2 given: %3").arg(wanted).arg(args.size()).arg(sql).toStdString());
    for (int i = 0; i < wanted; ++i) bindValue(db, stmt, i + 1, args[std::size_t(i)], sql);
    const int columns = sqlite3_column_count(stmt);
    if (rows) {
        std::vector<QString> labels;
        for (int i = 0; i < columns; ++i) labels.push_back(QString::fromUtf8(sqlite3_column_name(stmt, i)));
        *rows = SqlResult(std::move(labels));
    }
    // The hook's records cover one statement only, so note() must be called before the next run().
    rowsSeen_.clear();
    rowsSeenCount_ = 0;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) raise(db, sql);
        if (rows) {
            for (int i = 0; i < columns; ++i) rows->add(columnValue(stmt, i));
            rows->endRow();
        }
    }
    return rows ? 0 : std::int64_t(sqlite3_changes64(db));
}

SqlResult SqlConnection::select(const QString& sql, const SqlArgs& args) {
    SqlResult rows;
    run(sql, args, &rows);
    return rows;
}

// Adds the tables named in changes to the report; rows seen in other tables are ignored. Deleting
// all 50 rows of a table may bypass the update hook, so 0 seen against 50 changed gives "all
// rows"; 1200 updates list 1000 ids and give the same. A statement that changed no row still
// enters its table, with no ids. Inside a transaction the report waits in pending_ until the
// outermost commit.
void SqlConnection::note(const TableSet& changes, std::int64_t changedRows) {
    // Row ids are listed only when SQLite reported every changed row and they were few.
    const bool complete = rowsSeenCount_ == std::int64_t(rowsSeen_.size()) && rowsSeenCount_ >= changedRows;
    CommitReport report;
    for (const QString& t : changes) {
        TableChange& change = report.tables[t];
        if (!complete) {
            change.allRows = true;
            continue;
        }
        for (const auto& [table, rowid] : rowsSeen_)
            if (table == t) change.rowIds.insert(rowid);
    }
    (depth_ > 0 ? pending_ : committed_).merge(report);
}

// Watchers learn only of the tables named in changes; with an empty set the write goes unreported.
std::int64_t SqlConnection::execute(const QString& sql, const SqlArgs& args, const TableSet& changes) {
    const std::int64_t n = run(sql, args, nullptr);
    if (!changes.empty()) note(changes, n);
    return n;
}

// SQLite keeps the number of the last successful insert, so after an insert skipped by DO NOTHING
// this is still an earlier row.
std::int64_t SqlConnection::lastInsertRowid() { return std::int64_t(sqlite3_last_insert_rowid(connection())); }

std::size_t qHash(const SqlConnection::WriteShape& s, std::size_t seed) {
    return qHashMulti(seed, s.kind, s.table, qHashRange(s.columns.begin(), s.columns.end()),
                      qHashRange(s.conflict.begin(), s.conflict.end()), qHashRange(s.updated.begin(), s.updated.end()), s.where);
}

// The shape must hold everything make() depends on, or two different statements would share one
// text. Column values are left out because they are bound, not written into the SQL. The reference
// points into the cache, which a later call may clear, so callers copy it.
const QString& SqlConnection::writeText(WriteShape shape, const std::function<QString()>& make) {
    auto it = writeTexts_.constFind(shape);
    if (it != writeTexts_.constEnd()) return *it;
    if (writeTexts_.size() >= kMaxCachedStatements) writeTexts_.clear();
    return *writeTexts_.insert(std::move(shape), make());
}

// The SQL uses actualName(), but the change is reported under tableName(), and that is the name a
// watcher's reads have to contain.
std::int64_t SqlConnection::insert(const TableInfo& table, const ColumnMap& values) {
    table.validate(values, true);
    const QString sql = writeText({kInsert, table.actualName(), namesOf(values), {}, {}, {}},
                                   [&] { return insertText(table, values); });
    return execute(sql, valuesOf(values), {table.tableName()});
}

// Returns 0 when the row was skipped. Only a conflict on the given target is skipped; breaking
// another constraint still raises an error.
std::int64_t SqlConnection::insertOrIgnore(const TableInfo& table, const ColumnMap& values,
                                           const std::vector<QString>& conflictTarget) {
    table.validate(values, true);
    const QString sql = writeText({kInsertOrIgnore, table.actualName(), namesOf(values), conflictTarget, {}, {}}, [&] {
        return insertText(table, values) + conflictText(conflictTarget) + QStringLiteral(" DO NOTHING");
    });
    return execute(sql, valuesOf(values), {table.tableName()});
}

// In the SET list, excluded stands for the row that the insert tried to write, so each update
// column takes its new value without being bound twice. updateColumns must not be empty, as SET
// needs at least one column.
std::int64_t SqlConnection::upsert(const TableInfo& table, const ColumnMap& values, const std::vector<QString>& conflictTarget,
                                   const std::vector<QString>& updateColumns) {
    table.validate(values, true);
    const QString sql = writeText({kUpsert, table.actualName(), namesOf(values), conflictTarget, updateColumns, {}}, [&] {
        const TableInfo excluded = table.aliased(QStringLiteral("excluded"));
        QStringList sets;
        for (const QString& c : updateColumns) sets << quoteIdentifier(c) + QStringLiteral(" = ") + excluded.qualified(c);
        return insertText(table, values) + conflictText(conflictTarget) + QStringLiteral(" DO UPDATE SET ") +
               sets.join(QStringLiteral(", "));
    });
    return execute(sql, valuesOf(values), {table.tableName()});
}

// where is SQL text and part of the cache key, so values that vary belong in whereArgs; otherwise
// each one makes a new text and a new statement. They are bound after the SET values: setting name
// with "id = ?" binds the name first and then the id.
std::int64_t SqlConnection::update(const TableInfo& table, const ColumnMap& values, const QString& where,
                                   const SqlArgs& whereArgs) {
    table.validate(values, false);
    if (values.empty()) return 0;
    const QString sql = writeText({kUpdate, table.actualName(), namesOf(values), {}, {}, where}, [&] {
        QStringList sets;
        for (const auto& [name, value] : values) sets << quoteIdentifier(name) + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE ") + quoteIdentifier(table.actualName()) + QStringLiteral(" SET ") +
               sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where;
    });
    SqlArgs args = valuesOf(values);
    args.insert(args.end(), whereArgs.begin(), whereArgs.end());
    return execute(sql, args, {table.tableName()});
}

// The first level is a real transaction and deeper ones are savepoints named after the depth they
// start from: the second level opens s1, and commit() and rollback() at depth 2 address s1 again.
// Plain BEGIN counts as read-only in SQLite, so run() lets a read task use it.
void SqlConnection::begin() {
    // A writing task takes the write lock at once: a transaction that read first and wrote later
    // could not wait for another connection's write to end (its snapshot would be stale), only fail.
    if (depth_ == 0) run(readOnly_ && !opening_ ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), {}, nullptr);
    else run(QStringLiteral("SAVEPOINT s%1").arg(depth_), {}, nullptr);
    // Raised only after the statement succeeded, so a failed begin leaves nothing to roll back.
    ++depth_;
}

// beforeCommit runs inside the outermost transaction, so what it writes is committed or undone
// with the rest. An inner commit only releases its savepoint and can still be undone by the outer
// level.
void SqlConnection::commit() {
    if (depth_ == 1) {
        // A failure here leaves the transaction open for the caller's rollback.
        if (options_.beforeCommit && !readOnly_ && !opening_) options_.beforeCommit(*this);
        run(QStringLiteral("COMMIT"), {}, nullptr);
    } else {
        run(QStringLiteral("RELEASE s%1").arg(depth_ - 1), {}, nullptr);
    }
    --depth_;
    // Changes become visible to takeCommitted() only now that they can no longer be rolled back.
    if (depth_ == 0) {
        committed_.merge(pending_);
        pending_ = {};
    }
}

// Writes made outside a transaction never pass through commit(), so an empty transaction is run
// after them to have beforeCommit called.
void SqlConnection::runDeferred() {
    if (!looseWrites_ || depth_ != 0 || readOnly_ || !db_) return;
    looseWrites_ = false;
    if (options_.beforeCommit) transaction([] {});
}

// Autocommit is off inside a transaction; finding it on at depth 1 or more means that SQLite ended
// the transaction itself, as it may do when the disk is full.
bool SqlConnection::transactionLost() const { return depth_ > 0 && db_ && sqlite3_get_autocommit(db_) != 0; }

void SqlConnection::rollback() noexcept {
    if (depth_ <= 0) return;
    // SQLite may have rolled back already (some errors end the transaction): then these fail.
    try {
        if (depth_ == 1) {
            run(QStringLiteral("ROLLBACK"), {}, nullptr);
        } else {
            // ROLLBACK TO undoes the changes but keeps the savepoint on the stack, so it must be
            // released as well.
            run(QStringLiteral("ROLLBACK TO s%1").arg(depth_ - 1), {}, nullptr);
            run(QStringLiteral("RELEASE s%1").arg(depth_ - 1), {}, nullptr);
        }
    } catch (...) {
    }
    // Lowered even when the statements failed, to keep step with the caller's nesting. Changes
    // noted by an undone inner level stay in pending_, so an outer commit may report rows that did
    // not change in the end.
    --depth_;
    if (depth_ == 0) pending_ = {};
}

// ---- the application thread's side -----------------------------------------------------------

// Transactions committed together: the application thread adds bodies until the worker starts.
struct SqlDatabase::Group {
    std::mutex lock;
    bool started = false;                                   // under the lock
    std::vector<std::function<void(SqlConnection&)>> bodies;  // under the lock
    // The id taken by the latest body to join; committed() compares watcher runs with it.
    std::uint64_t lastTask = 0;
    // Filled by the worker, read on the application thread once done.
    std::vector<std::exception_ptr> errors;
    // An error of the whole transaction, reported to each body that has no error of its own in
    // errors.
    std::exception_ptr failure;
    CommitReport changes;
    bool done = false;
    Wakeup finished;
};

struct SqlDatabase::Hub {
    explicit Hub(SqlOptions options) : connection(std::make_shared<SqlConnection>(std::move(options))) {}

    // Touched only by jobs on the worker; released after the worker has ended.
    std::shared_ptr<SqlConnection> connection;
    // Declared after connection, and members are destroyed in reverse order, so the worker goes
    // first.
    WorkerThread worker;

    // Set as soon as closing begins and refuses new tasks; closeDone follows when the worker has
    // stopped.
    bool closed = false;
    bool closeDone = false;
    Wakeup closeWaiters;
    std::uint64_t nextTask = 1;

    struct Watcher {
        TableSet reads;
        std::shared_ptr<const std::function<std::any(SqlConnection&)>> query;
        std::function<void(const std::any&)> onData;
        std::function<void(std::exception_ptr)> onError;
        // At most one run per watcher is under way. A commit that arrives during it sets dirty,
        // and deliverRun() then asks for another.
        bool running = false;
        bool dirty = false;
        std::uint64_t lastTask = 0;  // the task of its latest run
    };
    std::map<std::uint64_t, Watcher> watchers;
    std::uint64_t nextWatcher = 1;
    std::shared_ptr<Group> openGroup;  // the last task given, while it is a group not started yet
    std::map<std::uint64_t, std::function<void(const CommitReport&)>> listeners;
    std::uint64_t nextListener = 1;
    bool flushPosted = false;
};

SqlDatabase::SqlDatabase(Options options) : path_(options.path), hub_(std::make_shared<Hub>(std::move(options))) {}

SqlDatabase::~SqlDatabase() {
    if (hub_->closed) return;
    hub_->closed = true;
    hub_->watchers.clear();
    hub_->listeners.clear();
    std::shared_ptr<SqlConnection> connection = hub_->connection;
    // Fire and forget: the worker closes after the tasks already given; the last holder of the
    // hub waits for that.
    runDetached(hub_->worker.run([connection] { connection->close(); }), QStringLiteral("store close"));
}

WorkerThread& SqlDatabase::worker(Hub& hub) { return hub.worker; }

bool SqlDatabase::isClosed() const { return hub_->closed; }

StateError SqlDatabase::closedError() { return StateError("the database is closed"); }

std::shared_ptr<SqlConnection> SqlDatabase::acceptTask(Hub& hub) { return hub.closed ? nullptr : hub.connection; }

std::uint64_t SqlDatabase::nextTask(Hub& hub) {
    hub.openGroup.reset();  // a later transaction may not run before this task
    return hub.nextTask++;
}

// Adds body to the open group if the worker has not started it, else queues a new group. The
// returned task ends when the whole group has been committed or has failed, and it throws only the
// error that concerns this body.
QCoro::Task<void> SqlDatabase::joinGroup(std::shared_ptr<Hub> hub, std::function<void(SqlConnection&)> body) {
    std::shared_ptr<SqlConnection> connection = acceptTask(*hub);
    if (!connection) throw closedError();
    std::shared_ptr<Group> group = hub->openGroup;
    std::size_t index = 0;
    bool joined = false;
    if (group) {
        // The worker sets started and takes the bodies under the same lock, so a body is either in
        // time for the group or goes to a new one; it cannot be lost in between.
        std::lock_guard<std::mutex> held(group->lock);
        if (!group->started) {
            index = group->bodies.size();
            group->bodies.push_back(std::move(body));
            joined = true;
        }
    }
    // Taken by a joining body too. nextTask() closes the open group, so both branches below set
    // openGroup again.
    const std::uint64_t id = nextTask(*hub);
    if (joined) {
        group->lastTask = id;
        hub->openGroup = group;
    } else {
        group = std::make_shared<Group>();
        group->bodies.push_back(std::move(body));
        group->lastTask = id;
        hub->openGroup = group;
        auto job = [connection, group] {
            std::vector<std::function<void(SqlConnection&)>> bodies;
            {
                std::lock_guard<std::mutex> held(group->lock);
                group->started = true;
                bodies = std::move(group->bodies);
            }
            group->errors.resize(bodies.size());
            connection->setReadOnly(false);
            try {
                connection->transaction([&] {
                    // A lone body needs no savepoint: its error rolls back the only transaction
                    // and is kept in failure.
                    if (bodies.size() == 1) {
                        bodies.front()(*connection);
                        return;
                    }
                    for (std::size_t i = 0; i < bodies.size(); ++i) {
                        try {
                            // Each body gets its own savepoint, so one that throws is undone alone
                            // and the others still commit.
                            connection->transaction([&] { bodies[i](*connection); });
                        } catch (...) {
                            group->errors[i] = std::current_exception();
                            // Without a surrounding transaction the remaining bodies would commit
                            // one by one, so the group stops here and those without an error of
                            // their own receive this one.
                            if (connection->transactionLost()) throw;
                        }
                    }
                });
            } catch (...) {
                group->failure = std::current_exception();
            }
            // Taken in the same job, before the next task can add its own commits to the report.
            group->changes = connection->takeCommitted();
        };
        // The lambda captures nothing on purpose: coroutine parameters live in its frame, whereas
        // captures would vanish with the temporary lambda at the first suspension. Being detached,
        // it reports the commit independently of the callers.
        runDetached([](std::shared_ptr<Hub> h, std::shared_ptr<Group> g, QCoro::Task<void> running) -> QCoro::Task<void> {
            try {
                co_await std::move(running);
            } catch (...) {
                if (!g->failure) g->failure = std::current_exception();  // the worker refused it
            }
            // Runs before the waiting callers wake, so the touched watchers are already marked
            // when a writer continues.
            committed(h, g->lastTask, g->changes);
            g->done = true;
            g->finished.fire();
        }(hub, group, worker(*hub).run(std::move(job))), QStringLiteral("store transaction"));
    }
    while (!group->done) co_await group->finished.wait();
    if (index < group->errors.size() && group->errors[index]) std::rethrow_exception(group->errors[index]);
    if (group->failure) std::rethrow_exception(group->failure);
}

QCoro::Task<void> SqlDatabase::open() {
    return write([](SqlConnection& c) { c.open(); });
}

// closed is set before the job is queued, so no later task can follow it to the worker. A second
// call waits for the first to finish but does not receive its error.
QCoro::Task<void> SqlDatabase::close() {
    std::shared_ptr<Hub> hub = hub_;
    if (hub->closed) {
        return [](std::shared_ptr<Hub> h) -> QCoro::Task<void> {
            while (!h->closeDone) co_await h->closeWaiters.wait();
        }(hub);
    }
    hub->closed = true;
    hub->watchers.clear();
    hub->listeners.clear();
    std::shared_ptr<SqlConnection> connection = hub->connection;
    auto closing = hub->worker.run([connection] { connection->close(); });
    return [](std::shared_ptr<Hub> h, QCoro::Task<void> running) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await std::move(running);
        } catch (...) {
            failure = std::current_exception();
        }
        h->worker.stop();  // idle by now: the close was its last job
        h->closeDone = true;
        h->closeWaiters.fire();
        if (failure) std::rethrow_exception(failure);
    }(hub, std::move(closing));
}

// A listener may close itself, other listeners or the database. Therefore the keys are collected
// first, each is looked up again, the function is copied before the call, and closed is checked
// after it. An exception is logged and does not keep the next listener from being called.
void SqlDatabase::committed(const std::shared_ptr<Hub>& hub, std::uint64_t id, const CommitReport& changes) {
    if (changes.empty() || hub->closed) return;
    std::vector<std::uint64_t> listening;
    for (const auto& [key, fn] : hub->listeners) listening.push_back(key);
    for (std::uint64_t key : listening) {
        auto it = hub->listeners.find(key);
        if (it == hub->listeners.end()) continue;  // closed by an earlier listener
        auto fn = it->second;
        try {
            fn(changes);
        } catch (...) {
            logError(QStringLiteral("store commit listener"), std::current_exception());
        }
        if (hub->closed) return;
    }
    bool due = false;
    for (auto& [key, w] : hub->watchers) {
        // A run given after this task sees its commit already.
        if (w.lastTask > id || !changes.touches(w.reads)) continue;
        // For a commit of task 7, a watcher last run as task 8 is skipped above, while one last
        // run as task 5 is marked here. One that is still running needs no flush now, as
        // deliverRun() looks at dirty when it ends.
        w.dirty = true;
        if (!w.running) due = true;
    }
    if (due) scheduleFlush(hub);
}

void SqlDatabase::scheduleFlush(const std::shared_ptr<Hub>& hub) {
    if (hub->flushPosted) return;
    hub->flushPosted = true;
    std::weak_ptr<Hub> weak = hub;
    // One flush per turn: every commit heard before it runs is covered by the runs it starts.
    detail::postToLoop([weak] {
        auto h = weak.lock();
        if (!h) return;
        // Cleared before the runs start, so a commit heard from here on can post the next flush.
        h->flushPosted = false;
        if (h->closed) return;
        std::vector<std::uint64_t> due;
        for (const auto& [key, w] : h->watchers)
            if (w.dirty && !w.running) due.push_back(key);
        for (std::uint64_t key : due) startRun(h, key);
    });
}

void SqlDatabase::startRun(const std::shared_ptr<Hub>& hub, std::uint64_t watcherId) {
    auto it = hub->watchers.find(watcherId);
    if (it == hub->watchers.end() || hub->closed) return;
    Hub::Watcher& w = it->second;
    w.running = true;
    // Cleared as the run is queued and not when it ends, so a commit arriving meanwhile is kept
    // for another run.
    w.dirty = false;
    w.lastTask = hub->nextTask;  // the id submit() is about to take
    // Shared with the job, so closing the watch does not destroy a query that the worker is
    // running.
    std::shared_ptr<const std::function<std::any(SqlConnection&)>> query = w.query;
    std::function<std::any(SqlConnection&)> body = [query](SqlConnection& c) { return (*query)(c); };
    runDetached(deliverRun(hub, watcherId, submit<std::any>(hub, Mode::read, std::move(body))), QStringLiteral("store watch"));
}

QCoro::Task<void> SqlDatabase::deliverRun(std::shared_ptr<Hub> hub, std::uint64_t watcherId, QCoro::Task<std::any> running) {
    std::optional<std::any> value;
    std::exception_ptr failure;
    try {
        value.emplace(co_await std::move(running));
    } catch (...) {
        failure = std::current_exception();
    }
    // The watch may have been closed during the wait, so no reference from before it can be used.
    auto it = hub->watchers.find(watcherId);
    if (it == hub->watchers.end()) co_return;  // closed meanwhile: nothing is delivered
    it->second.running = false;
    // Copies: the listener may close its own watch or others.
    auto onData = it->second.onData;
    auto onError = it->second.onError;
    try {
        if (failure) {
            if (onError) onError(failure);
            else logError(QStringLiteral("store watch"), failure);
        } else {
            // An exception thrown by onData is logged below and does not reach onError, which is
            // for failed queries.
            onData(*value);
        }
    } catch (...) {
        logError(QStringLiteral("store watch"), std::current_exception());
    }
    // A large result (the room list) takes a while to free: that happens on the worker.
    if (value && !hub->closed) {
        auto spent = std::make_shared<std::any>(std::move(*value));
        runDetached(hub->worker.run([spent]() mutable { spent.reset(); }), QStringLiteral("store watch"));
    }
    // Looked up once more because the callback may have closed this watch.
    it = hub->watchers.find(watcherId);
    if (it != hub->watchers.end() && it->second.dirty) scheduleFlush(hub);
}

// Queues a first run at once, so onData gets the current state without waiting for a commit. On a
// closed database the subscription is empty and nothing is called.
Subscription SqlDatabase::addWatcher(TableSet reads, std::shared_ptr<const std::function<std::any(SqlConnection&)>> query,
                                     std::function<void(const std::any&)> onData,
                                     std::function<void(std::exception_ptr)> onError) {
    std::shared_ptr<Hub> hub = hub_;
    if (hub->closed) return Subscription();
    const std::uint64_t id = hub->nextWatcher++;
    hub->watchers.emplace(id, Hub::Watcher{std::move(reads), std::move(query), std::move(onData), std::move(onError)});
    startRun(hub, id);
    // A weak reference, so a subscription kept by a caller does not hold the hub and its worker
    // alive.
    std::weak_ptr<Hub> weak = hub;
    return Subscription([weak, id] {
        if (auto h = weak.lock()) h->watchers.erase(id);
    });
}

// Calls the listener on the application thread with each non-empty report. Unlike a watcher it
// gets no first call and runs no query.
Subscription SqlDatabase::listenCommits(std::function<void(const CommitReport&)> listener) {
    std::shared_ptr<Hub> hub = hub_;
    if (hub->closed) return Subscription();
    const std::uint64_t id = hub->nextListener++;
    hub->listeners.emplace(id, std::move(listener));
    std::weak_ptr<Hub> weak = hub;
    return Subscription([weak, id] {
        if (auto h = weak.lock()) h->listeners.erase(id);
    });
}

}  // namespace kesto
