#include "platform/chat_window_registry.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/errors.h"
#include "settings_model/appearance_settings.h"
#include "session/session_notifier.h"

namespace kesto {

bool isWindowForeground(const ChatWindow& window) {
    if (window.closing()) throw StateError("the pop-out window is already closed");
    return window.isForeground();
}

std::optional<QString> ChatWindowRegistry::foregroundRoomKey() const {
    for (const ChatWindowEntry& e : state())
        if (e.window && !e.window->closing() && isWindowForeground(*e.window)) return e.roomKey;
    return std::nullopt;
}

const ChatWindowEntry* ChatWindowRegistry::find(const QString& key) const {
    for (const ChatWindowEntry& e : state())
        if (e.roomKey == key) return &e;
    return nullptr;
}

void ChatWindowRegistry::publish(std::vector<ChatWindowEntry> entries) {
    for (ChatWindowEntry& e : entries) {
        e.foreground = e.window && !e.window->closing() && isWindowForeground(*e.window);
        // The window theme sync finds the pop-out windows by their key.
        if (e.window) e.window->setProperty("windowKey", e.roomKey);
    }
    setState(std::move(entries));
}

bool ChatWindowRegistry::focusExisting(const QString& key) {
    const ChatWindowEntry* entry = find(key);
    if (!entry) return false;
    if (entry->window && !entry->window->closing()) entry->window->bringBack();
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
    auto made = std::make_shared<QPointer<ChatWindow>>();
    const LifeGuard alive = container_->lifetime();
    Container* container = container_;
    // The close button: whatever key the window holds by then (a draft may have become a room).
    std::function<void()> onCloseRequested = [alive, container, made] {
        if (!alive.alive() || !*made) return;
        ChatWindowRegistry& registry = container->read(chatWindowRegistryProvider.notifier());
        for (const ChatWindowEntry& e : registry.state())
            if (e.window == *made) {
                registry.close(e.roomKey);
                return;
            }
    };
    ChatWindow* window = (*opener)(std::move(onCloseRequested), title);
    if (!window) return false;
    *made = window;
    window->setTitleBarBrightness(container_->read(brightnessProvider));
    window->setStateListener([alive, container, made] {
        if (alive.alive() && *made) container->read(chatWindowRegistryProvider.notifier()).onWindowState(*made);
    });
    focused_ = key;
    std::vector<ChatWindowEntry> next = state();
    next.push_back({key, window});
    publish(std::move(next));
    return true;
}

void ChatWindowRegistry::onWindowState(ChatWindow* window) {
    if (window->closing()) return;
    if (isWindowForeground(*window))
        for (const ChatWindowEntry& e : state())
            if (e.window == window) focused_ = e.roomKey;
    publish(state());
}

void ChatWindowRegistry::close(const QString& key) {
    const ChatWindowEntry* entry = find(key);
    if (!entry) return;
    std::vector<QPointer<ChatWindow>> leaving;
    std::vector<ChatWindowEntry> next;
    for (const ChatWindowEntry& e : state()) {
        if (e.roomKey != key) next.push_back(e);
        else if (e.window) leaving.push_back(e.window);
    }
    for (const QPointer<ChatWindow>& w : leaving) w->setStateListener({});
    if (focused_ == key) focused_.reset();
    publish(std::move(next));
    // The frame that still draws the window finishes first.
    QTimer::singleShot(0, QCoreApplication::instance(), [leaving] {
        for (const QPointer<ChatWindow>& w : leaving)
            if (w) w->tearDown();
    });
}

void ChatWindowRegistry::closeAll() {
    const std::vector<ChatWindowEntry> open = state();
    for (const ChatWindowEntry& e : open) close(e.roomKey);
}

void ChatWindowRegistry::rekey(const QString& oldKey, const QString& newKey, const QString& title) {
    const ChatWindowEntry* entry = find(oldKey);
    if (!entry) return;
    if (isOpen(newKey)) {
        close(oldKey);
        focusExisting(newKey);
        return;
    }
    QPointer<ChatWindow> window = entry->window;
    std::vector<ChatWindowEntry> next = state();
    for (ChatWindowEntry& e : next)
        if (e.roomKey == oldKey) e.roomKey = newKey;
    if (focused_ == oldKey) focused_ = newKey;
    publish(std::move(next));
    if (window) window->setTitle(title);
}

const NotifierProvider<ChatWindowRegistry> chatWindowRegistryProvider{
    "chatWindowRegistryProvider", [](Ref& ref) {
        auto registry = std::make_shared<ChatWindowRegistry>(&ref.container());
        // Signing out, or in as someone else, closes every pop-out window; a profile change none.
        std::weak_ptr<ChatWindowRegistry> weak = registry;
        ref.listen(currentUserIdProvider, [weak](const std::optional<QString>* before, const std::optional<QString>& now) {
            if (auto r = weak.lock(); r && before && *before != now) r->closeAll();
        });
        return registry;
    }};

const Provider<std::optional<ChatWindowOpener>> chatWindowOpenerProvider{
    "chatWindowOpenerProvider", [](Ref&) -> std::optional<ChatWindowOpener> { return std::nullopt; }};

const Provider<bool> canOpenChatWindowsProvider{
    "canOpenChatWindowsProvider", [](Ref& ref) { return ref.watch(chatWindowOpenerProvider).has_value(); }};

QString chatRoomWindowTitle(const RoomDetail& room, const QString& myId) {
    // A name the server gave, even an empty one, is the room's own; only none falls back to the members.
    QString text = room.name.value_or(QString());
    if (!room.name) {
        QStringList names;
        for (const Person& p : room.members)
            if (p.id != myId) names << p.name;
        text = names.join(QStringLiteral(", "));
    }
    return text.isEmpty() ? QStringLiteral("KESTO v2") : text + QStringLiteral(" - KESTO v2");
}

}  // namespace kesto
