#pragma once

// The chat side of the fake server: rooms with members, messages numbered per room, read marks
// and deletions numbered by the room's change counter, a keeping limit for old messages, the
// REST routes over them and the events they push through the realtime hub.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <vector>

#include "realtime_hub.h"

namespace kesto::dev {

class DevServer;
}  // namespace kesto::dev

class QHttpServerRequest;
class QHttpServerResponder;

namespace kesto::dev {

struct DevMessage {
    QString id;
    QString roomId;
    qint64 seq = 0;
    QString senderId;
    QString clientId;
    QString kind;
    std::optional<QString> body;
    std::optional<QString> fileId;
    std::optional<QString> replyToId;
    QStringList mentions;
    bool deleted = false;
    QDateTime createdAt;
};

struct DevRoom {
    QString id;
    QString type;  // "direct" or "group"
    std::optional<QString> name;
    std::optional<QString> ownerId;
    QStringList members;
    std::vector<DevMessage> messages;  // in seq order
    qint64 lastSeq = 0;
    qint64 changeSeq = 0;
    qint64 keptFrom = 1;  // messages below this seq are past the keeping limit
    std::map<QString, qint64> reads;
    std::optional<QString> departmentId;  // set for a department room
    std::optional<QString> pinnedMessageId;  // the room notice
    QString pinnedBy;
    std::set<QString> pinnedFor;  // users who pinned the room to the top of their list
    std::set<QString> mutedFor;
    struct Change {
        qint64 changeSeq = 0;
        QString userId;     // a read mark
        QString messageId;  // a deletion
    };
    std::vector<Change> changes;
};

// A planned failure of the next message post (tests), one post each, in order.
enum class PostFault {
    serverError,      // 500, nothing stored
    cutAfterStoring,  // stored and pushed, then the connection cut before any answer
    unauthorized,     // 401 "invalid_token", nothing stored
    unprocessable,    // 422, nothing stored; only for a client id the server does not hold
};

class DevChat {
public:
    explicit DevChat(DevServer& server);

    RealtimeHub& hub() { return hub_; }

    DevRoom& createRoom(const QString& id, const QString& type, const QStringList& members,
                        const std::optional<QString>& name = std::nullopt);
    DevRoom* room(const QString& id);
    const std::map<QString, DevRoom>& rooms() const { return rooms_; }
    // A couple of rooms for the demo program.
    void seedDemoRooms();
    // n group rooms "<name> 1" … "<name> n" ("r-seed-1" …) of the user and the seven users after
    // it in the demo list (eight members each), for searches and measurements.
    void seedRooms(const QString& user, int n, const QString& name = QStringLiteral("검색 프로젝트"));
    // "r-big": 2,000 messages over a week with notices, a pinned notice, two silent days and
    // u001's read mark 30 messages before the end.
    void seedBigRoom();

    // The rooms and their messages as the state file keeps them across restarts.
    QJsonObject stateJson() const;
    // Replaces the rooms with a state file's; false (and nothing changed) when it does not read.
    bool restoreState(const QJsonObject& state);

    // A new message (pushed to the members), or the one already stored under that client id.
    const DevMessage& post(const QString& senderId, const QString& roomId, const QString& clientId, const QString& kind,
                           const std::optional<QString>& body = std::nullopt,
                           const std::optional<QString>& replyToId = std::nullopt, const QStringList& mentions = {},
                           const std::optional<QString>& fileId = std::nullopt);
    void markRead(const QString& userId, const QString& roomId, qint64 seq);
    void deleteMessage(const QString& roomId, const QString& messageId);
    // The server's rules: a message is deleted by its sender within 5 minutes; the notice is
    // set by a group's owner or by a department room's "팀장".
    bool mayDelete(const DevMessage& m, const QString& userId) const;
    bool mayPin(const DevRoom& room, const QString& userId) const;
    // Messages below `seq` are no longer kept.
    void keepFrom(const QString& roomId, qint64 seq);

    qint64 unreadFor(const DevRoom& room, const QString& userId) const;
    QJsonObject messageJson(const DevRoom& room, const DevMessage& m) const;
    // A message's `file` object (from the server's stored files), null without a file or once
    // the message is deleted.
    QJsonValue fileJson(const DevMessage& m) const;
    QJsonObject roomJson(const DevRoom& room) const;
    // A room of one user's room list: the room with that user's unread count, pin and mute.
    QJsonObject roomSummaryJson(const DevRoom& room, const QString& userId) const;
    QJsonObject pageJson(const DevRoom& room, qint64 after, int limit, qint64 changesSince) const;
    int messagePosts() const { return posts_; }
    // A user as the server sends a person.
    QJsonObject personJson(const QString& userId) const;

    void addPostFault(PostFault fault) { postFaults_.push_back(fault); }
    std::size_t postFaultsLeft() const { return postFaults_.size(); }
    // Client ids of posts refused with 422.
    const std::set<QString>& refusedClientIds() const { return refused_; }
    // A user's presence as the server keeps it: the manual choice and the automatic "away".
    struct Presence {
        QString chosen = QStringLiteral("online");
        bool autoAway = false;
        QString shown() const { return autoAway ? QStringLiteral("away") : chosen; }
    };
    const Presence& presenceOf(const QString& userId) { return presence_[userId]; }
    bool hasPresence(const QString& userId) const { return presence_.count(userId) > 0; }
    // The room each user last said they look at (null: none); absent before the first report.
    const std::map<QString, std::optional<QString>>& viewing() const { return viewing_; }


private:
    void addRoutes();
    // The POST of a message, faults first.
    void answerPost(const QHttpServerRequest& request, QHttpServerResponder& responder, const QString& userId,
                    const QString& roomId, const QJsonObject& body);
    // The frames a client sends: presence, typing, viewing.
    void onClientFrame(const QString& userId, const QJsonObject& frame);
    void applyPresence(const QString& userId, const QJsonObject& data);

    DevServer& server_;
    RealtimeHub hub_;
    std::map<QString, DevRoom> rooms_;
    qint64 nextMessageId_ = 1;
    int posts_ = 0;
    std::deque<PostFault> postFaults_;
    std::set<QString> refused_;
    std::map<QString, Presence> presence_;
    std::map<QString, std::optional<QString>> viewing_;
};

}  // namespace kesto::dev
