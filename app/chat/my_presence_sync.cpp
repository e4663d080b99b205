#include "chat/my_presence_sync.h"

#include "core/api_client.h"
#include "core/async.h"
#include "core/log.h"
#include "session/session_notifier.h"
#include "store/chat_session.h"
#include "store/realtime_client.h"

namespace kesto {

namespace {

const QString kMePath = QStringLiteral("/api/me");

}  // namespace

void updateSignedInProfile(Container& container, const UserProfile& profile) {
    SessionNotifier& session = container.read(sessionProvider.notifier());
    const auto* in = std::get_if<SessionSignedIn>(&session.state());
    if (!in || in->user.id != profile.id) return;
    session.setSession(SessionSignedIn{profile, in->mustChangePassword});
}

const Provider<SessionAction> userPrefsReloadProvider{"userPrefsReloadProvider", [](Ref&) { return SessionAction([](Container&) {}); }};
const Provider<SessionAction> favoritesRefreshProvider{"favoritesRefreshProvider", [](Ref&) { return SessionAction([](Container&) {}); }};

MyPresenceSync::MyPresenceSync(Container& container, std::shared_ptr<ChatSession> session)
    : container_(&container), life_(container.read(chatContainerLife)), session_(std::move(session)) {
    if (!session_) return;
    context_ = std::make_unique<QObject>();
    RealtimeClient* link = session_->realtime.get();
    const QString me = session_->account.id;
    QObject::connect(link, &RealtimeClient::userUpdates, context_.get(), [this, me](const UserProfile& profile) {
        if (profile.id != me || !isCurrent()) return;
        ++profileUpdates_;
        updateSignedInProfile(*container_, profile);
    });
    QObject::connect(link, &RealtimeClient::prefsUpdates, context_.get(), [this](const QString&) {
        if (isCurrent()) container_->read(userPrefsReloadProvider)(*container_);
    });
    QObject::connect(link, &RealtimeClient::favoritesUpdates, context_.get(), [this] {
        if (isCurrent()) container_->read(favoritesRefreshProvider)(*container_);
    });
    QObject::connect(link, &RealtimeClient::presenceEvents, context_.get(), [this, me](const PresenceEvent& e) {
        if (e.userId != me || !e.chosen || !isPresenceState(*e.chosen) || e.chosen == ownPresence_) return;
        ownPresence_ = e.chosen;
    });
    QObject::connect(link, &RealtimeClient::reconnects, context_.get(), [this] {
        runDetached(refreshProfileAfterReconnect(), QStringLiteral("내 정보를 다시 받지 못했습니다"));
    });
}

bool MyPresenceSync::isCurrent() const {
    auto life = life_.lock();
    if (!life || !*life) return false;
    return container_->read(chatSessionProvider) == session_;
}

QCoro::Task<void> MyPresenceSync::refreshProfileAfterReconnect() {
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<ChatSession> session = session_;
    const int n = ++profileUpdates_;
    std::exception_ptr failure;
    std::optional<UserProfile> profile;
    try {
        const Json answer = co_await session->chatApi->client().get(kMePath);
        profile = UserProfile::fromJson(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive.lock()) co_return;  // the holder went with its session
    if (profile && isCurrent() && profileUpdates_ == n) updateSignedInProfile(*container_, *profile);
    if (failure && !session->chatApi->client().isClosed())
        logDebugLine(QStringLiteral("내 정보를 다시 받지 못했습니다: "), describeException(failure));
    if (isCurrent()) container_->read(userPrefsReloadProvider)(*container_);
    if (isCurrent()) container_->read(favoritesRefreshProvider)(*container_);
}

const Provider<std::shared_ptr<MyPresenceSync>> myPresenceSyncProvider{"myPresenceSyncProvider", [](Ref& ref) {
    std::shared_ptr<ChatSession> session = ref.watch(chatSessionProvider);
    return std::make_shared<MyPresenceSync>(ref.container(), std::move(session));
}};

}  // namespace kesto
