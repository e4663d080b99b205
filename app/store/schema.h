#pragma once

// The five tables of the chat database, schema version 3.

#include <vector>

#include "store/table_info.h"

namespace kesto {

inline constexpr int kChatSchemaVersion = 3;

namespace schema {

// Descriptors not yet tied to a database; ChatDatabase ties its own copies.
const TableInfo& users();
const TableInfo& rooms();
const TableInfo& roomMembers();
const TableInfo& messages();
const TableInfo& uploads();
// In creation order.
const std::vector<const TableInfo*>& allTables();

inline const QString kMessagesRoomSeqIndex = QStringLiteral("CREATE INDEX messages_room_seq ON messages (room_id, seq)");

}  // namespace schema
}  // namespace kesto
