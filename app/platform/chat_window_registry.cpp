#include "platform/chat_window_registry.h"

#include <QApplication>
#include <QWidget>

namespace kesto {

namespace {

// The pop-out window the desktop opener made for the key (it carries the key as "windowKey").
QWidget* windowOfKey(const QString& key) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property("windowKey").toString() == key) return w;
    return nullptr;
}

}  // namespace

std::optional<QString> ChatWindowRegistry::focusedRoomId() const {
    for (const ChatWindowEntry& w : state())
        if (w.focused) return w.roomKey;
    return std::nullopt;
}

// Until the registry holds its windows, the window in front is the one that last reported focus.
std::optional<QString> ChatWindowRegistry::foregroundRoomKey() const { return focusedRoomId(); }

bool ChatWindowRegistry::isOpen(const QString& key) const {
    for (const ChatWindowEntry& w : state())
        if (w.roomKey == key) return true;
    return false;
}

bool ChatWindowRegistry::focusExisting(const QString& key) {
    if (!isOpen(key)) return false;
    if (QWidget* w = windowOfKey(key)) {
        if (w->isMinimized()) w->showNormal();
        else w->show();
        w->raise();
        w->activateWindow();
    }
    return true;
}

bool ChatWindowRegistry::openOrFocus(const QString& key, const QString& title) {
    return focusExisting(key) || create(key, title);
}

bool ChatWindowRegistry::openNewChat() {
    ++newChatCounter_;
    return create(QStringLiteral("draft:") + QString::number(newChatCounter_), QStringLiteral("새 대화 - KESTO v2"));
}

bool ChatWindowRegistry::create(const QString& key, const QString& title) {
    if (!container_) return false;
    const std::optional<ChatWindowOpener> opener = container_->read(chatWindowOpenerProvider);
    if (!opener) return false;
    const LifeGuard alive = container_->lifetime();
    Container* container = container_;
    std::function<void()> onClosed = [alive, container, key] {
        if (alive.alive()) container->read(chatWindowRegistryProvider.notifier()).forget(key);
    };
    (*opener)(std::move(onClosed), key, title);
    std::vector<ChatWindowEntry> next = state();
    next.push_back({key, false});
    setState(std::move(next));
    return true;
}

void ChatWindowRegistry::closeAll() {
    const std::vector<ChatWindowEntry> open = state();
    for (const ChatWindowEntry& entry : open)
        if (QWidget* w = windowOfKey(entry.roomKey)) w->close();
}

void ChatWindowRegistry::forget(const QString& key) {
    std::vector<ChatWindowEntry> next;
    for (const ChatWindowEntry& w : state())
        if (w.roomKey != key) next.push_back(w);
    if (next.size() != state().size()) setState(std::move(next));
}

const NotifierProvider<ChatWindowRegistry> chatWindowRegistryProvider{
    "chatWindowRegistryProvider", [](Ref& ref) { return std::make_shared<ChatWindowRegistry>(&ref.container()); }};

const Provider<std::optional<ChatWindowOpener>> chatWindowOpenerProvider{
    "chatWindowOpenerProvider", [](Ref&) -> std::optional<ChatWindowOpener> { return std::nullopt; }};

const Provider<bool> canOpenChatWindowsProvider{
    "canOpenChatWindowsProvider", [](Ref& ref) { return ref.watch(chatWindowOpenerProvider).has_value(); }};

QString chatRoomWindowTitle(const RoomDetail& room, const QString& myId) {
    QString text = room.name.value_or(QString());
    if (text.isEmpty()) {
        QStringList names;
        for (const Person& p : room.members)
            if (p.id != myId) names << p.name;
        text = names.join(QStringLiteral(", "));
    }
    return text.isEmpty() ? QStringLiteral("KESTO v2") : text + QStringLiteral(" - KESTO v2");
}

}  // namespace kesto
