#include "platform/chat_window_registry.h"

namespace kesto {

std::optional<QString> ChatWindowRegistry::focusedRoomId() const {
    for (const ChatWindowEntry& w : state())
        if (w.focused) return w.roomKey;
    return std::nullopt;
}

const NotifierProvider<ChatWindowRegistry> chatWindowRegistryProvider{
    "chatWindowRegistryProvider", [](Ref&) { return std::make_shared<ChatWindowRegistry>(); }};

}  // namespace kesto
