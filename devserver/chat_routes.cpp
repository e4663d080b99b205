/*
 * Keeps the fake server's chat rooms in memory and answers the HTTP routes and realtime frames
 * that read or change them. A request is matched on its encoded path, checked for token and
 * membership, and passed to the methods that work on a room; post, markRead and deleteMessage
 * change the room first and then push an event to its members through the hub. Two counters per
 * room carry the syncing: lastSeq numbers messages, changeSeq numbers read marks and deletions,
 * and pageJson returns what lies beyond the two values a client sends. A room must exist before
 * post, markRead, deleteMessage or keepFrom is called on it.
 */
#include "chat_routes.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerRouterRule>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>
#include <algorithm>
#include <set>

#include "dev_server.h"
#include "encoded_path_rule.h"
#include "file_routes.h"
#include "room_routes.h"

namespace kesto::dev {

namespace {

// "/api/rooms/<id>[/<action>]" and "/api/messages/<id>" matched on the encoded path, so that an
// id may hold "/".
const QRegularExpression kRoomPath(QStringLiteral("^/api/rooms/([^/]+)(?:/(messages|read|prefs|pin))?$"));
// Both ends are anchored and the id may not hold a raw "/", so a further path segment does not
// match here.
const QRegularExpression kMessagePath(QStringLiteral("^/api/messages/([^/]+)$"));

using RoomPathRule = EncodedPathRule<kRoomPath>;
using MessagePathRule = EncodedPathRule<kMessagePath>;

QHttpServerResponse forbidden(const QString& message) {
    return DevServer::error(QHttpServerResponse::StatusCode::Forbidden, QStringLiteral("forbidden"), message);
}

// Unset text goes out as JSON null, so the key is still present and a client can tell "no name"
// from an empty name.
QJsonValue optionalText(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null); }

QHttpServerResponse badRequest(const QString& message) {
    return DevServer::error(QHttpServerResponse::StatusCode::BadRequest, QStringLiteral("bad_request"), message);
}

}  // namespace

// The lambdas here and in addRoutes capture this, so the object has to stay at its address while
// the server runs. The hub is both sender and context of the connection, and as a member it ends
// the connection together with this object.
DevChat::DevChat(DevServer& server) : server_(server), hub_(server) {
    addRoutes();
    QObject::connect(&hub_, &RealtimeHub::clientFrame, &hub_,
                     [this](const QString& userId, const QJsonObject& frame) { onClientFrame(userId, frame); });
}

// Handles a frame a client sent over the realtime connection. Frames without a user, of another
// type or with unusable data are dropped silently; no error goes back to the sender.
void DevChat::onClientFrame(const QString& userId, const QJsonObject& frame) {
    if (userId.isEmpty()) return;
    const QString type = frame.value(QStringLiteral("type")).toString();
    const QJsonObject data = frame.value(QStringLiteral("data")).toObject();
    if (type == QLatin1String("presence")) {
        applyPresence(userId, data);
    } else if (type == QLatin1String("typing")) {
        // To the room's other members only, and only from a member.
        const DevRoom* r = room(data.value(QStringLiteral("roomId")).toString());
        // A missing or non-string roomId reads as an empty id, finds no room and ends here as
        // well.
        if (!r || !r->members.contains(userId)) return;
        QStringList others = r->members;
        others.removeAll(userId);
        hub_.pushToUsers(others, QStringLiteral("typing"), QJsonObject{{QStringLiteral("roomId"), r->id}, {QStringLiteral("userId"), userId}});
    } else if (type == QLatin1String("viewing")) {
        // A string id records the room the user has open. Null, a missing key or another type
        // stores nullopt: the user stays in the map, but with no room open.
        const QJsonValue id = data.value(QStringLiteral("roomId"));
        viewing_[userId] = id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
    }
}

// Keeps two values apart: what the user chose and whether the client went away by itself. With
// "busy" chosen, an auto "away" sets autoAway and leaves chosen at "busy"; an auto "online" later
// clears autoAway, and the choice is still there. The event carries both the shown and the chosen
// state.
void DevChat::applyPresence(const QString& userId, const QJsonObject& data) {
    const QString state = data.value(QStringLiteral("state")).toString();
    // Checked before presence_[userId] is touched, so an unknown state neither creates an entry
    // nor sends an event.
    if (state != QLatin1String("online") && state != QLatin1String("away") && state != QLatin1String("busy")) return;
    Presence& p = presence_[userId];
    if (data.value(QStringLiteral("auto")).toBool()) p.autoAway = state == QLatin1String("away");
    else p.chosen = state;
    // Everyone hears it: avatars everywhere show presence.
    QStringList everyone;
    for (const DemoUser& u : server_.data().users) everyone << u.id();
    // The sender may not be one of the demo users; adding the id here lets that user's own
    // connections hear the change too.
    if (!everyone.contains(userId)) everyone << userId;
    hub_.pushToUsers(everyone, QStringLiteral("presence"),
                     QJsonObject{{QStringLiteral("userId"), userId}, {QStringLiteral("presence"), p.shown()},
                                 {QStringLiteral("chosen"), p.chosen}});
}

// Creates the room, or reuses the entry when the id exists: type, members and name are then
// replaced while messages, counters and read marks stay. The first member becomes the owner; with
// no members the owner is left as it was. The returned reference stays valid when more rooms are
// added, since std::map does not move its elements.
DevRoom& DevChat::createRoom(const QString& id, const QString& type, const QStringList& members,
                             const std::optional<QString>& name) {
    DevRoom& room = rooms_[id];
    room.id = id;
    room.type = type;
    room.members = members;
    room.name = name;
    if (!members.isEmpty()) room.ownerId = members.front();
    return room;
}

