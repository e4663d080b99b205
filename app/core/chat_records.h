#pragma once

// Chat records as the server and the local store exchange them. The readers are strict: a
// required member that is missing or of another type is a FormatError.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/json.h"
#include "core/person.h"

namespace kesto {

// A file attached to a message; the same object is kept in the `file_json` column.
struct ChatFile {
    QString id;
    QString name;
    std::int64_t size = 0;
    QString mime;
    bool hasThumbnail = false;
    QDateTime expiresAt;
    bool expired = false;

    static ChatFile fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const ChatFile&) const = default;
};

struct ChatMessage {
    QString id;
    QString roomId;
    std::int64_t seq = 0;
    QString senderId;
    QString clientId;
    QString kind;
    std::optional<QString> body;
    std::optional<ChatFile> file;
    std::optional<QString> replyToId;
    std::vector<QString> mentions;
    bool deleted = false;
    QDateTime createdAt;
    std::int64_t unreadCount = 0;

    static ChatMessage fromJson(const Json& json);
    // All thirteen keys; absent values are null.
    Json toJson() const;
    // One line for lists and notifications.
    QString previewText() const;
    bool operator==(const ChatMessage&) const = default;
};

// A room's pinned message; the same object is kept in the `pinned_message_json` column.
struct PinnedMessage {
    QString id;
    std::int64_t seq = 0;
    QString senderId;
    QString kind;
    std::optional<QString> body;
    std::optional<QString> fileName;
    QDateTime createdAt;
    std::optional<QString> pinnedBy;

    static PinnedMessage fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const PinnedMessage&) const = default;
};

std::optional<QString> pinnedMessageJsonText(const std::optional<PinnedMessage>& pinned);

struct RoomDetail {
    QString id;
    QString type;
    std::optional<QString> name;
    std::optional<QString> ownerId;
    std::vector<Person> members;
    std::int64_t lastSeq = 0;
    std::int64_t changeSeq = 0;
    std::optional<QString> departmentId;
    std::optional<PinnedMessage> pinnedMessage;

    static RoomDetail fromJson(const Json& json);
    bool operator==(const RoomDetail&) const = default;
};

// A member's read position.
struct ReadMark {
    QString userId;
    std::int64_t lastReadSeq = 0;
    bool operator==(const ReadMark&) const = default;
};

// One answer of a room's message list: the messages after a cursor and the changes after a
// change number.
struct MessagePage {
    std::vector<ChatMessage> messages;
    bool gap = false;  // messages before these are past the server's keeping time
    bool hasMore = false;
    std::int64_t changeSeq = 0;
    std::vector<QString> deletedIds;
    std::vector<ReadMark> reads;

    static MessagePage fromJson(const Json& json);
    bool operator==(const MessagePage&) const = default;
};

// A room of the server's room list: the room and the user's own state there.
struct RoomSummary {
    RoomDetail room;
    std::optional<ChatMessage> lastMessage;
    std::int64_t unreadCount = 0;
    bool pinned = false;
    bool muted = false;

    static RoomSummary fromJson(const Json& json);
    bool operator==(const RoomSummary&) const = default;
};

// Any JSON number, a fraction cut off, never undefined behaviour; absent or null gives none.
// Another type, or a number outside the 64-bit range, is a FormatError.
std::optional<std::int64_t> optNumberAsInt(const Json& object, const char* key);
std::int64_t requireNumberAsInt(const Json& object, const char* key);

inline const QString kDeletedMessagePreview = QStringLiteral("삭제된 메시지입니다");

// A room's kind, by its type text.
enum class RoomKind { direct, group };
// "direct" is a direct room; every other text is a group room.
RoomKind roomKindFromText(const QString& type);
// "/dm" for direct rooms, "/groups" for group rooms.
QString roomKindPath(RoomKind kind);
// One URI component: UTF-8, every byte but letters, digits and -_.!~*'() as %XX. Every id put
// into a request or route path goes through it, so "/" or "?" in an id cannot retarget it.
QString encodePathSegment(const QString& text);
// The room's route path: the kind's path, a slash and the encoded id.
QString roomRoutePath(const QString& roomId, const QString& type);
// The composer of a conversation the server has not made yet.
bool isDraftRoomId(const QString& roomId);
// The names joined with ", "; past 100 characters the first 99 and "…". Characters are the
// ones a user sees, so no pair or combining mark is split.
QString defaultGroupName(const std::vector<Person>& people);

}  // namespace kesto
