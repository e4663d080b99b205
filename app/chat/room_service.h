#pragma once

// Room membership and list actions of the chat screens: pin and mute, leaving a room, making a
// group room. Server first; the cache changes only after the server accepted.

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "chat/frame_services.h"
#include "core/chat_records.h"

class QWidget;

namespace kesto {

class ChatSession;

class RoomService {
public:
    explicit RoomService(std::shared_ptr<ChatSession> session) : session_(std::move(session)) {}
    // DELETE of my membership, then the room hidden in the cache.
    QCoro::Task<void> leaveRoom(QString roomId);
    // The group with the members (me left out by the caller), stored before it is returned.
    QCoro::Task<RoomDetail> createGroupRoom(QString name, std::vector<QString> memberIds);
    // Only the values given, on the server and then in the cache.
    QCoro::Task<void> setRoomPrefs(QString roomId, std::optional<bool> pinned, std::optional<bool> muted);

private:
    std::shared_ptr<ChatSession> session_;
};

// "대화방 나가기": true only when the user confirmed.
QCoro::Task<bool> confirmLeaveRoom(QWidget* context, QString roomName);

}  // namespace kesto
