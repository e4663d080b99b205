#pragma once

// Table and column descriptors: names, kinds of value, defaults and constraints, the statement
// texts made from them, and the check of a write before it reaches SQLite.

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "store/sql_value.h"

namespace kesto {

enum class ValueKind { text, integer, truth, time };

struct ColumnInfo {
    QString name;   // SQL name: employee_no
    QString field;  // row field and JSON key: employeeNo
    ValueKind kind = ValueKind::text;
    bool nullable = false;
    std::optional<SqlValue> defaultValue;
    QString constraint;         // CHECK, UNIQUE or PRIMARY KEY AUTOINCREMENT text
    bool autoNumbered = false;  // given by SQLite on insert

    QString sqlType() const { return kind == ValueKind::text ? QStringLiteral("TEXT") : QStringLiteral("INTEGER"); }
    // NOT NULL, no default, not numbered by SQLite.
    bool requiredOnInsert() const { return !nullable && !defaultValue && !autoNumbered; }
    // "name" TYPE [NOT] NULL [DEFAULT literal] [constraint]
    QString definition() const;
};

// What a write sets: SQL column name to value, in column order.
using ColumnMap = std::vector<std::pair<QString, SqlValue>>;

// A write refused before any statement ran; one message per row field.
class InvalidDataError : public std::invalid_argument {
public:
    explicit InvalidDataError(QString table, std::map<QString, QString> errors);
    const QString& table() const { return table_; }
    const std::map<QString, QString>& errors() const { return errors_; }

private:
    QString table_;
    std::map<QString, QString> errors_;
};

QString quoteIdentifier(const QString& name);
// Text in single quotes, inner quotes doubled; numbers in decimal.
QString sqlLiteral(const SqlValue& value);

class TableInfo {
public:
    TableInfo(QString name, std::vector<ColumnInfo> columns, std::vector<QString> primaryKey,
              bool keyOnColumn = false);

    const QString& tableName() const { return shape_->name; }
    const std::optional<QString>& alias() const { return alias_; }
    const QString& actualName() const { return alias_ ? *alias_ : shape_->name; }
    const std::vector<ColumnInfo>& columns() const { return shape_->columns; }
    const ColumnInfo& column(const QString& sqlName) const;
    const std::vector<QString>& primaryKey() const { return shape_->primaryKey; }
    const void* database() const { return database_; }

    // The same table as it belongs to one database.
    TableInfo forDatabase(const void* database) const;
    // The proposed row of an upsert is "excluded".
    TableInfo aliased(QString alias) const;

    // "actual"."column"
    QString qualified(const QString& column) const;
    // Every column as "actual"."c" AS "prefix.c" (prefix: the actual name), for joins.
    QString prefixedSelectList() const;
    QString createStatement() const;
    QString addColumnStatement(const QString& column) const;

    // Throws InvalidDataError for a NULL in a NOT NULL column and, on insert, for a missing
    // required column.
    void validate(const ColumnMap& values, bool isInsert) const;

    bool operator==(const TableInfo& o) const {
        return shape_->name == o.shape_->name && actualName() == o.actualName() && database_ == o.database_;
    }

private:
    struct Shape {
        QString name;
        std::vector<ColumnInfo> columns;
        std::vector<QString> primaryKey;
        bool keyOnColumn;
    };
    std::shared_ptr<const Shape> shape_;
    std::optional<QString> alias_;
    const void* database_ = nullptr;
};

std::size_t qHash(const TableInfo& table, std::size_t seed = 0);

}  // namespace kesto