// Returns nullptr for an unknown id. The methods that change a room use rooms_.at() instead, which
// throws, so a caller holding an id from a client has to look it up here first.
DevRoom* DevChat::room(const QString& id) {
    auto it = rooms_.find(id);
    return it == rooms_.end() ? nullptr : &it->second;
}

// The rooms come before the posts, because post needs the room to exist. The fixed client ids make
// a repeated call harmless to the messages: post finds "seed-1" in the room and returns the stored
// copy.
void DevChat::seedDemoRooms() {
    createRoom(QStringLiteral("r-all"), QStringLiteral("group"),
               {QStringLiteral("u001"), QStringLiteral("u002"), QStringLiteral("u003"), QStringLiteral("u006"),
                QStringLiteral("u007"), QStringLiteral("u008")},
               QStringLiteral("전체 공지방"));
    createRoom(QStringLiteral("r-dm-u001-u002"), QStringLiteral("direct"), {QStringLiteral("u001"), QStringLiteral("u002")});
    // Setting departmentId changes who may pin: mayPin then goes by the user's position and no
    // longer by the owner, who would be u003 here.
    createRoom(QStringLiteral("r-dept-hr"), QStringLiteral("group"), {QStringLiteral("u003"), QStringLiteral("u002")},
               QStringLiteral("인사팀"))
        .departmentId = QStringLiteral("d-hr");
    post(QStringLiteral("u002"), QStringLiteral("r-all"), QStringLiteral("seed-1"), QStringLiteral("text"),
         QStringLiteral("다들 좋은 아침입니다"));
    post(QStringLiteral("u002"), QStringLiteral("r-dm-u001-u002"), QStringLiteral("seed-2"), QStringLiteral("text"),
         QStringLiteral("오늘 회의 자료 공유드릴게요"));
}

// Makes n group rooms with the same members, named "name 1" to "name n". The ids start at r-seed-1
// on each call, so a second call reuses those rooms and does not add further ones.
void DevChat::seedRooms(const QString& user, int n, const QString& name) {
    const std::vector<DemoUser>& users = server_.data().users;
    // A user who is not in the demo list leaves this at 0; the neighbours below are then taken
    // from index 1 on.
    std::size_t from = 0;
    for (std::size_t i = 0; i < users.size(); ++i)
        if (users[i].id() == user) from = i;
    QStringList members{user};
    // Fills up to eight members with the users that follow in the list, wrapping at its end. With
    // five users and the asked one at index 3, the order is 3, 4, 0, 1, 2. The bound on k stops
    // the walk before it comes back to the user and adds them twice.
    for (std::size_t k = 1; members.size() < 8 && k < users.size(); ++k) members << users[(from + k) % users.size()].id();
    for (int i = 1; i <= n; ++i)
        createRoom(QStringLiteral("r-seed-%1").arg(i), QStringLiteral("group"), members, QStringLiteral("%1 %2").arg(name).arg(i));
}

// Fills one room with 2000 messages spread over several days, with silent days, notices, a pinned
// message and unread messages for u001, so that paging and day changes have something to work on.
void DevChat::seedBigRoom() {
    const QString id = QStringLiteral("r-big");
    const QStringList people{QStringLiteral("u002"), QStringLiteral("u003"), QStringLiteral("u006"), QStringLiteral("u001")};
    createRoom(id, QStringLiteral("group"), people, QStringLiteral("프로젝트 전체방")).ownerId = QStringLiteral("u002");
    const QStringList lines{QStringLiteral("오늘 일정 공유드립니다"), QStringLiteral("확인했습니다"),
                            QStringLiteral("회의실은 3층 대회의실입니다"), QStringLiteral("자료는 오후에 올릴게요"),
                            QStringLiteral("네, 좋습니다"), QStringLiteral("배포는 내일 오전으로 미루겠습니다.\n검토 부탁드립니다")};
    const int total = 2000;
    // Eight days ago at 09:00 Seoul; the fourth and fifth days are silent.
    QDateTime at = QDateTime(QDate::currentDate().addDays(-8), QTime(0, 0), Qt::UTC);
    // 2000 / 6 is 333 in whole numbers, so six groups cover 1998 messages and the last two fall
    // into a seventh group.
    const qint64 perDay = total / 6;
    for (int i = 0; i < total; ++i) {
        int day = int(i / perDay);
        // Makes the silent days by shifting later groups: groups 0 to 2 keep their day, while i =
        // 999 gives group 3 and lands on day 5. The two leftover messages give group 6 and so day
        // 8, the current date.
        if (day >= 3) day += 2;
        // Messages of a day are 25 seconds apart. The last of 333 comes 332 * 25 = 8300 seconds
        // after the first, so a full day runs from 09:00:00 to 11:18:20 in Seoul.
        const QDateTime when = at.addDays(day).addSecs((i % perDay) * 25);
        // One notice per group, at its fifth place: i = 4, 337, 670 and so on.
        const bool notice = i % perDay == 4;
        // The sender changes after three messages, so runs by one person occur: i = 0 to 2 is
        // u002, 3 to 5 is u003.
        const QString sender = people.at((i / 3) % people.size());
        const QString text = notice ? QStringLiteral("방 이름이 '프로젝트 전체방'으로 바뀌었습니다")
                                    : QStringLiteral("%1 (%2)").arg(lines.at(i % lines.size())).arg(i + 1);
        post(sender, id, QStringLiteral("big-%1").arg(i), notice ? QStringLiteral("notice") : QStringLiteral("text"),
             text);
        // post stamps the current time, so the planned time is written over it afterwards. This
        // relies on post having appended: with a client id already in the room it would return the
        // stored copy, and back() would be some other message.
        rooms_.at(id).messages.back().createdAt = when;
    }
    DevRoom& room = rooms_.at(id);
    // Index 4 is the first notice, so index 5 is an ordinary text message.
    room.pinnedMessageId = room.messages.at(5).id;
    room.pinnedBy = QStringLiteral("u002");
    // Written directly because markRead moves a mark forward only, and u001's own posts have
    // already moved it to 1992. With lastSeq at 2000 the mark becomes 1970. Of the 30 messages
    // after it, six are u001's own, which leaves 24 unread by the count in unreadFor.
    room.reads[QStringLiteral("u001")] = room.lastSeq - 30;
}

