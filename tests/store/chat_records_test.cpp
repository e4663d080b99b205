/*
 * Checks how chat records are read from JSON and from database rows, written back, and turned into
 * the names and preview texts a user sees. Most reading tests start from a small valid document,
 * change one member and expect either a defined value or a FormatError. Absent optional members
 * get defaults, while a member of the wrong type fails the whole record. Round trips through
 * toJson() and fromJson() confirm that nothing is lost on the way. The last tests cover room
 * titles, path encoding, draft ids and the length limit of group names.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/chat_records.h"
#include "store/chat_database.h"
#include "store/rows.h"
#include "support/qt_printers.h"

using namespace kesto;

namespace {
// Holds only members without which a message is tested, with a +09:00 time so that the offset has
// to be honoured: 09:00 there is 00:00 UTC.
const char* kMinimal = R"({"id":"m1","roomId":"r1","seq":7,"senderId":"u1","clientId":"c1","kind":"text",
                          "createdAt":"2026-03-01T09:00:00+09:00"})";
}

TEST(ChatMessageRecord, MinimalReadsWithDefaults) {
    const ChatMessage m = ChatMessage::fromJson(Json::parse(kMinimal));
    EXPECT_EQ(m.seq, 7);
    EXPECT_FALSE(m.body || m.file || m.replyToId);
    EXPECT_TRUE(m.mentions.empty());
    EXPECT_FALSE(m.deleted);
    EXPECT_EQ(m.unreadCount, 0);
    // Compares instants as epoch seconds, so the offset the parsed time carries does not matter.
    EXPECT_EQ(m.createdAt.toSecsSinceEpoch(), QDateTime::fromString("2026-03-01T00:00:00Z", Qt::ISODate).toSecsSinceEpoch());
}

TEST(ChatMessageRecord, FullReadAndNumbersReadAsIntegers) {
    auto j = Json::parse(kMinimal);
    // A JSON floating-point number is accepted where an integer is meant; 12.0 reads as 12.
    j["seq"] = 12.0;
    j["unreadCount"] = 2;
    j["body"] = "안녕";
    j["mentions"] = Json::parse(R"(["u2","u3"])");
    j["file"] = Json::parse(R"({"id":"f1","name":"a.pdf","size":10,"mime":"application/pdf","hasThumbnail":false,
                               "expiresAt":"2026-04-01T00:00:00Z","expired":false})");
    const ChatMessage m = ChatMessage::fromJson(j);
    EXPECT_EQ(m.seq, 12);
    EXPECT_EQ(m.unreadCount, 2);
    EXPECT_EQ(m.mentions, (std::vector<QString>{"u2", "u3"}));
    ASSERT_TRUE(m.file);
    EXPECT_EQ(m.file->name, QStringLiteral("a.pdf"));
    EXPECT_EQ(ChatFile::fromJson(m.file->toJson()), *m.file);
}

TEST(ChatMessageRecord, MissingOrWrongMembersFail) {
    const std::vector<std::pair<const char*, Json>> cases = {
        {"id", nullptr},          {"seq", "7"},         {"senderId", 3},        {"createdAt", "yesterday"},
        {"createdAt", nullptr},   {"mentions", "u2"},   {"mentions", Json::parse("[1]")},
        {"deleted", "no"},        {"body", 5},          {"file", Json::parse(R"({"id":"f"})")},
    };
    for (const auto& [key, value] : cases) {
        auto j = Json::parse(kMinimal);
        // Replaces the key if kMinimal has it and adds it otherwise, so each row differs from a
        // valid message in one member and the error can come only from that.
        j[key] = value;
        EXPECT_THROW(ChatMessage::fromJson(j), FormatError) << key << " = " << value.dump();
    }
    EXPECT_THROW(ChatMessage::fromJson(Json::parse("[]")), FormatError);
}

// The steps build on one message, so each expectation also shows precedence: the kind's label wins
// over the body, which stays set, and the deleted text wins over the file, which stays set too.
TEST(ChatMessageRecord, PreviewText) {
    ChatMessage m = ChatMessage::fromJson(Json::parse(kMinimal));
    EXPECT_EQ(m.previewText(), QString());
    m.body = QStringLiteral("점심 드셨어요?");
    EXPECT_EQ(m.previewText(), QStringLiteral("점심 드셨어요?"));
    m.kind = QStringLiteral("image");
    EXPECT_EQ(m.previewText(), QStringLiteral("사진"));
    m.kind = QStringLiteral("file");
    m.file = ChatFile{QStringLiteral("f"), QStringLiteral("보고서.hwp"), 1, QStringLiteral("x"), false, QDateTime(), false};
    EXPECT_EQ(m.previewText(), QStringLiteral("파일: 보고서.hwp"));
    m.deleted = true;
    EXPECT_EQ(m.previewText(), QStringLiteral("삭제된 메시지입니다"));
}

TEST(ChatMessageRecord, FromMessageRow) {
    MessageRow row;
    row.localId = 4;
    row.roomId = QStringLiteral("r");
    row.clientId = QStringLiteral("c");
    row.senderId = QStringLiteral("u");
    row.kind = QStringLiteral("file");
    // hasThumbnail and expired are left out, so a stored file must read without them.
    row.fileJson = QStringLiteral(R"({"id":"f","name":"n.txt","size":3,"mime":"text/plain","expiresAt":"2026-04-01T00:00:00Z"})");
    row.mentionsJson = QStringLiteral(R"(["u2"])");
    row.createdAt = QDateTime::fromSecsSinceEpoch(1000);
    row.status = QStringLiteral("sending");
    const ChatMessage m = row.toChatMessage();
    // A row still being sent has had no id or seq set here; the message shows that as an empty id
    // and seq 0, not as an error.
    EXPECT_EQ(m.id, QString());
    EXPECT_EQ(m.seq, 0);
    ASSERT_TRUE(m.file);
    EXPECT_EQ(m.file->size, 3);
    EXPECT_EQ(m.mentions, std::vector<QString>{"u2"});
    EXPECT_EQ(m.createdAt, row.createdAt);

    // An array, a cut-off object and an object lacking required members. The mentions are valid
    // during this loop, so the file alone causes the failure.
    for (const char* bad : {"[]", "{", R"({"id":"f"})"}) {
        row.fileJson = QString::fromLatin1(bad);
        EXPECT_THROW(row.toChatMessage(), FormatError) << bad;
    }
    // Clears the last bad file text; otherwise it would throw by itself and the mentions cases
    // below would prove nothing.
    row.fileJson.reset();
    for (const char* bad : {"{}", "[3]", "nope"}) {
        row.mentionsJson = QString::fromLatin1(bad);
        EXPECT_THROW(row.toChatMessage(), FormatError) << bad;
    }
}

TEST(RoomDetailRecord, ReadsMembersDefaultsAndPinnedMessage) {
    const RoomDetail d = RoomDetail::fromJson(Json::parse(R"({"id":"r1","type":"group","name":null,
        "members":[{"id":"u1","employeeNo":"1","name":"김"}],
        "pinnedMessage":{"id":"m1","seq":3,"senderId":"u1","kind":"text","body":"공지","fileName":null,
                         "createdAt":"2026-03-01T00:00:00Z","pinnedBy":"u2"}})"));
    // Neither counter is in the document, so both fall back to 0. The last check of this test
    // shows that a counter present as text is an error, not a default.
    EXPECT_EQ(d.lastSeq, 0);
    EXPECT_EQ(d.changeSeq, 0);
    EXPECT_FALSE(d.name);
    ASSERT_EQ(d.members.size(), 1u);
    ASSERT_TRUE(d.pinnedMessage);
    // Gives the text form of the pinned message, or nullopt when there is none. Parsing that text
    // must give back an equal record.
    const auto text = pinnedMessageJsonText(d.pinnedMessage);
    ASSERT_TRUE(text);
    EXPECT_EQ(PinnedMessage::fromJson(Json::parse(text->toStdString())), *d.pinnedMessage);
    EXPECT_FALSE(pinnedMessageJsonText(std::nullopt));
    // A missing members key and a null one both read as an empty list.
    EXPECT_TRUE(RoomDetail::fromJson(Json::parse(R"({"id":"r1","type":"group"})")).members.empty());
    EXPECT_TRUE(RoomDetail::fromJson(Json::parse(R"({"id":"r1","type":"group","members":null})")).members.empty());
    EXPECT_THROW(RoomDetail::fromJson(Json::parse(R"({"id":"r1","type":"group","members":[],"lastSeq":"1"})")), FormatError);
}

namespace {

Json fileJson() {
    return Json::parse(R"({"id":"f1","name":"a.pdf","size":10,"mime":"application/pdf","expiresAt":"2026-04-01T00:00:00Z"})");
}

// The names are decoded as UTF-8 because the tests pass Korean literals.
UserRow user(const char* id, const char* name, std::optional<QString> position = {}, std::optional<QString> title = {}) {
    UserRow u;
    u.id = QString::fromUtf8(id);
    u.name = QString::fromUtf8(name);
    u.position = std::move(position);
    u.title = std::move(title);
    return u;
}

RoomWithMembers room(const char* type, std::optional<QString> name, std::vector<UserRow> members) {
    RoomWithMembers r;
    r.room.id = QStringLiteral("r");
    r.room.type = QString::fromUtf8(type);
    r.room.name = std::move(name);
    r.members = std::move(members);
    return r;
}

}  // namespace

// The reading rules of the records, one row per edge.
TEST(ChatRecordReaders, EdgeCases) {
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"seq 7.9 and +09:00 written back in UTC",
         [] {
             auto j = Json::parse(kMinimal);
             j["seq"] = 7.9;
             const ChatMessage m = ChatMessage::fromJson(j);
             // Fractions are cut off, not rounded: 7.9 becomes 7, where rounding would give 8.
             EXPECT_EQ(m.seq, 7);
             // Times are written in UTC with milliseconds whatever offset they were read with, so
             // 09:00+09:00 leaves as 00:00:00.000Z.
             EXPECT_EQ(m.toJson()["createdAt"], "2026-03-01T00:00:00.000Z");
         }},
        {"offset without a colon",
         [] {
             auto j = Json::parse(kMinimal);
             j["createdAt"] = "2026-03-01T09:00:00+0900";
             EXPECT_EQ(ChatMessage::fromJson(j).createdAt.toUTC(), QDateTime::fromString("2026-03-01T00:00:00Z", Qt::ISODate));
         }},
        {"mentions null is empty, a number fails",
         [] {
             auto j = Json::parse(kMinimal);
             j["mentions"] = nullptr;
             EXPECT_TRUE(ChatMessage::fromJson(j).mentions.empty());
             // One bad element rejects the whole message; the valid u1 is not kept on its own.
             j["mentions"] = Json::parse(R"(["u1", 2])");
             EXPECT_THROW(ChatMessage::fromJson(j), FormatError);
         }},
        {"file size is any number, truncated; expiresAt is required",
         [] {
             auto f = fileJson();
             f["size"] = 1024.75;
             EXPECT_EQ(ChatFile::fromJson(f).size, 1024);
             f.erase("expiresAt");
             EXPECT_THROW(ChatFile::fromJson(f), FormatError);
             f = fileJson();
             // Any JSON number will do for the size, but digits inside a string will not.
             f["size"] = "10";
             EXPECT_THROW(ChatFile::fromJson(f), FormatError);
         }},
        {"pinned message without pinnedBy",
         [] {
             const auto p = PinnedMessage::fromJson(Json::parse(
                 R"({"id":"m","seq":1,"senderId":"u","kind":"text","createdAt":"2026-03-01T00:00:00Z"})"));
             EXPECT_FALSE(p.pinnedBy);
             EXPECT_TRUE(p.toJson()["pinnedBy"].is_null());
         }},
        {"room summary defaults and its own keys",
         [] {
             const auto s = RoomSummary::fromJson(Json::parse(R"({"id":"r","type":"group"})"));
             EXPECT_EQ(s.unreadCount, 0);
             EXPECT_FALSE(s.pinned || s.muted || s.lastMessage);
             auto j = Json::parse(R"({"id":"r","type":"direct","unreadCount":3.2,"pinned":true,"muted":true})");
             j["lastMessage"] = Json::parse(kMinimal);
             const auto full = RoomSummary::fromJson(j);
             EXPECT_EQ(full.unreadCount, 3);
             EXPECT_TRUE(full.pinned && full.muted);
             ASSERT_TRUE(full.lastMessage);
             EXPECT_EQ(full.lastMessage->id, QStringLiteral("m1"));
             // An absent last message is fine, but one that is present must be a full message
             // object; a bare id fails the summary.
             j["lastMessage"] = "m1";
             EXPECT_THROW(RoomSummary::fromJson(j), FormatError);
         }},
        {"a page whose reads hold a non-object fails",
         [] {
             // A page holding nothing but reads is valid, and lastReadSeq 4.5 is cut to 4.
             const auto ok = MessagePage::fromJson(Json::parse(R"({"reads":[{"userId":"u","lastReadSeq":4.5}]})"));
             EXPECT_EQ(ok.reads, (std::vector<ReadMark>{{QStringLiteral("u"), 4}}));
             EXPECT_THROW(MessagePage::fromJson(Json::parse(R"({"reads":[3]})")), FormatError);
             EXPECT_THROW(MessagePage::fromJson(Json::parse(R"({"deletedIds":[3]})")), FormatError);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
    }
}

TEST(ChatMessageRecord, ToJsonHasThirteenKeysInOrder) {
    auto j = Json::parse(kMinimal);
    const Json out = ChatMessage::fromJson(j).toJson();
    std::vector<std::string> keys;
    // Collects keys in iteration order, so the test pins the order of writing. An alphabetically
    // sorted object would begin with body and fail.
    for (auto it = out.begin(); it != out.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "roomId", "seq", "senderId", "clientId", "kind", "body", "file", "replyToId",
                                              "mentions", "deleted", "createdAt", "unreadCount"}));
    // Unset optionals are written as null and empty mentions as [], so the key set stays the same
    // for a bare message.
    EXPECT_TRUE(out["body"].is_null() && out["file"].is_null() && out["replyToId"].is_null());
    EXPECT_EQ(out["mentions"], Json::array());
    j["file"] = fileJson();
    j["body"] = "본문";
    const ChatMessage m = ChatMessage::fromJson(j);
    EXPECT_EQ(ChatMessage::fromJson(m.toJson()), m);
}

// Where toChatMessage() throws on a damaged row, fileOrNull() returns no file, so it suits callers
// that cannot handle a FormatError.
TEST(ChatMessageRecord, FileOrNullNeverFails) {
    MessageRow row;
    row.mentionsJson = QStringLiteral("[]");
    EXPECT_FALSE(row.fileOrNull());
    row.fileJson = QString::fromUtf8(json::dump(fileJson()));
    ASSERT_TRUE(row.fileOrNull());
    EXPECT_EQ(row.fileOrNull()->name, QStringLiteral("a.pdf"));
    // The file text is still valid here, yet the file is withheld: damage in the mentions is
    // enough to lose it.
    row.mentionsJson = QStringLiteral("nope");
    EXPECT_FALSE(row.fileOrNull());
    row.mentionsJson = QStringLiteral("[]");
    row.fileJson = QStringLiteral("{");
    EXPECT_FALSE(row.fileOrNull());
}

// A name that is not blank is used as it stands, outer spaces included. Otherwise a direct room
// shows the partner, or the user when alone, and a group joins the others without the user. With
// nobody left to name, both texts are 대화방. title() differs from displayName() only for an unnamed
// direct room, where it adds the partner's trimmed title, or the position if the title is blank: 박
// with " 팀장 " gives 박 팀장.
TEST(RoomNames, DisplayNameAndTitle) {
    const QString me = QStringLiteral("me");
    struct Case {
        const char* what;
        RoomWithMembers room;
        QString displayName;
        QString title;
    };
    const std::vector<Case> cases = {
        {"named room", room("group", QStringLiteral(" 기획 "), {}), QStringLiteral(" 기획 "), QStringLiteral(" 기획 ")},
        {"direct with only me", room("direct", std::nullopt, {user("me", "나")}), QStringLiteral("나"), QStringLiteral("나")},
        {"group with only me", room("group", std::nullopt, {user("me", "나")}), QStringLiteral("대화방"), QStringLiteral("대화방")},
        {"group of others", room("group", QStringLiteral("  "), {user("a", "가"), user("me", "나"), user("b", "다")}),
         QStringLiteral("가, 다"), QStringLiteral("가, 다")},
        {"blank direct name: partner's title line",
         room("direct", QStringLiteral("  "), {user("me", "나"), user("p", "박", QStringLiteral("과장"), QStringLiteral(" 팀장 "))}),
         QStringLiteral("박"), QStringLiteral("박 팀장")},
        {"partner's blank title gives the position",
         room("direct", std::nullopt, {user("p", "박", QStringLiteral("과장"), QStringLiteral(" "))}), QStringLiteral("박"),
         QStringLiteral("박 과장")},
        {"room without members", room("direct", std::nullopt, {}), QStringLiteral("대화방"), QStringLiteral("대화방")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.room.displayName(me), c.displayName);
        EXPECT_EQ(c.room.title(me), c.title);
    }
}

TEST(ChatHelpers, KindsPathsDraftsAndGroupNames) {
    EXPECT_EQ(roomKindFromText(QString()), RoomKind::group);
    // The match is exact: only lower-case direct gives a direct room here, while empty text and
    // other capitals fall back to group.
    EXPECT_EQ(roomKindFromText(QStringLiteral("Direct")), RoomKind::group);
    EXPECT_EQ(roomKindFromText(QStringLiteral("direct")), RoomKind::direct);
    // Slash, question mark, space and percent are escaped and the marks -_.!~*'() are kept. Other
    // characters go byte by byte in UTF-8, so 한 becomes three escapes.
    EXPECT_EQ(encodePathSegment(QStringLiteral("a/b?c d%-_.!~*'()한")), QStringLiteral("a%2Fb%3Fc%20d%25-_.!~*'()%ED%95%9C"));
    EXPECT_EQ(roomRoutePath(QStringLiteral("g 1"), QStringLiteral("group")), QStringLiteral("/groups/g%201"));
    EXPECT_EQ(roomRoutePath(QStringLiteral("d/1"), QStringLiteral("direct")), QStringLiteral("/dm/d%2F1"));
    EXPECT_TRUE(isDraftRoomId(QStringLiteral("draft:17")));
    // The prefix counts only at the very start, so even one leading space makes it an ordinary id.
    EXPECT_FALSE(isDraftRoomId(QStringLiteral("xdraft:17")));
    EXPECT_FALSE(isDraftRoomId(QStringLiteral(" draft:17")));

    // Forty names of 3 characters with 39 separators of 2 make 198, well over the limit. The
    // result is 100 long including the ellipsis, so 99 characters of the names remain.
    std::vector<Person> forty(40);
    for (Person& p : forty) p.name = QStringLiteral("홍길동");
    const QString joined = defaultGroupName(forty);
    EXPECT_EQ(joined.size(), 100);
    EXPECT_TRUE(joined.startsWith(QStringLiteral("홍길동, 홍길동")));
    EXPECT_TRUE(joined.endsWith(QStringLiteral("…")));
    std::vector<Person> two(2);
    two[0].name = QStringLiteral("가");
    two[1].name = QStringLiteral("나");
    EXPECT_EQ(defaultGroupName(two), QStringLiteral("가, 나"));
    // An emoji is one character to the user: the cut never falls inside its pair.
    std::vector<Person> emoji(1);
    // 98 letters, two emoji and b make 101 characters, one too many. Keeping 99 leaves the letters
    // and one emoji, and the ellipsis makes 100. QString::size() would say 101, since an emoji
    // takes two UTF-16 units, so the limit must not be checked by size().
    emoji[0].name = QString(98, QLatin1Char('a')) + QStringLiteral("😀😀b");
    const QString cut = defaultGroupName(emoji);
    EXPECT_EQ(cut, QString(98, QLatin1Char('a')) + QStringLiteral("😀…"));
    // Exactly 100 characters still fit, so the name comes back whole with no ellipsis.
    emoji[0].name = QString(100, QLatin1Char('a'));
    EXPECT_EQ(defaultGroupName(emoji), emoji[0].name);
}
