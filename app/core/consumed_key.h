#pragma once

// The Escape press an open room used for its own close action, so the frame around it leaves
// the same press alone.

#include <optional>

#include <QtGlobal>

class QKeyEvent;

namespace kesto {

struct ConsumedKeyMark {
    quint64 timestamp = 0;
    int key = 0;
    bool operator==(const ConsumedKeyMark&) const = default;
};
extern std::optional<ConsumedKeyMark> lastConsumedKeyEvent;
void markKeyEventConsumed(const QKeyEvent& event);
bool isConsumedKeyEvent(const QKeyEvent& event);

}  // namespace kesto
