/*
 * Turns a room's cached rows into list entries, and single rows into the values their tiles show.
 * One pass over the rows drops notices without text, inserts day breaks and at most one read line,
 * and marks which messages open a sender's run; the pass can be taken up again when rows are
 * appended. Entries refer to rows by index, so the same rows must be at hand whenever an entry is
 * turned into a key or tile. The rest derives keys, labels, one-line previews and names from that
 * data.
 */
#include "chat/message_list_items.h"

#include <QLocale>
#include <QRegularExpression>

#include "core/json.h"

namespace kesto {

namespace {

bool isLineKind(const QString& kind) { return kind == QLatin1String("system") || kind == QLatin1String("notice"); }

}  // namespace

// Without a read position the line counts as already placed, which keeps add from dereferencing an
// empty readSeq_.
MessageItemsBuilder::MessageItemsBuilder(QString myId, std::optional<std::int64_t> readSeq, std::int64_t maxSeq)
    : myId_(std::move(myId)), readSeq_(readSeq), maxSeq_(maxSeq), readLinePlaced_(!readSeq) {}

QDate MessageItemsBuilder::localDate(const QDateTime& at) {
    // The zone's offset is looked up once per hour of UTC time: zones change it on whole hours,
    // and a lookup costs a system call.
    const qint64 secs = at.toSecsSinceEpoch();
    // Division truncates toward zero, so times before 1970 are shifted to round down: -1 s gives
    // hour -1, where plain division would give 0 and share an hour with the times after it.
    const qint64 hour = secs >= 0 ? secs / 3600 : (secs - 3599) / 3600;
    if (hour != hour_) {
        hour_ = hour;
        offset_ = QDateTime::fromSecsSinceEpoch(hour * 3600, Qt::UTC).toLocalTime().offsetFromUtc();
    }
    // Adding the offset and reading the sum as UTC yields the local calendar date without another
    // zone lookup.
    return QDateTime::fromSecsSinceEpoch(secs + offset_, Qt::UTC).date();
}

// Rebuilds from the items alone what add would have left behind, so a following add joins on
// without a seam. The cached hour and offset stay valid, as they depend only on time.
void MessageItemsBuilder::resume(const MessageListItems& items, const MessageRows& rows) {
    readLinePlaced_ = !readSeq_ || readLineIndex(items) >= 0;
    lastDay_.reset();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->kind == MessageListItem::Kind::day) {
            lastDay_ = it->day.date();
            break;
        }
    // Only a message at the very end can be continued; a day, read line or notice there has
    // already broken the run.
    previous_ = !items.empty() && items.back().kind == MessageListItem::Kind::message ? items.back().row : -1;
    (void)rows;
}

// `rows` is the whole list, not just the new part, because the entries and previous_ hold indexes
// into it.
void MessageItemsBuilder::add(const MessageRows& rows, int from, MessageListItems& items) {
    for (int i = from; i < int(rows.size()); ++i) {
        const MessageRow& row = rows[size_t(i)];
        const bool line = isLineKind(row.kind);
        // Skipped before the day check, so an empty notice never leaves a day break with nothing
        // under it.
        if (line && (!row.body || row.body->isEmpty())) continue;
        const QDate day = localDate(row.createdAt);
        // Notices, my own messages and rows without a seq never place the line. With readSeq 10
        // and maxSeq 15, my row 11 passes by and another user's row 12 gets the line above it; a
        // row 16 would not. When the same row also opens a new day, the read line comes above the
        // day break.
        if (!readLinePlaced_ && !line && row.seq && *readSeq_ < *row.seq && *row.seq <= maxSeq_ && row.senderId != myId_) {
            items.push_back({MessageListItem::Kind::readLine, {}, -1, false});
            readLinePlaced_ = true;
            previous_ = -1;
        }
        if (!lastDay_ || *lastDay_ != day) {
            items.push_back({MessageListItem::Kind::day, QDateTime(day, QTime(0, 0), Qt::LocalTime), -1, false});
            lastDay_ = day;
            previous_ = -1;
        }
        if (line) {
            items.push_back({MessageListItem::Kind::notice, {}, i, false});
            previous_ = -1;
            continue;
        }
        const MessageRow* previous = previous_ >= 0 ? &rows[size_t(previous_)] : nullptr;
        // The gap is measured from the previous message, not from the run's first: messages at 0,
        // 50 and 100 s form one run, while a gap of exactly 60,000 ms starts a new one.
        const bool joined = previous && previous->senderId == row.senderId &&
                            std::abs(previous->createdAt.msecsTo(row.createdAt)) < 60000;
        items.push_back({MessageListItem::Kind::message, {}, i, !joined});
        previous_ = i;
    }
}

// For the body only having text or not counts, since that decides whether a notice is dropped; an
// edited text leaves the items as they are.
bool sameItemFields(const MessageRow& a, const MessageRow& b) {
    return a.clientId == b.clientId && a.seq == b.seq && a.senderId == b.senderId && a.kind == b.kind &&
           a.createdAt == b.createdAt && (a.body && !a.body->isEmpty()) == (b.body && !b.body->isEmpty());
}

MessageListItems buildMessageItems(const MessageRows& rows, const QString& myId,
                                   std::optional<std::int64_t> readSeq, std::int64_t maxSeq) {
    MessageListItems items;
    items.reserve(rows.size() + rows.size() / 16 + 2);
    MessageItemsBuilder builder(myId, readSeq, maxSeq);
    builder.add(rows, 0, items);
    return items;
}

