#pragma once

// The open pop-out chat windows, each with its room key and whether it is in front. Opening a
// room that has a window brings that window back instead of opening a second one.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/chat_records.h"
#include "core/state_container.h"

namespace kesto {

struct ChatWindowEntry {
    QString roomKey;  // a room id, or a draft id for a new conversation
    bool focused = false;
    bool operator==(const ChatWindowEntry&) const = default;
};

class ChatWindowRegistry : public Notifier<std::vector<ChatWindowEntry>> {
public:
    explicit ChatWindowRegistry(Container* container = nullptr) : Notifier({}), container_(container) {}
    // The room key of the window in front; none when no pop-out window has the focus.
    std::optional<QString> focusedRoomId() const;
    // The key of the pop-out window that is the foreground window now; none when it is another.
    std::optional<QString> foregroundRoomKey() const;
    // What the windows report (opened, closed, came to the front).
    void setWindows(std::vector<ChatWindowEntry> windows) { setState(std::move(windows)); }

    bool isOpen(const QString& key) const;
    // The key's window restored when minimised and activated: true; false when none is open.
    bool focusExisting(const QString& key);
    // The key's window brought back, else a new one: true when a window is shown for the key.
    // Without pop-out windows false; a failure of the opener passes on.
    bool openOrFocus(const QString& key, const QString& title);
    // A new conversation in a window of its own ("draft:" and a number counting up per window,
    // never reset), titled "새 대화 - KESTO v2".
    bool openNewChat();
    // Closes every pop-out window (over a copy of the list); each is torn down after a frame.
    void closeAll();

private:
    bool create(const QString& key, const QString& title);
    void forget(const QString& key);
    Container* container_;
    int newChatCounter_ = 0;
};

extern const NotifierProvider<ChatWindowRegistry> chatWindowRegistryProvider;

// Opens a pop-out chat window for a key (a room id, or "draft:...") with a title; runs onClosed
// when it closes. The desktop start-up supplies it where pop-out windows exist.
using ChatWindowOpener = std::function<void(std::function<void()> onClosed, QString key, QString title)>;
extern const Provider<std::optional<ChatWindowOpener>> chatWindowOpenerProvider;
extern const Provider<bool> canOpenChatWindowsProvider;

// A pop-out window's title for a room the server described: its name, else the other members'
// names joined by ", ", then " - KESTO v2"; "KESTO v2" alone when that is empty.
QString chatRoomWindowTitle(const RoomDetail& room, const QString& myId);

}  // namespace kesto
