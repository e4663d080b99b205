#include "store/sql_database.h"

#include <QStringList>
#include <sqlite3.h>

#include "core/errors.h"
#include "core/log.h"
#include "store/sqlite_error.h"

namespace kesto {

namespace {

constexpr int kMaxCachedStatements = 256;

[[noreturn]] void raise(sqlite3* db, const QString& sql) {
    throw SqliteError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), sql);
}

void bindValue(sqlite3* db, sqlite3_stmt* stmt, int index, const SqlValue& value, const QString& sql) {
    int rc = SQLITE_OK;
    const auto& s = value.storage();
    if (const auto* i = std::get_if<std::int64_t>(&s)) rc = sqlite3_bind_int64(stmt, index, *i);
    else if (const auto* d = std::get_if<double>(&s)) rc = sqlite3_bind_double(stmt, index, *d);
    else if (const auto* t = std::get_if<QString>(&s)) {
        const QByteArray utf8 = t->toUtf8();
        rc = sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (const auto* b = std::get_if<QByteArray>(&s))
        rc = sqlite3_bind_blob64(stmt, index, b->constData(), sqlite3_uint64(b->size()), SQLITE_TRANSIENT);
    else rc = sqlite3_bind_null(stmt, index);
    if (rc != SQLITE_OK) raise(db, sql);
}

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

QString insertText(const TableInfo& table, const ColumnMap& values, SqlArgs& args) {
    if (values.empty()) return QStringLiteral("INSERT INTO ") + quoteIdentifier(table.actualName()) + QStringLiteral(" DEFAULT VALUES");
    QStringList marks;
    for (const auto& [name, value] : values) {
        marks << QStringLiteral("?");
        args.push_back(value);
    }
    return QStringLiteral("INSERT INTO ") + quoteIdentifier(table.actualName()) + QStringLiteral(" (") + columnList(values) +
           QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString conflictText(const std::vector<QString>& target) {
    QStringList names;
    for (const QString& t : target) names << quoteIdentifier(t);
    return QStringLiteral(" ON CONFLICT (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

// A statement taken from the cache (or made anew while the cached one is in use), reset and
// unbound when done.
class SqlDatabase::Prepared {
public:
    Prepared(SqlDatabase& owner, sqlite3* db, const QString& sql) : owner_(owner), sql_(sql) {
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
        if (!stmt_) throw std::invalid_argument("empty SQL statement");
        if (it == owner.statements_.end()) {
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
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        auto it = owner_.statements_.find(sql_);
        if (it != owner_.statements_.end() && it->stmt == stmt_) it->busy = false;
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    SqlDatabase& owner_;
    QString sql_;
    sqlite3_stmt* stmt_ = nullptr;
    bool cached_ = false;
};

SqlDatabase::SqlDatabase(Options options) : options_(std::move(options)) {}

SqlDatabase::~SqlDatabase() {
    close();
    alive_.reset();
}

sqlite3* SqlDatabase::connection() {
    if (closed_) throw StateError("the database is closed");
    if (!db_) open();
    return db_;
}

void SqlDatabase::open() {
    // NOMUTEX: the connection never leaves the application's thread.
    const QByteArray path = options_.path.toUtf8();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const int code = raw ? sqlite3_extended_errcode(raw) : rc;
        const QString message = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(raw);
        throw SqliteError(code, message);
    }
    sqlite3_extended_result_codes(raw, 1);
    db_ = raw;
    try {
        if (options_.setup) options_.setup(db_);
        migrate();
    } catch (...) {
        closeHandle();
        throw;
    }
}

void SqlDatabase::migrate() {
    const int target = options_.schemaVersion;
    const int from = int(select(QStringLiteral("PRAGMA user_version")).at(0, 0).toInteger());
    if (from >= target) return;  // a newer file is left as it is
    transaction([&] {
        if (from == 0) {
            if (options_.onCreate) options_.onCreate(*this);
        } else if (options_.onUpgrade) {
            options_.onUpgrade(*this, from);
        }
        // A number of our own: user_version takes no bound value.
        execute(QStringLiteral("PRAGMA user_version = %1").arg(target));
    });
}

void SqlDatabase::dropIdleStatements() {
    for (auto it = statements_.begin(); it != statements_.end();) {
        if (it->busy) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->stmt);
        it = statements_.erase(it);
    }
}

void SqlDatabase::closeHandle() noexcept {
    for (auto& c : statements_) sqlite3_finalize(c.stmt);
    statements_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    depth_ = 0;
    pending_.clear();
}

void SqlDatabase::close() {
    if (closed_) return;
    closed_ = true;
    watchers_.clear();
    closeHandle();
}

std::int64_t SqlDatabase::run(const QString& sql, const SqlArgs& args, SqlResult* rows) {
    sqlite3* db = connection();
    Prepared p(*this, db, sql);
    sqlite3_stmt* stmt = p.get();
    const int wanted = sqlite3_bind_parameter_count(stmt);
    if (wanted != int(args.size()))
        throw std::invalid_argument(QStringLiteral("statement takes %1 values, %2 given: %3").arg(wanted).arg(args.size()).arg(sql).toStdString());
    for (int i = 0; i < wanted; ++i) bindValue(db, stmt, i + 1, args[std::size_t(i)], sql);
    const int columns = sqlite3_column_count(stmt);
    if (rows) {
        std::vector<QString> labels;
        for (int i = 0; i < columns; ++i) labels.push_back(QString::fromUtf8(sqlite3_column_name(stmt, i)));
        *rows = SqlResult(std::move(labels));
    }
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

SqlResult SqlDatabase::select(const QString& sql, const SqlArgs& args) {
    SqlResult rows;
    run(sql, args, &rows);
    return rows;
}

std::int64_t SqlDatabase::execute(const QString& sql, const SqlArgs& args, const TableSet& changes) {
    const std::int64_t n = run(sql, args, nullptr);
    if (!changes.empty()) {
        if (depth_ > 0) pending_.insert(changes.begin(), changes.end());
        else signal(changes);
    }
    return n;
}

std::int64_t SqlDatabase::lastInsertRowid() { return std::int64_t(sqlite3_last_insert_rowid(connection())); }

std::int64_t SqlDatabase::insert(const TableInfo& table, const ColumnMap& values) {
    table.validate(values, true);
    SqlArgs args;
    const QString sql = insertText(table, values, args);
    return execute(sql, args, {table.tableName()});
}

std::int64_t SqlDatabase::insertOrIgnore(const TableInfo& table, const ColumnMap& values,
                                         const std::vector<QString>& conflictTarget) {
    table.validate(values, true);
    SqlArgs args;
    const QString sql = insertText(table, values, args) + conflictText(conflictTarget) + QStringLiteral(" DO NOTHING");
    return execute(sql, args, {table.tableName()});
}

std::int64_t SqlDatabase::upsert(const TableInfo& table, const ColumnMap& values, const std::vector<QString>& conflictTarget,
                                 const std::vector<QString>& updateColumns) {
    table.validate(values, true);
    SqlArgs args;
    const TableInfo excluded = table.aliased(QStringLiteral("excluded"));
    QStringList sets;
    for (const QString& c : updateColumns) sets << quoteIdentifier(c) + QStringLiteral(" = ") + excluded.qualified(c);
    const QString sql = insertText(table, values, args) + conflictText(conflictTarget) + QStringLiteral(" DO UPDATE SET ") +
                        sets.join(QStringLiteral(", "));
    return execute(sql, args, {table.tableName()});
}

std::int64_t SqlDatabase::update(const TableInfo& table, const ColumnMap& values, const QString& where,
                                 const SqlArgs& whereArgs) {
    table.validate(values, false);
    if (values.empty()) return 0;
    QStringList sets;
    SqlArgs args;
    for (const auto& [name, value] : values) {
        sets << quoteIdentifier(name) + QStringLiteral(" = ?");
        args.push_back(value);
    }
    args.insert(args.end(), whereArgs.begin(), whereArgs.end());
    const QString sql = QStringLiteral("UPDATE ") + quoteIdentifier(table.actualName()) + QStringLiteral(" SET ") +
                        sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where;
    return execute(sql, args, {table.tableName()});
}

void SqlDatabase::begin() {
    if (depth_ == 0) run(QStringLiteral("BEGIN"), {}, nullptr);
    else run(QStringLiteral("SAVEPOINT s%1").arg(depth_), {}, nullptr);
    ++depth_;
}

void SqlDatabase::commit() {
    if (depth_ == 1) {
        run(QStringLiteral("COMMIT"), {}, nullptr);
    } else {
        run(QStringLiteral("RELEASE s%1").arg(depth_ - 1), {}, nullptr);
    }
    --depth_;
}

void SqlDatabase::rollback() noexcept {
    if (depth_ <= 0) return;
    // SQLite may have rolled back already (some errors end the transaction): then these fail.
    try {
        if (depth_ == 1) {
            run(QStringLiteral("ROLLBACK"), {}, nullptr);
        } else {
            run(QStringLiteral("ROLLBACK TO s%1").arg(depth_ - 1), {}, nullptr);
            run(QStringLiteral("RELEASE s%1").arg(depth_ - 1), {}, nullptr);
        }
    } catch (...) {
    }
    --depth_;
    if (depth_ == 0) pending_.clear();
}

void SqlDatabase::afterCommit() {
    if (depth_ != 0 || pending_.empty()) return;
    TableSet changed;
    changed.swap(pending_);
    signal(changed);
}

void SqlDatabase::signal(const TableSet& tables) {
    signals_.push_back(tables);
    if (dispatching_) return;  // the running dispatch takes it, in order
    dispatching_ = true;
    while (!signals_.empty()) {
        const TableSet changed = std::move(signals_.front());
        signals_.pop_front();
        std::vector<std::uint64_t> due;
        for (const auto& [id, w] : watchers_) {
            for (const QString& t : w.reads)
                if (changed.count(t)) {
                    due.push_back(id);
                    break;
                }
        }
        std::weak_ptr<bool> alive = alive_;
        for (std::uint64_t id : due) {
            auto it = watchers_.find(id);
            if (it == watchers_.end()) continue;  // closed by an earlier listener
            auto run = it->second.run;
            try {
                (*run)();
            } catch (...) {
                logError(QStringLiteral("store watch"), std::current_exception());
            }
            if (!alive.lock()) return;  // a listener destroyed the database
        }
    }
    dispatching_ = false;
}

Subscription SqlDatabase::addWatcher(TableSet reads, std::function<void()> run) {
    const std::uint64_t id = nextWatcher_++;
    auto shared = std::make_shared<std::function<void()>>(std::move(run));
    watchers_.emplace(id, Watcher{std::move(reads), shared});
    try {
        (*shared)();
    } catch (...) {
        logError(QStringLiteral("store watch"), std::current_exception());
    }
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, alive, id] {
        if (alive.lock()) watchers_.erase(id);
    });
}

}  // namespace kesto