namespace {

// The way back from the JSON form: null, a missing key and a non-string value all become unset,
// while an empty string stays a set, empty text.
std::optional<QString> optionalText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    return std::nullopt;
}
// A std::set is walked in sorted order, so the same members give the same array on each save.
QJsonArray textArray(const std::set<QString>& set) {
    QJsonArray out;
    for (const QString& v : set) out.append(v);
    return out;
}
// A value that is not an array gives an empty set, and repeated entries collapse into one.
std::set<QString> textSet(const QJsonValue& v) {
    std::set<QString> out;
    for (const QJsonValue& e : v.toArray()) out.insert(e.toString());
    return out;
}

}  // namespace

// Saves the rooms and the message id counter. Presence, viewed rooms and queued post faults are
// not part of it, so they do not come back with a restore. The field names and the version have to
// stay in step with restoreState, which reads the same keys.
QJsonObject DevChat::stateJson() const {
    QJsonArray rooms;
    for (const auto& [id, r] : rooms_) {
        QJsonArray messages;
        for (const DevMessage& m : r.messages)
            messages.append(QJsonObject{{QStringLiteral("id"), m.id},
                                        {QStringLiteral("seq"), m.seq},
                                        {QStringLiteral("senderId"), m.senderId},
                                        {QStringLiteral("clientId"), m.clientId},
                                        {QStringLiteral("kind"), m.kind},
                                        {QStringLiteral("body"), optionalText(m.body)},
                                        {QStringLiteral("fileId"), optionalText(m.fileId)},
                                        {QStringLiteral("replyToId"), optionalText(m.replyToId)},
                                        {QStringLiteral("mentions"), QJsonArray::fromStringList(m.mentions)},
                                        {QStringLiteral("deleted"), m.deleted},
                                        {QStringLiteral("createdAt"), m.createdAt.toString(Qt::ISODateWithMs)}});
        QJsonObject reads;
        for (const auto& [user, seq] : r.reads) reads.insert(user, seq);
        QJsonArray changes;
        for (const DevRoom::Change& c : r.changes)
            changes.append(QJsonObject{{QStringLiteral("changeSeq"), c.changeSeq},
                                       {QStringLiteral("userId"), c.userId},
                                       {QStringLiteral("messageId"), c.messageId}});
        rooms.append(QJsonObject{{QStringLiteral("id"), r.id},
                                 {QStringLiteral("type"), r.type},
                                 {QStringLiteral("name"), optionalText(r.name)},
                                 {QStringLiteral("ownerId"), optionalText(r.ownerId)},
                                 {QStringLiteral("members"), QJsonArray::fromStringList(r.members)},
                                 {QStringLiteral("messages"), messages},
                                 {QStringLiteral("lastSeq"), r.lastSeq},
                                 {QStringLiteral("changeSeq"), r.changeSeq},
                                 {QStringLiteral("keptFrom"), r.keptFrom},
                                 {QStringLiteral("reads"), reads},
                                 {QStringLiteral("departmentId"), optionalText(r.departmentId)},
                                 {QStringLiteral("pinnedMessageId"), optionalText(r.pinnedMessageId)},
                                 {QStringLiteral("pinnedBy"), r.pinnedBy},
                                 {QStringLiteral("pinnedFor"), textArray(r.pinnedFor)},
                                 {QStringLiteral("mutedFor"), textArray(r.mutedFor)},
                                 {QStringLiteral("changes"), changes}});
    }
    return QJsonObject{{QStringLiteral("version"), 1},
                       {QStringLiteral("nextMessageId"), nextMessageId_},
                       {QStringLiteral("rooms"), rooms}};
}

