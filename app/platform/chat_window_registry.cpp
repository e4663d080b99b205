#include "platform/chat_window_registry.h"

namespace kesto {

std::optional<QString> ChatWindowRegistry::focusedRoomId() const {
    for (const ChatWindowEntry& w : state())
        if (w.focused) return w.roomKey;
    return std::nullopt;
}

const NotifierProvider<ChatWindowRegistry> chatWindowRegistryProvider{
    "chatWindowRegistryProvider", [](Ref&) { return std::make_shared<ChatWindowRegistry>(); }};

const Provider<std::optional<ChatWindowOpener>> chatWindowOpenerProvider{
    "chatWindowOpenerProvider", [](Ref&) -> std::optional<ChatWindowOpener> { return std::nullopt; }};

const Provider<bool> canOpenChatWindowsProvider{
    "canOpenChatWindowsProvider", [](Ref& ref) { return ref.watch(chatWindowOpenerProvider).has_value(); }};

bool openNewChatPopOut(Container& container) {
    static int drafts = 0;
    const std::optional<ChatWindowOpener> opener = container.read(chatWindowOpenerProvider);
    if (!opener) return false;
    (*opener)(nullptr, QStringLiteral("draft:") + QString::number(++drafts));
    return true;
}

}  // namespace kesto
