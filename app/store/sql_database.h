#pragma once

// A thin typed layer over one SQLite connection on the application's thread: statements with
// every value bound, transactions that roll back on any failure, and queries that watch tables
// and run again after each commit that touched them.

#include <QString>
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

#include "core/state_container.h"
#include "store/sql_value.h"
#include "store/table_info.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kesto {

using TableSet = std::set<QString>;

class SqlDatabase {
public:
    struct Options {
        QString path;
        // Runs on each new connection before anything else (keying).
        std::function<void(sqlite3*)> setup;
        int schemaVersion = 1;
        // A new, empty file; then the version is set. Both run in one transaction.
        std::function<void(SqlDatabase&)> onCreate;
        // A file at an older version `from`; then the version is set.
        std::function<void(SqlDatabase&, int from)> onUpgrade;
    };

    explicit SqlDatabase(Options options);
    virtual ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // The connection opens with the first statement: set-up, version check, creation or upgrade.
    SqlResult select(const QString& sql, const SqlArgs& args = {});
    // Returns the number of rows changed. Watchers of `changes` run again after the commit.
    std::int64_t execute(const QString& sql, const SqlArgs& args = {}, const TableSet& changes = {});
    std::int64_t lastInsertRowid();

    // Checked writes from a column map; they signal the table they write.
    std::int64_t insert(const TableInfo& table, const ColumnMap& values);
    // Skips the row when it collides on `conflictTarget`; returns 0 then.
    std::int64_t insertOrIgnore(const TableInfo& table, const ColumnMap& values, const std::vector<QString>& conflictTarget);
    // On a collision on `conflictTarget`, sets `updateColumns` from the proposed ("excluded") row.
    std::int64_t upsert(const TableInfo& table, const ColumnMap& values, const std::vector<QString>& conflictTarget,
                        const std::vector<QString>& updateColumns);
    std::int64_t update(const TableInfo& table, const ColumnMap& values, const QString& where, const SqlArgs& whereArgs);

    // Runs `body` in one transaction (a savepoint inside another). Any exception rolls it back
    // and leaves; watchers hear about the changes only after the outermost commit.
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
            afterCommit();
        } else {
            std::optional<R> result;
            try {
                result.emplace(body());
                commit();
            } catch (...) {
                rollback();
                throw;
            }
            afterCommit();
            return std::move(*result);
        }
    }
    bool inTransaction() const { return depth_ > 0; }

    // Runs `query` now and again after every commit that changed one of `reads`; each run's
    // result goes to `onData`, a failure to `onError`. Closing the subscription stops it.
    template <class T>
    Subscription watch(TableSet reads, std::function<T()> query, std::function<void(const T&)> onData,
                       std::function<void(std::exception_ptr)> onError = {}) {
        auto run = [query = std::move(query), onData = std::move(onData), onError = std::move(onError)] {
            std::optional<T> result;
            try {
                result.emplace(query());
            } catch (...) {
                if (onError) onError(std::current_exception());
                return;
            }
            onData(*result);
        };
        return addWatcher(std::move(reads), std::move(run));
    }

    // Finalizes the statements and closes the connection; later statements are a StateError.
    void close();
    bool isClosed() const { return closed_; }
    const QString& path() const { return options_.path; }

private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    class Prepared;
    friend class Prepared;

    sqlite3* connection();
    void open();
    void migrate();
    void closeHandle() noexcept;
    void dropIdleStatements();
    std::int64_t run(const QString& sql, const SqlArgs& args, SqlResult* rows);
    void begin();
    void commit();
    void rollback() noexcept;
    void afterCommit();
    void signal(const TableSet& tables);
    Subscription addWatcher(TableSet reads, std::function<void()> run);

    Options options_;
    sqlite3* db_ = nullptr;
    bool closed_ = false;
    int depth_ = 0;
    TableSet pending_;
    QHash<QString, Cached> statements_;

    struct Watcher {
        TableSet reads;
        std::shared_ptr<std::function<void()>> run;
    };
    std::map<std::uint64_t, Watcher> watchers_;
    std::uint64_t nextWatcher_ = 1;
    std::deque<TableSet> signals_;
    bool dispatching_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kesto