// Reads everything into a local map and swaps it in at the very end, so a false return leaves the
// current rooms and counter as they were. It pushes no events; connected clients learn of the
// restored rooms when they ask again.
bool DevChat::restoreState(const QJsonObject& state) {
    if (state.value(QStringLiteral("version")).toInt() != 1 || !state.value(QStringLiteral("rooms")).isArray()) return false;
    std::map<QString, DevRoom> rooms;
    for (const QJsonValue& v : state.value(QStringLiteral("rooms")).toArray()) {
        const QJsonObject o = v.toObject();
        DevRoom r;
        r.id = o.value(QStringLiteral("id")).toString();
        r.type = o.value(QStringLiteral("type")).toString();
        // A second room with the same id refuses the whole state; otherwise emplace below would
        // quietly keep the first and drop the other.
        if (r.id.isEmpty() || r.type.isEmpty() || rooms.count(r.id)) return false;
        r.name = optionalText(o.value(QStringLiteral("name")));
        r.ownerId = optionalText(o.value(QStringLiteral("ownerId")));
        for (const QJsonValue& m : o.value(QStringLiteral("members")).toArray()) r.members << m.toString();
        for (const QJsonValue& mv : o.value(QStringLiteral("messages")).toArray()) {
            const QJsonObject mo = mv.toObject();
            DevMessage m;
            m.id = mo.value(QStringLiteral("id")).toString();
            m.roomId = r.id;
            m.seq = mo.value(QStringLiteral("seq")).toInteger();
            m.senderId = mo.value(QStringLiteral("senderId")).toString();
            m.clientId = mo.value(QStringLiteral("clientId")).toString();
            m.kind = mo.value(QStringLiteral("kind")).toString();
            m.body = optionalText(mo.value(QStringLiteral("body")));
            m.fileId = optionalText(mo.value(QStringLiteral("fileId")));
            m.replyToId = optionalText(mo.value(QStringLiteral("replyToId")));
            for (const QJsonValue& t : mo.value(QStringLiteral("mentions")).toArray()) m.mentions << t.toString();
            m.deleted = mo.value(QStringLiteral("deleted")).toBool();
            m.createdAt = QDateTime::fromString(mo.value(QStringLiteral("createdAt")).toString(), Qt::ISODateWithMs);
            // Messages stay in seq order, or the pages would skip some.
            if (m.id.isEmpty() || m.seq <= 0 || !m.createdAt.isValid() || (!r.messages.empty() && m.seq <= r.messages.back().seq))
                return false;
            r.messages.push_back(std::move(m));
        }
        r.lastSeq = o.value(QStringLiteral("lastSeq")).toInteger();
        r.changeSeq = o.value(QStringLiteral("changeSeq")).toInteger();
        // A state without keptFrom counts as one from which nothing was dropped, since message
        // numbers start at 1.
        r.keptFrom = o.value(QStringLiteral("keptFrom")).toInteger(1);
        // lastSeq is the number post counts on from. If it lay below the last stored message, new
        // messages would get numbers already in use or out of order.
        if (!r.messages.empty() && r.messages.back().seq > r.lastSeq) return false;
        const QJsonObject reads = o.value(QStringLiteral("reads")).toObject();
        for (auto it = reads.begin(); it != reads.end(); ++it) r.reads[it.key()] = it.value().toInteger();
        r.departmentId = optionalText(o.value(QStringLiteral("departmentId")));
        r.pinnedMessageId = optionalText(o.value(QStringLiteral("pinnedMessageId")));
        r.pinnedBy = o.value(QStringLiteral("pinnedBy")).toString();
        r.pinnedFor = textSet(o.value(QStringLiteral("pinnedFor")));
        r.mutedFor = textSet(o.value(QStringLiteral("mutedFor")));
        for (const QJsonValue& cv : o.value(QStringLiteral("changes")).toArray()) {
            const QJsonObject co = cv.toObject();
            r.changes.push_back(DevRoom::Change{co.value(QStringLiteral("changeSeq")).toInteger(),
                                                co.value(QStringLiteral("userId")).toString(),
                                                co.value(QStringLiteral("messageId")).toString()});
        }
        // The key is copied first, because r is moved from in the emplace call.
        const QString id = r.id;
        rooms.emplace(id, std::move(r));
    }
    // A missing counter reads as 0 and is refused here; restarting it would hand out "msg-" ids
    // that stored messages already have.
    const qint64 next = state.value(QStringLiteral("nextMessageId")).toInteger();
    if (next < 1) return false;
    rooms_ = std::move(rooms);
    nextMessageId_ = next;
    return true;
}

// Copies a fixed set of profile keys, so other things in the profile do not reach clients. Keys
// the profile lacks are left out of the result.
QJsonObject DevChat::personJson(const QString& userId) const {
    static const char* keys[] = {"id", "employeeNo", "name", "departmentName", "position", "title", "photoUrl", "presence", "active"};
    QJsonObject out;
    if (const DemoUser* u = server_.data().userById(userId)) {
        for (const char* key : keys)
            if (u->profile.contains(QLatin1String(key))) out.insert(QLatin1String(key), u->profile.value(QLatin1String(key)));
    }
    // An unknown user, such as a member who is not a demo user, still gets an object with id,
    // number and name, each filled with the user id, so a client has something to show.
    if (!out.contains(QStringLiteral("id"))) {
        out.insert(QStringLiteral("id"), userId);
        out.insert(QStringLiteral("employeeNo"), userId);
        out.insert(QStringLiteral("name"), userId);
    }
    return out;
}

// Counts the messages after the user's read mark, without their own and without system and notice
// entries. With the mark at 3, an own message at 4, a notice at 5 and a text at 6, the result is
// 1. A user without a mark counts from the beginning, and deleted messages still count.
qint64 DevChat::unreadFor(const DevRoom& room, const QString& userId) const {
    const auto mark = room.reads.find(userId);
    const qint64 read = mark == room.reads.end() ? 0 : mark->second;
    return std::count_if(room.messages.begin(), room.messages.end(), [&](const DevMessage& m) {
        return m.seq > read && m.senderId != userId && m.kind != QLatin1String("system") && m.kind != QLatin1String("notice");
    });
}

// unreadCount here is the number of members who have not read this message, unlike unreadFor,
// which counts messages for one member. For seq 10 with marks of 10, 9 and none besides the
// sender, it is 2. It is worked out at each call, so it reflects the marks at that moment and goes
// stale in what was already sent.
QJsonObject DevChat::messageJson(const DevRoom& room, const DevMessage& m) const {
    qint64 unread = 0;
    for (const QString& member : room.members) {
        if (member == m.senderId) continue;
        const auto mark = room.reads.find(member);
        if (mark == room.reads.end() || mark->second < m.seq) ++unread;
    }
    QJsonArray mentions;
    for (const QString& id : m.mentions) mentions.append(id);
    return QJsonObject{{QStringLiteral("id"), m.id},
                       {QStringLiteral("roomId"), m.roomId},
                       {QStringLiteral("seq"), m.seq},
                       {QStringLiteral("senderId"), m.senderId},
                       {QStringLiteral("clientId"), m.clientId},
                       {QStringLiteral("kind"), m.kind},
                       {QStringLiteral("body"), m.deleted ? QJsonValue(QJsonValue::Null) : optionalText(m.body)},
                       {QStringLiteral("file"), fileJson(m)},
                       {QStringLiteral("replyToId"), optionalText(m.replyToId)},
                       {QStringLiteral("mentions"), mentions},
                       {QStringLiteral("deleted"), m.deleted},
                       {QStringLiteral("createdAt"), m.createdAt.toUTC().toString(Qt::ISODateWithMs)},
                       {QStringLiteral("unreadCount"), unread}};
}

