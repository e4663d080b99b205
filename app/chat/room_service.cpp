/*
 * Carries out room actions on the server and mirrors them in the local store. Each action awaits
 * the server call first, so an exception there leaves the cache untouched. The session's database
 * and sync engine may be absent, and then the local step is skipped.
 */
#include "chat/room_service.h"

#include "core/api_facade.h"
#include "core/chat_records.h"
#include "ui/confirm_dialog.h"
#include "link/chat_session.h"
#include "store/room_store.h"
#include "link/sync_engine.h"

namespace kesto {

QCoro::Task<void> RoomService::leaveRoom(QString roomId) {
    // The coroutine's own copy keeps the session alive across the awaits, even if this service is
    // destroyed meanwhile.
    auto session = session_;
    co_await session->chatApi->removeMember(roomId, session->account.id);
    if (!session->database) co_return;
    std::exception_ptr failure;
    // hideRoom hands its error to this callback; it is kept and rethrown after the await so the
    // caller sees it. By then the membership is already removed on the server.
    std::function<void(std::exception_ptr)> report = [&failure](std::exception_ptr e) { failure = std::move(e); };
    co_await RoomStore::hideRoom(*session->database, roomId, report);
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<RoomDetail> RoomService::createGroupRoom(QString name, std::vector<QString> memberIds) {
    auto session = session_;
    const RoomDetail detail = co_await session->chatApi->createGroupRoom(name, std::move(memberIds));
    if (session->syncEngine) co_await session->syncEngine->saveRoomDetail(detail);
    co_return detail;
}

QCoro::Task<void> RoomService::setRoomPrefs(QString roomId, std::optional<bool> pinned, std::optional<bool> muted) {
    auto session = session_;
    co_await session->chatApi->setRoomPrefs(roomId, pinned, muted);
    if (session->syncEngine) co_await session->syncEngine->setRoomPrefsLocal(roomId, pinned, muted);
}

QCoro::Task<bool> confirmLeaveRoom(QWidget* context, QString roomName) {
    ConfirmOptions o;
    o.title = QStringLiteral("대화방 나가기");
    o.destructive = true;
    o.confirmKey = QStringLiteral("leave-confirm");
    o.dialogKey = QStringLiteral("leave-room-dialog");
    co_return co_await showConfirmDialog(context, QStringLiteral("나가기"),
                                         QStringLiteral("'") + roomName + QStringLiteral("' 대화방에서 나가시겠습니까?"), o);
}

}  // namespace kesto
