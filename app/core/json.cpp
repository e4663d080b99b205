/*
 * Parses JSON text into an order-keeping value and reads typed fields out of it. parse scans the
 * bytes with checkShape, then lets the library's event parser drive DomBuilder, whose stack of
 * open containers decides where the next value goes. The field readers look keys up through field,
 * which makes absent and null alike, and then check the type; whole numbers go on to asInt or
 * asTruncatedInt for the range. Wrong types and bad text surface as FormatError.
 */
#include "core/json.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kesto::json {

namespace {
[[noreturn]] void typeError(const char* key, const char* wanted) {
    throw FormatError(std::string("JSON key \"") + key + "\": expected " + wanted);
}

// One pass before parsing: the library stops at a NUL byte as if the text ended there, and
// builds values of any depth.
void checkShape(const QByteArray& bytes) {
    int depth = 0;
    // Brackets inside strings must not count as nesting, so quotes are followed. In "a\"[" the
    // backslash keeps the second quote from ending the string, and the bracket is skipped.
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (c == '\0') throw FormatError("bad JSON: NUL byte");
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 512, the 512th open bracket passes and the 513th throws.
            if (++depth > kMaxDepth) throw FormatError("bad JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels");
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take this below zero; the parser refuses such text
            // afterwards.
            --depth;
        }
    }
}

// Builds the value from the parser's events. The library's own builder looks every key up in
// the ordered object it fills, a linear search each time; here keys are appended, and a hash of
// positions beside a large object refuses a repeated key in constant time.
class DomBuilder {
public:
    using Members = Json::object_t::Container;

    Json root;