// Null when the message has no file, is deleted, or names a file the store does not know. The
// fileId itself stays on a deleted message, so this check is what hides the file.
QJsonValue DevChat::fileJson(const DevMessage& m) const {
    const DevFile* f = m.fileId && !m.deleted ? server_.files().file(*m.fileId) : nullptr;
    return f ? QJsonValue(server_.files().fileJson(*f)) : QJsonValue(QJsonValue::Null);
}

// Holds what is the same for all members, since room.updated sends one object to the whole room;
// values that differ per user are added in roomSummaryJson.
QJsonObject DevChat::roomJson(const DevRoom& room) const {
    // The pinned message is looked up at each call. If it was deleted or dropped by keepFrom, the
    // client gets null although pinnedMessageId is still set.
    QJsonValue pinned(QJsonValue::Null);
    for (const DevMessage& m : room.messages)
        if (room.pinnedMessageId == m.id && !m.deleted)
            pinned = QJsonObject{{QStringLiteral("id"), m.id},         {QStringLiteral("seq"), m.seq},
                                 {QStringLiteral("senderId"), m.senderId}, {QStringLiteral("kind"), m.kind},
                                 {QStringLiteral("body"), optionalText(m.body)},
                                 {QStringLiteral("createdAt"), m.createdAt.toUTC().toString(Qt::ISODateWithMs)},
                                 {QStringLiteral("pinnedBy"), room.pinnedBy}};
    QJsonArray members;
    for (const QString& id : room.members) members.append(personJson(id));
    return QJsonObject{{QStringLiteral("id"), room.id},
                       {QStringLiteral("type"), room.type},
                       {QStringLiteral("name"), optionalText(room.name)},
                       {QStringLiteral("ownerId"), optionalText(room.ownerId)},
                       {QStringLiteral("members"), members},
                       {QStringLiteral("lastSeq"), room.lastSeq},
                       {QStringLiteral("changeSeq"), room.changeSeq},
                       {QStringLiteral("departmentId"), optionalText(room.departmentId)},
                       {QStringLiteral("pinnedMessage"), pinned}};
}

// The sender may delete for five minutes: at 300 seconds it still works, at 301 it is refused.
// Both times are instants, so the time zone plays no part.
bool DevChat::mayDelete(const DevMessage& m, const QString& userId) const {
    return m.senderId == userId && m.createdAt.secsTo(QDateTime::currentDateTimeUtc()) <= 5 * 60;
}

// In a department room the position "팀장" (team leader) decides and the owner does not count; in
// other rooms it is the owner, and nobody when there is none. Membership is not looked at here:
// the route has checked it before.
bool DevChat::mayPin(const DevRoom& room, const QString& userId) const {
    if (room.departmentId) {
        const DemoUser* u = server_.data().userById(userId);
        return u && u->profile.value(QStringLiteral("position")).toString() == QStringLiteral("팀장");
    }
    return room.ownerId == userId;
}

// roomJson plus the asking user's view: last message, unread count and own pinned and muted flags.
// "pinned" means that the user pinned the room in their list, and has nothing to do with
// pinnedMessage.
QJsonObject DevChat::roomSummaryJson(const DevRoom& room, const QString& userId) const {
    QJsonObject item = roomJson(room);
    QJsonValue last(QJsonValue::Null);
    // Walks back past notices to the newest other message. System messages and deleted ones do
    // count as the last message, the deleted one with a null body. A room holding just notices
    // gives null.
    for (auto it = room.messages.rbegin(); it != room.messages.rend(); ++it)
        if (it->kind != QLatin1String("notice")) {
            last = messageJson(room, *it);
            break;
        }
    item.insert(QStringLiteral("lastMessage"), last);
    item.insert(QStringLiteral("unreadCount"), unreadFor(room, userId));
    item.insert(QStringLiteral("pinned"), room.pinnedFor.count(userId) > 0);
    item.insert(QStringLiteral("muted"), room.mutedFor.count(userId) > 0);
    return item;
}

