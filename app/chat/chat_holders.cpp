#include "chat/chat_holders.h"

#include "link/chat_session.h"

namespace kesto {

const Provider<RoomTypeLookup> roomTypeOfIdProvider{"roomTypeOfIdProvider", [](Ref& ref) -> RoomTypeLookup {
    const AsyncValue<RoomList> rooms = ref.watch(roomListProvider);
    return [rooms](const QString& roomId) -> std::optional<RoomKind> {
        if (!rooms.value) return std::nullopt;
        for (const RoomWithMembers& room : *rooms.value)
            if (room.room.id == roomId) return roomKindFromText(room.room.type);
        return std::nullopt;
    };
}};

}  // namespace kesto
