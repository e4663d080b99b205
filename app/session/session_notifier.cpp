#include "session/session_notifier.h"

namespace kesto {

void SessionNotifier::expireSession() {
    offlineRestore_ = false;
    setState(SessionSignedOut{kSessionExpiredMessage});
}

const NotifierProvider<SessionNotifier> sessionProvider{
    "sessionProvider", [](Ref&) { return std::make_shared<SessionNotifier>(); }};

}  // namespace kesto