// One page of messages after a sequence number, together with the deletions and read marks since a
// change number. The two run separately: limit cuts the messages only, and the changes are sent
// whole with each page.
QJsonObject DevChat::pageJson(const DevRoom& room, qint64 after, int limit, qint64 changesSince) const {
    // True when messages between the client's last one and the oldest kept one are gone. With
    // keptFrom 101, after = 50 is a gap, while after = 100 is not, since 101 is the next message.
    const bool gap = after < room.keptFrom - 1;
    const qint64 from = std::max(after, room.keptFrom - 1);
    QJsonArray messages;
    qint64 lastSent = from;
    bool more = false;
    for (const DevMessage& m : room.messages) {
        if (m.seq <= from) continue;
        // Checked once a further matching message is at hand, so hasMore is true only if something
        // remains. Exactly limit messages left gives false.
        if (messages.size() >= limit) {
            more = true;
            break;
        }
        messages.append(messageJson(room, m));
        lastSent = m.seq;
    }
    (void)lastSent;
    QJsonArray deletedIds;
    // A set, because one user may have many read changes; the client needs just the current mark,
    // which is looked up below.
    std::set<QString> readers;
    for (const DevRoom::Change& c : room.changes) {
        if (c.changeSeq <= changesSince) continue;
        // A change holds either a message id, for a deletion, or a user id, for a read mark; the
        // other field is empty.
        if (!c.messageId.isEmpty()) deletedIds.append(c.messageId);
        if (!c.userId.isEmpty()) readers.insert(c.userId);
    }
    // 0 means the client has no change number yet, so it gets all marks. This also covers marks
    // set without a change entry, as seedBigRoom does.
    if (changesSince == 0)
        for (const auto& [user, seq] : room.reads) readers.insert(user);
    QJsonArray reads;
    for (const QString& user : readers) {
        const auto mark = room.reads.find(user);
        reads.append(QJsonObject{{QStringLiteral("userId"), user},
                                 {QStringLiteral("lastReadSeq"), mark == room.reads.end() ? 0 : mark->second}});
    }
    return QJsonObject{{QStringLiteral("messages"), messages}, {QStringLiteral("gap"), gap},
                       {QStringLiteral("hasMore"), more},        {QStringLiteral("changeSeq"), room.changeSeq},
                       {QStringLiteral("deletedIds"), deletedIds}, {QStringLiteral("reads"), reads}};
}

// Stores a message, pushes it and moves the sender's read mark. The returned reference points into
// the room's vector, so it holds only until the next message is added or removed there. Throws if
// the room is unknown.
const DevMessage& DevChat::post(const QString& senderId, const QString& roomId, const QString& clientId, const QString& kind,
                                const std::optional<QString>& body, const std::optional<QString>& replyToId,
                                const QStringList& mentions, const std::optional<QString>& fileId) {
    DevRoom& room = rooms_.at(roomId);
    for (const DevMessage& m : room.messages)
        if (m.clientId == clientId) return m;  // a repeated send: the stored copy, no new event
    DevMessage m;
    m.id = QStringLiteral("msg-%1").arg(nextMessageId_++);
    m.roomId = roomId;
    // Numbers rise by one and are not reused, which keeps the vector in seq order; pageJson and
    // the backward walk in roomSummaryJson depend on that order.
    m.seq = ++room.lastSeq;
    m.senderId = senderId;
    m.clientId = clientId;
    m.kind = kind;
    m.body = body;
    m.replyToId = replyToId;
    m.mentions = mentions;
    m.fileId = fileId;
    m.createdAt = QDateTime::currentDateTimeUtc();
    room.messages.push_back(m);
    ++posts_;
    hub_.pushToUsers(room.members, QStringLiteral("message.new"), QJsonObject{{QStringLiteral("message"), messageJson(room, m)}});
    // Writing implies having read up to here. It comes after the push, so members hear message.new
    // before the read.updated that refers to it.
    markRead(senderId, roomId, m.seq);
    return room.messages.back();
}

// Moves a user's read mark forward, logs the change and tells the room. An equal, lower or
// negative seq changes nothing and sends nothing, so late or repeated requests cannot make
// messages unread again.
void DevChat::markRead(const QString& userId, const QString& roomId, qint64 seq) {
    DevRoom& room = rooms_.at(roomId);
    // A client may send a number beyond the last message. Without the limit, with lastSeq 20 and
    // seq 99, the next 79 messages would count as read before they exist.
    seq = std::min(seq, room.lastSeq);
    qint64& mark = room.reads[userId];
    if (seq <= mark) return;
    mark = seq;
    // The raised changeSeq lets a client that missed the event find this mark through
    // changesSince.
    room.changes.push_back(DevRoom::Change{++room.changeSeq, userId, {}});
    hub_.pushToUsers(room.members, QStringLiteral("read.updated"),
                     QJsonObject{{QStringLiteral("roomId"), roomId}, {QStringLiteral("userId"), userId}, {QStringLiteral("seq"), seq}});
}

// The message stays in place with its seq, so numbering and paging do not shift; it just loses its
// body and gets the deleted flag. Deleting it again matches nothing and sends no second event.
void DevChat::deleteMessage(const QString& roomId, const QString& messageId) {
    DevRoom& room = rooms_.at(roomId);
    for (DevMessage& m : room.messages) {
        if (m.id != messageId || m.deleted) continue;
        m.deleted = true;
        m.body.reset();
        room.changes.push_back(DevRoom::Change{++room.changeSeq, {}, messageId});
        hub_.pushToUsers(room.members, QStringLiteral("message.deleted"),
                         QJsonObject{{QStringLiteral("roomId"), roomId}, {QStringLiteral("messageId"), messageId}});
    }
}

// Drops older messages to imitate a server that keeps a limited history. The boundary moves
// forward only, and lastSeq and the read marks stay, so numbering goes on and pageJson can report
// the gap.
void DevChat::keepFrom(const QString& roomId, qint64 seq) {
    DevRoom& room = rooms_.at(roomId);
    room.keptFrom = std::max(room.keptFrom, seq);
    std::erase_if(room.messages, [&](const DevMessage& m) { return m.seq < room.keptFrom; });
}

