/*
 * Supplies the room-kind lookup, the stored camera room and the pending photo to the rest of the
 * application through providers.
 */
#include "chat/chat_holders.h"

#include "core/config.h"
#include "core/preferences.h"
#include "files/pickers.h"
#include "link/chat_session.h"

namespace kesto {

const Provider<RoomTypeLookup> roomTypeOfIdProvider{"roomTypeOfIdProvider", [](Ref& ref) -> RoomTypeLookup {
    // Watching rebuilds the lookup when the room list changes; a function obtained earlier keeps
    // answering from the list it captured.
    const AsyncValue<RoomList> rooms = ref.watch(roomListProvider);
    return [rooms](const QString& roomId) -> std::optional<RoomKind> {
        // A list without a value gives the same answer as an unknown id, so callers cannot tell
        // the two apart.
        if (!rooms.value) return std::nullopt;
        for (const RoomWithMembers& room : *rooms.value)
            if (room.room.id == roomId) return roomKindFromText(room.room.type);
        return std::nullopt;
    };
}};

void CameraRoomStore::save(const QString& userId, const QString& roomId) {
    // With null preferences, saving and clearing silently do nothing.
    if (preferences_) saveCameraRoom(*preferences_, userId, roomId);
}

void CameraRoomStore::clear() {
    if (preferences_) clearCameraRoom(*preferences_);
}

const Provider<std::shared_ptr<CameraRoomStore>> cameraRoomStoreProvider{"cameraRoomStoreProvider", [](Ref& ref) {
    return std::make_shared<CameraRoomStore>(ref.watch(preferencesProvider));
}};

const NotifierProvider<PendingCameraPhotoNotifier> pendingCameraPhotoProvider{
    "pendingCameraPhotoProvider", [](Ref&) { return std::make_shared<PendingCameraPhotoNotifier>(); }};

}  // namespace kesto
