#pragma once

// Room management on the fake server: new group rooms, the one direct room of two people,
// members added and removed (leaving is removing oneself), the owner handed over; each change
// pushes "room.updated" to the room's members and "room.removed" to whoever left it.

#include <QString>

namespace kesto::dev {

class DevServer;
struct DevRoom;

// Registered before the chat routes, which would read "group" and "direct" as room ids.
void addRoomRoutes(DevServer& server);

// The server's rules: any member adds people to a group room that is not a department room and
// may leave it; a group's owner renames it (not a department room), removes other members and
// hands the role over (department rooms included).
bool mayAddMembers(const DevRoom& room);
bool mayLeave(const DevRoom& room);
bool mayRename(const DevRoom& room, const QString& userId);
bool mayManageMembers(const DevRoom& room, const QString& userId);

}  // namespace kesto::dev
