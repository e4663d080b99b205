#include "chat/frame_services.h"

#include "link/chat_api_calls.h"
#include "link/sync_engine.h"
#include "core/api_facade.h"
#include "core/platform_kind.h"
#include "core/service_holders.h"
#include "core/main_window.h"
#include "session/session_notifier.h"
#include "link/chat_session.h"

namespace kesto {

std::optional<int> ArrivalPreviewNotifier::post(std::optional<ArrivalPreviewItem> card, const QString& pulseRoomId,
                                                bool bump) {
    if (blocked_) return std::nullopt;
    ArrivalPreviewState next = state();
    const int number = ++counter_;
    if (card) {
        card->number = number;
        next.item = std::move(card);
    }
    if (!pulseRoomId.isEmpty()) next.pulses[pulseRoomId] = number;
    if (bump) ++next.bump;
    setState(std::move(next));
    return number;
}

void ArrivalPreviewNotifier::dismiss() {
    if (!state().item) return;
    setState(ArrivalPreviewState{std::nullopt, state().pulses, state().bump});
}

void ArrivalPreviewNotifier::dismissIfCurrent(int number) {
    if (state().item && state().item->number == number) dismiss();
}

const NotifierProvider<ArrivalPreviewNotifier> arrivalPreviewProvider{"arrivalPreviewProvider", [](Ref& ref) {
    ref.watch(currentUserIdProvider);  // a new user starts from nothing
    auto notifier = std::make_shared<ArrivalPreviewNotifier>();
    std::weak_ptr<ArrivalPreviewNotifier> weak = notifier;
    notifier->setBlocked(ref.read(appSessionBlockedProvider));
    ref.listen(appSessionBlockedProvider, [weak](const bool*, const bool& blocked) {
        auto n = weak.lock();
        if (!n) return;
        n->setBlocked(blocked);
        if (blocked) n->reset();
    });
    ref.listen(mainWindowVisibleProvider, [weak](const bool*, const bool& visible) {
        if (auto n = weak.lock(); n && !visible) n->dismiss();
    });
    // On Windows a card stays when the window merely loses the focus.
    if (ref.read(platformKindProvider) != PlatformKind::windows)
        ref.listen(mainWindowFocusedProvider, [weak](const bool*, const bool& focused) {
            if (auto n = weak.lock(); n && !focused) n->dismiss();
        });
    return notifier;
}};

const Provider<int> arrivalCounterProvider{
    "arrivalCounterProvider", [](Ref& ref) { return ref.watch(arrivalPreviewProvider).bump; }};

QCoro::Task<RoomRef> openDirectRoom(std::shared_ptr<ChatSession> session, QString personId) {
    std::shared_ptr<ChatApi> api = session->chatApi;
    RoomDetail detail = co_await api->openDirectRoom(personId);
    RoomRef ref{detail.id, roomKindFromText(detail.type)};
    if (session->syncEngine) co_await session->syncEngine->saveRoomDetail(std::move(detail));
    co_return ref;
}

}  // namespace kesto
