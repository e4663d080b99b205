#include "platform/chat_window_scope.h"

#include <QVBoxLayout>

#include "platform/chat_window.h"

namespace kesto {

ChatWindowScope::ChatWindowScope(QString roomKey, QWidget* content, QWidget* parent)
    : QWidget(parent), roomKey_(std::move(roomKey)) {
    setObjectName(QStringLiteral("chat-window-scope"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) layout->addWidget(content);
}

ChatWindowScope::~ChatWindowScope() {
    // The content goes first: it may still clear its handler here.
    closed_ = true;
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

ChatWindowScope* ChatWindowScope::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* scope = qobject_cast<ChatWindowScope*>(const_cast<QWidget*>(w))) return scope;
    return nullptr;
}

ChatWindow* ChatWindowScope::chatWindow() const { return qobject_cast<ChatWindow*>(window()); }

bool ChatWindowScope::windowClosed() const {
    const ChatWindow* w = chatWindow();
    return closed_ || (w && w->closing());
}

bool ChatWindowScope::isForegroundWindow() const {
    if (windowClosed()) return false;
    const ChatWindow* w = chatWindow();
    return w ? w->isForeground() : window()->isActiveWindow();
}

void ChatWindowScope::dropPaths(const QStringList& paths) {
    if (drop_) drop_(paths);
}

}  // namespace kesto
