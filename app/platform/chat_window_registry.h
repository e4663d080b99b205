#pragma once

// The open pop-out chat windows, each with its room key and whether it is in front. Until
// pop-out windows are built the list stays empty.

#include <QString>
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
};

extern const NotifierProvider<ChatWindowRegistry> chatWindowRegistryProvider;

}  // namespace kesto
