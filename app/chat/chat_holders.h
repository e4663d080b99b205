#pragma once

// Chat's holders that the router and the root view read.

#include <QString>
#include <functional>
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

}  // namespace kesto
