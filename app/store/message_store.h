#pragma once

#include <QString>
#include <vector>

#include "chat/chat_records.h"
#include "store/rows.h"

namespace kesto {

class ChatDatabase;

class MessageStore {
public:
    // In one transaction: each message replaces the row with its client id, else the row with
    // its id, else is inserted; every stored message is "sent".
    static void saveServerMessages(ChatDatabase& db, const std::vector<ChatMessage>& messages);
    // The messages become deleted, without body and file.
    static void markDeleted(ChatDatabase& db, const std::vector<QString>& ids);
    // Rows still "sending", oldest first.
    static std::vector<MessageRow> pendingMessages(ChatDatabase& db);
};

}  // namespace kesto