// Answers a send request and writes to the responder itself, because one of the queued faults cuts
// the connection and gives no response at all. The caller has checked the token and membership,
// and must not write a response afterwards.
void DevChat::answerPost(const QHttpServerRequest&, QHttpServerResponder& responder, const QString& userId,
                         const QString& roomId, const QJsonObject& body) {
    const QString clientId = body.value(QStringLiteral("clientId")).toString();
    const QString kind = body.value(QStringLiteral("kind")).toString();
    // Comes before the fault queue, so a malformed request does not use up a queued fault.
    if (clientId.isEmpty() || kind.isEmpty()) {
        badRequest(QStringLiteral("clientId와 kind가 필요합니다")).write(std::move(responder));
        return;
    }
    const DevRoom& r = rooms_.at(roomId);
    const bool known = std::any_of(r.messages.begin(), r.messages.end(), [&](const DevMessage& m) { return m.clientId == clientId; });
    std::optional<PostFault> fault;
    // One fault is used per request, from the front. An "unprocessable" one waits while the
    // request repeats a stored message: refusing a message the room already holds would contradict
    // it. The fault stays in front and hits the next send with a new client id.
    if (!postFaults_.empty() && !(postFaults_.front() == PostFault::unprocessable && known)) {
        fault = postFaults_.front();
        postFaults_.pop_front();
    }
    if (fault == PostFault::serverError) {
        DevServer::error(QHttpServerResponse::StatusCode::InternalServerError, QStringLiteral("server_error"),
                         QStringLiteral("서버 오류가 발생했습니다"))
            .write(std::move(responder));
        return;
    }
    if (fault == PostFault::unauthorized) {
        DevServer::invalidToken().write(std::move(responder));
        return;
    }
    if (fault == PostFault::unprocessable) {
        refused_.insert(clientId);
        DevServer::error(QHttpServerResponse::StatusCode::UnprocessableEntity, QStringLiteral("invalid_message"),
                         QStringLiteral("보낼 수 없는 메시지입니다"))
            .write(std::move(responder));
        return;
    }
    auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = body.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    QStringList mentions;
    for (const QJsonValue& id : body.value(QStringLiteral("mentions")).toArray())
        if (id.isString()) mentions << id.toString();
    // The file has to be known before a message refers to it; a message without fileId passes.
    if (const auto fileId = text("fileId"); fileId && !server_.files().file(*fileId)) {
        badRequest(QStringLiteral("파일을 찾을 수 없습니다")).write(std::move(responder));
        return;
    }
    const DevMessage& m = post(userId, roomId, clientId, kind, text("body"), text("replyToId"), mentions, text("fileId"));
    // The message is stored and pushed, but the sender sees a broken connection. On a repeat with
    // the same client id, post returns the stored copy, so the message does not appear twice.
    if (fault == PostFault::cutAfterStoring) {
        if (QTcpSocket* socket = responder.socket()) socket->abort();
        return;
    }
    QHttpServerResponse(messageJson(rooms_.at(roomId), m)).write(std::move(responder));
}

