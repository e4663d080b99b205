/*
 * Offers and runs the actions on one message, from a popup menu or a bottom sheet. Both ask the
 * same rules which actions apply, and both end in runMessageAction, which checks view and session
 * again before it acts. Deleting and pinning are coroutines that call the server first and update
 * local data only once it has agreed. View and message are held by value or by QPointer across
 * each wait, because the view may go while a dialog, a sheet or the server is awaited.
 */
#include "chat/message_actions.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "chat/chat_state.h"
#include "link/message_outbox.h"
#include "chat/message_rules.h"
#include "chat/room_view.h"
#include "core/api_error.h"
#include "core/api_facade.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/snack.h"
#include "ui/confirm_dialog.h"
#include "ui/anchored_popover.h"
#include "ui/bottom_sheet.h"
#include "link/chat_session.h"
#include "store/message_store.h"
#include "link/sync_engine.h"
#include "ui/paint_utils.h"
#include "ui/theme.h"

namespace kesto {

// A const at namespace scope is normally private to its file. The extern declaration in the header
// is what lets other files link to this one.
const QString kDeleteMessageQuestion =
    QStringLiteral("메시지를 삭제할까요? 상대방 화면에서도 \"삭제된 메시지입니다\"로 바뀝니다.");

namespace {

constexpr int kEntryHeight = 48;

// Two separate states: the QPointer is null once the view is deleted, and a view that still exists
// may not be mounted.
bool shown(const QPointer<RoomView>& view) { return view && view->mounted(); }

std::shared_ptr<ChatSession> sessionOf(const QPointer<RoomView>& view) {
    // Null means either that the view is not shown or that there is no session, so callers need
    // only one test. A caller that has waited for the user has to ask after the wait.
    return shown(view) ? view->container().read(chatSessionProvider) : nullptr;
}

// The rules of the view's room for the message.
std::vector<MessageAction> offeredIn(RoomView* view, const MessageRow& message) {
    const std::shared_ptr<ChatSession> session = view->container().read(chatSessionProvider);
    // Without a session the id is empty and the two rules still run, but their answers do not
    // matter: offeredMessageActions returns nothing when not signed in.
    const QString myId = session ? session->account.id : QString();
    const bool canPin = canPinMessage(message, view->state().room, myId);
    const bool canDelete = canDeleteMessage(message, myId, *view->container().read(clockProvider));
    return offeredMessageActions(message, bool(session), canPin, canDelete);
}

char32_t iconOf(MessageAction a) {
    switch (a) {
    case MessageAction::reply: return glyph::reply;
    case MessageAction::copy: return glyph::copy;
    case MessageAction::pin: return glyph::pin;
    case MessageAction::remove: return glyph::trash;
    }
    return glyph::ellipsis;
}

}  // namespace

QString messageActionValue(MessageAction action) {
    switch (action) {
    case MessageAction::reply: return QStringLiteral("reply");
    case MessageAction::copy: return QStringLiteral("copy");
    case MessageAction::pin: return QStringLiteral("pin");
    // The value is "delete" although the enumerator is remove. These strings also end up in object
    // names, so changing one changes how the entry is found.
    case MessageAction::remove: return QStringLiteral("delete");
    }
    return {};
}

QString messageActionLabel(MessageAction action) {
    switch (action) {
    case MessageAction::reply: return QStringLiteral("답장");
    case MessageAction::copy: return QStringLiteral("복사");
    case MessageAction::pin: return QStringLiteral("공지로 고정");
    case MessageAction::remove: return QStringLiteral("삭제");
    }
    return {};
}

std::optional<MessageAction> messageActionFromValue(const QString& value) {
    // Each action has to be in this list. One left out could still be shown in the sheet, but
    // choosing it would find no action and do nothing.
    for (MessageAction a : {MessageAction::reply, MessageAction::copy, MessageAction::pin, MessageAction::remove})
        if (messageActionValue(a) == value) return a;
    return std::nullopt;
}

std::vector<MessageAction> offeredMessageActions(const MessageRow& message, bool signedIn, bool canPin, bool canDelete) {
    std::vector<MessageAction> out;
    // These tests come before the single rules, so canPin or canDelete cannot bring back an entry
    // for a deleted or unsent message.
    if (!signedIn || message.deleted || message.status != QLatin1String("sent")) return out;
    if (message.id) out.push_back(MessageAction::reply);
    // A missing body and an empty one count the same. A sent message with a server id, no body and
    // only canDelete set offers reply and remove.
    if (!message.body.value_or(QString()).isEmpty()) out.push_back(MessageAction::copy);
    if (canPin) out.push_back(MessageAction::pin);
    if (canDelete) out.push_back(MessageAction::remove);
    return out;
}

void showMessageMenu(RoomView* view, const MessageRow& message, QPoint global) {
    if (!view) return;
    // The entries are worked out once, as the menu opens; a change in the message or the room does
    // not alter an open menu.
    const std::vector<MessageAction> entries = offeredIn(view, message);
    if (entries.empty()) return;
    auto* menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("message-menu"));
    // popup returns at once, so the menu cannot be deleted here; it deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setProperty("kestoMenuRowHeight", kEntryHeight);
    QPointer<RoomView> self = view;
    for (MessageAction a : entries) {
        QAction* item = menu->addAction(messageActionLabel(a));
        item->setObjectName(QStringLiteral("message-menu-") + messageActionValue(a));
        item->setData(messageActionValue(a));
        // The message is copied into the handler, since the reference passed in may be gone by the
        // time the entry is clicked.
        QObject::connect(item, &QAction::triggered, view, [self, a, message] {
            if (self) runMessageAction(self, a, message);
        });
    }
    menu->popup(global);
}

