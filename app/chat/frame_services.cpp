#include "chat/frame_services.h"

#include "chat/chat_api_calls.h"
#include "store/sync_engine.h"
#include "core/api_facade.h"
#include "session/session_notifier.h"
#include "store/chat_session.h"

namespace kesto {

const NotifierProvider<ArrivalPreviewNotifier> arrivalPreviewProvider{"arrivalPreviewProvider", [](Ref& ref) {
    ref.watch(currentUserIdProvider);
    return std::make_shared<ArrivalPreviewNotifier>();
}};

const Provider<int> arrivalCounterProvider{
    "arrivalCounterProvider", [](Ref& ref) { return ref.watch(arrivalPreviewProvider).arrivalCounter; }};

QCoro::Task<RoomRef> openDirectRoom(std::shared_ptr<ChatSession> session, QString personId) {
    std::shared_ptr<ChatApi> api = session->chatApi;
    RoomDetail detail = co_await api->openDirectRoom(personId);
    RoomRef ref{detail.id, roomKindFromText(detail.type)};
    if (session->syncEngine) co_await session->syncEngine->saveRoomDetail(std::move(detail));
    co_return ref;
}

}  // namespace kesto