void DevChat::addRoutes() {
    using Method = QHttpServerRequest::Method;
    // Lists the rooms the caller is a member of, in the order of their ids, because rooms_ is a
    // sorted map.
    server_.addAuthorizedRoute(QStringLiteral("/api/rooms"), Method::Get,
                               [this](const QHttpServerRequest&, const AccessClaims& claims) {
                                   QJsonArray items;
                                   for (const auto& [id, room] : rooms_)
                                       if (room.members.contains(claims.userId)) items.append(roomSummaryJson(room, claims.userId));
                                   return QHttpServerResponse(items);
                               });
    server_.addAuthorizedRoute(QStringLiteral("/api/realtime/ticket"), Method::Post,
                               [this](const QHttpServerRequest&, const AccessClaims& claims) {
                                   const QString ticket = hub_.issueTicket(claims);
                                   // The expiry is worked out here as 30 seconds from now, not
                                   // taken from the hub.
                                   const QString expires = QDateTime::currentDateTimeUtc().addSecs(30).toString(Qt::ISODateWithMs);
                                   return QHttpServerResponse(
                                       QJsonObject{{QStringLiteral("ticket"), ticket}, {QStringLiteral("expiresAt"), expires}});
                               });

    // The ".*" narrows nothing down; RoomPathRule selects the path, and the handler runs the same
    // expression again to get at its parts.
    server_.http().route<RoomPathRule>(QStringLiteral(".*"), [this](const QHttpServerRequest& request,
                                                                   QHttpServerResponder&& responder) {
        const auto match = kRoomPath.match(request.url().path(QUrl::FullyEncoded));
        // Decoded after the split, so an encoded slash stays inside the id:
        // "/api/rooms/a%2Fb/read" gives room "a/b" and action "read". Decoding first would split
        // the id.
        const QString roomId = QUrl::fromPercentEncoding(match.captured(1).toLatin1());
        const QString action = match.captured(2);
        // Set when answerPost has used the responder. The response returned from the inner lambda
        // is then a placeholder and must not be written as well.
        bool answered = false;
        QHttpServerResponse response = [&]() -> QHttpServerResponse {
            const auto claims = server_.auth().verify(request.value("Authorization"));
            if (!claims) return DevServer::invalidToken();
            DevRoom* r = room(roomId);
            // A room the caller does not belong to gets the same answer as one that does not
            // exist.
            if (!r || !r->members.contains(claims->userId))
                return DevServer::error(QHttpServerResponse::StatusCode::NotFound, QStringLiteral("not_found"),
                                        QStringLiteral("대화방을 찾을 수 없습니다"));
            const bool get = request.method() == Method::Get;
            const bool post = request.method() == Method::Post;
            const bool put = request.method() == Method::Put;
            if (action == QLatin1String("messages") && get) {
                const QUrlQuery q(request.url());
                const qint64 after = q.queryItemValue(QStringLiteral("after")).toLongLong();
                // A missing or unreadable limit parses as 0 and becomes 1; 9999 becomes 500. The
                // other two numbers fall back to 0, which means from the beginning.
                const int limit = std::clamp(q.queryItemValue(QStringLiteral("limit")).toInt(), 1, 500);
                const qint64 changes = q.queryItemValue(QStringLiteral("changesSince")).toLongLong();
                return QHttpServerResponse(pageJson(*r, after, limit, changes));
            }
            // An empty or invalid body gives an empty object, so the branches below have to check
            // the fields they need.
            const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
            if (action == QLatin1String("messages") && post) {
                answerPost(request, responder, claims->userId, roomId, body);
                answered = true;
                return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
            }
            if (action == QLatin1String("read") && post) {
                if (!body.value(QStringLiteral("seq")).isDouble()) return badRequest(QStringLiteral("seq가 필요합니다"));
                markRead(claims->userId, roomId, qint64(body.value(QStringLiteral("seq")).toDouble()));
                return QHttpServerResponse(QJsonObject{});
            }
            if (action == QLatin1String("prefs") && put) {
                // Each flag is handled by itself: a missing or non-boolean one leaves that setting
                // alone, so a client can send only "muted". The sets hold user ids, so other
                // members are unaffected, and no event is sent.
                for (const auto& [key, set] : {std::pair{QStringLiteral("pinned"), &r->pinnedFor},
                                               std::pair{QStringLiteral("muted"), &r->mutedFor}}) {
                    if (!body.value(key).isBool()) continue;
                    if (body.value(key).toBool()) set->insert(claims->userId);
                    else set->erase(claims->userId);
                }
                return QHttpServerResponse(QJsonObject{});
            }
            if (action == QLatin1String("pin") && (put || request.method() == Method::Delete)) {
                if (!mayPin(*r, claims->userId)) return forbidden(QStringLiteral("공지를 등록할 권한이 없습니다"));
                if (put) {
                    const QString messageId = body.value(QStringLiteral("messageId")).toString();
                    // A pinned message has to be in this very room and not deleted, because
                    // roomJson would otherwise show null for it.
                    const bool known = std::any_of(r->messages.begin(), r->messages.end(),
                                                   [&](const DevMessage& m) { return m.id == messageId && !m.deleted; });
                    if (!known) return badRequest(QStringLiteral("메시지를 찾을 수 없습니다"));
                    r->pinnedMessageId = messageId;
                    r->pinnedBy = claims->userId;
                } else {
                    // pinnedBy may stay, as it is sent only as part of a pinned message.
                    r->pinnedMessageId.reset();
                }
                // Pushed for pinning and unpinning alike, after the change, so that the room
                // object holds the new state.
                hub_.pushToUsers(r->members, QStringLiteral("room.updated"), QJsonObject{{QStringLiteral("room"), roomJson(*r)}});
                return QHttpServerResponse(put ? roomJson(*r) : QJsonObject{});
            }
            if (action.isEmpty() && request.method() == Method::Patch) {
                if (!mayRename(*r, claims->userId)) return forbidden(QStringLiteral("대화방 이름은 방장만 바꿀 수 있습니다"));
                const QString name = body.value(QStringLiteral("name")).toString().trimmed();
                // The name was trimmed before, so one made of spaces is refused too.
                if (name.isEmpty()) return badRequest(QStringLiteral("이름이 필요합니다"));
                r->name = name;
                hub_.pushToUsers(r->members, QStringLiteral("room.updated"), QJsonObject{{QStringLiteral("room"), roomJson(*r)}});
                return QHttpServerResponse(roomJson(*r));
            }
            // Reached when the path and membership are right but the method does not fit the
            // action, such as GET on "read" or on the room itself.
            return DevServer::error(QHttpServerResponse::StatusCode::MethodNotAllowed, QStringLiteral("method_not_allowed"),
                                    QStringLiteral("지원하지 않는 요청입니다"));
        }();
        if (!answered) response.write(std::move(responder));
    });

    server_.http().route<MessagePathRule>(QStringLiteral(".*"), [this](const QHttpServerRequest& request,
                                                                      QHttpServerResponder&& responder) {
        const auto match = kMessagePath.match(request.url().path(QUrl::FullyEncoded));
        const QString messageId = QUrl::fromPercentEncoding(match.captured(1).toLatin1());
        QHttpServerResponse response = [&]() -> QHttpServerResponse {
            const auto claims = server_.auth().verify(request.value("Authorization"));
            if (!claims) return DevServer::invalidToken();
            if (request.method() != QHttpServerRequest::Method::Delete)
                return DevServer::error(QHttpServerResponse::StatusCode::MethodNotAllowed, QStringLiteral("method_not_allowed"),
                                        QStringLiteral("지원하지 않는 요청입니다"));
            // The path names no room, so the message is searched for in the caller's rooms. One in
            // another room ends in the same 404 as an unknown id.
            for (auto& [id, room] : rooms_) {
                if (!room.members.contains(claims->userId)) continue;
                for (const DevMessage& m : room.messages) {
                    if (m.id != messageId) continue;
                    if (!mayDelete(m, claims->userId))
                        return forbidden(QStringLiteral("보낸 지 5분이 지난 메시지나 다른 사람의 메시지는 삭제할 수 없습니다"));
                    // Safe inside the loops, as deleteMessage marks the message and erases
                    // nothing, and the handler returns right after. For a message already deleted
                    // it does nothing, and within the five minutes the client gets the same empty
                    // answer.
                    deleteMessage(id, messageId);
                    return QHttpServerResponse(QJsonObject{});
                }
            }
            return DevServer::error(QHttpServerResponse::StatusCode::NotFound, QStringLiteral("not_found"),
                                    QStringLiteral("메시지를 찾을 수 없습니다"));
        }();
        response.write(std::move(responder));
    });
}

}  // namespace kesto::dev
