/*
 * Carries out room commands: ask the user, call the server, then update local data or navigate.
 * The coroutines keep what they need in parameters and locals, and test the widget again before
 * using it after a wait, since it may have been destroyed meanwhile. The message of an ApiError is
 * kept and shown once the try block is over; other exceptions pass on to the caller.
 */
#include "chat/room_actions.h"

#include <QUrl>

#include "chat/room_routes.h"
#include "chat/room_service.h"
#include "chat/room_view.h"
#include "core/api_error.h"
#include "core/api_facade.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/router.h"
#include "core/snack.h"
#include "platform/chat_window_registry.h"
#include "link/chat_session.h"
#include "store/room_store.h"
#include "link/sync_engine.h"

namespace kesto {

const QString RoomInvite::kDirectRoomNote =
    QStringLiteral("1:1 대화는 그대로 두고, 함께 대화할 새 그룹 대화방을 만들어요.");

namespace {

// The pointer is tested first, because a QPointer turns null when its widget is deleted.
bool viewShown(const QPointer<RoomView>& view) { return view && view->mounted(); }

}  // namespace

void openRoomPreferWindow(QWidget* context, Container& container, const RoomDetail& room) {
    if (container.read(canOpenChatWindowsProvider)) {
        const std::shared_ptr<ChatSession> session = container.read(chatSessionProvider);
        const QString myId = session ? session->account.id : QString();
        try {
            // A true result ends here. False or an exception falls through to the route, which
            // opens the room in the context's own window if there is a context.
            if (container.read(chatWindowRegistryProvider.notifier()).openOrFocus(room.id, chatRoomWindowTitle(room, myId)))
                return;
        } catch (...) {
            logDebugLine(QStringLiteral("대화창을 열지 못했습니다: "), describeException(std::current_exception()));
        }
    }
    if (context) routerOf(context).go(roomRoutePath(room.id, room.type));
}

// The parameters are taken by value because a reference could dangle while the coroutine waits.
// The container is a plain pointer and must outlive the call.
QCoro::Task<void> RoomInvite::inviteToRoom(QPointer<QWidget> context, Container* container,
                                           std::shared_ptr<ChatSession> session, RoomWithMembers room, Chooser choose) {
    if (!context || !session) co_return;
    const bool direct = room.room.type == QLatin1String("direct");
    PeoplePicker options;
    for (const UserRow& m : room.members) options.excludedIds.insert(m.id);
    if (direct) options.note = kDirectRoomNote;
    std::optional<std::vector<Person>> chosen;
    if (choose) chosen = co_await choose(context, options);
    else chosen = co_await showInviteDialog(context, *container, options);
    if (!chosen || chosen->empty() || !context) co_return;
    std::optional<QString> refused;
    try {
        // An existing group is extended in place: the server's answer is saved locally and the
        // user stays where they are.
        if (!direct) {
            std::vector<QString> ids;
            for (const Person& p : *chosen) ids.push_back(p.id);
            const RoomDetail detail = co_await session->chatApi->addMembers(room.room.id, std::move(ids));
            if (session->syncEngine) co_await session->syncEngine->saveRoomDetail(detail);
            co_return;
        }
        // In a direct room with A, choosing B and C gives the people A, B, C. The user's own id is
        // left out of both the ids and the default name.
        std::vector<Person> people;
        for (const UserRow& m : room.members)
            if (m.id != session->account.id) people.push_back(m);
        people.insert(people.end(), chosen->begin(), chosen->end());
        std::vector<QString> ids;
        for (const Person& p : people) ids.push_back(p.id);
        const QString name = defaultGroupName(people);
        const RoomDetail group = co_await RoomService(session).createGroupRoom(name, std::move(ids));
        if (context) openRoomPreferWindow(context, *container, group);
    } catch (const ApiError& e) {
        refused = e.message();
    }
    if (refused && context) showSnackMessage(context, *refused);
}

QCoro::Task<void> RoomViewState::leaveRoom(RoomWithMembers room, std::shared_ptr<ChatSession> session) {
    // The view may be gone after a wait, and this state with it, so the code below uses only this
    // local pointer and the parameters.
    QPointer<RoomView> view = view_;
    if (!viewShown(view) || !session) co_return;
    const bool confirmed = co_await confirmLeaveRoom(view, room.displayName(session->account.id));
    if (!confirmed || !viewShown(view)) co_return;
    std::optional<QString> refused;
    try {
        co_await RoomService(session).leaveRoom(room.room.id);
    } catch (const ApiError& e) {
        refused = e.message();
    }
    // The room has been left or the refusal is known, but without a shown view there is nowhere to
    // report or navigate.
    if (!viewShown(view)) co_return;
    if (refused) {
        showSnackMessage(view, *refused);
        co_return;
    }
    Router& router = routerOf(view);
    // Only the path is passed on, so a query in the current location does not reach the section
    // lookup.
    router.go(sectionRootLocation(QUrl(router.location()).path()));
}

QCoro::Task<void> RoomViewState::unpinNotice() {
    QPointer<RoomView> view = view_;
    // The session and the room id are copied before the first wait, so the steps after it do not
    // read members.
    const std::shared_ptr<ChatSession> current = viewShown(view) ? session : nullptr;
    if (!current) co_return;
    const QString id = roomId;
    std::optional<QString> refused;
    try {
        co_await current->chatApi->unpinMessage(id);
        // Runs only after the server has accepted; a refusal throws before it, and the local pin
        // stays.
        if (current->database) co_await RoomStore::clearPinnedMessage(*current->database, id);
    } catch (const ApiError& e) {
        refused = e.message();
    }
    if (refused && viewShown(view)) showSnackMessage(view, *refused);
}

}  // namespace kesto