    // add returns a pointer that is never null, so these scalar events yield true, which tells the
    // parser to go on.
    bool null() { return add(Json(nullptr)); }
    bool boolean(bool v) { return add(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return add(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return add(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return add(Json(v)); }
    bool string(Json::string_t& v) { return add(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return add(Json(std::move(v))); }
    bool start_object(std::size_t) {
        // The entry points at the value's place inside the tree, so later events fill the
        // container there and nothing is copied when it closes.
        open_.push_back(Open{add(Json::object()), nullptr});
        return true;
    }
    bool key(Json::string_t& k) {
        Open& o = open_.back();
        Members& members = o.value->get_ref<Json::object_t&>();
        // The null is a placeholder: the event that follows a key is its value, and add writes it
        // into the last member.
        members.emplace_back(std::move(k), nullptr);
        const std::size_t at = members.size() - 1;
        if (o.index) {
            // The new key is already in the members, so its position can be hashed; a failed
            // insert means an equal key stands at an earlier position.
            if (!o.index->insert(at).second) duplicate();
        } else {
            const std::string_view key = members[at].first;
            for (std::size_t i = 0; i < at; ++i)
                if (members[i].first == key) duplicate();
            // The first 16 keys are compared by scanning. The 16th also builds the index from
            // positions 0 to 15, and from the 17th on the hash alone decides.
            if (members.size() == kIndexFrom) {
                // The index stores positions, not pointers to keys, because the member list moves
                // its elements when it grows. The list object itself stays put while its container
                // is open, so the functors may point to it.
                o.index = std::make_unique<Index>(kIndexFrom * 2, KeyHash{&members}, KeyEqual{&members});
                for (std::size_t i = 0; i < members.size(); ++i) o.index->insert(i);
            }
        }
        return true;
    }
    bool end_object() {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        open_.push_back(Open{add(Json::array()), nullptr});
        return true;
    }
    bool end_array() { return end_object(); }
    // Throwing here, and returning true from the other events, is why parse can ignore the result
    // of sax_parse.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        throw FormatError(std::string("bad JSON: ") + e.what());
    }

private:
    // Below this many keys a plain scan is cheaper than hashing.
    static constexpr std::size_t kIndexFrom = 16;

    // Positions in the object's members, hashed and compared by their keys.
    struct KeyHash {
        const Members* members;
        std::size_t operator()(std::size_t i) const { return std::hash<std::string_view>()((*members)[i].first); }
    };
    struct KeyEqual {
        const Members* members;
        bool operator()(std::size_t a, std::size_t b) const { return (*members)[a].first == (*members)[b].first; }
    };
    using Index = std::unordered_set<std::size_t, KeyHash, KeyEqual>;

    // An object or array being filled; the values of open containers never move, since only the
    // innermost one grows.
    struct Open {
        Json* value;
        std::unique_ptr<Index> index;
    };

    [[noreturn]] static void duplicate() { throw FormatError("bad JSON: duplicate key"); }

    // Places a value where the parser stands: the whole text, the next array item or the value
    // of the key just read.
    Json* add(Json&& v) {
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        Json* top = open_.back().value;
        if (top->is_array()) {
            auto& items = top->get_ref<Json::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        // In an object, key has already appended the member, so the last one is waiting for this
        // value.
        Members& members = top->get_ref<Json::object_t&>();
        members.back().second = std::move(v);
        return &members.back().second;
    }

    std::vector<Open> open_;
};

}  // namespace

Json parse(const QByteArray& bytes) {
    checkShape(bytes);
    DomBuilder builder;
    try {
        // The library's default strict mode also refuses bytes left over after the value. A
        // FormatError thrown by the builder is no Json::exception and passes the handler
        // unchanged.
        Json::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &builder);
    } catch (const Json::exception& e) {
        throw FormatError(std::string("bad JSON: ") + e.what());
    }
    // A member isn't moved implicitly on return; without std::move the whole tree would be copied.
    return std::move(builder.root);
}

QByteArray dump(const Json& value) {
    // Invalid UTF-8 is written as the replacement character; the library's default handler would
    // throw instead. Other non-ASCII text stays unescaped.
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

const Json& requireObject(const Json& value, const char* what) {
    if (!value.is_object()) throw FormatError(std::string(what) + ": expected a JSON object");
    return value;
}

// A value that is no object reads like an object without the key. The result points into the given
// object, so it is valid only while that object lives unchanged.
const Json* field(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

QString requireString(const Json& object, const char* key) {
    const Json* v = field(object, key);
    if (!v || !v->is_string()) typeError(key, "text");
    return qstr(v->get_ref<const std::string&>());
}

std::optional<QString> optString(const Json& object, const char* key) {
    const Json* v = field(object, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) typeError(key, "text");
    return qstr(v->get_ref<const std::string&>());
}

std::optional<bool> optBool(const Json& object, const char* key) {
    const Json* v = field(object, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) typeError(key, "true/false");
    return v->get<bool>();
}

std::optional<std::int64_t> asInt(const Json& value, std::int64_t min, std::int64_t max) {
    // Tested first because is_number_integer is also true for unsigned values, which is how the
    // parser stores non-negative whole numbers.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // 9223372036854775808 would turn negative in the cast and could then pass the range check.
        // A float such as 3.0 reaches the end and gives none.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        const auto i = static_cast<std::int64_t>(u);
        if (i < min || i > max) return std::nullopt;
        return i;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i < min || i > max) return std::nullopt;
        return i;
    }
    return std::nullopt;
}

std::int64_t requireInt(const Json& object, const char* key, std::int64_t min, std::int64_t max) {
    const Json* v = field(object, key);
    if (!v) typeError(key, "a whole number");
    auto i = asInt(*v, min, max);
    if (!i) typeError(key, "a whole number in range");
    return *i;
}

std::optional<std::int64_t> optInt(const Json& object, const char* key, std::int64_t min, std::int64_t max) {
    const Json* v = field(object, key);
    if (!v) return std::nullopt;
    auto i = asInt(*v, min, max);
    if (!i) typeError(key, "a whole number in range");
    return i;
}

std::optional<double> optNumber(const Json& object, const char* key) {
    const Json* v = field(object, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) typeError(key, "a number");
    // Whole numbers are accepted too: 3 reads as 3.0.
    return v->get<double>();
}

std::optional<std::int64_t> asTruncatedInt(const Json& value) {
    if (value.is_number_integer()) {
        // Whole numbers are handled without a detour through double, which would round large ones
        // such as 2^53 + 1.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return value.get<std::int64_t>();
    }
    if (!value.is_number_float()) return std::nullopt;
    // 2.9 becomes 2 and -2.9 becomes -2. Infinity and NaN pass through trunc unchanged and fail
    // the test below.
    const double d = std::trunc(value.get<double>());
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return std::nullopt;
    return std::int64_t(d);
}

std::optional<std::int64_t> optTruncatedInt(const Json& object, const char* key) {
    const Json* v = field(object, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) typeError(key, "a number");
    const std::optional<std::int64_t> i = asTruncatedInt(*v);
    if (!i) typeError(key, "a 64-bit count");
    return i;
}

}  // namespace kesto::json
