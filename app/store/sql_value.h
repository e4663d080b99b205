#pragma once

// Values that cross the SQL boundary: what is bound to a placeholder and what a column holds.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace kesto {

// One SQL value: NULL, integer, real, text or blob. Truth values bind as 1 and 0, points in
// time as whole seconds since 1970 UTC, an empty optional as NULL.
class SqlValue {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    SqlValue(I v) : v_(static_cast<std::int64_t>(v)) {}
    SqlValue(bool v) : v_(std::int64_t(v ? 1 : 0)) {}
    SqlValue(double v) : v_(v) {}
    SqlValue(QString v) : v_(std::move(v)) {}
    SqlValue(const char* v) : v_(QString::fromUtf8(v)) {}
    SqlValue(QByteArray blob) : v_(std::move(blob)) {}
    SqlValue(const QDateTime& t) : v_(timeToSeconds(t)) {}
    template <class T>
    SqlValue(const std::optional<T>& v) {
        if (v) *this = SqlValue(*v);
    }

    const Storage& storage() const { return v_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool operator==(const SqlValue&) const = default;

    // Decoding by the column's kind of value.
    QString toText() const;          // a number becomes its decimal text
    std::int64_t toInteger() const;  // a real is truncated, a text parsed
    bool toBool() const;             // 0 is false, anything else true
    // Whole seconds, as a UTC value: the same instant as local time, without the cost of a
    // time-zone lookup for every value read (Qt 6.4 re-reads the zone file each time).
    QDateTime toTime() const;

    // A fraction of a second is dropped.
    static std::int64_t timeToSeconds(const QDateTime& t);

private:
    Storage v_;
};

using SqlArgs = std::vector<SqlValue>;

// The rows of one query: labels once, then each row's values in label order.
class SqlResult {
public:
    SqlResult() : labels_(std::make_shared<Labels>()) {}
    explicit SqlResult(std::vector<QString> labels);

    const std::vector<QString>& labels() const { return labels_->names; }
    // -1 when the label is not in the result.
    int indexOf(const QString& label) const { return labels_->index.value(label, -1); }
    std::size_t size() const { return width() ? values_.size() / width() : rows_; }
    bool empty() const { return size() == 0; }
    std::vector<SqlValue> row(std::size_t i) const {
        return {values_.begin() + std::ptrdiff_t(i * width()), values_.begin() + std::ptrdiff_t((i + 1) * width())};
    }
    const SqlValue& at(std::size_t row, int column) const { return values_[row * width() + std::size_t(column)]; }
    // Values go in row by row, each row with one value per label.
    void add(SqlValue value) { values_.push_back(std::move(value)); }
    void endRow() {
        if (!width()) ++rows_;
    }


private:
    struct Labels {
        std::vector<QString> names;
        QHash<QString, int> index;
    };
    std::size_t width() const { return labels_->names.size(); }
    std::shared_ptr<const Labels> labels_;
    std::vector<SqlValue> values_;  // flat, one allocation for the whole result
    std::size_t rows_ = 0;          // only for results without columns
};

// A JSON array of texts, bound as one value and read with json_each(?).
QString jsonTextArray(const std::vector<QString>& texts);

}  // namespace kesto
