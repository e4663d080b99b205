/*
 * Wraps the chat server's REST calls as coroutines: each awaits the shared client, and those that
 * return data check the JSON and convert it to records. Nothing is caught here, so a failed
 * request or a malformed reply reaches the awaiting caller as an exception. The shared pointer and
 * the room ids are taken by value, so they stay valid while a call is suspended.
 */
#include "chat/chat_api_calls.h"

#include <QUrl>

#include "core/helpers.h"

namespace kesto {

namespace {

// Literals live outside the coroutines: g++ 12 cannot place QStringLiteral's array inside one.
const QString kRoomsPath = QStringLiteral("/api/rooms");
const QString kPageKey = QStringLiteral("page");
const QString kTicketPath = QStringLiteral("/api/realtime/ticket");
const QString kMessagesSuffix = QStringLiteral("/messages");
const QString kReadSuffix = QStringLiteral("/read");

}  // namespace

// Percent-encoding yields plain ASCII, so the Latin-1 conversion loses nothing: "a/b" becomes
// "a%2Fb".
QString apiPathSegment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QString roomApiPath(const QString& roomId, const QString& suffix) {
    return QStringLiteral("/api/rooms/") + apiPathSegment(roomId) + suffix;
}

QCoro::Task<RealtimeTicket> fetchRealtimeTicket(std::shared_ptr<ChatApi> api) {
    const Json answer = co_await api->client().post(kTicketPath);
    json::requireObject(answer, "ticket reply");
    RealtimeTicket t;
    t.ticket = json::requireString(answer, "ticket");
    const QString expires = json::requireString(answer, "expiresAt");
    t.expiresAt = QDateTime::fromString(expires, Qt::ISODateWithMs);
    // An unparsable time gives an invalid QDateTime rather than an exception, so it is checked
    // before the ticket is handed out.
    if (!t.expiresAt.isValid()) throw FormatError("JSON key \"expiresAt\": expected an ISO 8601 time");
    co_return t;
}

QCoro::Task<std::vector<RoomSummary>> fetchRoomList(std::shared_ptr<ChatApi> api) {
    std::vector<RoomSummary> rooms;
    // A bound on the pages keeps a server that always says "more" from holding us forever.
    for (int page = 1; page <= 1000; ++page) {
        ApiQuery query{{kPageKey, QString::number(page)}};
        const Json answer = co_await api->client().get(kRoomsPath, query);
        json::requireObject(answer, "room list");
        for (RoomSummary& s : readJsonList<RoomSummary>(json::field(answer, "items"),
                                                        [](const Json& j) { return RoomSummary::fromJson(j); }))
            rooms.push_back(std::move(s));
        // A missing "hasMore" counts as the last page. After page 1000 the loop ends without an
        // error and the rooms gathered so far are returned.
        if (!json::optBool(answer, "hasMore").value_or(false)) break;
    }
    co_return rooms;
}

QCoro::Task<MessagePage> fetchMessagePage(std::shared_ptr<ChatApi> api, QString roomId, std::int64_t after,
                                          std::int64_t changesSince) {
    // Both positions travel in one request: `after` pages through new messages, while
    // `changesSince` has its own counter for changes.
    ApiQuery query{{QString::fromLatin1("after"), QString::number(after)},
                   {QString::fromLatin1("limit"), QString::number(kMessagePageSize)},
                   {QString::fromLatin1("changesSince"), QString::number(changesSince)}};
    const Json answer = co_await api->client().get(roomApiPath(roomId, kMessagesSuffix), query);
    co_return MessagePage::fromJson(answer);
}

QCoro::Task<void> reportReadMark(std::shared_ptr<ChatApi> api, QString roomId, std::int64_t seq) {
    // A named local lives in the coroutine frame, so the body outlasts the suspended post.
    Json body{{"seq", seq}};
    co_await api->client().post(roomApiPath(roomId, kReadSuffix), body);
}

}  // namespace kesto
