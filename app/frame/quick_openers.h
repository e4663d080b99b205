#pragma once

// Openers that several screens share: the full search page and a new conversation.

#include <QCoroTask>
#include <QWidget>

#include "core/state_container.h"

namespace kesto {

// Pushes the full-window search page (the route "global-search") unless it is open already;
// completes when it closes.
QCoro::Task<void> openGlobalSearchPage(QWidget* context, Container& container);
// A new conversation: the in-window new-conversation page (pop-out windows for new
// conversations do not exist yet).
void openNewChatWindow(QWidget* context, Container& container);

}  // namespace kesto
