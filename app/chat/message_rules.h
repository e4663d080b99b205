#pragma once

// What a message row offers and how its bubble is dressed: the mention runs of a body, the
// delete and pin permissions, the quick tools, the bubble's border, the send-state texts and the
// place of the hover tool bar. Pure functions of their arguments, so the tile and the menus agree.

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "store/rows.h"
#include "ui/palette.h"

namespace kesto {

class Clock;
struct RoomWithMembers;

// One run of a body: plain text or a mention ("@" + a name).
struct MentionSpan {
    QString text;
    bool mention = false;
    bool operator==(const MentionSpan&) const = default;
};
// Longest name first, no word boundary; without names the whole text is one plain run.
std::vector<MentionSpan> mentionSpans(const QString& text, const QStringList& names);

// Mine, sent, not deleted, on the server, and at most 5 minutes old by the clock (a creation
// time in the future passes).
bool canDeleteMessage(const MessageRow& message, const QString& myId, const Clock& clock);
// Group rooms only: the owner of a room without a department, or a member titled "팀장" in a
// department room.
bool canManageRoomNotice(const RoomWithMembers& room, const QString& myId);
// The room is loaded and I am signed in (myId not empty), the message is on the server and
// is neither a system nor a notice line, and I may manage the room's notice.
bool canPinMessage(const MessageRow& message, const std::optional<RoomWithMembers>& room, const QString& myId);

// The hover tools a message offers; none when it offers none.
struct MessageTools {
    bool reply = false;
    bool copy = false;
    bool more = false;
    bool operator==(const MessageTools&) const = default;
};
std::optional<MessageTools> makeMessageTools(const MessageRow& message, bool canPin, bool canDelete);

// "오전 9:05" / "오후 3:41": local time, Korean locale.
QString formatMessageTime(const QDateTime& at);
// The accessible text of an unread count.
QString unreadCountLabel(std::int64_t count);

// The bubble's frame, first match wins: highlighted, failed, mentions me, own style, others.
struct BubbleBorder {
    enum class Role { none, highlight, error, accent, plain };
    Role role = Role::none;
    int width = 0;
    bool operator==(const BubbleBorder&) const = default;
};
BubbleBorder bubbleBorder(bool highlighted, bool failed, bool mentionsMe, bool ownStyle);
QColor bubbleBorderColor(BubbleBorder::Role role, const AppPalette& palette);

// Where the hover tool bar stands in a row `rowWidth` wide: `offset` from the right edge for my
// messages, from the left for others'; `around` is the bubble widened by the time column.
struct ToolsBarPlacement {
    bool fromRight = false;
    double offset = 0;
    double top = 0;
    bool operator==(const ToolsBarPlacement&) const = default;
};
ToolsBarPlacement toolsBarPlacement(bool mine, const QRectF& around, double bubbleTop, double rowWidth);

}  // namespace kesto