QString dayItemKey(const QDateTime& localMidnight) {
    return QStringLiteral("day-") + localMidnight.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString messageItemKey(const QString& clientId) { return QStringLiteral("msg-") + clientId; }
QString noticeItemKey(const QString& clientId) { return QStringLiteral("notice-") + clientId; }

// `rows` must be the rows the item was built from, or the index names another message.
QString messageListItemKey(const MessageListItem& item, const MessageRows& rows) {
    switch (item.kind) {
    case MessageListItem::Kind::day: return dayItemKey(item.day);
    case MessageListItem::Kind::readLine: return kReadLineKey;
    case MessageListItem::Kind::notice: return noticeItemKey(rows[size_t(item.row)].clientId);
    case MessageListItem::Kind::message: return messageItemKey(rows[size_t(item.row)].clientId);
    }
    return {};
}

int readLineIndex(const MessageListItems& items) {
    for (int i = 0; i < int(items.size()); ++i)
        if (items[size_t(i)].kind == MessageListItem::Kind::readLine) return i;
    return -1;
}

QString dayLabel(const QDateTime& day, const QDateTime& now) {
    const QDate d = day.date();
    const QDate today = now.date();
    if (d == today) return QStringLiteral("오늘");
    if (d == today.addDays(-1)) return QStringLiteral("어제");
    return QLocale(QLocale::Korean, QLocale::SouthKorea).toString(d, QStringLiteral("yyyy년 M월 d일 dddd"));
}

QString pinnedPreviewText(const PinnedMessage& pinned) {
    // A run of white space holding a line break becomes one space.
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]\\s*"));
    QString text = pinned.body.value_or(QString());
    text.replace(breaks, QStringLiteral(" "));
    text = text.trimmed();
    if (!text.isEmpty()) return text;
    if (pinned.fileName && !pinned.fileName->isEmpty()) return *pinned.fileName;
    return pinned.kind == QLatin1String("image") ? QStringLiteral("사진") : QStringLiteral("파일");
}

QString replyPreviewText(const MessageRow& row) {
    if (row.kind == QLatin1String("image")) return QStringLiteral("사진");
    if (row.kind == QLatin1String("file")) return QStringLiteral("파일");
    QString body = row.body.value_or(QString());
    // Replaced before the single characters, so a Windows line break becomes one space rather than
    // two.
    body.replace(QLatin1String("\r\n"), QLatin1String(" "));
    body.replace(QLatin1Char('\n'), QLatin1Char(' '));
    body.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return body;
}

NamesMap roomNamesMap(const std::vector<UserRow>& members, const std::map<QString, UserRow>& usersById) {
    NamesMap names;
    for (const UserRow& m : members) names.insert(m.id, m.name);
    // Runs second because insert replaces an existing entry, which lets the cached name win.
    for (const auto& [id, user] : usersById) names.insert(id, user.name);
    return names;
}

namespace {

// Empty text, invalid JSON or a value other than an array gives no ids; entries that are not
// strings are skipped.
QStringList mentionIds(const QString& text) {
    QStringList ids;
    if (text.isEmpty()) return ids;
    try {
        const Json j = json::parse(text.toUtf8());
        if (!j.is_array()) return ids;
        for (const Json& v : j)
            if (v.is_string()) ids << QString::fromStdString(v.get<std::string>());
    } catch (...) {
        // A stored list that cannot be read names nobody.
    }
    return ids;
}

}  // namespace

// Every pointer and the row lookup in the context may be absent; the tile then lacks the names,
// sender or reply target they would supply.
MessageTileData makeMessageTile(const MessageRow& row, bool startsGroup, const MessageTileContext& c) {
    MessageTileData t;
    t.clientId = row.clientId;
    t.id = row.id;
    t.senderId = row.senderId;
    t.kind = row.kind;
    t.body = row.body.value_or(QString());
    t.deleted = row.deleted;
    t.status = row.status;
    t.createdAt = row.createdAt;
    t.unreadCount = row.unreadCount;
    if (row.kind == QLatin1String("image") || row.kind == QLatin1String("file")) t.file = row.fileOrNull();
    t.startsGroup = startsGroup;
    t.mine = row.senderId == c.myId;
    if (c.names) t.senderName = c.names->value(row.senderId);
    if (c.usersById) {
        const auto it = c.usersById->find(row.senderId);
        if (it != c.usersById->end()) t.sender = it->second;
    }
    const QStringList mentions = mentionIds(row.mentionsJson);
    for (const QString& id : mentions) {
        const QString name = c.names ? c.names->value(id) : QString();
        if (!name.isEmpty()) t.mentionNames << name;
    }
    // Checked against the ids, not mentionNames, which leaves out people whose name is unknown.
    t.mentionsMe = !t.mine && mentions.contains(c.myId);
    // An unset optional equals no id, so nothing is highlighted, and likewise nothing arrives, by
    // default.
    t.highlighted = c.highlightedClientId == row.clientId;
    t.arriving = c.arrivingClientId == row.clientId;
    t.phoneWidth = c.phoneWidth;
    t.replyToId = row.replyToId;
    if (row.replyToId) {
        const MessageRow* target = c.rowById ? c.rowById(*row.replyToId) : nullptr;
        ReplyPreview p;
        // `found` stays false and the name empty here, which tells this case from a target that is
        // loaded but deleted.
        if (!target) {
            p.text = QStringLiteral("원본 메시지를 불러올 수 없습니다");
        } else {
            p.found = true;
            const QString name = c.names ? c.names->value(target->senderId) : QString();
            p.name = name.isEmpty() ? QStringLiteral("알 수 없음") : name;
            p.text = target->deleted ? QStringLiteral("삭제된 메시지입니다") : replyPreviewText(*target);
        }
        t.reply = p;
    }
    return t;
}

}  // namespace kesto
