#pragma once

// Pop-out chat windows for tests: an opener that makes real ChatWindow objects (offscreen), keeps
// what it was asked and can be told to fail; the registry's key of each window is read back from
// the registry.

#include <QPointer>
#include <QString>
#include <stdexcept>
#include <vector>

#include "platform/chat_window.h"
#include "platform/chat_window_registry.h"

namespace kesto::test {

class TestChatWindows {
public:
    explicit TestChatWindows(ChatWindowNativeApi* api = nullptr, TitleBarWriter* titleBar = nullptr)
        : api_(api), titleBar_(titleBar) {}
    ~TestChatWindows() {
        for (const QPointer<ChatWindow>& w : made)
            if (w) delete w.data();
    }

    std::vector<QPointer<ChatWindow>> made;
    std::vector<QString> titles;
    bool fail = false;
    bool show = false;

    ChatWindowOpener opener() {
        return [this](std::function<void()> onCloseRequested, QString title) -> ChatWindow* {
            if (fail) throw std::runtime_error("창 없음");
            titles.push_back(title);
            auto* w = ChatWindow::create(title, std::move(onCloseRequested), titleBar_, api_);
            made.emplace_back(w);
            if (show) w->show();
            return w;
        };
    }
    Override override() { return chatWindowOpenerProvider.overrideWithValue(std::optional(opener())); }

    // The keys of the registry's entries, in order.
    static std::vector<QString> keys(Container& c) {
        std::vector<QString> out;
        for (const ChatWindowEntry& e : c.read(chatWindowRegistryProvider)) out.push_back(e.roomKey);
        return out;
    }
    static ChatWindow* windowOf(Container& c, const QString& key) {
        const ChatWindowEntry* e = c.read(chatWindowRegistryProvider.notifier()).find(key);
        return e ? e->window.data() : nullptr;
    }

private:
    ChatWindowNativeApi* api_;
    TitleBarWriter* titleBar_;
};

}  // namespace kesto::test
