#pragma once

// Chat's holders that the router and the root view read.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/chat_records.h"
#include "core/state_container.h"

namespace kesto {

// The kind of a cached room by id; none for a room the cache does not know.
using RoomTypeLookup = std::function<std::optional<RoomKind>(const QString& roomId)>;
// By default it looks the id up in roomListProvider; the chat work may give its own.
extern const Provider<RoomTypeLookup> roomTypeOfIdProvider;

// Reports the room on screen in the focused window; the root view keeps it alive.
extern const BackgroundHolder viewingRoomReporterProvider;

class Preferences;

// "cameraRoom" in the preferences: the user and room a camera photo is for while the camera is
// open, so that a photo the phone build gets back after a restart finds its room.
class CameraRoomStore {
public:
    explicit CameraRoomStore(std::shared_ptr<Preferences> preferences) : preferences_(std::move(preferences)) {}
    void save(const QString& userId, const QString& roomId);
    void clear();

private:
    std::shared_ptr<Preferences> preferences_;
};
extern const Provider<std::shared_ptr<CameraRoomStore>> cameraRoomStoreProvider;

// A camera photo waiting to be sent: its file and the room it was taken for.
struct PendingCameraPhoto {
    QString path;
    QString roomId;
    bool operator==(const PendingCameraPhoto&) const = default;
};
// Filled by a platform that hands back a photo taken while the application was away; this build
// has no camera (its capture is the platform error), so nothing fills it here. The room's view
// asks once whether to send it, then clears it.
class PendingCameraPhotoNotifier : public Notifier<std::optional<PendingCameraPhoto>> {
public:
    PendingCameraPhotoNotifier() : Notifier(std::nullopt) {}
    void set(PendingCameraPhoto photo) { setState(std::move(photo)); }
    void clear() { setState(std::nullopt); }
};
extern const NotifierProvider<PendingCameraPhotoNotifier> pendingCameraPhotoProvider;

}  // namespace kesto
