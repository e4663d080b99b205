/*
 * Turns the text of realtime messages into frames and back, and reads single fields out of a
 * frame's data. Text that is not a proper frame yields none, whereas a bad field inside a proper
 * frame throws a FormatError, so callers of the field readers have to expect exceptions.
 */
#include "store/realtime_frames.h"

#include "core/chat_records.h"

namespace kesto {

namespace {

// Being [[noreturn]] lets the readers dereference right after the check that calls it.
[[noreturn]] void fieldError(const char* key, const char* wanted) {
    throw FormatError(std::string("frame data \"") + key + "\": expected " + wanted);
}

}  // namespace

std::optional<ServerFrame> parseServerFrame(const QString& text) {
    Json root;
    try {
        root = json::parse(text.toUtf8());
    } catch (const FormatError&) {
        return std::nullopt;
    }
    if (!root.is_object()) return std::nullopt;
    const auto type = root.find("type");
    if (type == root.end() || !type->is_string()) return std::nullopt;
    ServerFrame frame;
    frame.type = json::qstr(type->get<std::string>());
    const auto data = root.find("data");
    // The frame's own empty object stays when data is missing or null; a list or a number there
    // rejects the whole frame.
    if (data != root.end() && !data->is_null()) {
        if (!data->is_object()) return std::nullopt;
        frame.data = *data;
    }
    return frame;
}

QString clientFrameText(const QString& type, const Json& data) {
    Json frame = Json::object();
    frame["type"] = json::sstr(type);
    frame["data"] = data.is_null() ? Json::object() : data;
    return QString::fromUtf8(json::dump(frame));
}

QString frameText(const Json& data, const char* key) {
    auto text = frameOptionalText(data, key);
    if (!text) fieldError(key, "a text");
    return *text;
}

// A present value of the wrong type throws instead of reading as none: 5 under the key is an
// error, null is not.
std::optional<QString> frameOptionalText(const Json& data, const char* key) {
    const Json* v = json::field(data, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fieldError(key, "a text");
    return json::qstr(v->get<std::string>());
}

std::int64_t frameNumber(const Json& data, const char* key) {
    auto n = frameOptionalNumber(data, key);
    if (!n) fieldError(key, "a number");
    return *n;
}

std::optional<std::int64_t> frameOptionalNumber(const Json& data, const char* key) { return optNumberAsInt(data, key); }

std::optional<bool> frameOptionalBool(const Json& data, const char* key) {
    const Json* v = json::field(data, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) fieldError(key, "a truth value");
    return v->get<bool>();
}

// The result refers to a value inside `data`, so `data` has to outlive it.
const Json& frameObject(const Json& data, const char* key) {
    const Json* v = json::field(data, key);
    if (!v || !v->is_object()) fieldError(key, "an object");
    return *v;
}

// The match is exact and case-sensitive: "Online" is not a state.
bool isPresenceState(const QString& state) {
    return state == kPresenceOnline || state == kPresenceAway || state == kPresenceBusy;
}

}  // namespace kesto
