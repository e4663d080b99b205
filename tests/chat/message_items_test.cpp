/*
 * Feeds hand-built message rows to the functions that shape a room's message list and compares the
 * results with written-out expectations, with no server and no widgets. The table test builds
 * items from rows, my id, a read position and an upper bound, then reduces them to short strings,
 * so one table entry states a whole list. Items point back into the row vector by index, so the
 * same vector has to serve for building and for shortening or keying. The other tests cover day
 * labels, the pinned notice's preview and the tile of a single message.
 */
#include <gtest/gtest.h>

#include "chat/message_list_items.h"
#include "support/qt_printers.h"

using namespace kesto;

namespace {

const QString kMe = QStringLiteral("me");

// Reads the numbers as wall time in the process's local zone and hands the moment over in UTC, the
// way rows carry it here. That lets a case put rows on either side of local midnight, such as
// 23:59:50 and 00:00:05.
QDateTime seoul(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toUTC();
}

// The defaults give a text row with a body, because system and notice rows without one are dropped
// from the list. Pass std::nullopt as seq for a pending row.
MessageRow row(const QString& clientId, const QString& sender, std::optional<std::int64_t> seq, const QDateTime& at,
               const QString& kind = QStringLiteral("text"), std::optional<QString> body = QStringLiteral("본문")) {
    MessageRow r;
    r.clientId = clientId;
    // The id follows seq: clientId "d" with a seq gives "md", and without a seq there is no id at
    // all. The reply lookup further down relies on this form.
    r.id = seq ? std::optional<QString>(QStringLiteral("m") + clientId) : std::nullopt;
    r.senderId = sender;
    r.seq = seq;
    r.kind = kind;
    r.body = std::move(body);
    r.createdAt = at;
    r.status = QStringLiteral("sent");
    return r;
}

// The items in short: "day:2024-03-05", "read", "notice:c", "msg:c+" (opens a run) or "msg:c".
QStringList shorten(const MessageListItems& items, const std::vector<MessageRow>& rows) {
    QStringList out;
    for (const MessageListItem& i : items) {
        switch (i.kind) {
        case MessageListItem::Kind::day: out << QStringLiteral("day:") + i.day.toString(QStringLiteral("yyyy-MM-dd")); break;
        case MessageListItem::Kind::readLine: out << QStringLiteral("read"); break;
        // i.row is an index into rows, so the items must have been built from this very vector.
        case MessageListItem::Kind::notice: out << QStringLiteral("notice:") + rows[size_t(i.row)].clientId; break;
        case MessageListItem::Kind::message:
            out << QStringLiteral("msg:") + rows[size_t(i.row)].clientId + (i.startsGroup ? QStringLiteral("+") : QString());
            break;
        }
    }
    return out;
}

}  // namespace

