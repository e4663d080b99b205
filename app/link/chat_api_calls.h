#pragma once

// The chat server calls of the shared REST facade.

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/chat_records.h"
#include "core/api_facade.h"

namespace kesto {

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

}  // namespace kesto
