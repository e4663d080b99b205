#pragma once

// What a user can do with one message of the room view: the popup menu (desktop), the bottom
// action sheet (phone widths, press and hold), and the actions behind both, plus the failed
// row's resend and discard. Each acts only while signed in and while the view is still shown.

#include <QCoroTask>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

#include "store/rows.h"

class QWidget;

namespace kesto {

class RoomView;

enum class MessageAction { reply, copy, pin, remove };
// The menu entry's value ("reply", "copy", "pin", "delete") and its label.
QString messageActionValue(MessageAction action);
QString messageActionLabel(MessageAction action);
std::optional<MessageAction> messageActionFromValue(const QString& value);

// What a message offers, in the menu's order: none unless signed in and the message is sent and
// not deleted; reply with a server id, copy with a body, pin and delete by their rules.
std::vector<MessageAction> offeredMessageActions(const MessageRow& message, bool signedIn, bool canPin, bool canDelete);

// The message's entries as a popup menu ("message-menu", rows 48 high) at the screen point.
void showMessageMenu(RoomView* view, const MessageRow& message, QPoint global);
// The same entries as a bottom sheet ("message-actions-sheet"), each row with an icon.
QCoro::Task<void> openMessageActionSheet(QPointer<RoomView> view, MessageRow message);
// Runs a chosen entry (a no-op once the view is gone).
void runMessageAction(RoomView* view, MessageAction action, const MessageRow& message);

// Asks first; then the server deletes it and the cached row becomes a deleted one.
QCoro::Task<void> confirmAndDeleteMessage(QPointer<RoomView> view, MessageRow message);
// The server pins it as the room's notice; the room it returns is stored.
QCoro::Task<void> pinAsRoomNotice(QPointer<RoomView> view, MessageRow message);
// The outbox sends the row again from its first attempt.
QCoro::Task<void> resendFailedMessage(QPointer<RoomView> view, QString clientId);
// The cached row goes, only while it is still failed.
QCoro::Task<void> discardFailedMessage(QPointer<RoomView> view, QString clientId);

// The delete confirmation's text.
extern const QString kDeleteMessageQuestion;

}  // namespace kesto
