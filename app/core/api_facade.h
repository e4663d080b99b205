#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/api_client.h"
#include "core/person.h"

namespace kesto {

struct ChatMessage;
struct DeviceInfo;
struct MessagePage;
struct RoomDetail;
struct RoomSummary;
struct UpdateManifest;
struct UserProfile;

// The body of a message post; optional parts are left out of the JSON when absent.
struct MessagePost {
    QString clientId;
    QString kind;
    std::optional<QString> body;
    std::optional<QString> fileId;
    std::optional<QString> replyToId;
    std::vector<QString> mentions;  // left out when empty
};

// The shared REST facade of the features (chat, calendar, notices, organisation, devices).
// It holds the API client and nothing else; the features add their operations.
class ChatApi {
public:
    explicit ChatApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    ApiClient& client() const { return *client_; }
    const std::shared_ptr<ApiClient>& clientPtr() const { return client_; }

    // POST "/api/me/password". Any 2xx answer is success, whatever its body.
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword);
    // PATCH "/api/me": the status message and do-not-disturb times given; `clearDnd` sends both
    // times as null. The changed profile.
    QCoro::Task<UserProfile> updateMe(std::optional<QString> statusMessage, std::optional<QString> dndStart = std::nullopt,
                                      std::optional<QString> dndEnd = std::nullopt, bool clearDnd = false);
    // PUT "/api/me/photo" with the picture's bytes and type: the profile with its new photo.
    QCoro::Task<UserProfile> uploadMyPhoto(QByteArray bytes, QString contentType);
    // The account's signed-in devices (defined with the device records): GET "/api/me/devices",
    // in the server's order; one unreadable element fails the list.
    QCoro::Task<std::vector<DeviceInfo>> loginDevices();
    // DELETE "/api/me/devices/<id>", the id one encoded segment: that device is signed out.
    QCoro::Task<void> revokeDevice(QString deviceId);

    // Chat's calls (defined with the chat records). Every id in a path is one encoded segment.
    // GET "/api/rooms": the user's rooms, a JSON list.
    QCoro::Task<std::vector<RoomSummary>> listRooms();
    // A room's messages after `after` and its changes after `changesSince`, 200 at most.
    QCoro::Task<MessagePage> fetchMessagePage(QString roomId, std::int64_t after, std::int64_t changesSince);
    QCoro::Task<ChatMessage> postMessage(QString roomId, MessagePost message);
    QCoro::Task<void> deleteMessage(QString messageId);
    QCoro::Task<void> markRead(QString roomId, std::int64_t seq);
    // Only the values given are sent.
    QCoro::Task<void> setRoomPrefs(QString roomId, std::optional<bool> pinned, std::optional<bool> muted);
    QCoro::Task<RoomDetail> pinMessage(QString roomId, QString messageId);
    QCoro::Task<void> unpinMessage(QString roomId);
    QCoro::Task<RoomDetail> createGroupRoom(QString name, std::vector<QString> memberIds);
    QCoro::Task<RoomDetail> openDirectRoom(QString userId);
    QCoro::Task<RoomDetail> addMembers(QString roomId, std::vector<QString> userIds);
    QCoro::Task<void> removeMember(QString roomId, QString userId);
    QCoro::Task<RoomDetail> setOwner(QString roomId, QString userId);
    QCoro::Task<RoomDetail> renameRoom(QString roomId, QString name);

    // GET "/api/app/latest" with "platform" (defined with the updater): none on a 404.
    QCoro::Task<std::optional<UpdateManifest>> fetchLatestApp(QString platform);

private:
    std::shared_ptr<ApiClient> client_;
};

}  // namespace kesto
