#pragma once

// The chat server calls of the shared REST facade.

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "chat/chat_records.h"
#include "core/api_facade.h"

namespace kesto {

// One path segment, percent-encoded: an id with "/", "?" or "%" in it stays one segment.
QString apiPathSegment(const QString& text);
// "/api/rooms/" + the encoded room id + suffix (which begins with "/").
QString roomApiPath(const QString& roomId, const QString& suffix = {});

struct RealtimeTicket {
    QString ticket;
    QDateTime expiresAt;
    bool operator==(const RealtimeTicket&) const = default;
};

inline constexpr int kMessagePageSize = 200;

// POST "/api/realtime/ticket"; a reply without both texts is a FormatError.
QCoro::Task<RealtimeTicket> fetchRealtimeTicket(std::shared_ptr<ChatApi> api);
// GET "/api/rooms", page by page until the server has no more.
QCoro::Task<std::vector<RoomSummary>> fetchRoomList(std::shared_ptr<ChatApi> api);
// GET of a room's messages after `after` and its changes after `changesSince`.
QCoro::Task<MessagePage> fetchMessagePage(std::shared_ptr<ChatApi> api, QString roomId, std::int64_t after,
                                          std::int64_t changesSince);
// POST of the user's read mark for a room.
QCoro::Task<void> reportReadMark(std::shared_ptr<ChatApi> api, QString roomId, std::int64_t seq);

}  // namespace kesto
