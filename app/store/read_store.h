#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace kesto {

class ChatDatabase;

struct ReadMark {
    QString userId;
    std::int64_t lastReadSeq = 0;
    bool operator==(const ReadMark&) const = default;
};

class ReadStore {
public:
    // Raises the user's own mark (never lowers it) and recounts the room's unread messages.
    static void markMyRead(ChatDatabase& db, const QString& roomId, const QString& myUserId, std::int64_t seq);
    // Raises members' marks (an unknown pair becomes a member) and recounts each message's
    // unread count in the room.
    static void applyReadMarks(ChatDatabase& db, const QString& roomId, const std::vector<ReadMark>& marks);
};

}  // namespace kesto
