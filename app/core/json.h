#pragma once

// One JSON library for every record: key order kept, integers told from fractions.
// The readers are strict: a wrong type or an out-of-range number is a FormatError.

#include <QString>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/errors.h"

namespace kesto {

using Json = nlohmann::ordered_json;

namespace json {

// Nesting deeper than this is refused: a value is copied and printed recursively.
inline constexpr int kMaxDepth = 512;

// The whole byte array is one JSON text: a NUL byte, trailing bytes or nesting past kMaxDepth
// are a FormatError, as is bad JSON.
Json parse(const QByteArray& bytes);
QByteArray dump(const Json& value);   // compact

inline QString qstr(const std::string& s) { return QString::fromStdString(s); }
inline std::string sstr(const QString& s) { return s.toStdString(); }
inline Json toJson(const std::optional<QString>& s) { return s ? Json(sstr(*s)) : Json(nullptr); }

const Json& requireObject(const Json& value, const char* what = "value");
// Absent and null read as none.
const Json* field(const Json& object, const char* key);

QString requireString(const Json& object, const char* key);
std::optional<QString> optString(const Json& object, const char* key);
std::optional<bool> optBool(const Json& object, const char* key);
std::int64_t requireInt(const Json& object, const char* key,
                        std::int64_t min = std::numeric_limits<std::int64_t>::min(),
                        std::int64_t max = std::numeric_limits<std::int64_t>::max());
std::optional<std::int64_t> optInt(const Json& object, const char* key,
                                   std::int64_t min = std::numeric_limits<std::int64_t>::min(),
                                   std::int64_t max = std::numeric_limits<std::int64_t>::max());
std::optional<double> optNumber(const Json& object, const char* key);
// A count that the server may send with a fraction: truncated toward zero; absent and null are
// none; another type, or a number beyond 64 bits, is a FormatError.
std::optional<std::int64_t> optTruncatedInt(const Json& object, const char* key);
// A whole number within [min, max] from a JSON value; never undefined behaviour.
std::optional<std::int64_t> asInt(const Json& value, std::int64_t min, std::int64_t max);
// A number truncated toward zero, as optTruncatedInt reads it; none for another type or a
// number beyond 64 bits.
std::optional<std::int64_t> asTruncatedInt(const Json& value);

}  // namespace json
}  // namespace kesto
