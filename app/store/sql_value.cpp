/*
 * Converts stored SQL values to the type a caller asks for, whatever alternative the variant
 * holds, and prepares result labels and JSON list arguments. Booleans and times both decode
 * through the integer conversion, so they share its fallbacks.
 */
#include "store/sql_value.h"

#include <cmath>

#include "core/json.h"

namespace kesto {

QString SqlValue::toText() const {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) return QString();
            else if constexpr (std::is_same_v<T, std::int64_t>) return QString::number(v);
            else if constexpr (std::is_same_v<T, double>) return QString::number(v, 'g', 17);
            else if constexpr (std::is_same_v<T, QString>) return v;
            else return QString::fromUtf8(v);
        },
        v_);
}

// Text must be a whole number: "12.5" gives 0, although the real 12.5 gives 12.
std::int64_t SqlValue::toInteger() const {
    return std::visit(
        [](const auto& v) -> std::int64_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int64_t>) return v;
            else if constexpr (std::is_same_v<T, double>) {
                if (!std::isfinite(v)) return 0;
                // The literal rounds to 2^63, so `>=` stops every real whose cast would overflow,
                // which is undefined behaviour.
                if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
                if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
                return std::int64_t(v);
            } else if constexpr (std::is_same_v<T, QString>) return v.trimmed().toLongLong();
            else if constexpr (std::is_same_v<T, QByteArray>) return v.trimmed().toLongLong();
            else return 0;
        },
        v_);
}

bool SqlValue::toBool() const { return toInteger() != 0; }

// NULL becomes 1970-01-01, so check isNull() first where that matters.
QDateTime SqlValue::toTime() const { return QDateTime::fromSecsSinceEpoch(toInteger(), Qt::UTC); }

std::int64_t SqlValue::timeToSeconds(const QDateTime& t) {
    // Floor, so that a time before 1970 with a fraction also loses only the fraction.
    const qint64 ms = t.toMSecsSinceEpoch();
    // Division truncates toward zero, hence the 999: -1500 ms gives -(2499 / 1000) = -2, not -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

SqlResult::SqlResult(std::vector<QString> labels) {
    auto l = std::make_shared<Labels>();
    // With duplicate labels the last column wins the lookup.
    for (int i = 0; i < int(labels.size()); ++i) l->index.insert(labels[std::size_t(i)], i);
    l->names = std::move(labels);
    labels_ = std::move(l);
}

// An empty list gives json_each no rows.
QString jsonTextArray(const std::vector<QString>& texts) {
    Json array = Json::array();
    for (const QString& t : texts) array.push_back(json::sstr(t));
    return QString::fromUtf8(json::dump(array));
}

}  // namespace kesto
