#include "session/profile_refresh.h"

#include "core/errors.h"
#include "core/log.h"
#include "session/auth_api.h"
#include "session/session_notifier.h"

namespace kesto {

void ProfileRefresher::applyProfileEvent(const UserProfile& profile) {
    ++updates_;
    session_->updateSignedInProfile(profile);
}

QCoro::Task<void> ProfileRefresher::refreshProfileAfterReconnect(Reconnect reconnect) {
    std::shared_ptr<SessionNotifier> session = session_;
    const int mine = ++updates_;
    try {
        const UserProfile profile = co_await reconnect.auth->fetchMe();
        if (reconnect.isCurrent() && updates_ == mine) session->updateSignedInProfile(profile);
    } catch (...) {
        // A closed client means the chat session ended: nothing worth a line.
        if (!reconnect.auth->client()->isClosed())
            logDebugLine(QStringLiteral("내 정보를 다시 받지 못했습니다: "), describeException(std::current_exception()));
    }
    if (reconnect.isCurrent() && reconnect.reloadUserPrefs) co_await reconnect.reloadUserPrefs();
    if (reconnect.isCurrent() && reconnect.refreshFavorites) co_await reconnect.refreshFavorites();
}

}  // namespace kesto
