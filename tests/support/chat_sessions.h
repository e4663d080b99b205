#pragma once

// A chat session holder that tests and screenshot tools fill by hand: the signed-in user's
// session with whatever API object the case wants behind it (none reaches a server).

#include <memory>

#include "core/api_facade.h"
#include "core/state_container.h"
#include "link/chat_session.h"

namespace kesto::test {

class SettableChatSessions : public ChatSessionNotifier {
public:
    using ChatSessionNotifier::ChatSessionNotifier;
    void put(std::shared_ptr<ChatSession> s) { setState(std::move(s)); }
};

inline Override settableChatSessions() {
    return chatSessionProvider.overrideWith([](Ref& ref) { return std::make_shared<SettableChatSessions>(ref.container()); });
}

// Puts a session of `user` into a container made with settableChatSessions().
inline void putChatSession(Container& c, const UserProfile& user, std::shared_ptr<ChatApi> api) {
    auto session = std::make_shared<ChatSession>();
    session->account = user;
    session->chatApi = std::move(api);
    static_cast<SettableChatSessions&>(c.read(chatSessionProvider.notifier())).put(session);
}

}  // namespace kesto::test
