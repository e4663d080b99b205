#pragma once

// The frames of the realtime link: one JSON object per text message. Server frames carry a
// text `type` and an optional object `data`; client frames are exactly {"type", "data"}.

#include <QString>
#include <cstdint>
#include <optional>

#include "core/json.h"
#include "core/person.h"

namespace kesto {

enum class RealtimeLinkState { offline, connecting, online };
inline bool isOnlineStatus(RealtimeLinkState s) { return s == RealtimeLinkState::online; }

struct ServerFrame {
    QString type;
    Json data = Json::object();  // absent or null data reads as an empty object
};

// None for anything that is not such an object: it is dropped without a report.
std::optional<ServerFrame> parseServerFrame(const QString& text);
// The compact JSON text of {"type": type, "data": data}.
QString clientFrameText(const QString& type, const Json& data = Json::object());

// Strict field readers of frame data; a wrong or missing value is a FormatError.
QString frameText(const Json& data, const char* key);
std::optional<QString> frameOptionalText(const Json& data, const char* key);      // null or absent: none
std::int64_t frameNumber(const Json& data, const char* key);                      // truncated to an integer
std::optional<std::int64_t> frameOptionalNumber(const Json& data, const char* key);
std::optional<bool> frameOptionalBool(const Json& data, const char* key);
const Json& frameObject(const Json& data, const char* key);

inline const QString kPresenceOnline = QStringLiteral("online");
inline const QString kPresenceAway = QStringLiteral("away");
inline const QString kPresenceBusy = QStringLiteral("busy");
bool isPresenceState(const QString& state);

// The event records of the server's frames.
struct TypingEvent {
    QString roomId;
    QString userId;
    bool operator==(const TypingEvent&) const = default;
};

struct PresenceEvent {
    QString userId;
    QString presence;
    std::optional<QString> chosen;
    bool operator==(const PresenceEvent&) const = default;
};

struct IntranetBadgeCounts {
    std::optional<std::int64_t> approvalsTodo;
    std::optional<std::int64_t> newNotices;
    bool operator==(const IntranetBadgeCounts&) const = default;
};

struct DeletedMessageRef {
    QString messageId;
    QString roomId;
    bool operator==(const DeletedMessageRef&) const = default;
};

}  // namespace kesto