QCoro::Task<void> openMessageActionSheet(QPointer<RoomView> view, MessageRow message) {
    if (!shown(view)) co_return;
    const std::vector<MessageAction> entries = offeredIn(view, message);
    if (entries.empty()) co_return;
    BottomSheetOptions options;
    options.key = QStringLiteral("message-actions-sheet");
    options.barrierLabel = QStringLiteral("닫기");
    std::vector<SheetChoice> choices;
    // Each choice carries the action's value string, which the sheet returns and
    // messageActionFromValue turns back into the action.
    for (MessageAction a : entries)
        choices.push_back({QStringLiteral("message-action-") + messageActionValue(a), iconOf(a), messageActionLabel(a),
                           messageActionValue(a), a == MessageAction::remove});
    const std::optional<QString> chosen = co_await showSheetChoices(view, std::move(options), QStringLiteral("message-actions"),
                                                                    std::move(choices), kEntryHeight);
    // Closing the sheet without a choice gives no value. The view is tested again because it may
    // have gone while the sheet was open.
    if (!chosen || !shown(view)) co_return;
    if (const std::optional<MessageAction> a = messageActionFromValue(*chosen)) runMessageAction(view, *a, message);
}

void runMessageAction(RoomView* view, MessageAction action, const MessageRow& message) {
    // The session may have ended since the menu or sheet opened, so it is read again here.
    if (!view || !view->mounted() || !view->container().read(chatSessionProvider)) return;
    switch (action) {
    case MessageAction::reply: view->requestReply(message); return;
    case MessageAction::copy: QGuiApplication::clipboard()->setText(message.body.value_or(QString())); return;
    case MessageAction::pin:
        // The handler does not wait for the server. A refusal by the API is dealt with inside the
        // coroutine; other errors leave it.
        runDetached(pinAsRoomNotice(view, message), QStringLiteral("공지로 고정하지 못했습니다"));
        return;
    case MessageAction::remove:
        runDetached(confirmAndDeleteMessage(view, message), QStringLiteral("메시지를 삭제하지 못했습니다"));
        return;
    }
}

QCoro::Task<void> confirmAndDeleteMessage(QPointer<RoomView> view, MessageRow message) {
    if (!shown(view)) co_return;
    ConfirmOptions o;
    o.destructive = true;
    o.confirmKey = QStringLiteral("delete-message-confirm");
    o.cancelKey = QStringLiteral("delete-message-cancel");
    o.dialogKey = QStringLiteral("delete-message-dialog");
    const bool confirmed = co_await showConfirmDialog(view, QStringLiteral("삭제"), kDeleteMessageQuestion, o);
    // Read after the dialog, so signing out or leaving the room while it is open stops the
    // deletion.
    const std::shared_ptr<ChatSession> session = sessionOf(view);
    if (!confirmed || !session || !message.id) co_return;
    std::optional<QString> refused;
    try {
        // If the server refuses, the exception skips the next step and the cached row stays as it
        // was.
        co_await session->chatApi->deleteMessage(*message.id);
        std::vector<QString> ids{*message.id};
        // The coroutine's own pointer keeps the session alive, and the view is not asked here: the
        // cached row is marked even if the user has left the room meanwhile.
        if (session->database) co_await MessageStore::markDeleted(*session->database, std::move(ids));
    } catch (const ApiError& e) {
        refused = e.message();
    }
    if (refused && shown(view)) showSnackMessage(view, *refused);
}

QCoro::Task<void> pinAsRoomNotice(QPointer<RoomView> view, MessageRow message) {
    const std::shared_ptr<ChatSession> session = sessionOf(view);
    if (!session || !message.id) co_return;
    // The id is copied before the wait, after which the view may no longer exist.
    const QString roomId = view->state().roomId;
    std::optional<QString> refused;
    try {
        RoomDetail room = co_await session->chatApi->pinMessage(roomId, *message.id);
        if (session->syncEngine) co_await session->syncEngine->saveRoomDetail(std::move(room));
    } catch (const ApiError& e) {
        refused = e.message();
    }
    if (refused && shown(view)) showSnackMessage(view, *refused);
}

QCoro::Task<void> resendFailedMessage(QPointer<RoomView> view, QString clientId) {
    const std::shared_ptr<ChatSession> session = sessionOf(view);
    if (!session || !session->outbox) co_return;
    // ApiError is not caught here, nor in discardFailedMessage, so a failure reaches whoever
    // awaits the task.
    co_await session->outbox->resend(clientId);
}

QCoro::Task<void> discardFailedMessage(QPointer<RoomView> view, QString clientId) {
    const std::shared_ptr<ChatSession> session = sessionOf(view);
    if (!session || !session->database) co_return;
    co_await MessageStore::deleteFailed(*session->database, clientId);
}

}  // namespace kesto
