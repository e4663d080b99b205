#pragma once

// A new conversation: in a pop-out window where one can open, else at "/talk/new".

class QWidget;

namespace kesto {

class Container;

void openNewChatWindow(QWidget* context, Container& container);

}  // namespace kesto
