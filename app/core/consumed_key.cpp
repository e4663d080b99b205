/*
 * Remembers the latest handled key press by timestamp and key code, so another handler can
 * recognise the same event; a new mark replaces the old.
 */
#include "core/consumed_key.h"

#include <QKeyEvent>

namespace kesto {

std::optional<ConsumedKeyMark> lastConsumedKeyEvent;

void markKeyEventConsumed(const QKeyEvent& event) { lastConsumedKeyEvent = ConsumedKeyMark{event.timestamp(), event.key()}; }

bool isConsumedKeyEvent(const QKeyEvent& event) {
    return lastConsumedKeyEvent && *lastConsumedKeyEvent == ConsumedKeyMark{event.timestamp(), event.key()};
}

}  // namespace kesto
