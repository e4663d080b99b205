/*
 * Implements the chat calls as coroutines over the shared HTTP client. A call picks its path, adds
 * a query or JSON body where it has one, awaits the client and then returns the parsed reply, or
 * nothing where the caller needs no answer. Arguments are taken by value so they live in the
 * coroutine frame across the suspension. A reply of the wrong shape surfaces as an exception at
 * the caller's co_await.
 */
#include "link/chat_api_calls.h"

#include <QUrl>

#include "core/helpers.h"

namespace kesto {

namespace {

// Literals live outside the coroutines: g++ 12 cannot place QStringLiteral's array inside one.
const QString kRoomsPath = QStringLiteral("/api/rooms");
const QString kGroupRoomPath = QStringLiteral("/api/rooms/group");
const QString kDirectRoomPath = QStringLiteral("/api/rooms/direct");
// Ends with a slash because deleteMessage appends the id directly; the suffixes below start with
// one because roomApiPath puts nothing between the id and the suffix.
const QString kMessagesPath = QStringLiteral("/api/messages/");
const QString kTicketPath = QStringLiteral("/api/realtime/ticket");
const QString kMessagesSuffix = QStringLiteral("/messages");
const QString kReadSuffix = QStringLiteral("/read");
const QString kPrefsSuffix = QStringLiteral("/prefs");
const QString kPinSuffix = QStringLiteral("/pin");
const QString kMembersSuffix = QStringLiteral("/members");
const QString kOwnerSuffix = QStringLiteral("/owner");
const QString kAfterKey = QStringLiteral("after");
const QString kLimitKey = QStringLiteral("limit");
const QString kChangesSinceKey = QStringLiteral("changesSince");

}  // namespace


// Only the room id is encoded, so it stays a single path segment. The suffix goes in as it is, and
// a caller that puts an id there must encode it first, as removeMember does. Room "r1" with "/pin"
// gives "/api/rooms/r1/pin".
QString roomApiPath(const QString& roomId, const QString& suffix) {
    return QStringLiteral("/api/rooms/") + encodePathSegment(roomId) + suffix;
}

// The shared pointer is taken by value, so the coroutine itself keeps the API object alive while
// the request is pending.
QCoro::Task<RealtimeTicket> fetchRealtimeTicket(std::shared_ptr<ChatApi> api) {
    const Json answer = co_await api->client().post(kTicketPath);
    json::requireObject(answer, "ticket reply");
    RealtimeTicket t;
    t.ticket = json::requireString(answer, "ticket");
    const QString expires = json::requireString(answer, "expiresAt");
    t.expiresAt = QDateTime::fromString(expires, Qt::ISODateWithMs);
    // QDateTime::fromString reports bad text by returning an invalid value, not by throwing.
    // Checking here keeps a ticket with an unusable expiry from reaching the caller.
    if (!t.expiresAt.isValid()) throw FormatError("JSON key \"expiresAt\": expected an ISO 8601 time");
    co_return t;
}

namespace {

Json idList(const std::vector<QString>& ids) {
    // Starts as an explicit array, so no ids gives [] and not null.
    Json list = Json::array();
    for (const QString& id : ids) list.push_back(json::sstr(id));
    return list;
}

}  // namespace

QCoro::Task<std::vector<RoomSummary>> ChatApi::listRooms() {
    // The local copy lives in the coroutine frame, so the code after a suspension does not go back
    // through this. The other member calls follow the same pattern.
    auto client = client_;
    // The reader is passed to getAs, which yields the finished list instead of raw JSON. It
    // rejects a reply that is not a list before reading any room from it.
    std::function<std::vector<RoomSummary>(Json)> read = [](Json answer) {
        if (!answer.is_array()) throw FormatError("room list: expected a JSON list");
        return readJsonList<RoomSummary>(&answer, [](const Json& j) { return RoomSummary::fromJson(j); });
    };
    co_return co_await client->getAs<std::vector<RoomSummary>>(kRoomsPath, {}, std::move(read));
}

// Sends two separate positions, one for the messages after a point and one for changes since a
// point, and asks for at most kMessagePageSize entries, so a caller may need several pages.
QCoro::Task<MessagePage> ChatApi::fetchMessagePage(QString roomId, std::int64_t after, std::int64_t changesSince) {
    auto client = client_;
    ApiQuery query{{kAfterKey, QString::number(after)},
                   {kLimitKey, QString::number(kMessagePageSize)},
                   {kChangesSinceKey, QString::number(changesSince)}};
    std::function<MessagePage(Json)> read = [](Json answer) { return MessagePage::fromJson(answer); };
    co_return co_await client->getAs<MessagePage>(roomApiPath(roomId, kMessagesSuffix), std::move(query), std::move(read));
}

QCoro::Task<ChatMessage> ChatApi::postMessage(QString roomId, MessagePost m) {
    auto client = client_;
    Json body = Json::object();
    body["clientId"] = json::sstr(m.clientId);
    body["kind"] = json::sstr(m.kind);
    // Optional fields are left out when absent, not sent as null. A body that is present but empty
    // is still sent as "", whereas an empty mentions list is dropped.
    if (m.body) body["body"] = json::sstr(*m.body);
    if (m.fileId) body["fileId"] = json::sstr(*m.fileId);
    if (m.replyToId) body["replyToId"] = json::sstr(*m.replyToId);
    if (!m.mentions.empty()) body["mentions"] = idList(m.mentions);
    const Json answer = co_await client->post(roomApiPath(roomId, kMessagesSuffix), std::move(body));
    co_return ChatMessage::fromJson(answer);
}

// The message id alone makes the path, without its room, unlike posting.
QCoro::Task<void> ChatApi::deleteMessage(QString messageId) {
    auto client = client_;
    co_await client->del(kMessagesPath + encodePathSegment(messageId));
}

QCoro::Task<void> ChatApi::markRead(QString roomId, std::int64_t seq) {
    auto client = client_;
    Json body{{"seq", seq}};
    co_await client->post(roomApiPath(roomId, kReadSuffix), std::move(body));
}

// An absent value leaves its key out, which is different from false: pinned absent and muted false
// sends {"muted": false} and says nothing about the pin. With both absent the request still goes
// out, with an empty object.
QCoro::Task<void> ChatApi::setRoomPrefs(QString roomId, std::optional<bool> pinned, std::optional<bool> muted) {
    auto client = client_;
    Json body = Json::object();
    if (pinned) body["pinned"] = *pinned;
    if (muted) body["muted"] = *muted;
    co_await client->put(roomApiPath(roomId, kPrefsSuffix), std::move(body));
}

// Pinning and unpinning share one path per room and differ by method: PUT carries the message id,
// while DELETE in unpinMessage names only the room. The reply here is the room's detail, so the
// caller can take over the new state without another request.
QCoro::Task<RoomDetail> ChatApi::pinMessage(QString roomId, QString messageId) {
    auto client = client_;
    Json body{{"messageId", json::sstr(messageId)}};
    const Json answer = co_await client->put(roomApiPath(roomId, kPinSuffix), std::move(body));
    co_return RoomDetail::fromJson(answer);
}

QCoro::Task<void> ChatApi::unpinMessage(QString roomId) {
    auto client = client_;
    co_await client->del(roomApiPath(roomId, kPinSuffix));
}

QCoro::Task<RoomDetail> ChatApi::createGroupRoom(QString name, std::vector<QString> memberIds) {
    auto client = client_;
    Json body = Json::object();
    body["name"] = json::sstr(name);
    // Unlike mentions in postMessage, this key is always present, even for an empty list.
    body["memberIds"] = idList(memberIds);
    const Json answer = co_await client->post(kGroupRoomPath, std::move(body));
    co_return RoomDetail::fromJson(answer);
}

QCoro::Task<RoomDetail> ChatApi::openDirectRoom(QString userId) {
    auto client = client_;
    Json body{{"userId", json::sstr(userId)}};
    const Json answer = co_await client->post(kDirectRoomPath, std::move(body));
    co_return RoomDetail::fromJson(answer);
}

QCoro::Task<RoomDetail> ChatApi::addMembers(QString roomId, std::vector<QString> userIds) {
    auto client = client_;
    Json body = Json::object();
    body["userIds"] = idList(userIds);
    const Json answer = co_await client->post(roomApiPath(roomId, kMembersSuffix), std::move(body));
    co_return RoomDetail::fromJson(answer);
}

QCoro::Task<void> ChatApi::removeMember(QString roomId, QString userId) {
    auto client = client_;
    // The user id becomes a path segment of its own, hence the separate encoding: user "u1" in
    // room "r1" gives "/api/rooms/r1/members/u1".
    co_await client->del(roomApiPath(roomId, kMembersSuffix + QLatin1Char('/') + encodePathSegment(userId)));
}

QCoro::Task<RoomDetail> ChatApi::setOwner(QString roomId, QString userId) {
    auto client = client_;
    Json body{{"userId", json::sstr(userId)}};
    const Json answer = co_await client->post(roomApiPath(roomId, kOwnerSuffix), std::move(body));
    co_return RoomDetail::fromJson(answer);
}

QCoro::Task<RoomDetail> ChatApi::renameRoom(QString roomId, QString name) {
    auto client = client_;
    Json body{{"name", json::sstr(name)}};
    // Without a suffix the path is the room itself, and PATCH sends just the name.
    const Json answer = co_await client->patch(roomApiPath(roomId), std::move(body));
    co_return RoomDetail::fromJson(answer);
}

}  // namespace kesto
