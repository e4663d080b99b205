#pragma once

// The open pop-out chat windows, each with its room key and whether it is in front. Until
// pop-out windows are built the list stays empty.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/state_container.h"

namespace kesto {

struct ChatWindowEntry {
    QString roomKey;  // a room id, or a draft id for a new conversation
    bool focused = false;
    bool operator==(const ChatWindowEntry&) const = default;
};

class ChatWindowRegistry : public Notifier<std::vector<ChatWindowEntry>> {
public:
    ChatWindowRegistry() : Notifier({}) {}
    // The room key of the window in front; none when no pop-out window has the focus.
    std::optional<QString> focusedRoomId() const;
    // What the windows report (opened, closed, came to the front).
    void setWindows(std::vector<ChatWindowEntry> windows) { setState(std::move(windows)); }
    // Brings the room's open pop-out window forward (restored when minimised); false when the
    // room has none.
    bool focusExisting(const QString& roomId) const;
};

extern const NotifierProvider<ChatWindowRegistry> chatWindowRegistryProvider;

// Opens a pop-out chat window for a key (a room id, or "draft:..."); runs onClosed when it closes.
// The desktop start-up supplies it where pop-out windows exist.
using ChatWindowOpener = std::function<void(std::function<void()> onClosed, QString key)>;
extern const Provider<std::optional<ChatWindowOpener>> chatWindowOpenerProvider;
extern const Provider<bool> canOpenChatWindowsProvider;
// A new conversation in a window of its own ("draft:" and a number counting up per window);
// true when the window is shown. A failure of the opener passes on.
bool openNewChatPopOut(Container& container);

}  // namespace kesto