TEST(MessageItemsTest, BuildsTheListAsATable) {
    const QDateTime t = seoul(2024, 3, 5, 10, 0);
    const struct {
        const char* what;
        std::vector<MessageRow> rows;
        std::optional<std::int64_t> readSeq;
        // Upper bound for the row that may carry the read line, itself included: with readSeq 10
        // and maxSeq 12 a row of seq 11 or 12 qualifies and one of 13 does not.
        std::int64_t maxSeq;
        // A "+" marks the start of a run. Day breaks, notices and the read line each end the run
        // before them, so the next message gets a "+" even when it comes one second later from the
        // same sender.
        QStringList want;
    } cases[] = {
        {"empty system and notice rows are skipped entirely",
         {row("s1", "u2", 1, t, "system", std::nullopt), row("s2", "u2", 2, t, "system", QString()),
          row("n1", "u2", 3, t, "notice", QString())},
         std::nullopt, 0, {}},
        {"59 s apart: one run",
         {row("a", "u2", 1, t), row("b", "u2", 2, t.addSecs(59))}, std::nullopt, 0,
         {"day:2024-03-05", "msg:a+", "msg:b"}},
        {"60 s apart: two runs",
         {row("a", "u2", 1, t), row("b", "u2", 2, t.addSecs(60))}, std::nullopt, 0,
         {"day:2024-03-05", "msg:a+", "msg:b+"}},
        {"another sender opens a run",
         {row("a", "u2", 1, t), row("b", "u3", 2, t.addSecs(1))}, std::nullopt, 0,
         {"day:2024-03-05", "msg:a+", "msg:b+"}},
        {"a local day break starts a run seconds later",
         {row("a", "u2", 1, seoul(2024, 3, 5, 23, 59, 50)), row("b", "u2", 2, seoul(2024, 3, 6, 0, 0, 5))}, std::nullopt, 0,
         {"day:2024-03-05", "msg:a+", "day:2024-03-06", "msg:b+"}},
        {"a notice line breaks the run",
         {row("a", "u2", 1, t), row("n", "u2", 2, t.addSecs(1), "notice", QStringLiteral("김 님이 들어왔습니다")),
          row("b", "u2", 3, t.addSecs(2))},
         std::nullopt, 0, {"day:2024-03-05", "msg:a+", "notice:n", "msg:b+"}},
        {"read line before the first other's row above readSeq, after own rows",
         {row("a", "u2", 10, t), row("b", kMe, 11, t.addSecs(1)), row("c", "u2", 12, t.addSecs(2))}, 10, 12,
         {"day:2024-03-05", "msg:a+", "msg:b+", "read", "msg:c+"}},
        {"read line before a row of seq 11 within maxSeq 12",
         {row("a", "u2", 10, t), row("b", "u2", 11, t.addSecs(1)), row("c", "u2", 12, t.addSecs(2))}, 10, 12,
         {"day:2024-03-05", "msg:a+", "read", "msg:b+", "msg:c"}},
        {"no read line without readSeq",
         {row("a", "u2", 10, t), row("b", "u2", 11, t.addSecs(1))}, std::nullopt, 12,
         {"day:2024-03-05", "msg:a+", "msg:b"}},
        {"no read line above maxSeq",
         {row("a", "u2", 10, t), row("b", "u2", 13, t.addSecs(1))}, 10, 12, {"day:2024-03-05", "msg:a+", "msg:b"}},
        {"never before a notice row",
         {row("a", "u2", 10, t), row("n", "u2", 11, t.addSecs(1), "notice", QStringLiteral("공지")), row("c", "u2", 12, t.addSecs(2))},
         10, 12, {"day:2024-03-05", "msg:a+", "notice:n", "read", "msg:c+"}},
        {"a pending row has no seq and no read line",
         {row("a", "u2", 10, t), row("p", "u2", std::nullopt, t.addSecs(1))}, 10, 12, {"day:2024-03-05", "msg:a+", "msg:p"}},
        {"the read line comes before the day break of its row",
         {row("a", "u2", 10, seoul(2024, 3, 5, 22, 0)), row("b", "u2", 11, seoul(2024, 3, 6, 9, 0))}, 10, 11,
         {"day:2024-03-05", "msg:a+", "read", "day:2024-03-06", "msg:b+"}},
        {"at most one read line",
         {row("a", "u2", 11, t), row("b", "u3", 12, t.addSecs(1))}, 10, 12, {"read", "day:2024-03-05", "msg:a+", "msg:b+"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shorten(buildMessageItems(c.rows, kMe, c.readSeq, c.maxSeq), c.rows), c.want) << c.what;
    }
}

// Keys come from what an entry stands for, not from its position. With readSeq 0 the row of seq 1
// is already unread, so the read line lands at index 0, ahead of the day entry, and two rows give
// four keys.
TEST(MessageItemsTest, KeysNameTheEntries) {
    const std::vector<MessageRow> rows{row("c1", "u2", 1, seoul(2024, 3, 5, 10, 0)),
                                       row("n1", "u2", 2, seoul(2024, 3, 5, 10, 1), "notice", QStringLiteral("공지"))};
    const MessageListItems items = buildMessageItems(rows, kMe, 0, 2);
    QStringList keys;
    for (const MessageListItem& i : items) keys << messageListItemKey(i, rows);
    EXPECT_EQ(keys, (QStringList{"read-line", "day-2024-03-05 00:00:00.000", "msg-c1", "notice-n1"}));
    EXPECT_EQ(readLineIndex(items), 0);
    // An empty list has no read line either, and the answer is -1 rather than a valid index.
    EXPECT_EQ(readLineIndex({}), -1);
}

TEST(MessageItemsTest, DayLabels) {
    // 2024 is a leap year, so the day before 1 March is 29 February, and 28 February is already
    // two days back and gets the full date with its weekday.
    const QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::LocalTime);
    const struct {
        QDate day;
        const char* want;
    } cases[] = {
        {QDate(2024, 3, 1), "오늘"},
        {QDate(2024, 2, 29), "어제"},  // the 1st of a month: the last day of the previous one
        {QDate(2024, 2, 28), "2024년 2월 28일 수요일"},
        {QDate(2023, 12, 31), "2023년 12월 31일 일요일"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dayLabel(QDateTime(c.day, QTime(0, 0), Qt::LocalTime), now), QString::fromUtf8(c.want)) << c.want;
    // Yesterday is counted in calendar days across the year's end as well: at 00:05 on 1 January,
    // 31 December is yesterday although the new day is five minutes old.
    EXPECT_EQ(dayLabel(QDateTime(QDate(2023, 12, 31), QTime(0, 0), Qt::LocalTime),
                       QDateTime(QDate(2024, 1, 1), QTime(0, 5), Qt::LocalTime)),
              QStringLiteral("어제"));
}

// A line break and the blanks around it shrink to one space, and the ends are trimmed. If nothing
// remains, the file name stands in, and without one a word for the kind: the image body " \n "
// trims to nothing and shows as a picture.
TEST(MessageItemsTest, PinnedPreviewText) {
    const struct {
        const char* kind;
        std::optional<QString> body;
        std::optional<QString> fileName;
        const char* want;
    } cases[] = {
        {"text", QStringLiteral("첫 줄\n   둘째 줄"), std::nullopt, "첫 줄 둘째 줄"},
        {"text", QStringLiteral("  가   나  "), std::nullopt, "가   나"},  // spaces without a break stay
        {"text", QStringLiteral("a \r\n\t b"), std::nullopt, "a b"},
        {"file", QString(), std::nullopt, "파일"},
        {"file", std::nullopt, QStringLiteral("보고서.pdf"), "보고서.pdf"},
        {"image", QStringLiteral(" \n "), std::nullopt, "사진"},
        {"image", std::nullopt, QStringLiteral("a.png"), "a.png"},
    };
    for (const auto& c : cases) {
        PinnedMessage p;
        p.kind = QString::fromLatin1(c.kind);
        p.body = c.body;
        p.fileName = c.fileName;
        EXPECT_EQ(pinnedPreviewText(p), QString::fromUtf8(c.want)) << c.want;
    }
}

TEST(MessageItemsTest, TileDerivesNamesMentionsAndTheReplyPreview) {
    std::vector<UserRow> members(2);
    members[0].id = QStringLiteral("u2");
    members[0].name = QStringLiteral("멤버이름");
    members[1].id = kMe;
    members[1].name = QStringLiteral("나");
    std::map<QString, UserRow> users;
    // The same id as in members but with another name, so the check below shows which source wins.
    // My own id is missing here, and its name can come only from the member list.
    users[QStringLiteral("u2")].id = QStringLiteral("u2");
    users[QStringLiteral("u2")].name = QStringLiteral("이서연");
    const NamesMap names = roomNamesMap(members, users);
    EXPECT_EQ(names.value(QStringLiteral("u2")), QStringLiteral("이서연"));  // a cached user wins

    // Keeps its default body, so the deleted text in the reply preview has to come from the flag
    // and not from an empty body.
    MessageRow deleted = row("d", "u2", 1, seoul(2024, 3, 5, 9, 0));
    deleted.deleted = true;
    // Also has the default body, yet its preview is the picture word. Its sender is in neither
    // name source, which gives the unknown-sender name.
    MessageRow image = row("i", "u9", 2, seoul(2024, 3, 5, 9, 1), "image");
    MessageRow multi = row("t", "u2", 3, seoul(2024, 3, 5, 9, 2), "text", QStringLiteral("한 줄\n두 줄"));
    const std::map<QString, const MessageRow*> byId{{"md", &deleted}, {"mi", &image}, {"mt", &multi}};
    MessageTileContext c;
    // The context holds pointers to names and users, and the lookup refers to byId, so all of
    // these locals have to outlive c.
    c.names = &names;
    c.usersById = &users;
    c.rowById = [&](const QString& id) -> const MessageRow* {
        const auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    };
    c.myId = kMe;
    c.highlightedClientId = QStringLiteral("x");

    MessageRow m = row("x", "u2", 4, seoul(2024, 3, 5, 9, 3));
    // One id known from the members, one known nowhere and one from the cached users; the names
    // come out in this order with the unknown one dropped.
    m.mentionsJson = QStringLiteral("[\"me\",\"nobody\",\"u2\"]");
    MessageTileData t = makeMessageTile(m, true, c);
    EXPECT_FALSE(t.mine);
    EXPECT_TRUE(t.mentionsMe);
    EXPECT_TRUE(t.highlighted);
    EXPECT_EQ(t.senderName, QStringLiteral("이서연"));
    ASSERT_TRUE(t.sender);
    EXPECT_EQ(t.mentionNames, (QStringList{"나", "이서연"}));  // ids without a name are left out
    EXPECT_FALSE(t.reply);

    MessageRow mine = m;
    mine.senderId = kMe;
    EXPECT_FALSE(makeMessageTile(mine, false, c).mentionsMe);  // never for my own message
    EXPECT_TRUE(makeMessageTile(mine, false, c).mine);

    const struct {
        const char* target;
        ReplyPreview want;
    } replies[] = {
        {"missing", {QString(), QStringLiteral("원본 메시지를 불러올 수 없습니다"), false}},
        {"md", {QStringLiteral("이서연"), QStringLiteral("삭제된 메시지입니다"), true}},
        {"mi", {QStringLiteral("알 수 없음"), QStringLiteral("사진"), true}},
        {"mt", {QStringLiteral("이서연"), QStringLiteral("한 줄 두 줄"), true}},
    };
    for (const auto& r : replies) {
        m.replyToId = QString::fromLatin1(r.target);
        const MessageTileData d = makeMessageTile(m, false, c);
        ASSERT_TRUE(d.reply) << r.target;
        EXPECT_EQ(*d.reply, r.want) << r.target;
    }
    // Unreadable mention data gives an empty name list instead of failing the whole tile.
    m.mentionsJson = QStringLiteral("not json");
    EXPECT_TRUE(makeMessageTile(m, false, c).mentionNames.isEmpty());
}
