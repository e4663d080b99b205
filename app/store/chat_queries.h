#pragma once

// Reads with rules of their own: room-list order, unread totals by kind.

#include <functional>
#include <vector>

#include "core/chat_records.h"
#include "store/chat_database.h"

namespace kesto {

struct UnreadTotalsByKind {
    std::int64_t direct = 0;
    std::int64_t group = 0;
    bool operator==(const UnreadTotalsByKind&) const = default;
};

// ORDER BY terms of the room list: pinned first, then the latest time, then id.
QString roomListOrder();

// Unread messages of visible, unmuted rooms by kind; now and after every change of `rooms`.
QCoro::Task<UnreadTotalsByKind> unreadTotalsByKind(ChatDatabase& db);
UnreadTotalsByKind unreadTotalsByKind(SqlConnection& c);
Subscription watchUnreadTotalsByKind(ChatDatabase& db, std::function<void(const UnreadTotalsByKind&)> onData,
                                     std::function<void(std::exception_ptr)> onError = {});

}  // namespace kesto
