#pragma once

// The open pop-out chat windows, in the order they were opened, each with its room key, and the
// room of the one the user last brought to the front. Opening a room that has a window brings
// that window back instead of opening a second one; closing goes through here, and the native
// window goes one frame later. A change of the signed-in user closes them all.

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/chat_records.h"
#include "core/state_container.h"
#include "platform/chat_window.h"

namespace kesto {

struct ChatWindowEntry {
    QString roomKey;  // a room id, or "draft:" and a number for a new conversation
    QPointer<ChatWindow> window;
    // The window was the foreground window when the list was last published (which it is on
    // every change of a window's activation), so listeners hear the window in front change.
    bool foreground = false;
    bool operator==(const ChatWindowEntry& o) const {
        return roomKey == o.roomKey && window.data() == o.window.data() && foreground == o.foreground;
    }
};

class ChatWindowRegistry : public Notifier<std::vector<ChatWindowEntry>> {
public:
    explicit ChatWindowRegistry(Container* container = nullptr) : Notifier({}), container_(container) {}

    // The room of the pop-out window that last came to the front; kept when the main window
    // takes the focus, cleared when that window closes.
    std::optional<QString> focusedRoomId() const { return focused_; }
    // The key of the first pop-out window, not closing, that is the foreground window now.
    std::optional<QString> foregroundRoomKey() const;

    const ChatWindowEntry* find(const QString& key) const;
    bool isOpen(const QString& key) const { return find(key) != nullptr; }
    // The key's window restored when minimised and activated: true; false when none is open.
    bool focusExisting(const QString& key);
    // The key's window brought back, else a new one: true when a window is shown for the key.
    // Without pop-out windows false; a failure of the opener passes on.
    bool openOrFocus(const QString& key, const QString& title);
    // A new conversation in a window of its own ("draft:" and a number counting up per window,
    // never reset), titled "새 대화 - KESTO v2".
    bool openNewChat();
    // Out of the list now; the window torn down after the next frame.
    void close(const QString& key);
    // Every window, over a copy of the list.
    void closeAll();
    // A draft window whose room was made: it becomes that room's window, or closes when the room
    // has one already (which comes back instead).
    void rekey(const QString& oldKey, const QString& newKey, const QString& title);

private:
    bool create(const QString& key, const QString& title);
    void publish(std::vector<ChatWindowEntry> entries);
    void onWindowState(ChatWindow* window);

    Container* container_;
    int newChatCounter_ = 0;
    std::optional<QString> focused_;
};

extern const NotifierProvider<ChatWindowRegistry> chatWindowRegistryProvider;

// The window system says whether it is the window in front; only asked of windows not closing.
bool isWindowForeground(const ChatWindow& window);

// Makes a pop-out chat window with a title; onCloseRequested runs when its close button is used.
// The desktop start-up supplies it where pop-out windows exist.
using ChatWindowOpener = std::function<ChatWindow*(std::function<void()> onCloseRequested, QString title)>;
extern const Provider<std::optional<ChatWindowOpener>> chatWindowOpenerProvider;
extern const Provider<bool> canOpenChatWindowsProvider;

// A pop-out window's title for a room the server described: its name, else the other members'
// names joined by ", ", then " - KESTO v2"; "KESTO v2" alone when that is empty.
QString chatRoomWindowTitle(const RoomDetail& room, const QString& myId);

}  // namespace kesto
