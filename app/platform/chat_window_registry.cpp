#include "platform/chat_window_registry.h"

#include <QApplication>
#include <QWidget>

namespace kesto {

std::optional<QString> ChatWindowRegistry::focusedRoomId() const {
    for (const ChatWindowEntry& w : state())
        if (w.focused) return w.roomKey;
    return std::nullopt;
}

bool ChatWindowRegistry::focusExisting(const QString& roomId) const {
    if (roomId.isEmpty()) return false;
    // The opener names each pop-out window by its key.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->property("windowKey").toString() != roomId) continue;
        if (w->isMinimized()) w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        w->show();
        w->raise();
        w->activateWindow();
        return true;
    }
    return false;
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
