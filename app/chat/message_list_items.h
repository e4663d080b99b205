#pragma once

// The entries of a room's message list: day breaks, the read line, notice lines and messages in
// runs by one sender, built from the room's cached rows, and what a message tile derives from
// its row and the room view's state.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "core/chat_records.h"
#include "store/message_rows.h"
#include "store/rows.h"

namespace kesto {

// One entry of the list. Notice and message entries name their row by its index in the rows
// the list was built from, so the items hold no copy of the rows.
struct MessageListItem {
    enum class Kind { day, readLine, notice, message };
    Kind kind = Kind::message;
    QDateTime day;   // a day entry: the local day at 00:00
    int row = -1;    // a notice or message entry: index into the rows
    bool startsGroup = false;
    bool operator==(const MessageListItem&) const = default;
};
using MessageListItems = std::vector<MessageListItem>;

// Rows of one room oldest first; readSeq none means no read line. Runs break at 60 s.
MessageListItems buildMessageItems(const MessageRows& rows, const QString& myId,
                                   std::optional<std::int64_t> readSeq, std::int64_t maxSeq);

// The same pass in steps: rows appended to a room continue the items built for the rows before
// them (with the same arguments), which the new rows never change.
class MessageItemsBuilder {
public:
    MessageItemsBuilder(QString myId, std::optional<std::int64_t> readSeq, std::int64_t maxSeq);
    // Takes up the state at the end of `items`, built from the rows before `rows[from]`.
    void resume(const MessageListItems& items, const MessageRows& rows);
    void add(const MessageRows& rows, int from, MessageListItems& out);

private:
    QDate localDate(const QDateTime& at);
    QString myId_;
    std::optional<std::int64_t> readSeq_;
    std::int64_t maxSeq_;
    bool readLinePlaced_;
    std::optional<QDate> lastDay_;
    int previous_ = -1;  // row index of the previous message in the run
    qint64 hour_ = std::numeric_limits<qint64>::min();
    int offset_ = 0;
};
// The fields the items are made of are the same (other fields may differ).
bool sameItemFields(const MessageRow& a, const MessageRow& b);

// The keys other code finds the entries by.
inline const QString kReadLineKey = QStringLiteral("read-line");
inline const QString kChatTopKey = QStringLiteral("chat-top");
QString dayItemKey(const QDateTime& localMidnight);
QString messageItemKey(const QString& clientId);
QString noticeItemKey(const QString& clientId);
QString messageListItemKey(const MessageListItem& item, const MessageRows& rows);
// The position of the read line among the items; -1 without one.
int readLineIndex(const MessageListItems& items);

// "오늘", "어제", else the day as "2024년 3월 5일 화요일".
QString dayLabel(const QDateTime& day, const QDateTime& now);
// The pinned body on one line; without text the file name, else "사진" or "파일".
QString pinnedPreviewText(const PinnedMessage& pinned);
// A message's one-line preview for a reply: "사진", "파일", else the body on one line.
QString replyPreviewText(const MessageRow& row);

// Member names by id, overridden by the cached users' names.
using NamesMap = QHash<QString, QString>;
NamesMap roomNamesMap(const std::vector<UserRow>& members, const std::map<QString, UserRow>& usersById);

struct ReplyPreview {
    QString name;
    QString text;
    bool found = false;
    bool operator==(const ReplyPreview&) const = default;
};

// What a message tile shows, derived from its entry and the room view's state.
struct MessageTileData {
    QString clientId;
    std::optional<QString> id;
    QString senderId;
    QString senderName;  // from the names map; empty when unknown
    std::optional<UserRow> sender;
    QString kind;
    QString body;
    bool deleted = false;
    QString status;
    QDateTime createdAt;
    std::int64_t unreadCount = 0;
    std::optional<ChatFile> file;  // image and file messages whose file can be read
    bool startsGroup = false;
    bool mine = false;
    QStringList mentionNames;
    bool mentionsMe = false;
    bool highlighted = false;
    bool arriving = false;
    bool phoneWidth = false;
    std::optional<QString> replyToId;
    std::optional<ReplyPreview> reply;
};

struct MessageTileContext {
    const NamesMap* names = nullptr;
    const std::map<QString, UserRow>* usersById = nullptr;
    // A loaded row by server id; none when not loaded.
    std::function<const MessageRow*(const QString& id)> rowById;
    QString myId;
    std::optional<QString> highlightedClientId;
    std::optional<QString> arrivingClientId;
    bool phoneWidth = false;
};

MessageTileData makeMessageTile(const MessageRow& row, bool startsGroup, const MessageTileContext& context);

}  // namespace kesto
