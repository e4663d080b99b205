/*
 * Checks the chat message rules as plain functions first, then the tile widget that draws one
 * message. The rule tests run tables of inputs against expected values. The widget tests fill a
 * MessageTileData, build a real MessageTile from it, give it a size and look up its parts by
 * object names that end in the client id. User actions go through callbacks that write to a string
 * list, so a test can compare what was called and in which order. Sizes, colours and Korean texts
 * are asserted exactly in many places, so a change to the design shows up here.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include "chat/composer.h"
#include "chat/message_bubble.h"
#include "chat/message_list_controls.h"
#include "chat/message_rules.h"
#include "core/state_container.h"
#include "files/file_card.h"
#include "link/file_service.h"
#include "store/chat_database.h"
#include "support/manual_clock.h"
#include "support/qt_printers.h"
#include "ui/buttons.h"
#include "ui/palette.h"

using namespace kesto;

namespace {

const QString kMe = QStringLiteral("me");

// The baseline has an id, a body, the status "sent" and no deletion, so a test can spoil one field
// of a copy and know that this field caused the refusal. The creation time is fixed, so tests
// about age must replace it.
MessageRow sentRow(const QString& sender = kMe) {
    MessageRow r;
    r.clientId = QStringLiteral("c1");
    r.id = QStringLiteral("m1");
    r.seq = 1;
    r.senderId = sender;
    r.kind = QStringLiteral("text");
    r.body = QStringLiteral("본문");
    r.status = QStringLiteral("sent");
    r.createdAt = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);
    return r;
}

// Flattens spans to one string so that a table can state them: mentions get brackets and a bar
// separates spans. For example "hi @abcdex" with the name "abc" becomes "hi |[@abc]|dex".
QString spansText(const std::vector<MentionSpan>& spans) {
    QStringList out;
    for (const MentionSpan& s : spans) out << (s.mention ? QStringLiteral("[") + s.text + QStringLiteral("]") : s.text);
    return out.join(QLatin1Char('|'));
}

}  // namespace

TEST(MentionSpans, LongestNameFirstAndNoWordBoundary) {
    // With "abc" and "abcdefg" known, "@abcdex" fails the longer name at its sixth letter and
    // falls back to "abc", leaving "dex" as plain text. An empty name must match nothing, a name
    // listed twice must not give two spans, and of two "@" signs only the one directly before a
    // name belongs to the mention.
    struct Case {
        QString text;
        QStringList names;
        QString spans;
    } cases[] = {
        {QStringLiteral("안녕 @김민"), {}, QStringLiteral("안녕 @김민")},
        {QStringLiteral("@김민 안녕"), {QString()}, QStringLiteral("@김민 안녕")},
        // Three and seven letters, the longer one beginning with the shorter.
        {QStringLiteral("hi @abcdefg!"), {QStringLiteral("abc"), QStringLiteral("abcdefg")}, QStringLiteral("hi |[@abcdefg]|!")},
        {QStringLiteral("hi @abcdex"), {QStringLiteral("abc"), QStringLiteral("abcdefg")}, QStringLiteral("hi |[@abc]|dex")},
        {QStringLiteral("mail@김민준님"), {QStringLiteral("김민준")}, QStringLiteral("mail|[@김민준]|님")},
        {QStringLiteral("@김민준@이서연"), {QStringLiteral("이서연"), QStringLiteral("김민준"), QStringLiteral("김민준")},
         QStringLiteral("[@김민준]|[@이서연]")},
        {QStringLiteral("@@김민준"), {QStringLiteral("김민준")}, QStringLiteral("@|[@김민준]")},
        {QString(), {QStringLiteral("김민준")}, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(spansText(mentionSpans(c.text, c.names)), c.spans) << c.text.toStdString();
}

TEST(BubbleBorderRule, FirstMatchWins) {
    using R = BubbleBorder::Role;
    // Each row switches off the flag that decided the row before it, which pins the order:
    // highlight, error, mention, own, plain. The third row has own set as well, so a mention
    // outranks the borderless look of the user's own bubble.
    struct Case {
        bool highlighted, failed, mentionsMe, own;
        BubbleBorder border;
    } cases[] = {
        {true, true, true, false, {R::highlight, 2}},
        {false, true, true, false, {R::error, 1}},
        {false, false, true, true, {R::accent, 2}},
        {false, false, false, true, {R::none, 0}},
        {false, false, false, false, {R::plain, 1}},
    };
    for (const Case& c : cases) {
        // All four arguments are bools, so swapping two still compiles; the table is what catches
        // it.
        const BubbleBorder b = bubbleBorder(c.highlighted, c.failed, c.mentionsMe, c.own);
        EXPECT_EQ(b, c.border) << c.highlighted << c.failed << c.mentionsMe << c.own;
    }
}

TEST(CanDeleteMessage, FiveMinutesByTheClockInclusive) {
    test::ManualClock clock;
    MessageRow m = sentRow();
    m.createdAt = clock.now();
    // Both sides of the limit are tested: 300,000 ms is five minutes and still allowed, one
    // millisecond more is not. A negative age stands for a message stamped a minute ahead of the
    // local clock, which stays deletable.
    struct Case {
        std::int64_t ageMs;
        bool allowed;
    } cases[] = {{-60'000, true}, {0, true}, {299'999, true}, {300'000, true}, {300'001, false}, {3'600'000, false}};
    for (const Case& c : cases) {
        // A fresh clock per case starts at the creation time and is moved by the age, converted
        // from milliseconds to microseconds: 300,000 ms becomes 300,000,000 us.
        test::ManualClock at;
        at.start = clock.now();
        at.elapsedUs = c.ageMs * 1000;
        EXPECT_EQ(canDeleteMessage(m, kMe, at), c.allowed) << c.ageMs;
    }
    // Each copy breaks one condition: another sender, not yet sent, already deleted, no server id.
    // They are checked against the clock that gave the creation time, so age cannot be the reason
    // for a refusal.
    MessageRow other = m;
    other.senderId = QStringLiteral("u2");
    MessageRow sending = m;
    sending.status = QStringLiteral("sending");
    MessageRow deleted = m;
    deleted.deleted = true;
    MessageRow local = m;
    local.id.reset();
    for (const MessageRow& r : {other, sending, deleted, local}) EXPECT_FALSE(canDeleteMessage(r, kMe, clock));
}

TEST(RoomNoticeRules, OwnersOfGroupsAndTeamLeadsOfDepartments) {
    // Builds a room whose only member is the current user. An owner such as "u2" is therefore not
    // among the members, and the rule has to decide from ownerId and the user's own title.
    auto room = [](const QString& type, std::optional<QString> dept, std::optional<QString> owner, QString myTitle) {
        RoomWithMembers r;
        r.room.id = QStringLiteral("r");
        r.room.type = type;
        r.room.departmentId = std::move(dept);
        r.room.ownerId = std::move(owner);
        UserRow me;
        me.id = kMe;
        // An empty argument leaves the title unset instead of storing an empty string.
        if (!myTitle.isEmpty()) me.title = myTitle;
        r.members.push_back(me);
        return r;
    };
    const QString lead = QStringLiteral("팀장");
    // The department id selects which rule applies. Without one, ownership decides and the title
    // is ignored; with "d1" the title decides and ownership is ignored. A direct room refuses even
    // when the user has both.
    struct Case {
        RoomWithMembers room;
        bool manage;
    } cases[] = {
        {room(QStringLiteral("group"), std::nullopt, kMe, {}), true},
        {room(QStringLiteral("group"), std::nullopt, QStringLiteral("u2"), lead), false},
        {room(QStringLiteral("group"), QStringLiteral("d1"), kMe, {}), false},  // the owner without the title
        {room(QStringLiteral("group"), QStringLiteral("d1"), QStringLiteral("u2"), lead), true},
        {room(QStringLiteral("direct"), std::nullopt, kMe, lead), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(canManageRoomNotice(c.room, kMe), c.manage) << c.room.room.type.toStdString();
        // The message comes from someone else, so the result shows that pinning follows the right
        // to manage the room and not authorship.
        EXPECT_EQ(canPinMessage(sentRow(QStringLiteral("u2")), c.room, kMe), c.manage);
    }
    // This room gives the right to pin, as the first row of the table shows, so each refusal below
    // comes from its single change: a notice, a message without an id, no room, or an empty user
    // id.
    const RoomWithMembers mine = room(QStringLiteral("group"), std::nullopt, kMe, {});
    MessageRow notice = sentRow();
    notice.kind = QStringLiteral("notice");
    MessageRow local = sentRow();
    local.id.reset();
    EXPECT_FALSE(canPinMessage(notice, mine, kMe));
    EXPECT_FALSE(canPinMessage(local, mine, kMe));
    EXPECT_FALSE(canPinMessage(sentRow(), std::nullopt, kMe));
    EXPECT_FALSE(canPinMessage(sentRow(), mine, QString()));
}

TEST(MessageToolsRule, OnlySentMessagesThatOfferSomething) {
    // Id and body are optional because a missing value and an empty one are separate inputs: the
    // table passes both an empty body and no body at all.
    auto with = [](std::optional<QString> id, std::optional<QString> body, QString status = QStringLiteral("sent"), bool deleted = false) {
        MessageRow r = sentRow();
        r.id = std::move(id);
        r.body = std::move(body);
        r.status = status;
        r.deleted = deleted;
        return r;
    };
    const auto none = std::optional<MessageTools>();
    // In these rows the first tool flag follows the id, the second a non-empty body, and the third
    // is set whenever there is a result. A row with neither id nor body gets tools only once
    // pinning is allowed. The sending, failed and deleted rows get none although both permissions
    // are granted.
    struct Case {
        MessageRow row;
        bool canPin, canDelete;
        std::optional<MessageTools> tools;
    } cases[] = {
        {with(QStringLiteral("m"), QStringLiteral("x")), false, false, MessageTools{true, true, true}},
        {with(QStringLiteral("m"), QString()), false, false, MessageTools{true, false, true}},
        {with(std::nullopt, QStringLiteral("x")), false, false, MessageTools{false, true, true}},
        {with(std::nullopt, std::nullopt), false, false, none},
        {with(std::nullopt, std::nullopt), true, false, MessageTools{false, false, true}},
        {with(QStringLiteral("m"), QStringLiteral("x"), QStringLiteral("sending")), true, true, none},
        {with(QStringLiteral("m"), QStringLiteral("x"), QStringLiteral("failed")), true, true, none},
        {with(QStringLiteral("m"), QStringLiteral("x"), QStringLiteral("sent"), true), true, true, none},
    };
    for (const Case& c : cases) EXPECT_EQ(makeMessageTools(c.row, c.canPin, c.canDelete), c.tools);
}

TEST(MessageTimeText, KoreanMarkerAndHourWithoutLeadingZero) {
    // Midnight and noon are the edge cases of a 12-hour clock: hour 0 and hour 12 both print as 12
    // and differ only in the marker, while 15:41 becomes 3:41.
    struct Case {
        QTime local;
        QString text;
    } cases[] = {{QTime(9, 5), QStringLiteral("오전 9:05")},
                 {QTime(15, 41), QStringLiteral("오후 3:41")},
                 {QTime(0, 0), QStringLiteral("오전 12:00")},
                 {QTime(12, 30), QStringLiteral("오후 12:30")}};
    // The time is built as local and passed as UTC, so the formatter has to convert it back. That
    // keeps the expected text the same in whatever time zone the test runs.
    for (const Case& c : cases)
        EXPECT_EQ(formatMessageTime(QDateTime(QDate(2024, 3, 5), c.local, Qt::LocalTime).toUTC()), c.text);
    EXPECT_EQ(unreadCountLabel(3), QStringLiteral("안 읽은 사람 3명"));
}

TEST(ToolsBarPlacementRule, BesideTheBubbleClampedToTheRow) {
    // The offset is measured from the left for others' messages and from the right for one's own,
    // with a gap of 6. So 62 + 200 + 6 = 268, and 800 - 500 + 6 = 306. In the third row 62 + 700 +
    // 6 = 768 exceeds 800 - 100 and is cut to 700. For a row 90 wide that limit would be -10, so
    // the offset stops at 0.
    struct Case {
        bool mine;
        QRectF around;
        double width;
        double offset;
    } cases[] = {
        {false, QRectF(62, 10, 200, 40), 800, 268},
        {true, QRectF(500, 10, 284, 40), 800, 306},
        {false, QRectF(62, 10, 700, 40), 800, 700},  // at most the row less 100
        {true, QRectF(-50, 10, 100, 40), 800, 700},
        {false, QRectF(10, 0, 60, 20), 90, 0},  // a row 90 wide
        {true, QRectF(10, 0, 60, 20), 90, 0},
    };
    for (const Case& c : cases) {
        // The top is passed separately from the rectangle, because the bar can line up with
        // something other than the top of the area it stands beside.
        const ToolsBarPlacement p = toolsBarPlacement(c.mine, c.around, c.around.top(), c.width);
        EXPECT_EQ(p.fromRight, c.mine);
        EXPECT_DOUBLE_EQ(p.offset, c.offset) << c.mine << " " << c.width;
        EXPECT_DOUBLE_EQ(p.top, c.around.top());
    }
}

// ---- the tile ---------------------------------------------------------------------------------

namespace {

// One ordered list for all callbacks means a single comparison catches a missing, extra or
// misordered call.
struct Recorded {
    QStringList calls;
};

// The callbacks hold a reference to the recorder, so it must outlive every tile that keeps these
// actions. Tests declare the Recorded before the Shown, which makes the tile go first.
std::shared_ptr<MessageTileActions> recordingActions(Recorded& r) {
    auto a = std::make_shared<MessageTileActions>();
    a->openReplyTarget = [&r](const QString& id) { r.calls << QStringLiteral("open:") + id; };
    a->replyRequested = [&r](const MessageTileData& m) { r.calls << QStringLiteral("reply:") + m.clientId; };
    // Records the body where most others record the client id, so a test can see exactly which
    // text would be copied.
    a->copy = [&r](const MessageTileData& m) { r.calls << QStringLiteral("copy:") + m.body; };
    a->openMenuAt = [&r](const MessageTileData& m, QPoint) { r.calls << QStringLiteral("menu:") + m.clientId; };
    a->resend = [&r](const MessageTileData& m) { r.calls << QStringLiteral("resend:") + m.clientId; };
    a->discard = [&r](const MessageTileData& m) { r.calls << QStringLiteral("discard:") + m.clientId; };
    return a;
}

// The message starts a run, which is what gives it a tail and a sender line. No cached sender,
// reply or file is set; tests add these when they need them. The local 15:41 makes the time text
// "오후 3:41" everywhere.
MessageTileData tileData(bool mine, const QString& status = QStringLiteral("sent")) {
    MessageTileData d;
    d.clientId = QStringLiteral("c1");
    d.id = QStringLiteral("m1");
    d.senderId = mine ? kMe : QStringLiteral("u2");
    d.kind = QStringLiteral("text");
    d.body = QStringLiteral("본문입니다");
    d.status = status;
    d.createdAt = QDateTime(QDate(2024, 3, 5), QTime(15, 41), Qt::LocalTime).toUTC();
    d.mine = mine;
    d.startsGroup = true;
    return d;
}

// Owns a top-level tile laid out for one width, so that the geometry can be read right after
// construction.
struct Shown {
    std::unique_ptr<MessageTile> tile;
    explicit Shown(MessageTile* t, int width = 700) : tile(t) {
        // The height depends on the width, so it is asked for at the same width the tile gets.
        tile->resize(width, tile->heightForWidth(width));
        // Qt holds back the resize event of a hidden widget until it is shown, so positions are
        // meaningful only after this call.
        tile->show();
    }
    // Searches all descendants by object name and type, and gives null when either does not match.
    // The plain QWidget default serves checks of presence or position alone.
    template <class T = QWidget>
    T* find(const QString& key) const {
        return tile->findChild<T*>(key);
    }
};

}  // namespace

TEST(MessageTileView, SendStateColumnTexts) {
    // The unread number needs a count above zero on a message that is sent and not deleted. While
    // sending, the pending mark replaces the time and the count is hidden even though it is 2.
    struct Case {
        QString status;
        std::int64_t unread;
        bool deleted;
        bool unreadShown;
        QString time;
        bool pending;
    } cases[] = {
        {QStringLiteral("sent"), 0, false, false, QStringLiteral("오후 3:41"), false},
        {QStringLiteral("sent"), 2, false, true, QStringLiteral("오후 3:41"), false},
        {QStringLiteral("sent"), 2, true, false, QStringLiteral("오후 3:41"), false},
        {QStringLiteral("sending"), 2, false, false, QString(), true},
    };
    for (const Case& c : cases) {
        MessageTileData d = tileData(true, c.status);
        d.unreadCount = c.unread;
        d.deleted = c.deleted;
        Shown s(new MessageTile(d, std::nullopt, nullptr, nullptr));
        ASSERT_TRUE(s.tile->sendState()) << c.status.toStdString();
        EXPECT_EQ(s.tile->sendState()->timeText(), c.time);
        EXPECT_EQ(s.tile->sendState()->showsPending(), c.pending);
        auto* unread = s.find<UnreadCountLabel>(QStringLiteral("unread-c1"));
        // With nothing to show, the label must not exist at all; an empty or hidden one would
        // still be found and fail here.
        EXPECT_EQ(unread != nullptr, c.unreadShown) << c.status.toStdString() << c.unread << c.deleted;
        if (unread) {
            EXPECT_EQ(unread->text(), QStringLiteral("2"));
            EXPECT_EQ(unread->accessibleName(), QStringLiteral("안 읽은 사람 2명"));
        }
    }
}

TEST(MessageTileView, AFailedMessageOfMineShowsTheFailedRowOnTheOtherFill) {
    Recorded r;
    MessageTileData d = tileData(true, QStringLiteral("failed"));
    // The count is set to show that a failed message drops the whole send-state column, unread
    // number included.
    d.unreadCount = 3;
    Shown s(new MessageTile(d, std::nullopt, recordingActions(r), nullptr));
    EXPECT_EQ(s.tile->sendState(), nullptr);
    MessageBubble* b = s.find<MessageBubble>(QStringLiteral("bubble-c1"));
    ASSERT_TRUE(b);
    // Although the message is the user's own, failure takes away the own style, so the fill is
    // that of other people's bubbles and the error border applies.
    EXPECT_FALSE(b->ownStyle());
    EXPECT_EQ(b->fillColor(), AppPalette::of(b).bubbleOther);
    EXPECT_EQ(b->border(), (BubbleBorder{BubbleBorder::Role::error, 1}));
    ASSERT_TRUE(s.tile->failedRow());
    EXPECT_EQ(s.tile->failedRow()->accessibleName(), QStringLiteral("보내지 못했어요"));
    auto* resend = s.find<AppButton>(QStringLiteral("failed-c1"));
    auto* discard = s.find<AppButton>(QStringLiteral("failed-delete-c1"));
    ASSERT_TRUE(resend && discard);
    EXPECT_EQ(resend->height(), 32);
    // Under the bubble and aligned to the end.
    EXPECT_GE(s.tile->failedRow()->y(), b->geometry().bottom());
    EXPECT_EQ(s.tile->failedRow()->geometry().right(), b->geometry().right());
    // The recorder does nothing to the tile on resend, so the discard button is still there for
    // the second click.
    resend->click();
    discard->click();
    EXPECT_EQ(r.calls, (QStringList{QStringLiteral("resend:c1"), QStringLiteral("discard:c1")}));
}

TEST(MessageTileView, KeysOfAnotherUsersRunStart) {
    Recorded r;
    MessageTileData d = tileData(false);
    d.body = QStringLiteral("@김민준 님 확인 부탁드려요");
    d.mentionNames = {QStringLiteral("김민준")};
    // Neither highlighted nor failed, so the mention is the first border rule that matches and
    // gives the accent border of width 2.
    d.mentionsMe = true;
    d.unreadCount = 1;
    d.replyToId = QStringLiteral("m0");
    d.reply = ReplyPreview{QStringLiteral("이서연"), QStringLiteral("원문"), true};
    UserRow sender;
    sender.id = d.senderId;
    sender.name = QStringLiteral("박지훈");
    sender.position = QStringLiteral("대리");
    d.sender = sender;
    Shown s(new MessageTile(d, MessageTools{true, true, true}, recordingActions(r), nullptr));
    MessageBubble* b = s.find<MessageBubble>(QStringLiteral("bubble-c1"));
    ASSERT_TRUE(b);
    EXPECT_LE(b->width(), 460);
    EXPECT_EQ(b->border(), (BubbleBorder{BubbleBorder::Role::accent, 2}));
    EXPECT_EQ(s.tile->senderLine(), QStringLiteral("박지훈 대리"));
    auto* tail = s.find(QStringLiteral("bubble-tail-c1"));
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->size(), QSize(5, 8));
    // The tail is 5 wide and starts 5 left of the bubble, so it touches the bubble's edge without
    // a gap.
    EXPECT_EQ(tail->x(), b->x() - 5);
    EXPECT_EQ(tail->y(), b->y() + 10);
    EXPECT_TRUE(s.find(QStringLiteral("unread-c1")));
    const QList<MentionChip*> chips = b->findChildren<MentionChip*>(QStringLiteral("mention-chip"));
    ASSERT_EQ(chips.size(), 1);
    EXPECT_EQ(chips[0]->text(), QStringLiteral("@김민준"));
    auto* quote = s.find<MessageQuote>(QStringLiteral("quote-c1"));
    ASSERT_TRUE(quote);
    QTest::mouseClick(quote, Qt::LeftButton);
    // The click must report the quoted message's id, not that of the message clicked in. value(0)
    // gives an empty string when nothing was recorded, so a missing call fails the check instead
    // of reading past the list.
    EXPECT_EQ(r.calls.value(0), QStringLiteral("open:m0"));
    // The send-state column stands after the bubble.
    EXPECT_GT(s.tile->sendState()->x(), b->geometry().right());
    // A run's later message: no tail, no sender line, less space above.
    d.startsGroup = false;
    Shown inside(new MessageTile(d, std::nullopt, nullptr, nullptr));
    EXPECT_FALSE(inside.find(QStringLiteral("bubble-tail-c1")));
    EXPECT_TRUE(inside.tile->senderLine().isEmpty());
    EXPECT_EQ(inside.find(QStringLiteral("bubble-c1"))->y(), 3);
    // Without a cached user.
    d.startsGroup = true;
    // Without a user the sender line is still shown, with a fallback name, because the message
    // starts a run.
    d.sender.reset();
    Shown unknown(new MessageTile(d, std::nullopt, nullptr, nullptr));
    EXPECT_EQ(unknown.tile->senderLine(), QStringLiteral("알 수 없음"));
}

TEST(MessageTileView, ContentByKindAndState) {
    // None of these rows sets a file, so image and file messages fall back to a word for their
    // kind. Deletion wins over the kind: a deleted image shows the same text as a deleted text
    // message.
    struct Case {
        QString kind;
        bool deleted;
        QString shown;
    } cases[] = {
        {QStringLiteral("image"), false, QStringLiteral("사진")},  // its file cannot be read
        {QStringLiteral("file"), false, QStringLiteral("파일")},
        {QStringLiteral("text"), true, QStringLiteral("삭제된 메시지입니다")},
        {QStringLiteral("image"), true, QStringLiteral("삭제된 메시지입니다")},
    };
    for (const Case& c : cases) {
        MessageTileData d = tileData(false);
        d.kind = c.kind;
        d.deleted = c.deleted;
        // The reply is present in every row, so a missing quote can only come from the deletion.
        d.reply = ReplyPreview{QStringLiteral("이서연"), QStringLiteral("원문"), true};
        Shown s(new MessageTile(d, std::nullopt, nullptr, nullptr));
        MessageBubble* b = s.find<MessageBubble>(QStringLiteral("bubble-c1"));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->shownText(), c.shown);
        EXPECT_EQ(b->attachment(), nullptr);
        // A deleted message shows no quote.
        EXPECT_EQ(s.find(QStringLiteral("quote-c1")) != nullptr, !c.deleted) << c.kind.toStdString();
    }
    // A readable file: the attachment card.
    Container container({fileServiceProvider.overrideWithValue(nullptr)});
    MessageTileData d = tileData(true);
    d.kind = QStringLiteral("file");
    ChatFile f;
    f.id = QStringLiteral("f1");
    f.name = QStringLiteral("보고서.pdf");
    f.size = 2048;
    d.file = f;
    Shown s(new MessageTile(d, std::nullopt, nullptr, &container));
    QWidget* attachment = s.find(QStringLiteral("attachment-c1"));
    ASSERT_TRUE(attachment);
    EXPECT_TRUE(attachment->findChild<QWidget*>(QStringLiteral("file-card-f1")));
    EXPECT_GT(attachment->height(), 0);
}

// QLabel by default guesses whether its text is rich text, so a name or body with tags would be
// rendered as markup. Each outside field gets some here: body, sender name, quoted name and quoted
// text.
TEST(MessageTileView, OutsideTextStaysPlainText) {
    MessageTileData d = tileData(false);
    d.body = QStringLiteral("<b>굵게</b> <img src=x> &amp;");
    UserRow sender;
    sender.id = d.senderId;
    sender.name = QStringLiteral("<i>박</i>");
    d.sender = sender;
    d.reply = ReplyPreview{QStringLiteral("<u>이</u>"), QStringLiteral("<a href=x>링크</a>"), true};
    Shown s(new MessageTile(d, MessageTools{true, true, true}, nullptr, nullptr));
    EXPECT_EQ(s.tile->bubble()->shownText(), d.body);
    EXPECT_EQ(s.tile->senderLine(), QStringLiteral("<i>박</i>"));
    // The pointer enters first so that the hover tools exist and are covered by the two loops
    // below.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(s.tile.get(), &enter);
    for (QLabel* l : s.tile->findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
    // Qt also renders tooltips as rich text when they look like it, so none may carry a raw tag.
    for (QWidget* w : s.tile->findChildren<QWidget*>())
        EXPECT_FALSE(w->toolTip().contains(QLatin1Char('<'))) << w->objectName().toStdString();
}

TEST(MessageTileView, HoverToolsFollowThePointerAndLeaveWithIt) {
    Recorded r;
    for (const bool mine : {false, true}) {
        // The recorder is shared by both turns of the loop, and the comparison below expects only
        // this turn's calls.
        r.calls.clear();
        MessageTileData d = tileData(mine);
        Shown s(new MessageTile(d, MessageTools{true, true, true}, recordingActions(r), nullptr));
        EXPECT_FALSE(s.find(QStringLiteral("msg-tools-c1")));
        // The event is sent straight to the tile, so the result does not depend on where the real
        // cursor is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(s.tile.get(), &enter);
        auto* bar = s.find<MessageToolsBar>(QStringLiteral("msg-tools-c1"));
        ASSERT_TRUE(bar);
        // The bar stands outside the bubble and its send-state column together, with a gap of 6.
        // QRect::right() is left + width - 1, hence the added ones: if the area starts at x = 500,
        // the bar's last pixel is 493.
        const QRect b = s.tile->bubble()->geometry().united(s.tile->sendState()->geometry());
        if (mine) EXPECT_EQ(bar->geometry().right() + 1, b.left() - 6);
        else EXPECT_EQ(bar->x(), b.right() + 1 + 6);
        // Vertically the bar follows the bubble alone, not the united area.
        EXPECT_EQ(bar->y(), s.tile->bubble()->y());
        for (const QString& tool : {QStringLiteral("reply"), QStringLiteral("copy"), QStringLiteral("more")}) {
            auto* button = s.find<AppIconButton>(QStringLiteral("msg-") + tool + QStringLiteral("-c1"));
            ASSERT_TRUE(button) << tool.toStdString();
            EXPECT_EQ(button->size(), QSize(30, 30));
            button->click();
        }
        EXPECT_EQ(r.calls, (QStringList{QStringLiteral("reply:c1"), QStringLiteral("copy:본문입니다"), QStringLiteral("menu:c1")}));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(s.tile.get(), &leave);
        // The placement is cleared at once, while the widget itself may still be waiting for its
        // deletion.
        EXPECT_FALSE(s.tile->toolsPlacement());
        // Widgets released with deleteLater() are deleted only when this event is delivered, and
        // no event loop runs here to do it. Without this line the lookup below could still find
        // the old bar.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(s.find(QStringLiteral("msg-tools-c1")));
    }
    // Phone widths have no tools; the menu comes from the gesture with a position.
    MessageTileData phone = tileData(false);
    phone.phoneWidth = true;
    r.calls.clear();
    Shown s(new MessageTile(phone, MessageTools{true, true, true}, recordingActions(r), nullptr), 380);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(s.tile.get(), &enter);
    EXPECT_FALSE(s.find(QStringLiteral("msg-tools-c1")));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(4, 4), QPoint(100, 100));
    QCoreApplication::sendEvent(s.tile->bubble(), &menu);
    EXPECT_EQ(r.calls, QStringList{QStringLiteral("menu:c1")});
    // Its failed row's buttons are 48 high.
    MessageTileData failed = tileData(true, QStringLiteral("failed"));
    failed.phoneWidth = true;
    Shown f(new MessageTile(failed, std::nullopt, nullptr, nullptr), 380);
    EXPECT_EQ(f.find(QStringLiteral("failed-c1"))->height(), 48);
}

TEST(MessageTileView, AThumbnailThatArrivesGrowsTheRow) {
    Container container({fileServiceProvider.overrideWithValue(nullptr)});
    MessageTileData d = tileData(false);
    d.kind = QStringLiteral("image");
    ChatFile f;
    f.id = QStringLiteral("f1");
    f.name = QStringLiteral("사진.png");
    f.hasThumbnail = true;
    d.file = f;
    // The host owns the tile as its child, so the tile is not put in a Shown, whose unique_ptr
    // would claim it too. The host has no layout, so any regrowth has to come from the tile.
    QWidget host;
    auto* tile = new MessageTile(d, std::nullopt, nullptr, &container);
    tile->setParent(&host);
    host.resize(700, 600);
    tile->setGeometry(0, 0, 700, tile->heightForWidth(700));
    host.show();
    auto* card = tile->findChild<FileAttachmentCard*>();
    ASSERT_TRUE(card && card->thumbnail());
    const int before = tile->heightForWidth(700);
    // With no file service to load a picture, the test hands over the arrived thumbnail itself.
    card->thumbnail()->setPicture(QImage(320, 320, QImage::Format_RGB32));
    // Layout requests are posted events and handling one can post another to the parent, so
    // several rounds let the new size travel from the thumbnail up to the tile.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // The row must gain at least 320 - 120 = 200 pixels over the height measured before the
    // picture came.
    EXPECT_GE(tile->heightForWidth(700), before + 320 - 120);
    EXPECT_GE(tile->bubble()->height(), 320);
}

TEST(MessageTileView, ABodyLongerThanTheComposerAllowsIsShownCutButCopiedWhole) {
    // One user-perceived character each, of two and of five code units.
    const QString accented = QStringLiteral("e\u0301");
    const QString stacked = QStringLiteral("e\u0301\u0302\u0303\u0304");
    const int most = Composer::kMaxGraphemes;
    // The limit counts user-perceived characters, not code units: "e" with four combining marks is
    // five units but one character, and a single character of 12,000 units is shown whole. The
    // ellipsis appears only when something was cut, and comes on top of the allowed count.
    struct Case {
        const char* name;
        QString body;
        QString shown;
    };
    // The last row repeats a unit of eight characters most / 8 times, so its expected text reaches
    // the limit exactly only while kMaxGraphemes is a multiple of 8.
    const Case cases[] = {
        {"as long as the composer allows", QString(most, QLatin1Char('a')), QString(most, QLatin1Char('a'))},
        {"one character more", QString(most + 1, QLatin1Char('a')), QString(most, QLatin1Char('a')) + QStringLiteral("…")},
        {"accented characters, as many as allowed", accented.repeated(most), accented.repeated(most)},
        {"long characters, as many as allowed", stacked.repeated(most), stacked.repeated(most)},
        {"long characters, one more", stacked.repeated(most + 1), stacked.repeated(most) + QStringLiteral("…")},
        {"one character of 12000 code units", QStringLiteral("a") + QString(11999, QChar(0x0301)), QStringLiteral("a") + QString(11999, QChar(0x0301))},
        {"ten million characters", QStringLiteral("가나다 abc ").repeated(1'000'000),
         QStringLiteral("가나다 abc ").repeated(most / 8) + QStringLiteral("…")},
    };
    for (const Case& c : cases) {
        Recorded r;
        MessageTileData d = tileData(false);
        d.body = c.body;
        // The quote gets the same long text, to show that it is cut at the same point, after the
        // name prefix.
        d.reply = ReplyPreview{QStringLiteral("이서연"), c.body, true};
        Shown s(new MessageTile(d, MessageTools{true, true, true}, recordingActions(r), nullptr));
        EXPECT_EQ(s.tile->bubble()->shownText(), c.shown) << c.name;
        EXPECT_EQ(s.tile->bubble()->accessibleName(), c.shown) << c.name;
        auto* quote = s.find<MessageQuote>(QStringLiteral("quote-c1"));
        ASSERT_TRUE(quote) << c.name;
        EXPECT_EQ(quote->accessibleName(), QStringLiteral("이서연: ") + c.shown) << c.name;
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(s.tile.get(), &enter);
        auto* copy = s.find<AppIconButton>(QStringLiteral("msg-copy-c1"));
        ASSERT_TRUE(copy) << c.name;
        copy->click();
        // Copying hands over the full body, not the shortened text on screen.
        EXPECT_EQ(r.calls, QStringList{QStringLiteral("copy:") + c.body}) << c.name;
    }
}

// A body that wraps fills the width the bubble may take, up to its maximum of 460; one that fits
// on its lines is as wide as its widest line.
TEST(MessageTileView, AWrappingBodyTakesTheWholeWidthUpToTheMaximum) {
    const QString longBody = QStringLiteral("회의실은 3층으로 잡았어요. 이 메시지는 줄이 넘어갈 만큼 길게 써서 말풍선의 최대 너비가 "
                                            "지켜지는지 봅니다. 한 줄 더 넘어가도록 조금 더 씁니다.");
    struct Case {
        QString body;
        int offered;
        int width;  // 0: narrower than offered
    } cases[] = {
        {longBody, 1400, MessageBubble::kMaxWidth},
        {longBody, 460, 460},
        {longBody, 300, 300},
        {QStringLiteral("네, 확인했습니다"), 1400, 0},
        {QStringLiteral("첫 줄\n둘째 줄"), 460, 0},
    };
    for (const Case& c : cases) {
        MessageTileData d = tileData(false);
        d.body = c.body;
        const MessageTile tile(d, std::nullopt, nullptr, nullptr);
        // The size is asked for directly, so the tile needs neither a width nor to be shown.
        const QSize size = tile.bubble()->sizeFor(c.offered);
        if (c.width) {
            EXPECT_EQ(size.width(), c.width) << c.offered;
        } else {
            // A clear margin rather than an exact width, since text widths depend on the font:
            // with 1400 offered, the short body must stay under 460 - 100 = 360.
            EXPECT_LT(size.width(), std::min(c.offered, MessageBubble::kMaxWidth) - 100) << c.body.toStdString();
        }
    }
}

// In a workspace block at its narrowest the send-state column goes under the bubble, which then
// keeps a readable width instead of a syllable or two per line.
TEST(MessageTileView, ANarrowRowPutsTheTimeUnderTheBubble) {
    for (bool mine : {false, true}) {
        for (int width : {176, 188, 240, 700}) {
            MessageTileData d = tileData(mine);
            d.body = QStringLiteral("회의실은 3층으로 잡았어요. 자료는 오후에 올릴게요");
            d.unreadCount = 2;
            Shown s(new MessageTile(d, std::nullopt, nullptr, nullptr), width);
            const QRect bubble = s.tile->bubble()->geometry();
            const QRect column = s.tile->sendState()->geometry();
            // Rows of other people reserve room for the avatar and its gap; the user's own rows
            // have only the side margin.
            const int start = mine ? MessageTile::kSide : MessageTile::kSide + MessageTile::kAvatar + MessageTile::kAvatarGap;
            // Repeats the tile's decision from its own constants: what is left for the bubble once
            // the margins, the column and its gap are taken off must reach the minimum. The
            // column's real width is used because it depends on the font.
            const bool beside = width - start - MessageTile::kSide - column.width() - MessageTile::kColumnGap >=
                                MessageTile::kColumnBesideMinimum;
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(mine).arg(width).toStdString());
            EXPECT_TRUE(s.tile->rect().contains(bubble));
            EXPECT_TRUE(s.tile->rect().contains(column));
            EXPECT_EQ(s.tile->height(), s.tile->heightForWidth(width));
            if (beside) {
                EXPECT_FALSE(column.intersects(bubble));
                // Side by side, the time lines up with the bubble's last line, not its top.
                EXPECT_EQ(column.bottom(), bubble.bottom());
            } else {
                EXPECT_GT(column.top(), bubble.bottom());
                EXPECT_EQ(bubble.width(), width - start - MessageTile::kSide);  // the text wraps
                EXPECT_GE(bubble.width(), 90);
            }
        }
    }
}

TEST(MessageTileView, LineBreaksOfTheBodyBreakTheBubblesLines) {
    const auto bubbleFor = [](const QString& body) {
        MessageTileData d = tileData(false);
        d.body = body;
        d.mentionNames = {QStringLiteral("박지훈")};
        return std::make_unique<MessageTile>(d, std::nullopt, nullptr, nullptr);
    };
    const auto one = bubbleFor(QStringLiteral("첫 줄 둘째 줄"));
    const QSize oneSize = one->bubble()->sizeFor(460);
    // The height of one text line is measured, not assumed, so the test holds for any font. It
    // relies on the reference body fitting on one line at 460.
    const double line = oneSize.height() - 2 * MessageBubble::kPadY;
    // An empty line counts, and so does the one after a trailing break, so "끝에 줄바꿈\n" takes two
    // lines. The row that starts with a mention shows that a chip makes its line no taller.
    struct Case {
        QString body;
        int lines;
    } cases[] = {
        {QStringLiteral("첫 줄\n둘째 줄"), 2},
        {QStringLiteral("첫 줄\n\n셋째 줄"), 3},
        {QStringLiteral("@박지훈\n확인 부탁드려요\n끝"), 3},
        {QStringLiteral("끝에 줄바꿈\n"), 2},
    };
    for (const Case& c : cases) {
        const auto tile = bubbleFor(c.body);
        const QSize size = tile->bubble()->sizeFor(460);
        // A tolerance of one pixel absorbs the rounding of fractional line heights to whole sizes.
        EXPECT_NEAR(size.height() - 2 * MessageBubble::kPadY, line * c.lines, 1.0) << c.body.toStdString();
        // The text shown and copied keeps the body's own line breaks.
        EXPECT_EQ(tile->bubble()->shownText(), c.body);
    }
    // Broken lines are narrower than the same words on one line.
    EXPECT_LT(bubbleFor(QStringLiteral("첫 줄\n둘째 줄"))->bubble()->sizeFor(460).width(), oneSize.width());
}
