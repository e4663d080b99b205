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
    std::optional<QDateTime> expiresAt;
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
    QString pinnedBy;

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

inline const QString kDeletedMessagePreview = QStringLiteral("삭제된 메시지입니다");

}  // namespace kesto
